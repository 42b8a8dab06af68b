// How a multi-scan run finds its areas, over the virtual scanner with pictures of our own on the
// glass (made here): five tilted prints on grey card handed as five upright trimmed transfers,
// each scanned with its own tone tables and document type, the client's settings back after;
// the main window's tilted areas straightened in place; in single-scan mode without the window,
// a text page or an empty glass giving the whole page, one block giving that block, several
// going to the photo search; the card/photo judgement of the layout.
#include "MultiScanFixture.h"

#include "framework/twain/CCapMgr.h"
#include "testsupport/PrintMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

using namespace multitest;
using namespace caps::test;

constexpr double kMm = 1 / 25.4; // inches

// A glass picture of the prints, written once per name into the program's tree at 150 dpi.
std::string Glass(const std::string& name, const std::vector<PhotoSpec>& prints, uint8_t card)
{
    const fs::path path = Root().path() / (name + ".png");
    if (!fs::exists(path)) {
        const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 150, prints, card);
        EXPECT_TRUE(WritePicture(path.string(), page.width, page.height, 3, page.rgb.data(), page.width * 3));
    }
    return path.string();
}

// A transfer's grey (colour by its luminance, 16-bit samples by their high byte, black and white
// by the client's pixel flavour), for the marks; also written for people to look at.
GreyPicture GreyOf(const Transfer& t, const std::string& picture)
{
    GreyPicture grey;
    grey.width = int(t.info.ImageWidth);
    grey.height = int(t.info.ImageLength);
    grey.pixels.resize(size_t(grey.width) * size_t(grey.height));
    const bool chocolate = caps::U32(ICAP_PIXELFLAVOR) == TWPF_CHOCOLATE;
    const int samples = t.info.SamplesPerPixel, bits = t.info.BitsPerSample[0];
    for (int y = 0; y < grey.height; ++y) {
        const UInt8* row = t.pixels.data() + size_t(y) * t.rowBytes;
        for (int x = 0; x < grey.width; ++x) {
            auto sample = [&](int c) {
                if (bits == 16) {
                    UInt16 v;
                    std::memcpy(&v, row + 2 * (size_t(x) * samples + c), 2);
                    return double(v >> 8);
                }
                return double(row[size_t(x) * samples + c]);
            };
            UInt8 level;
            if (bits == 1)
                level = (bool(row[x / 8] & (0x80 >> (x % 8))) == chocolate) ? 255 : 0;
            else if (samples == 3)
                level = UInt8((3 * sample(0) + 6 * sample(1) + sample(2)) / 10);
            else
                level = UInt8(sample(0));
            grey.pixels[size_t(y) * size_t(grey.width) + size_t(x)] = level;
        }
    }
    std::string file = picture;
    std::replace(file.begin(), file.end(), ' ', '-');
    WritePicture((fs::path(TEST_OUTPUT_DIR) / (file + ".png")).string(), grey.width, grey.height, 1,
                 grey.pixels.data(), grey.width);
    return grey;
}

class FindingTest : public MultiScanTest {
protected:
    void UseGlass(const std::string& path, double dpi = 150)
    {
        m_glassImage = path;
        m_glassImageDpi = dpi;
        TearDown();
        SetUp();
    }
    // All transfers of an enabled run.
    std::vector<Transfer> TakeAll()
    {
        std::vector<Transfer> all;
        for (int i = 0; i < 20; ++i) {
            all.push_back(Take());
            if (all.back().rc != TWRC_XFERDONE || all.back().pending <= 0)
                break;
        }
        return all;
    }
    // Each transfer shows another of the prints, upright and trimmed, within 2 mm and 1 degree.
    static void ExpectEachPrintOnce(const std::vector<Transfer>& transfers, const std::vector<PhotoSpec>& prints,
                                    double dpi, const std::string& name)
    {
        ASSERT_EQ(transfers.size(), prints.size());
        std::vector<int> seen(prints.size());
        for (size_t i = 0; i < transfers.size(); ++i) {
            SCOPED_TRACE(i + 1);
            ASSERT_EQ(transfers[i].rc, TWRC_XFERDONE) << transfers[i].condition;
            CutFit fit;
            ASSERT_TRUE(FitCut(GreyOf(transfers[i], name + "-" + std::to_string(i + 1)), dpi, prints, false, fit))
                << "the marks of a print";
            ++seen[size_t(fit.print)];
            EXPECT_LT(std::fabs(fit.turn), 1.0) << "print " << fit.print;
            EXPECT_LT(fit.cornerMiss, 2 * kMm) << "print " << fit.print;
            // Upright, not half turned (the high-key print in black and white is all white
            // but for its marks, the same either way).
            EXPECT_GE(fit.likeness, fit.turnedLikeness) << "print " << fit.print;
            EXPECT_GT(fit.likeness, 0.8) << "print " << fit.print;
        }
        EXPECT_EQ(seen, std::vector<int>(prints.size(), 1));
    }
};

// The five prints without the window in 8-bit colour at 100 dpi: five transfers, each a print
// standing upright; each area scanned with tone tables and a document type of its own (the
// dark print's tables lift its shadows more than the high-key print's do); the client's
// settings back after the run, nothing left behind.
TEST_F(FindingTest, FivePrintsOnGreyCardComeAsFiveUprightTransfersEachWithItsOwnTone)
{
    UseGlass(Glass("five-prints", FivePrints(), kGreyCard));
    Negotiate(TWPT_RGB, 8, 100);
    caps::SetRaw(0x8418, 1); // the unsharp mask, which works to the document type
    const UInt32 stad = caps::U32(0x801A);
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    const std::vector<Transfer> transfers = TakeAll();
    ExpectEachPrintOnce(transfers, FivePrints(), 100, "multiscan-five-prints");

    const auto& tones = Mode().areaTones;
    ASSERT_EQ(tones.size(), 5u);
    for (size_t i = 0; i < tones.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tones[i].tables.size(), 3u * 64) << "three tables of the area's own";
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(tones[i].tables, tones[j].tables) << j;
        EXPECT_NE(tones[i].documentType, 0u);
    }

    EXPECT_EQ(caps::U32(0x8414), 0u);
    EXPECT_EQ(caps::U32(ICAP_PIXELTYPE), UInt32(TWPT_RGB));
    EXPECT_EQ(caps::U32(ICAP_BITDEPTH), 8u);
    EXPECT_EQ(caps::Float(ICAP_XRESOLUTION), 100.0f);
    EXPECT_EQ(caps::Float(ICAP_YRESOLUTION), 100.0f);
    EXPECT_EQ(caps::U32(0x801A), stad);
    EXPECT_EQ(caps::U32(0x8418), 1u);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(Scanner()->GetScanError(), noErr);
    EXPECT_TRUE(alerts_test::Shown().empty());
}

// The main window's areas drawn around two tilted prints (the corners where they lie, at
// 75 dpi): straightened in place, each handed upright at the run's 100 dpi.
TEST_F(FindingTest, TheMainWindowsTiltedAreasAreStraightenedInPlace)
{
    UseGlass(Glass("five-prints", FivePrints(), kGreyCard));
    Negotiate(TWPT_RGB, 8, 100);
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    tpm::sTwMessages.Clear();
    const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 75, FivePrints(), kGreyCard);
    TArray<SPoly> areas;
    for (const size_t print : {size_t(2), size_t(3)}) {
        SPoly poly;
        double left = 1e9, top = 1e9, right = 0, bottom = 0;
        for (int k = 0; k < 4; ++k) {
            const PagePoint& c = page.corners[print][size_t(k)];
            poly.corners[k] = TPoint<double>(c.x, c.y);
            left = std::min(left, c.x), right = std::max(right, c.x);
            top = std::min(top, c.y), bottom = std::max(bottom, c.y);
        }
        poly.bounds.SetRect(left, top, right, bottom);
        areas.AddItem(poly);
    }
    SMultiCropParam param{75, &areas, 0};
    m_iop->ObeyCommand('MlCp', &param);
    ASSERT_EQ(tpm::GetState(), kTwainStateXferReady);
    const std::vector<PhotoSpec> all = FivePrints();
    const std::vector<PhotoSpec> two = {all[2], all[3]};
    ExpectEachPrintOnce(TakeAll(), two, 100, "multiscan-mlcp-straightened");
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// Single-scan mode without the window, in colour: a page of text, and an empty glass (no block
// at all), give the whole page; one print gives its block (also at 200 dpi, the blocks being
// found on a 75 dpi copy, and on a black backing sheet, which the strip along the left tells as
// a card layout, whose background is dark); several prints go to the photo search, whose one
// area is the rectangle around them all. Each is one transfer. One case a test, so
// that the cases, each a whole scan, share out over the program's shards.
struct SingleScanCase {
    const char* name;
    sim::Scene scene;
    // The glass: none (the scene), or prints on a background of this level.
    bool prints;
    std::vector<PhotoSpec> onGlass;
    uint8_t background;
    double dpi;
    // How far the transfer's sides may stand from the area's, in inches.
    double slack;
};

void PrintTo(const SingleScanCase& c, std::ostream* os) { *os << c.name; }

std::vector<PhotoSpec> OnePrint() { return {{4.0, 5.0, 5.0, 3.5, 7, PhotoContent::landscape, 0, false}}; }

// The five prints but the high-key one, whose white border the scan cannot tell from white paper
// (both read as the scanner's white).
std::vector<PhotoSpec> FourPrints()
{
    std::vector<PhotoSpec> four = FivePrints();
    four.erase(four.begin() + 1);
    return four;
}

class SingleScanFinding : public FindingTest, public testing::WithParamInterface<SingleScanCase> {};

TEST_P(SingleScanFinding, WithoutTheWindowTakesThePageOneBlockOrThePhotosRectangle)
{
    const SingleScanCase& c = GetParam();
    std::string file = c.name;
    std::replace(file.begin(), file.end(), ' ', '-');
    // The area in inches (left, top, right, bottom): the whole glass, or the rectangle around
    // the prints.
    std::array<double, 4> area{0, 0, kGlassWidth, kGlassHeight};
    if (!c.onGlass.empty()) {
        const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 100, c.onGlass, c.background);
        area = {1e9, 1e9, 0, 0};
        for (const auto& corners : page.corners)
            for (const PagePoint& p : corners) {
                area[0] = std::min(area[0], p.x / 100), area[1] = std::min(area[1], p.y / 100);
                area[2] = std::max(area[2], p.x / 100), area[3] = std::max(area[3], p.y / 100);
            }
    }
    m_scene = c.scene;
    UseGlass(c.prints ? Glass(file, c.onGlass, c.background) : "");
    Negotiate(TWPT_RGB, 8, c.dpi);
    caps::SetRaw(0x8015, 1);
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    const std::vector<Transfer> transfers = TakeAll();
    ASSERT_EQ(transfers.size(), 1u);
    ASSERT_EQ(transfers[0].rc, TWRC_XFERDONE) << transfers[0].condition;
    EXPECT_NEAR(transfers[0].info.ImageWidth, (area[2] - area[0]) * c.dpi, c.slack * c.dpi);
    EXPECT_NEAR(transfers[0].info.ImageLength, (area[3] - area[1]) * c.dpi, c.slack * c.dpi);
    GreyOf(transfers[0], "multiscan-single-" + file);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SingleScanFinding,
    testing::Values(SingleScanCase{"text page", sim::Scene::text, false, {}, 0, 50, 0.1},
                    SingleScanCase{"empty glass", sim::Scene::chart, true, {}, 238, 50, 0.1},
                    SingleScanCase{"one print", sim::Scene::chart, true, OnePrint(), 238, 50, 0.15},
                    SingleScanCase{"one print at 200 dpi", sim::Scene::chart, true, OnePrint(), 238, 200, 0.15},
                    SingleScanCase{"one print on a black sheet", sim::Scene::chart, true, OnePrint(), 20, 50, 0.15},
                    SingleScanCase{"four prints", sim::Scene::chart, true, FourPrints(), 238, 50, 0.1}),
    [](const testing::TestParamInfo<SingleScanCase>& info) {
        std::string name;
        for (const char* at = info.param.name; *at; ++at)
            if (std::isalnum(static_cast<unsigned char>(*at)))
                name += *at;
        return name;
    });

// The layout is a card when the strip 0.2 inch in from the left edge, 1 to 10 inches down, is
// darker than the threshold in every channel; black and white is never a card. A window (its
// pixels being the data) holds the strip to its own left edge and its own height.
TEST(CardPhotoDistinction, TheStripAtTheLeftTellsACardFromPhotos)
{
    constexpr unsigned long kDpi = 50, kWidth = 425, kHeight = 585;
    // The strip lies in column 10 from row 50 to 500; a window from row 20 to 300 keeps the
    // strip's first 230 rows.
    const Rect window{20, 100, 300, SInt16(kWidth)};
    struct Case {
        const char* name;
        EColorMode mode;
        std::array<UInt16, 3> strip, below, elsewhere; // levels (16-bit for 16-bit modes); below: rows 280 on
        const Rect* window;
        UInt8 expected;
    };
    const Case cases[] = {
        {"light grey strip", kColorModeGray8, {200}, {200}, {200}, nullptr, 0},
        {"dark grey strip", kColorModeGray8, {60}, {60}, {200}, nullptr, 1},
        {"one channel light", kColorModeColor24, {200, 60, 60}, {200, 60, 60}, {200, 200, 200}, nullptr, 0},
        {"dark colour strip", kColorModeColor24, {60, 50, 70}, {60, 50, 70}, {200, 200, 200}, nullptr, 1},
        {"dark 16-bit strip", kColorModeGray16, {60 * 257}, {60 * 257}, {200 * 257}, nullptr, 1},
        {"light 16-bit strip", kColorModeGray16, {150 * 257}, {150 * 257}, {40 * 257}, nullptr, 0},
        {"dark only at the top, whole strip", kColorModeGray8, {60}, {250}, {200}, nullptr, 0},
        {"dark only at the top, in the window", kColorModeGray8, {60}, {250}, {200}, &window, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = IsColorMode(c.mode) ? 3 : 1, bytes = Is16bitMode(c.mode) ? 2 : 1;
        const size_t rowBytes = kWidth * channels * bytes;
        std::vector<UInt8> data(rowBytes * kHeight);
        for (unsigned long y = 0; y < kHeight; ++y)
            for (unsigned long x = 0; x < kWidth; ++x)
                for (int ch = 0; ch < channels; ++ch) {
                    const UInt16 v = (x != 10 ? c.elsewhere : y < 280 ? c.strip : c.below)[size_t(ch)];
                    UInt8* at = data.data() + y * rowBytes + (x * channels + ch) * bytes;
                    if (bytes == 2)
                        std::memcpy(at, &v, 2);
                    else
                        *at = UInt8(v);
                }
        EXPECT_EQ(CMultiMode::CardPhotoDistinction(c.mode, kDpi, kDpi, kWidth, kHeight, data.data(), 128, c.window),
                  c.expected);
    }
    std::vector<UInt8> dark(kWidth * kHeight, 0);
    EXPECT_EQ(CMultiMode::CardPhotoDistinction(kColorModeBlackWhite, kDpi, kDpi, kWidth, kHeight, dark.data(), 128,
                                               nullptr),
              0);
    EXPECT_EQ(CMultiMode::CardPhotoDistinction(kColorModeGray8, kDpi, kDpi, kWidth, kHeight, nullptr, 128, nullptr), 0);
    // A window narrower than the strip's place: nothing is read.
    const Rect narrow{0, 100, SInt16(kHeight), 105};
    EXPECT_EQ(CMultiMode::CardPhotoDistinction(kColorModeGray8, kDpi, kDpi, kWidth, kHeight, dark.data(), 128, &narrow),
              0);
}

} // namespace
