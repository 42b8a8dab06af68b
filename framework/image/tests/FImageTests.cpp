// The band: its parameter-file reference, geometry, and the pixel operations as the final
// scan uses them (types and row bytes after each), quarter turns of every layout.
#include "FinalTestSupport.h"

#include "framework/engine/tests/FrameworkResources.h"
#include "framework/image/UImage.h"
#include "platform/powerplant/LException.h"

#include <gtest/gtest.h>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace f_image_tests {

using finaltest::FinalTest;
using imagetest::Band;

// Follows FImage bands through the operations of a final scan. A Band holds the source picture
// with a known formula for its samples, MakeBand turns it into an FImage, and the operations then
// change that object in place, so calls made one after another work on the result of the previous
// one. After each step the tests compare pixel type, row bytes and chosen samples with the source.
// Operations report errors as return codes, while a constructor that fails throws.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

TEST(FImageParameterFile, WithoutTheFileTheBandCannotBeMade)
{
    testsupport::TempRoot root;  // no parameter file in it
    paramtest::TestController controller;
    StDisableErr quiet;
    try {
        // The constructor itself throws, so FAIL is reached only if the band was made after all.
        FImage band;
        FAIL() << "made without parameter data";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -108);
    }
    // No destructor runs for an object whose constructor threw, so the constructor has to give
    // back its reference itself; otherwise the count would stay at 1.
    EXPECT_EQ(FImage::GetReferenceCount(), 0);
    EXPECT_EQ(CTarvoParam::GetData(), nullptr);
}

TEST_F(FinalTest, GeometryAndReferences)
{
    {
        // The inner scope destroys both bands before the count is read again at the end.
        FImage a;
        EXPECT_EQ(FImage::GetReferenceCount(), 1);
        EXPECT_EQ(a.GetImage(), nullptr);
        EXPECT_EQ(a.GetWidth(), 0u);
        Band rgb(kPixelRGB24, 4, 3);
        // The digits name the place of a sample: x = 1, y = 2, channel 2 gives 1 + 20 + 200 = 221,
        // which is found at byte 12 x 2 + 3 + 2.
        rgb.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x + 10 * y + 100 * c; });
        ASSERT_EQ(a.SetFImage(4, 3, rgb.rowBytes, kPixelRGB24, rgb.bytes.data(), 300, 600), 0);
        EXPECT_EQ(a.GetRowBytes(), 12u);
        EXPECT_EQ(a.GetYResolution(), 600u);
        EXPECT_FALSE(a.IsGrayMode());
        EXPECT_FALSE(a.Is16bitMode());
        EXPECT_EQ(a.GetImage()[12 * 2 + 3 + 2], 221);
        // Starts with a wrong type and zero sizes, so the values read below must have come from
        // the band.
        SImageParam p{kPixelXRGB32, 0, 0, 0, nullptr};
        a.MakeImageParam(p);
        EXPECT_EQ(p.pixelType, kPixelRGB24);
        EXPECT_EQ(p.height, 3u);
        // A band without pixels counts as a reference too, and its type alone answers the mode
        // questions.
        FImage b(2, 2, 4, kPixelGray16, nullptr, 0, 0);
        EXPECT_EQ(FImage::GetReferenceCount(), 2);
        EXPECT_TRUE(b.IsGrayMode() && b.Is16bitMode());
    }
    EXPECT_EQ(FImage::GetReferenceCount(), 0);
}

TEST_F(FinalTest, MonitorGammaWidensTheBandAndWithoutACurveKeepsItsTones)
{
    Band rgb(kPixelRGB24, 5, 2, 3);
    rgb.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x * 50 + y + c; });
    auto band = MakeBand(rgb, 300);
    // The curve is fetched from UImage after this and used up to the refused call near the end, so
    // Terminate comes last.
    ASSERT_EQ(UImage::Initialize(), 0);
    const UInt16* degamma = UImage::GetDefDegammaCurve16();
    ASSERT_EQ(band->DoApplyGammaAnd8bitTo16bit(degamma, degamma, degamma), 0);
    EXPECT_EQ(band->GetImageype(), kPixelRGB48);
    // 5 pixels x 3 samples x 2 bytes, with no padding left in the rows.
    EXPECT_EQ(band->GetRowBytes(), 30u);
    // The curve is indexed by the 8-bit sample: 4 x 50 + 1 + 2 = 203.
    EXPECT_EQ(imagetest::Packed(band->GetImage(), 5, 3, true, 4, 1, 2), degamma[rgb.Get(4, 1, 2)]);

    // Scan flows that make no monitor curve: the 16-bit identity, not a near-black band.
    auto plain = MakeBand(rgb, 300);
    ASSERT_EQ(plain->DoApplyGammaAnd8bitTo16bit(nullptr, nullptr, nullptr), 0);
    // Multiplying by 257 repeats the byte in both halves, so 203 (0xCB) becomes 52171 (0xCBCB) and
    // 255 reaches the full 65535.
    EXPECT_EQ(imagetest::Packed(plain->GetImage(), 5, 3, true, 4, 1, 2), rgb.Get(4, 1, 2) * 257);
    auto widened = MakeBand(rgb, 300);
    ASSERT_EQ(widened->Do8bitTo16bit(), 0);
    EXPECT_EQ(Rows(*widened), Rows(*plain));

    // A 16-bit band takes no 8-bit curve.
    EXPECT_EQ(band->DoApplyGammaAnd8bitTo16bit(degamma, degamma, degamma), -108);
    UImage::Terminate();
}

TEST_F(FinalTest, DepthGreyAndBlackAndWhiteSetTypeAndRowBytes)
{
    Band wide(kPixelRGB48, 7, 3, 6);
    wide.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x * 9000 + y * 100 + c * 3000; });
    auto band = MakeBand(wide, 600);
    ASSERT_EQ(band->Do16bitTo8bit(), 0);
    EXPECT_EQ(band->GetImageype(), kPixelRGB24);
    EXPECT_EQ(band->GetRowBytes(), 21u);
    // The high byte is kept: 54000 + 200 + 3000 = 57200 becomes 223.
    EXPECT_EQ(band->GetImage()[21 * 2 + 6 * 3 + 1], wide.Get(6, 2, 1) >> 8);

    Band rgb(kPixelRGB24, 6, 2);
    // Green runs against red and blue so that the two conversions differ: at x = 0 the weighted
    // grey is (765 + 0 + 255) / 10 = 102, while green alone gives 0.
    rgb.Fill([](UInt32 x, UInt32, UInt32 c) { return c == 1 ? x * 40 : 255 - x * 40; });
    for (UInt8 greenOnly : {0, 1}) {
        auto gray = MakeBand(rgb, 300);
        ASSERT_EQ(gray->DoColorToGray(greenOnly), 0);
        EXPECT_EQ(gray->GetImageype(), kPixelGray8);
        EXPECT_EQ(gray->GetRowBytes(), 6u);
        for (UInt32 x = 0; x < 6; ++x) {
            const UInt32 r = rgb.Get(x, 0, 0), g = rgb.Get(x, 0, 1), b = rgb.Get(x, 0, 2);
            EXPECT_EQ(gray->GetImage()[x], greenOnly ? g : (3 * r + 6 * g + b) / 10);
        }
        // Black and white in place: one bit per pixel, rows of whole bytes.
        ASSERT_EQ(gray->DoGray2BW(128, kConvertBWRemapped), 0);
        EXPECT_EQ(gray->GetImageype(), kPixelBW);
        EXPECT_EQ(gray->GetRowBytes(), 1u);
    }
    auto gray16 = MakeBand(wide, 600);
    ASSERT_EQ(gray16->DoColorToGray(0), 0);
    EXPECT_EQ(gray16->GetImageype(), kPixelGray16);
    // Colour to grey keeps the depth: 7 pixels x 2 bytes.
    EXPECT_EQ(gray16->GetRowBytes(), 14u);
}

TEST_F(FinalTest, OneTableForAllChannels)
{
    // An inverting table with an entry for each 16-bit value; 8-bit samples use it too, through
    // their value times 256.
    std::vector<UInt16> table(65536);
    for (UInt32 i = 0; i < 65536; ++i)
        table[i] = UInt16(65535 - i);
    Band wide(kPixelRGB48, 3, 1);
    wide.Fill([](UInt32 x, UInt32, UInt32 c) { return 1000 * x + c; });
    auto w = MakeBand(wide, 300);
    w->DoApplyGamma(table.data());
    EXPECT_EQ(imagetest::Packed(w->GetImage(), 3, 3, true, 2, 0, 1), 65535u - 2001);
    Band narrow(kPixelRGB24, 3, 1);
    narrow.Fill([](UInt32 x, UInt32, UInt32 c) { return 40 * x + c; });
    auto n = MakeBand(narrow, 300);
    n->DoApplyGamma(table.data());
    // The sample is 2 x 40 + 1 = 81, so entry 20736 holds 44799, whose high byte is 174, the same
    // as 255 - 81.
    EXPECT_EQ(n->GetImage()[2 * 3 + 1], UInt8(table[81 * 256] >> 8));  // b -> table[b x 256] >> 8
}

TEST_F(FinalTest, QuarterTurnsOfBandsAndOfBits)
{
    Band rgb(kPixelRGB24, 3, 2, 2);
    rgb.Fill([](UInt32 x, UInt32 y, UInt32 c) { return 1 + x + 10 * y + 100 * c; });
    auto band = MakeBand(rgb, 300);
    ASSERT_EQ(band->Rotate(1), 0);
    EXPECT_EQ(band->GetWidth(), 2u);
    EXPECT_EQ(band->GetHeight(), 3u);
    EXPECT_EQ(band->GetRowBytes(), 6u);
    // Row r, column c goes to row c, column height - 1 - r: (0, 0) lands at (1, 0).
    EXPECT_EQ(band->GetImage()[3 * 1 + 0], rgb.Get(0, 0, 0));
    // One quarter turn and three more make a full circle, so the bytes must equal those of a fresh
    // band.
    ASSERT_EQ(band->Rotate(3), 0);
    EXPECT_EQ(Rows(*band), Rows(*MakeBand(rgb, 300)));
    ASSERT_EQ(band->Rotate(0), 0);
    EXPECT_EQ(band->Rotate(7), paramErr);  // an unknown turn keeps the band
    EXPECT_EQ(band->GetWidth(), 3u);

    // Ten one-bit pixels take two bytes a row, with the leftmost pixel in the highest bit. Column
    // 9 is therefore the second bit of byte 1, 0x40.
    Band bits(kPixelBW, 10, 3);
    std::fill(bits.bytes.begin(), bits.bytes.end(), 0);
    bits.Row(0)[0] = 0x80;  // (0, 0)
    bits.Row(2)[1] = 0x40;  // (9, 2)
    auto b = MakeBand(bits, 300);
    ASSERT_EQ(b->Rotate(1), 0);
    EXPECT_EQ(b->GetWidth(), 3u);
    EXPECT_EQ(b->GetHeight(), 10u);
    // The turned rows are 3 pixels wide and fit in one byte.
    EXPECT_EQ(b->GetRowBytes(), 1u);
    // (0, 0) to row 0, column 2; (9, 2) to row 9, column 0.
    EXPECT_EQ(b->GetImage()[0], 0x20);
    EXPECT_EQ(b->GetImage()[9], 0x80);
    ASSERT_EQ(b->Rotate(2), 0);
    EXPECT_EQ(b->GetImage()[9], 0x80);  // row 0 column 2 to row 9 column 0
}

TEST_F(FinalTest, NegativeAndMirrorOfTheBand)
{
    Band gray(kPixelGray8, 4, 1);
    gray.Fill([](UInt32 x, UInt32, UInt32) { return x * 60; });
    auto band = MakeBand(gray, 300);
    // The samples 0, 60, 120, 180 become 255, 195, 135, 75 and are then reversed.
    band->DoNegaPosi();
    band->DoMirror();
    EXPECT_EQ(Rows(*band), (std::vector<UInt8>{255 - 180, 255 - 120, 255 - 60, 255}));
}

}  // namespace f_image_tests
