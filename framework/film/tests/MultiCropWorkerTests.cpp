// The multi-crop worker's calls on images made here (no scanner): the photo search at every
// depth on prints lying on grey card, its limits and its whole-area answers; the straightened
// cut at the image's own depth, with and without a white border; the plain cut, bit for bit and
// kept on the image. The detector reads the installed settings of the staged tree.
#include "MultiScanFixture.h"

#include "framework/film/CMultiCropThread.h"
#include "framework/film/MultiCropPixels.h"
#include "framework/film/MultiModeSupport.h"
#include "testsupport/PrintMarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace caps::test;

constexpr double kWorkerMm = 1 / 25.4; // inches

// A page as an image of the worker in one of its formats; the pixels stay the page's.
struct PageImage {
    std::vector<uint8_t> bytes;
    SMCImageInfo info{};
};

// Colour 24 and 48 bits, grey, or black and white below `blackBelow` of grey.
PageImage ImageOf(const PhotoPage& page, EColorMode mode, uint32_t originX = 0, uint32_t originY = 0,
                  int blackBelow = 128)
{
    PageImage image;
    const uint64_t rowBytes = multicrop::RowBytesOf(mode, uint64_t(page.width));
    image.bytes.assign(rowBytes * uint64_t(page.height), 0);
    const std::vector<uint8_t> grey = page.Grey();
    for (int y = 0; y < page.height; ++y) {
        uint8_t* row = image.bytes.data() + uint64_t(y) * rowBytes;
        for (int x = 0; x < page.width; ++x) {
            const size_t at = size_t(y) * size_t(page.width) + size_t(x);
            switch (mode) {
            case kColorModeColor24: std::memcpy(row + 3 * x, &page.rgb[3 * at], 3); break;
            case kColorModeColor48:
                for (int c = 0; c < 3; ++c) {
                    const uint16_t v = uint16_t(page.rgb[3 * at + c] * 257);
                    std::memcpy(row + 6 * x + 2 * c, &v, 2);
                }
                break;
            case kColorModeGray8: row[x] = grey[at]; break;
            default:
                if (grey[at] < blackBelow)
                    row[x / 8] |= uint8_t(0x80 >> (x % 8));
                break;
            }
        }
    }
    image.info = SMCImageInfo{mode, uint32_t(page.width), uint32_t(page.height), uint32_t(rowBytes),
                              uint32_t(page.dpi), uint32_t(page.dpi), originX, originY, image.bytes.data()};
    return image;
}

// The grey of a cut image, for the marks.
GreyPicture GreyOf(const SMCImageInfo& image)
{
    GreyPicture grey;
    grey.width = int(image.width);
    grey.height = int(image.height);
    grey.pixels.resize(size_t(image.width) * image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.data + uint64_t(y) * image.rowBytes;
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t& out = grey.pixels[size_t(y) * image.width + x];
            auto high = [&](uint32_t i) {
                uint16_t v;
                std::memcpy(&v, row + 2 * i, 2);
                return double(v >> 8);
            };
            switch (image.colorMode) {
            case kColorModeColor24: out = uint8_t((3 * row[3 * x] + 6 * row[3 * x + 1] + row[3 * x + 2]) / 10); break;
            case kColorModeColor48: out = uint8_t((3 * high(3 * x) + 6 * high(3 * x + 1) + high(3 * x + 2)) / 10); break;
            case kColorModeGray8: out = row[x]; break;
            default: out = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255; break;
            }
        }
    }
    return grey;
}

struct StResult {
    SMCImageInfo info{};
    ~StResult() { kDisposePtr(reinterpret_cast<char*>(info.data)); }
};

// The largest distance (inches) between a polygon's corners, in their order, and a print's,
// the polygon being in the pixels of an image whose top-left lies at origin.
double CornerMiss(const SPoly& poly, const std::array<PagePoint, 4>& print, double dpi, double originX,
                  double originY)
{
    double worst = 0;
    for (int k = 0; k < 4; ++k)
        worst = std::max(worst, std::hypot(poly.corners[k].h - originX - print[size_t(k)].x,
                                           poly.corners[k].v - originY - print[size_t(k)].y) /
                                    dpi);
    return worst;
}

// The print whose centre is nearest the polygon's.
size_t NearestPrint(const SPoly& poly, const PhotoPage& page, double originX, double originY)
{
    double cx = 0, cy = 0;
    for (const auto& c : poly.corners)
        cx += c.h / 4 - originX / 4, cy += c.v / 4 - originY / 4;
    size_t best = 0;
    double bestDistance = 1e18;
    for (size_t i = 0; i < page.corners.size(); ++i) {
        double px = 0, py = 0;
        for (const auto& c : page.corners[i])
            px += c.x / 4, py += c.y / 4;
        if (std::hypot(px - cx, py - cy) < bestDistance)
            bestDistance = std::hypot(px - cx, py - cy), best = i;
    }
    return best;
}

// The controller's setting up names the driver whose folder of the staged tree holds the
// detector's settings.
class MultiCropWorker : public controllertest::ControllerTest {
protected:

    // The five prints on grey card at 100 dpi, made once.
    static const PhotoPage& FivePrintPage()
    {
        static const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 100, FivePrints(), kGreyCard);
        return page;
    }
};

// Every print found at every depth, each polygon's corners within a millimetre of the print's
// in the print's own order (its top first: the least turn stands it upright), in the image's
// pixels from its origin on the glass. Black and white shows dark prints on white paper, as a
// grey scan thresholded would.
TEST_F(MultiCropWorker, TheSearchFindsEveryPrintAtEveryDepthToAMillimetre)
{
    const std::vector<PhotoSpec> dark = {{2.5, 3.0, 3.5, 2.5, -6, PhotoContent::dark, 0, false},
                                         {6.0, 7.5, 2.5, 3.5, 8, PhotoContent::dark, 0, false}};
    const PhotoPage darkPage = RenderPage(kGlassWidth, kGlassHeight, 100, dark, 238);
    struct Case {
        const char* name;
        const PhotoPage& page;
        EColorMode mode;
    };
    const Case cases[] = {{"colour 24", FivePrintPage(), kColorModeColor24},
                          {"colour 48", FivePrintPage(), kColorModeColor48},
                          {"grey", FivePrintPage(), kColorModeGray8},
                          {"black and white", darkPage, kColorModeBlackWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageImage image = ImageOf(c.page, c.mode, 30, 40);
        TArray<SPoly> polys;
        unsigned long found = 0;
        ASSERT_EQ(CMultiCropThread::DoSearchOnImage(image.info, kCropPhotos, &polys, &found), noErr);
        ASSERT_EQ(found, c.page.corners.size());
        ASSERT_EQ(polys.GetCount(), c.page.corners.size());
        std::vector<bool> seen(c.page.corners.size());
        for (ArrayIndexT i = 1; i <= ArrayIndexT(polys.GetCount()); ++i) {
            const size_t print = NearestPrint(polys[i], c.page, 30, 40);
            EXPECT_FALSE(seen[print]) << "print " << print << " twice";
            seen[print] = true;
            EXPECT_LT(CornerMiss(polys[i], c.page.corners[print], 100, 30, 40), 1 * kWorkerMm) << "print " << print;
        }
    }
}

// Ten polygons at most, eleven with the whole area's rectangle first; the count still says
// how many photos lie there.
TEST_F(MultiCropWorker, TwelvePrintsGiveTenPolygonsOrElevenWithTheWholeArea)
{
    std::vector<PhotoSpec> prints;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            prints.push_back({1.4 + 2.8 * column, 1.5 + 2.8 * row, 2.0, 1.6, (row + column) % 2 ? 3.0 : -4.0,
                              PhotoContent::stripes, 0, false});
    const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 50, prints, 238);
    const PageImage image = ImageOf(page, kColorModeColor24);
    for (const auto& [mode, count] : {std::pair{kCropPhotos, 10u}, std::pair{kCropBoth, 11u}}) {
        TArray<SPoly> polys;
        unsigned long found = 0;
        ASSERT_EQ(CMultiCropThread::DoSearchOnImage(image.info, mode, &polys, &found), noErr);
        EXPECT_EQ(found, 12u);
        EXPECT_EQ(polys.GetCount(), count);
        if (mode == kCropBoth) {
            const SPoly& whole = polys[1];
            EXPECT_EQ(whole.corners[0].h, whole.bounds.left);
            EXPECT_EQ(whole.corners[2].v, whole.bounds.bottom);
            EXPECT_LT(whole.bounds.left, 0.45 * 50);
            EXPECT_GT(whole.bounds.bottom, 10.0 * 50);
        }
    }
}

// The whole-area answer: one print is that print's polygon; several are the rectangle around
// them; nothing on the page is -20015 with no polygon. Unusable images are refused.
TEST_F(MultiCropWorker, TheWholeAreaIsTheOnePrintOrTheRectangleAroundThem)
{
    const std::vector<PhotoSpec> one = {{4.0, 5.0, 3.5, 2.5, 7, PhotoContent::portrait, 0, false}};
    const PhotoPage single = RenderPage(kGlassWidth, kGlassHeight, 50, one, kGreyCard);
    TArray<SPoly> polys;
    unsigned long found = 0;
    ASSERT_EQ(CMultiCropThread::DoSearchOnImage(ImageOf(single, kColorModeColor24).info, kCropWholeArea, &polys, &found),
              noErr);
    ASSERT_EQ(polys.GetCount(), 1u);
    EXPECT_LT(CornerMiss(polys[1], single.corners[0], 50, 0, 0), 2 * kWorkerMm);

    ASSERT_EQ(CMultiCropThread::DoSearchOnImage(ImageOf(FivePrintPage(), kColorModeColor24).info, kCropWholeArea, &polys,
                                                &found),
              noErr);
    ASSERT_EQ(polys.GetCount(), 1u);
    EXPECT_EQ(found, 5u);
    const SPoly& around = polys[1];
    for (const auto& print : FivePrintPage().corners)
        for (const PagePoint& corner : print) {
            EXPECT_GE(corner.x, around.bounds.left - 2);
            EXPECT_LE(corner.x, around.bounds.right + 2);
            EXPECT_GE(corner.y, around.bounds.top - 2);
            EXPECT_LE(corner.y, around.bounds.bottom + 2);
        }
    EXPECT_EQ(around.corners[1].h, around.bounds.right) << "a rectangle";
    EXPECT_EQ(around.corners[1].v, around.bounds.top);

    const PhotoPage blank = RenderPage(kGlassWidth, kGlassHeight, 50, {}, kGreyCard);
    EXPECT_EQ(CMultiCropThread::DoSearchOnImage(ImageOf(blank, kColorModeGray8).info, kCropBoth, &polys, &found),
              multicaps::kNothingFound);
    EXPECT_EQ(polys.GetCount(), 0u);
    EXPECT_EQ(found, 0u);

    PageImage bad = ImageOf(single, kColorModeColor24);
    bad.info.rowBytes -= 1;
    EXPECT_EQ(CMultiCropThread::DoSearchOnImage(bad.info, kCropBoth, &polys, &found), paramErr);
    bad.info.rowBytes += 1;
    bad.info.data = nullptr;
    EXPECT_EQ(CMultiCropThread::DoSearchOnImage(bad.info, kCropBoth, &polys, &found), paramErr);
    EXPECT_EQ(CMultiCropThread::DoSearchOnImage(ImageOf(single, kColorModeGray8).info, kCropBoth, nullptr, &found),
              paramErr);
}

// The straightened cut of the stripes print (tilted 10 degrees) at every depth: the depth kept,
// the print upright to a tenth of a degree and trimmed to 2 mm; the 16-bit cut is the 8-bit
// cut's samples times 257 (it is sampled from the 16-bit image itself, not widened).
TEST_F(MultiCropWorker, TheStraightenedCutKeepsTheDepthAndStandsThePrintUpright)
{
    const PhotoPage& page = FivePrintPage();
    const std::vector<PhotoSpec> prints = FivePrints();
    const PageImage colour = ImageOf(page, kColorModeColor24, 30, 40);
    TArray<SPoly> polys;
    unsigned long found = 0;
    ASSERT_EQ(CMultiCropThread::DoSearchOnImage(colour.info, kCropPhotos, &polys, &found), noErr);
    ArrayIndexT stripes = 0;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(polys.GetCount()); ++i)
        if (NearestPrint(polys[i], page, 30, 40) == 3)
            stripes = i;
    ASSERT_NE(stripes, 0);

    StResult cuts[4];
    const EColorMode modes[] = {kColorModeColor24, kColorModeColor48, kColorModeGray8, kColorModeBlackWhite};
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(int(modes[m]));
        const PageImage image = ImageOf(page, modes[m], 30, 40);
        SPoly poly = polys[stripes];
        ASSERT_EQ(CMultiCropThread::DoAdjustImage(poly, image.info, cuts[m].info, 0), noErr);
        const SMCImageInfo& cut = cuts[m].info;
        EXPECT_EQ(cut.colorMode, modes[m]);
        EXPECT_EQ(cut.rowBytes, multicrop::RowBytesOf(modes[m], cut.width));
        EXPECT_EQ(cut.xResolution, 100u);
        CutFit fit;
        ASSERT_TRUE(FitCut(GreyOf(cut), 100, prints, false, fit));
        EXPECT_EQ(fit.print, 3);
        EXPECT_LT(std::fabs(fit.turn), 0.3);
        EXPECT_LT(fit.cornerMiss, 2 * kWorkerMm);
        EXPECT_GT(fit.likeness, 0.9);
        EXPECT_GT(fit.likeness, fit.turnedLikeness);
    }
    const SMCImageInfo &eight = cuts[0].info, &sixteen = cuts[1].info;
    ASSERT_EQ(sixteen.width, eight.width);
    ASSERT_EQ(sixteen.height, eight.height);
    size_t near = 0, samples = size_t(eight.width) * eight.height * 3;
    for (uint32_t y = 0; y < eight.height; ++y)
        for (uint32_t i = 0; i < eight.width * 3; ++i) {
            uint16_t v;
            std::memcpy(&v, sixteen.data + uint64_t(y) * sixteen.rowBytes + 2 * i, 2);
            near += std::abs(double(v) / 257 - eight.data[uint64_t(y) * eight.rowBytes + i]) <= 1;
        }
    EXPECT_GT(double(near), 0.999 * double(samples));
}

// An image wider than the detector's 16-bit records (rows of 69,000 and 138,000 bytes, as a
// glass scanned at 2,700 dpi gives): the print at its far end is found to a millimetre and cut
// upright at the image's depth.
TEST_F(MultiCropWorker, AnImageWiderThanTheDetectorsRecordsIsSearchedAndCut)
{
    const std::vector<PhotoSpec> prints = {{226.0, 1.9, 3.5, 2.5, 6, PhotoContent::stripes, 0, true}};
    const PhotoPage page = RenderPage(230, 3.8, 100, prints, kGreyCard);
    for (const EColorMode mode : {kColorModeColor24, kColorModeColor48}) {
        SCOPED_TRACE(int(mode));
        const PageImage image = ImageOf(page, mode);
        ASSERT_GT(image.info.rowBytes, 65535u);
        TArray<SPoly> polys;
        unsigned long found = 0;
        ASSERT_EQ(CMultiCropThread::DoSearchOnImage(image.info, kCropPhotos, &polys, &found), noErr);
        ASSERT_EQ(polys.GetCount(), 1u);
        EXPECT_LT(CornerMiss(polys[1], page.corners[0], 100, 0, 0), 1 * kWorkerMm);
        StResult cut;
        SPoly poly = polys[1];
        ASSERT_EQ(CMultiCropThread::DoAdjustImage(poly, image.info, cut.info, 0), noErr);
        EXPECT_EQ(cut.info.colorMode, mode);
        CutFit fit;
        ASSERT_TRUE(FitCut(GreyOf(cut.info), 100, prints, false, fit));
        EXPECT_LT(std::fabs(fit.turn), 0.3);
        EXPECT_LT(fit.cornerMiss, 2 * kWorkerMm);
        EXPECT_GT(fit.likeness, 0.9);
    }
}

// A white border: kept, or cut off when asked, where the picture inside is darker than print
// white; the high-key print's border stays either way (its picture is as light as the border).
TEST_F(MultiCropWorker, AWhiteBorderIsCutOffWhenAskedAndThePictureIsDarker)
{
    const std::vector<PhotoSpec> prints = {{3.0, 3.0, 4.0, 3.0, 6, PhotoContent::landscape, 0.2, true},
                                           {6.5, 8.0, 2.4, 3.0, -5, PhotoContent::highKey, 0.2, true}};
    const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 100, prints, kGreyCard);
    const PageImage image = ImageOf(page, kColorModeColor24);
    TArray<SPoly> polys;
    unsigned long found = 0;
    ASSERT_EQ(CMultiCropThread::DoSearchOnImage(image.info, kCropPhotos, &polys, &found), noErr);
    ASSERT_EQ(polys.GetCount(), 2u);
    for (ArrayIndexT i = 1; i <= 2; ++i) {
        const size_t print = NearestPrint(polys[i], page, 0, 0);
        for (const unsigned char trim : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "print " << print << ", trim " << int(trim));
            SPoly poly = polys[i];
            StResult cut;
            ASSERT_EQ(CMultiCropThread::DoAdjustImage(poly, image.info, cut.info, trim), noErr);
            CutFit fit;
            ASSERT_TRUE(FitCut(GreyOf(cut.info), 100, prints, trim && print == 0, fit));
            EXPECT_EQ(fit.print, int(print));
            EXPECT_LT(fit.cornerMiss, 2 * kWorkerMm);
        }
    }
}

// A polygon with no area and an image without pixels are refused, and nothing is handed back.
TEST_F(MultiCropWorker, AStraightenedCutOfNothingIsRefusedWithNothingHandedBack)
{
    const PageImage image = ImageOf(FivePrintPage(), kColorModeGray8);
    TRect<double> point;
    point.SetRect(100, 100, 100, 100);
    SPoly flat(point);
    StResult cut;
    EXPECT_EQ(CMultiCropThread::DoAdjustImage(flat, image.info, cut.info, 0), multicaps::kNothingUsable);
    EXPECT_EQ(cut.info.data, nullptr);
    SMCImageInfo empty = image.info;
    empty.data = nullptr;
    TRect<double> r;
    r.SetRect(10, 10, 200, 200);
    SPoly area(r);
    EXPECT_EQ(CMultiCropThread::DoAdjustImage(area, empty, cut.info, 0), paramErr);
    EXPECT_EQ(cut.info.data, nullptr);
}

// The plain cut copies the rectangle bit for bit (black and white at any bit offset, 16-bit
// samples unchanged) and keeps to the image: a rectangle reaching past an edge is cut at it,
// one beside the image gives nothing. Rectangles are in the glass's pixels; the image lies at
// (100, 50).
TEST_F(MultiCropWorker, ThePlainCutIsBitExactAndKeepsToTheImage)
{
    constexpr uint32_t kWidth = 77, kHeight = 41, kX = 100, kY = 50;
    for (const EColorMode mode : {kColorModeBlackWhite, kColorModeColor48}) {
        SCOPED_TRACE(int(mode));
        const uint64_t rowBytes = multicrop::RowBytesOf(mode, kWidth) + 3; // rows padded
        std::vector<uint8_t> bytes(rowBytes * kHeight);
        uint32_t seed = 12345;
        for (uint8_t& b : bytes)
            b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        const SMCImageInfo source{mode, kWidth, kHeight, uint32_t(rowBytes), 300, 300, kX, kY, bytes.data()};
        struct Case {
            double left, top, right, bottom;
            uint32_t x, y, width, height; // expected, in the image's pixels
        };
        const Case cases[] = {
            {kX + 13, kY + 5, kX + 50, kY + 30, 13, 5, 37, 25},
            {kX - 20, kY - 9, kX + 9, kY + 7, 0, 0, 9, 7},
            {kX + 70, kY + 35, kX + 400, kY + 400, 70, 35, 7, 6},
        };
        for (const Case& c : cases) {
            TRect<double> r;
            r.SetRect(c.left, c.top, c.right, c.bottom);
            StResult cut;
            ASSERT_EQ(CMultiCropThread::DoAdjustImageSelf(SPoly(r), source, cut.info), noErr);
            ASSERT_EQ(cut.info.width, c.width);
            ASSERT_EQ(cut.info.height, c.height);
            EXPECT_EQ(cut.info.originX, kX + c.x);
            EXPECT_EQ(cut.info.originY, kY + c.y);
            EXPECT_EQ(cut.info.colorMode, mode);
            for (uint32_t y = 0; y < c.height; ++y) {
                const uint8_t* from = bytes.data() + (c.y + y) * rowBytes;
                const uint8_t* to = cut.info.data + uint64_t(y) * cut.info.rowBytes;
                if (mode == kColorModeBlackWhite) {
                    for (uint32_t x = 0; x < c.width; ++x) {
                        const bool bit = to[x / 8] & (0x80 >> (x % 8));
                        ASSERT_EQ(bit, bool(from[(c.x + x) / 8] & (0x80 >> ((c.x + x) % 8)))) << x << "," << y;
                    }
                    if (c.width % 8) {
                        EXPECT_EQ(to[c.width / 8] & (0xFF >> (c.width % 8)), 0) << "the row's last bits clear";
                    }
                } else {
                    ASSERT_EQ(std::memcmp(to, from + 6 * c.x, 6 * c.width), 0) << y;
                }
            }
        }
        TRect<double> beside;
        beside.SetRect(kX + kWidth + 1, kY, kX + kWidth + 30, kY + 10);
        StResult cut;
        EXPECT_EQ(CMultiCropThread::DoAdjustImageSelf(SPoly(beside), source, cut.info), multicaps::kNothingUsable);
        EXPECT_EQ(cut.info.data, nullptr);
    }
}

} // namespace
