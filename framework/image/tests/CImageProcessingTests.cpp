// Band processing: raw rows through the corrections into the offscreen, turned by the rotation,
// in bands of 20 rows with progress; the whole-image steps and the dirty flag they leave.
#include "ImageObjectSupport.h"

#include "framework/engine/tests/FrameworkResources.h"

#include <array>
#include <cstring>

namespace {

using objecttest::ImageObjectTest;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

UInt32 Ramp(UInt32 x, UInt32 y, UInt32 c) { return (x * 37 + y * 11 + c * 60) % 256; }

// The processed picture of an unturned copy, as raw (x, y) -> {R, G, B}.
std::vector<std::array<UInt8, 3>> Processed(const CImage& image)
{
    const auto [w, h] = ImageObjectTest::OffscreenSize(image);
    std::vector<std::array<UInt8, 3>> out;
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x)
            out.push_back(ImageObjectTest::Offscreen(image, x, y));
    return out;
}

TEST_F(ImageObjectTest, RotationOfAThreeByTwoImage)
{
    auto plain = MakeImage(3, 2, 8, 1, Ramp);
    plain->ImageProcessing(0, 2, 1, 1);
    const auto reference = Processed(*plain);
    ASSERT_EQ(reference.size(), 6u);
    auto at = [&](UInt32 x, UInt32 y) { return reference[y * 3 + x]; };

    // Where raw pixel (x, y) lands, turned clockwise by quarter turns.
    struct Case {
        long rotation;
        UInt32 width, height;
        std::array<std::array<UInt32, 2>, 6> rawOfOffscreen;  // offscreen (col, row) in raster order -> raw (x, y)
    } cases[] = {
        {1, 2, 3, {{{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}}}},
        {2, 3, 2, {{{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}}},
        {3, 2, 3, {{{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}}},
    };
    for (const Case& c : cases) {
        auto turned = MakeImage(3, 2, 8, 1, Ramp, c.rotation);
        turned->ImageProcessing(0, 2, 1, 1);
        ASSERT_EQ(OffscreenSize(*turned), std::make_pair(c.width, c.height)) << c.rotation;
        for (UInt32 i = 0; i < 6; ++i) {
            const auto [x, y] = c.rawOfOffscreen[i];
            EXPECT_EQ(Offscreen(*turned, i % c.width, i / c.width), at(x, y)) << "rotation " << c.rotation << " " << i;
        }
        // The raw-to-offscreen point mapping agrees with the drawing.
        for (UInt32 y = 0; y < 2; ++y)
            for (UInt32 x = 0; x < 3; ++x) {
                const UInt32 pixel = turned->GetOffscreenPixel(x, y);
                UInt8 bytes[4];
                std::memcpy(bytes, &pixel, 4);
                EXPECT_EQ((std::array<UInt8, 3>{bytes[1], bytes[2], bytes[3]}), at(x, y)) << c.rotation;
            }
    }
    // Rotation 1: raw (0, 0) is offscreen column 1, row 0.
    auto turned = MakeImage(3, 2, 8, 1, Ramp, 1);
    turned->ImageProcessing(0, 2, 1, 1);
    EXPECT_EQ(Offscreen(*turned, 1, 0), at(0, 0));
}

TEST_F(ImageObjectTest, NegativeAndMirrorApplyToTheWholeRange)
{
    auto plain = MakeImage(5, 3, 8, 3, Ramp);
    plain->ImageProcessing(0, 3, 1, 1);
    auto negative = MakeImage(5, 3, 8, 3, Ramp);
    negative->NegaPosiImage(true, true);
    auto mirrored = MakeImage(5, 3, 8, 3, Ramp);
    mirrored->MirrorImage(true, true, nullptr);
    for (UInt32 y = 0; y < 3; ++y)
        for (UInt32 x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(Offscreen(*negative, x, y)[c], 255 - Offscreen(*plain, x, y)[c]);
                EXPECT_EQ(Offscreen(*mirrored, 4 - x, y)[c], Offscreen(*plain, x, y)[c]);
            }
    EXPECT_FALSE(negative->IsDirty());
}

struct Progress {
    std::vector<std::pair<unsigned long, unsigned long>> calls;
    static void Record(unsigned long done, unsigned long total, void* self, void*)
    {
        static_cast<Progress*>(self)->calls.emplace_back(done, total);
    }
};

TEST_F(ImageObjectTest, BandsOfTwentyRowsWithProgress)
{
    auto banded = MakeImage(7, 45, 8, 3, Ramp);
    auto whole = MakeImage(7, 45, 8, 3, Ramp);
    whole->ImageProcessing(0, 45, 1, 1);
    Progress progress;
    CImage::SetProcessingCallback(Progress::Record, &progress, nullptr, 20);
    banded->ImageProcessing(0, 45, 1, 1);
    CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20);
    const std::vector<std::pair<unsigned long, unsigned long>> expected{{0, 45}, {20, 45}, {40, 45}, {45, 45}};
    EXPECT_EQ(progress.calls, expected);
    EXPECT_EQ(Processed(*banded), Processed(*whole));
}

TEST_F(ImageObjectTest, PreviewBandsAreDrawnAsTheyArrive)
{
    auto image = std::make_unique<CImage>(Rect{0, 0, 40, 6}, 300, 8, 1, 0, kImageReflective, 0);
    image->ConvertColor(kColorModeGray8, false);
    imagetest::Band band(kPixelGray8, 6, 40);
    band.Fill([](UInt32, UInt32 y, UInt32) { return y < 20 ? 0 : 255; });
    image->SetRawData(0, 20, band.bytes.data());
    image->ImageProcessing(0, 20, 0, 1);
    ASSERT_NE(image->GetImage(), nullptr);
    EXPECT_EQ(Offscreen(*image, 3, 19)[0], 0);
    image->SetRawData(20, 40, band.bytes.data());
    image->ImageProcessing(20, 40, 0, 1);
    EXPECT_EQ(Offscreen(*image, 3, 19)[0], 0);
    EXPECT_EQ(Offscreen(*image, 3, 20)[0], 255);
    EXPECT_EQ(Offscreen(*image, 3, 39)[0], 255);
}

TEST_F(ImageObjectTest, BlackAndWhiteUsesTheThreshold)
{
    auto image = MakeImage(16, 2, 8, 1, [](UInt32 x, UInt32, UInt32) { return x * 16; });
    image->ConvertColor(kColorModeBlackWhite, false);
    image->SetThreshold(100, true);
    for (UInt32 x = 0; x < 16; ++x) {
        const UInt8 v = Offscreen(*image, x, 0)[0];
        EXPECT_TRUE(v == 0 || v == 255) << x;
    }
    EXPECT_EQ(Offscreen(*image, 0, 0)[0], 0);
    EXPECT_EQ(Offscreen(*image, 15, 0)[0], 255);
}

TEST_F(ImageObjectTest, SixteenBitSamplesAreShownByTheirHighBytes)
{
    auto image = MakeImage(4, 2, 16, 3, [](UInt32 x, UInt32, UInt32 c) { return 0x1000 * (x + 1) + c * 0x2000 + 0x7F; });
    image->ImageProcessing(0, 2, 1, 1);
    // Sixteen-bit data is not de-gammed; masking and the tone curves are the identity here.
    EXPECT_EQ(Offscreen(*image, 0, 0)[0], 0x10);
    EXPECT_EQ(Offscreen(*image, 2, 1)[1], 0x50);
}

TEST_F(ImageObjectTest, RestorationRunsOnlyOverTheWholeImage)
{
    auto image = MakeImage(120, 90, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return (x + y * 2 + c * 40) % 200 + 20; });
    image->SetDEROD(kDeroDMiddle, false, 1);
    image->IsDirty();
    // A band: the analysis is owed, and nothing is drawn without showBands.
    image->ImageProcessing(0, 45, 1, 0);
    EXPECT_TRUE(image->IsDirty());
    EXPECT_EQ(image->GetImage(), nullptr);
    image->ImageProcessing(0, 45, 1, 1);
    EXPECT_NE(image->GetImage(), nullptr);
    EXPECT_TRUE(image->IsDirty());
    // The whole image: the record is made and the image is clean.
    EXPECT_EQ(image->ImageProcessing(0, 90, 1, 1), 0);
    EXPECT_FALSE(image->IsDirty());
    EXPECT_NE(image->GetDERODInfo(), nullptr);
}

TEST_F(ImageObjectTest, AFailedRestorationAnalysisLeavesNoRecord)
{
    auto image = MakeImage(80, 80, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return (x + y * 2 + c * 40) % 200 + 20; });
    image->SetDEROD(kDeroDLow, true, 1);
    ASSERT_NE(image->GetDERODInfo(), nullptr);
    // The analysis fails (its parameters are gone): the earlier record is not kept either.
    std::filesystem::remove(m_root.root() / "Library/Preferences/Velmora 5710K/Velmora 5710K IPP.dat");
    image->SetDEROD(kDeroDHigh, false, 1);
    EXPECT_NE(image->ImageProcessing(0, 80, 1, 1), 0);
    EXPECT_EQ(image->GetDERODInfo(), nullptr);
    EXPECT_FALSE(image->IsDirty());
    EXPECT_NE(image->GetImage(), nullptr);
}

TEST_F(ImageObjectTest, BackLightNeedsAnAreaOfSixtyFourPixels)
{
    // A flat picture has no back-lit subject: the library says so (state bit 1), which is no error.
    auto flat = MakeImage(100, 100, 8, 3, [](UInt32, UInt32, UInt32) { return 128; });
    flat->SetMirelImage(kBackLightMiddle, true, 1);
    EXPECT_FALSE(flat->IsDirty());
    EXPECT_EQ(flat->GetImageState() & kImageStateBackLightUnfit, kImageStateBackLightUnfit);

    auto narrow = MakeImage(63, 100, 8, 3, [](UInt32, UInt32, UInt32) { return 128; });
    narrow->SetImageState(0, kImageStateBackLightUnfit);
    narrow->SetMirelImage(kBackLightMiddle, false, 1);
    EXPECT_EQ(narrow->ImageProcessing(0, 100, 1, 1), 0);
    // No library call: only the bit is cleared.
    EXPECT_EQ(narrow->GetImageState() & kImageStateBackLightUnfit, 0u);
    EXPECT_FALSE(narrow->IsDirty());
    // The state bit of a changed applicability is cleared by every processing.
    narrow->SetImageState(0, kImageStateBackLightChanged);
    narrow->ImageProcessing(0, 100, 1, 1);
    EXPECT_EQ(narrow->GetImageState() & kImageStateBackLightChanged, 0u);
}

TEST_F(ImageObjectTest, UnsharpMaskSharpensTheWholeImage)
{
    auto image = MakeImage(96, 80, 8, 3, [](UInt32 x, UInt32, UInt32) { return x < 48 ? 60 : 190; });
    auto plain = MakeImage(96, 80, 8, 3, [](UInt32 x, UInt32, UInt32) { return x < 48 ? 60 : 190; });
    plain->ImageProcessing(0, 80, 1, 1);
    image->SetUnsharp(true, false);
    image->ImageProcessing(0, 40, 1, 1);
    EXPECT_TRUE(image->IsDirty());
    EXPECT_EQ(image->ImageProcessing(0, 80, 1, 1), 0);
    EXPECT_FALSE(image->IsDirty());
    // The edge is steeper; flat parts stay.
    EXPECT_LE(Offscreen(*image, 46, 40)[1], Offscreen(*plain, 46, 40)[1]);
    EXPECT_GE(Offscreen(*image, 49, 40)[1], Offscreen(*plain, 49, 40)[1]);
    EXPECT_NE(Processed(*image), Processed(*plain));
    EXPECT_EQ(Offscreen(*image, 10, 40), Offscreen(*plain, 10, 40));
    EXPECT_NE(image->GetDocumentTypeCode(), 0);
}

TEST_F(ImageObjectTest, ToneCurveAndHistogramGammaByColourSetting)
{
    std::vector<unsigned short> inverse(3 * 65536);
    for (UInt32 i = 0; i < inverse.size(); ++i)
        inverse[i] = UInt16(65535 - i % 65536);
    auto image = MakeImage(4, 4, 8, 3, [](UInt32, UInt32, UInt32) { return 200; });
    image->ImageProcessing(0, 4, 1, 1);
    const UInt32 plain = image->GetPixel(1, 1, 1, 1);
    const UInt8 before = Offscreen(*image, 1, 1)[0];
    image->SetToneCurve(inverse.data(), inverse.data() + 65536, inverse.data() + 2 * 65536, true);
    EXPECT_EQ(Offscreen(*image, 1, 1)[0], 255 - before);
    // Measurements use the histogram gamma in place of the tone curve.
    EXPECT_EQ(image->GetPixel(1, 1, 1, 1), plain);
    image->SetColorSetting(kColorSettingPlain, false, nullptr, nullptr);
    image->SetHistCurve(inverse.data(), inverse.data() + 65536, inverse.data() + 2 * 65536);
    const UInt32 inverted = image->GetPixel(1, 1, 1, 1);
    EXPECT_EQ((inverted >> 8) & 0xFF, 255 - ((plain >> 8) & 0xFF));
    // Under colour matching no curve at all.
    image->SetColorSetting(kColorSettingMatching, false, nullptr, nullptr);
    EXPECT_EQ(image->GetPixel(1, 1, 1, 1), plain);
}

} // namespace
