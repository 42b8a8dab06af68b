// The flatbed check without a device: the models by product code, the strip and its bands at the
// scanner's 67 dpi, the decision over the band means, images it cannot decide on, and model 5's
// conversions.
#include "framework/engine/FlatbedCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr char kThisScanner[] = "QZ-71045K       ";

// A 39 x 79 grey strip at 67 dpi whose three bands read a, b and c; the rows between the bands
// (and the last row) are white, which the check must not look at.
std::vector<unsigned char> Strip(unsigned char a, unsigned char b, unsigned char c, UInt32 height = 79)
{
    std::vector<unsigned char> pixels(size_t(39) * height, 255);
    auto fill = [&](UInt32 first, UInt32 end, unsigned char level) {
        for (UInt32 row = first; row < end && row < height; ++row)
            for (UInt32 x = 0; x < 39; ++x)
                pixels[size_t(row) * 39 + x] = level;
    };
    fill(6, 9, a);    // band A: rows 6 to 8
    fill(21, 36, b);  // band B: rows 21 to 35
    fill(48, 78, c);  // band C: rows 48 to 77
    return pixels;
}

SInt16 Check(const std::vector<unsigned char>& pixels, unsigned short& result, UInt16 mode = kCheckGray,
             UInt32 height = 79, const char* name = kThisScanner)
{
    const SFBcheckImage image{39, 39, height, 67, mode, pixels.data()};
    return FBCheckExecute(name, &image, &result);
}

TEST(FlatbedCheck, ProductCodesNameTheirModels)
{
    EXPECT_EQ(GetDevType(kThisScanner), kDevTypeVelmora5710K);
    EXPECT_EQ(GetDevType("QZ-52010A       "), kDevType3);
    EXPECT_EQ(GetDevType("QZ-63100K       "), kDevType6);
    // Exact comparison: without the blanks, or unknown, or nothing, it is another model.
    EXPECT_EQ(GetDevType("QZ-71045K"), kDevTypeOther);
    EXPECT_EQ(GetDevType("QZ-99999X       "), kDevTypeOther);
    EXPECT_EQ(GetDevType(""), kDevTypeOther);
    EXPECT_EQ(GetDevType(nullptr), kDevTypeOther);
    for (int i = 0; i < kNumOfDevNames - 1; ++i)
        EXPECT_EQ(GetDevType(sDevName[i].name), sDevName[i].type);
}

TEST(FlatbedCheck, StripAt67DpiIs39By79PixelsTenCentimetresIn)
{
    SFBcheckArea area{};
    ASSERT_EQ(FBCheckCalcScanArea(kThisScanner, {67, 3200, 27216, 37440}, &area), 0);
    EXPECT_EQ(area.colorMode, kCheckGray);
    EXPECT_DOUBLE_EQ(area.leftMm, 100);
    EXPECT_DOUBLE_EQ(area.widthMm, 15);
    EXPECT_DOUBLE_EQ(area.heightMm, 30);
    EXPECT_EQ(area.left, 263u);
    EXPECT_EQ(area.top, 0u);
    EXPECT_EQ(area.width, 39u);
    EXPECT_EQ(area.height, 79u);
    EXPECT_EQ(area.basicLeft, 12561u);
    EXPECT_EQ(area.basicWidth, 1862u);
    EXPECT_EQ(area.basicHeight, 3773u);

    // A code not in the table takes the same default strip; the tables of models 3 and 6 differ.
    SFBcheckArea other{};
    FBCheckCalcScanArea("unknown", {67, 3200, 27216, 37440}, &other);
    EXPECT_EQ(other.left, area.left);
    EXPECT_EQ(other.width, area.width);
    EXPECT_EQ(other.height, area.height);
    FBCheckCalcScanArea("QZ-52010A       ", {67, 3200, 0, 0}, &other);
    EXPECT_EQ(other.colorMode, kCheckRGB);
    EXPECT_EQ(other.left, 0u);
    EXPECT_EQ(other.width, 223u);  // 8.47 cm
    EXPECT_EQ(other.height, 80u);  // 3.048 cm
    FBCheckCalcScanArea("QZ-63100K       ", {67, 3200, 0, 0}, &other);
    EXPECT_EQ(other.top, 8u);       // 0.32 cm
    EXPECT_EQ(other.height, 131u);  // 5 cm
}

TEST(FlatbedCheck, BandMeansDecide)
{
    const struct {
        unsigned char a, b, c;
        unsigned short found;
    } cases[] = {
        {10, 30, 10, 1},  // dark, grey, dark
        {10, 20, 16, 0},  // B not more than 5 above C
        {10, 15, 5, 0},   // B not above the band's low end
        {18, 30, 10, 0},  // A not below the dark limit
        {17, 30, 17, 1},  // just dark enough
        {10, 30, 18, 0},  // C not below the dark limit
        {10, 44, 10, 1},  // just below the band's high end
        {10, 45, 10, 0},  // at the high end
        {12, 17, 10, 0},  // B within 5 of A
        {0, 16, 0, 1},
        {255, 255, 255, 0},  // a white print
    };
    for (const auto& c : cases) {
        unsigned short result = 9;
        EXPECT_EQ(Check(Strip(c.a, c.b, c.c), result), 0);
        EXPECT_EQ(result, c.found) << int(c.a) << " " << int(c.b) << " " << int(c.c);
    }

    // The bands read as the working record names them.
    const std::vector<unsigned char> pixels = Strip(10, 30, 10);
    const SFBcheckBands bands{39, 39, 79, 15, 45, 18, 6, 9, 21, 36, 48, 78};
    EXPECT_EQ(FBcheckFunc(pixels.data(), &bands), 1);
    SFBcheckBands empty = bands;
    empty.bandBEnd = empty.bandBFirst;
    EXPECT_EQ(FBcheckFunc(pixels.data(), &empty), 0) << "a band without rows";
}

TEST(FlatbedCheck, ImagesTheCheckCannotReadLeaveTheResultUndecided)
{
    const std::vector<unsigned char> pixels = Strip(10, 30, 10);
    unsigned short result = 2;
    // RGB for a model that checks in grey.
    EXPECT_EQ(Check(pixels, result, kCheckRGB), 1);
    EXPECT_EQ(result, 2);
    // Too few lines for band C (it would divide by no rows).
    EXPECT_EQ(Check(pixels, result, kCheckGray, 49), 1);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(FBCheckExecute(kThisScanner, nullptr, &result), 1);
    const SFBcheckImage narrowRows{39, 20, 79, 67, kCheckGray, pixels.data()};
    EXPECT_EQ(FBCheckExecute(kThisScanner, &narrowRows, &result), 1);
    const SFBcheckImage noPixels{39, 39, 79, 67, kCheckGray, nullptr};
    EXPECT_EQ(FBCheckExecute(kThisScanner, &noPixels, &result), 1);
    EXPECT_EQ(result, 2);
    // The smallest image that holds every band.
    EXPECT_EQ(Check(pixels, result, kCheckGray, 50), 0);
}

TEST(FlatbedCheck, ModelFiveReadsResolutions0And66AsTheBasicSystem)
{
    EXPECT_NEAR(CmToPixel_(0, 2.54, kDevType5), 3200.0 / 48, 1e-9);
    EXPECT_NEAR(CmToPixel_(66, 2.54, kDevType5), 3200.0 / 48, 1e-9);
    EXPECT_NEAR(CmToPixel_(66, 2.54, kDevTypeVelmora5710K), 66, 1e-9);
    EXPECT_NEAR(CmToPixel_(200, 2.54, kDevType5), 200, 1e-9);
    EXPECT_DOUBLE_EQ(ConvertRes_(10, 66, 3200, kDevType5), 480);
    EXPECT_DOUBLE_EQ(ConvertRes_(10, 0, 3200, kDevType5), 480);
    EXPECT_DOUBLE_EQ(ConvertRes_(480, 3200, 66, kDevType5), 10);
    EXPECT_DOUBLE_EQ(ConvertRes_(10, 66, 3200, kDevTypeVelmora5710K), 10 * 3200.0 / 66);
    EXPECT_DOUBLE_EQ(ConvertRes_(10, 300, 300, kDevTypeVelmora5710K), 10);
    EXPECT_DOUBLE_EQ(ConvertRes_(10, 100, 300, kDevTypeOther), 30);
}

} // namespace
