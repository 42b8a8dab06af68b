// The cut-out on small images: the upright sampling with its margins, the edge search, the
// white border, the halving, and the codes 3 and 224 with settings and corners it cannot serve.
#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoCutout.h"
#include "framework/detection/MultiPhotoCutoutSteps.h"
#include "framework/engine/MemoryBlocks.h"

#include "McTestImage.h"
#include "testsupport/PhotoPage.h"

#include <gtest/gtest.h>

#include <string>

namespace caps {
namespace {

using test::McTestImage;

// No edge search: the crop is the upright image without its last column and row.
MC_PARAM NoTrimming(int basis)
{
    MC_PARAM p{};
    p.BasisResolution = basis;
    p.MaxDiff = 16;
    p.WhiteTh = 100;
    p.Trimming_outer_th = 300; // never a white border
    return p;
}

MC_PICTURE_INFO Upright(int left, int top, int right, int bottom)
{
    MC_PICTURE_INFO p{};
    p.corner[0] = {left, top}, p.corner[1] = {right, top}, p.corner[2] = {right, bottom}, p.corner[3] = {left, bottom};
    p.bounds = {left, top, right, bottom};
    return p;
}

struct Cut {
    int32_t code = -1;
    MC_IMAGE_INFO out{};
    uint8_t* data = nullptr;
    Cut() = default;
    Cut(const Cut&) = delete;
    ~Cut() { kDisposePtr(reinterpret_cast<char*>(data)); }
    const uint8_t* At(int x, int y, int bytes) const { return data + size_t(y) * out.rowBytes + size_t(x) * bytes; }
};

void CutOut(McTestImage& source, MC_PICTURE_INFO picture, int flags, Cut& cut)
{
    void* data = nullptr;
    cut.code = MC_AdjustImage(source.info(), source.data(), &picture, &cut.out, &data, flags);
    cut.data = static_cast<uint8_t*>(data);
}

// A source whose pixel (x, y) tells where it lies.
McTestImage Coded(int width, int height, int bits, int dpi)
{
    McTestImage source(width, height, bits, dpi);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            source.Set(x, y, uint8_t(x * 5), uint8_t(y * 7), uint8_t(x + y));
    return source;
}

TEST(MultiPhotoCutout, AnUprightRectangleIsAStraightCopyWithItsMargins)
{
    test::StSettings settings(NoTrimming(75));
    McTestImage source = Coded(40, 30, 24, 75);
    Cut cut;
    CutOut(source, Upright(5, 5, 24, 19), 0, cut);
    ASSERT_EQ(cut.code, kMcDone);
    // 19 x 14 plus 5 pixels on each side, less the last column and row of the crop.
    EXPECT_EQ(cut.out.width, 28);
    EXPECT_EQ(cut.out.height, 23);
    EXPECT_EQ(cut.out.rowBytes, 28 * 3);
    for (int y = 0; y < cut.out.height; ++y)
        for (int x = 0; x < cut.out.width; ++x) {
            const uint8_t* p = cut.At(x, y, 3);
            ASSERT_EQ(p[0], uint8_t(x * 5)) << x << "," << y;
            ASSERT_EQ(p[1], uint8_t(y * 7)) << x << "," << y;
        }

    // Near the image's corner the margin reaches past it and reads 128.
    Cut near;
    CutOut(source, Upright(2, 2, 20, 15), 0, near);
    ASSERT_EQ(near.code, kMcDone);
    EXPECT_EQ(near.At(0, 0, 3)[0], 128);
    EXPECT_EQ(near.At(2, 0, 3)[1], 128);
    EXPECT_EQ(near.At(3, 3, 3)[0], 0); // source pixel (0, 0)
}

TEST(MultiPhotoCutout, MarginsAreFiveWorkPixelsAndCornersScaleToTheImage)
{
    // 150 dpi at BasisResolution 75: factor 2, margins of 10 pixels.
    test::StSettings settings(NoTrimming(75));
    McTestImage source = Coded(120, 90, 8, 150);
    Cut cut;
    CutOut(source, Upright(10, 10, 40, 30), 0, cut);
    ASSERT_EQ(cut.code, kMcDone);
    EXPECT_EQ(cut.out.width, 2 * 10 + 60 - 1);
    EXPECT_EQ(cut.out.height, 2 * 10 + 40 - 1);
    EXPECT_EQ(cut.At(10, 10, 1)[0], uint8_t(20 * 5)); // corner 0 at source pixel (20, 20)

    // With an origin the corners are taken from it.
    source.info()->originX = 5;
    source.info()->originY = 5;
    Cut moved;
    CutOut(source, Upright(15, 15, 45, 35), 0, moved);
    ASSERT_EQ(moved.code, kMcDone);
    EXPECT_EQ(moved.At(10, 10, 1)[0], uint8_t(20 * 5));
}

TEST(MultiPhotoCutout, HalvingAnOddWidth)
{
    test::StSettings settings(NoTrimming(75));
    McTestImage source = Coded(200, 100, 24, 75);
    Cut cut;
    // Upright image 2 x 5 + 92 = 102 wide; the crop 101; halved 50.
    CutOut(source, Upright(20, 20, 112, 60), kMcHalve, cut);
    ASSERT_EQ(cut.code, kMcDone);
    EXPECT_EQ(cut.out.width, 50);
    EXPECT_EQ(cut.out.rowBytes, 150);
    EXPECT_EQ(cut.out.xResolution, 37);
    EXPECT_EQ(cut.out.bitsPerPixel, 24);
    // 2 x 2 means: red of columns 2x and 2x + 1 of the upright image (source x 15 + 2x ...).
    EXPECT_EQ(cut.At(3, 0, 3)[0], uint8_t(((15 + 6) * 5 * 2 + (15 + 7) * 5 * 2) / 4));
}

TEST(MultiPhotoCutout, OtherDepthsAnswerThreeAtOnce)
{
    test::StSettings settings(MC_PARAM{}); // BasisResolution 0 is not even looked at
    for (int bits : {16, 48, 32, 1}) {
        McTestImage source(10, 10, 24, 75);
        source.info()->bitsPerPixel = uint16_t(bits);
        MC_PICTURE_INFO picture = Upright(1, 1, 5, 5);
        MC_IMAGE_INFO out{};
        void* data = reinterpret_cast<void*>(1);
        EXPECT_EQ(MC_AdjustImage(source.info(), source.data(), &picture, &out, &data, 0), kMcUnsupportedDepth) << bits;
    }
}

TEST(MultiPhotoCutout, AFlatImageMovesEachSideByTheShiftAlone)
{
    MC_PARAM p = NoTrimming(75);
    p.Trimming_range = 9;
    p.Trimming_adjust = 2;
    test::StSettings settings(p);
    McTestImage source(80, 80, 8, 150);
    source.Fill(0, 0, 80, 80, 200, 0, 0);
    Cut cut;
    CutOut(source, Upright(10, 10, 30, 30), 0, cut);
    ASSERT_EQ(cut.code, kMcDone);
    // Upright 2 x 10 + 40 = 60 square; each side moved in by 2 x 2 pixels: 4 to 55, 51 wide.
    EXPECT_EQ(cut.out.width, 60 - 1 - 2 * 4);
    EXPECT_EQ(cut.out.height, 60 - 1 - 2 * 4);
}

TEST(MultiPhotoCutout, EdgesFoundOnAPhotoOnPaper)
{
    MC_PARAM p = test::ShippedSettings();
    test::StSettings settings(p);
    // A dark print from 40 to 119 across and 30 to 89 down (150 dpi, factor 3 at 50 dpi).
    McTestImage source(200, 150, 24, 150);
    source.Fill(0, 0, 200, 150, 240, 240, 238);
    source.Fill(40, 30, 120, 90, 90, 60, 40);
    Cut cut;
    // The corners as the search gives them: a work pixel or so outside the print.
    CutOut(source, Upright(12, 9, 40, 30), 0, cut);
    ASSERT_EQ(cut.code, kMcDone);
    // Each side a work pixel (3 pixels) inside the print's edge.
    EXPECT_NEAR(cut.out.width, 80 - 6, 2);
    EXPECT_NEAR(cut.out.height, 60 - 6, 2);
    for (int y = 0; y < cut.out.height; ++y)
        for (int x : {0, cut.out.width - 1})
            ASSERT_EQ(cut.At(x, y, 3)[0], 90) << x << "," << y;
}

TEST(MultiPhotoCutout, AWhiteBorderGoesOnlyWhenAsked)
{
    test::StSettings settings(test::ShippedSettings());
    const test::PhotoSpec print{2.0, 1.75, 3.0, 2.5, 0, test::PhotoContent::bordered};
    test::PhotoPage page = test::RenderPage(4, 3.5, 150, {print}, 232);
    McTestImage source(page.width, page.height, 24, 150, 0);
    std::copy(page.rgb.begin(), page.rgb.end(), source.data());
    // Print from 75 to 525 across, 75 to 450 down: work pixels 25 to 175 and 25 to 150.
    const MC_PICTURE_INFO picture = Upright(24, 24, 175, 150);
    Cut kept, trimmed;
    CutOut(source, picture, 0, kept);
    CutOut(source, picture, kMcTrimWhiteBorder, trimmed);
    ASSERT_EQ(kept.code, kMcDone);
    ASSERT_EQ(trimmed.code, kMcDone);
    test::WritePicture(test::PictureFolder() + "/border-kept.png", kept.out.width, kept.out.height, 3, kept.data,
                       kept.out.rowBytes);
    test::WritePicture(test::PictureFolder() + "/border-trimmed.png", trimmed.out.width, trimmed.out.height, 3,
                       trimmed.data, trimmed.out.rowBytes);
    EXPECT_NEAR(kept.out.width, 450 - 6, 3);
    EXPECT_NEAR(kept.out.height, 375 - 6, 3);
    EXPECT_GE(kept.At(2, kept.out.height / 2, 3)[1], 245); // the border
    // 0.2 inch (30 pixels) less on each side.
    EXPECT_NEAR(trimmed.out.width, 450 - 60 - 6, 4);
    EXPECT_NEAR(trimmed.out.height, 375 - 60 - 6, 4);
    EXPECT_LT(trimmed.At(2, trimmed.out.height / 2, 3)[1], 240);
}

struct Unservable {
    const char* what;
    void (*change)(MC_PARAM&, MC_IMAGE_INFO&, MC_PICTURE_INFO&);
};

TEST(MultiPhotoCutout, SettingsAndCornersItCannotServeGive224)
{
    const Unservable cases[] = {
        {"BasisResolution 0", [](MC_PARAM& p, MC_IMAGE_INFO&, MC_PICTURE_INFO&) { p.BasisResolution = 0; }},
        {"BasisResolution above the image's", [](MC_PARAM& p, MC_IMAGE_INFO&, MC_PICTURE_INFO&) { p.BasisResolution = 151; }},
        {"x resolution below y", [](MC_PARAM&, MC_IMAGE_INFO& i, MC_PICTURE_INFO&) { i.xResolution = 75; }},
        {"first side of no length", [](MC_PARAM&, MC_IMAGE_INFO&, MC_PICTURE_INFO& c) { c.corner[1] = c.corner[0]; }},
        {"a corner far away", [](MC_PARAM&, MC_IMAGE_INFO&, MC_PICTURE_INFO& c) { c.corner[2].x = 2000000000; }},
        {"too wide for a record", [](MC_PARAM&, MC_IMAGE_INFO&, MC_PICTURE_INFO& c) { c.corner[1].x = 20000; }},
        {"rows shorter than the width", [](MC_PARAM&, MC_IMAGE_INFO& i, MC_PICTURE_INFO&) { i.rowBytes = 10; }},
        {"no pixels", [](MC_PARAM&, MC_IMAGE_INFO& i, MC_PICTURE_INFO&) { i.width = 0; }},
    };
    for (const Unservable& c : cases) {
        SCOPED_TRACE(c.what);
        McTestImage source = Coded(60, 60, 24, 150);
        MC_PARAM p = NoTrimming(75);
        MC_PICTURE_INFO picture = Upright(5, 5, 20, 20);
        c.change(p, *source.info(), picture);
        test::StSettings settings(p);
        MC_IMAGE_INFO out{};
        void* data = nullptr;
        EXPECT_EQ(MC_AdjustImage(source.info(), source.data(), &picture, &out, &data, 0), kMcFailed);
        EXPECT_EQ(data, nullptr);
        EXPECT_STRNE(mc::LastRefusal(), "");
    }
}

TEST(MultiPhotoCutout, ReachesFromTheFileBeyondTheImageStayOnIt)
{
    // Ranges, shifts and bands far larger than the image, negative ones, and the white-border
    // search with all of them: each search is cut to the image; nothing is read outside it.
    const int32_t values[] = {-2147483647 - 1, -1000, -1, 0, 1, 7, 1000, 2147483647};
    McTestImage source(80, 60, 24, 150);
    source.Fill(0, 0, 80, 60, 250, 250, 250);
    source.Fill(15, 15, 65, 45, 60, 90, 120);
    for (int32_t a : values)
        for (int32_t b : values) {
            MC_PARAM p = test::ShippedSettings();
            p.Trimming_range = a;
            p.Trimming_adjust = b;
            p.Trimming_white_range = b;
            p.Trimming_inner_range = a;
            p.Trimming_wf_start = b;
            p.Trimming_wf_range = a;
            p.Trimming_wf_adjust = b;
            p.Trimming_outer_th = -1; // always a white border, so the second search runs
            p.Trimming_inner_th = 1000;
            test::StSettings settings(p);
            for (int flags : {0, 1, 3}) {
                Cut cut;
                CutOut(source, Upright(4, 4, 22, 15), flags, cut);
                ASSERT_EQ(cut.code, kMcDone) << a << " " << b << " " << flags << ": " << mc::LastRefusal();
                ASSERT_LE(cut.out.width, 2 * 10 + 36 * 2);
                ASSERT_EQ(cut.out.rowBytes, cut.out.width * 3);
            }
        }
}

TEST(MultiPhotoCutout, CalcMeanOfAnEmptyBandHasNone)
{
    McTestImage source = Coded(10, 10, 8, 75);
    double mean = -1;
    EXPECT_FALSE(mc::CalcMean<Pixel8>(*source.info(), source.data(), 5, 0, 5, 10, mean));
    EXPECT_FALSE(mc::CalcMean<Pixel8>(*source.info(), source.data(), 10, 0, 20, 10, mean));
    EXPECT_FALSE(mc::CalcMean<Pixel8>(*source.info(), source.data(), 3, 4, 1, 9, mean));
    ASSERT_TRUE(mc::CalcMean<Pixel8>(*source.info(), source.data(), -5, 0, 2, 1, mean));
    EXPECT_DOUBLE_EQ(mean, (0 + 5) / 2.0); // columns 0 and 1 of row 0
}

} // namespace
} // namespace caps
