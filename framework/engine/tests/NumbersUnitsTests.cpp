// Resolution and length conversions, word packing, colour-mode predicates, the disable counter
// and the number text with '.' as the user's decimal point.
#include "FrameworkResources.h"
#include "framework/engine/CRefCount.h"
#include "framework/engine/ColorModes.h"
#include "framework/engine/NumberText.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ValueUtils.h"
#include "framework/ui/toolkit/CImageValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks small arithmetic, packing, predicate, counter and number-text helpers against hand-worked
// values, largely through tables whose loops print the failing input. Nearly all of the helpers
// are plain functions, so the tests can run in any order. The exception is the number text, which
// depends on process-wide number parts and the user's decimal point. The global environment
// registered here is set up by GoogleTest before the first test runs, and GoogleTest owns and
// deletes the object.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Builds a length-prefixed string. The text may hold at most 255 bytes, since the length goes into
// the single byte out[0] and Str255 has room for 255 characters after it.
void Pascal(const std::string& text, Str255 out)
{
    out[0] = UInt8(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

TEST(ResolutionTest, ZeroIsTheBasicSystemOf48PixelsAt3200Dpi)
{
    struct Case {
        double v, from, to, result;
    };
    // Resolution 0 stands for 3200 / 48 = 66.67 dpi, so going from 0 to 3200 multiplies by 48 (10
    // gives 480) and going from 0 to 600 multiplies by 9. Equal resolutions, 0 to 0 included,
    // return the value unchanged.
    const Case doubles[] = {
        {10, 0, 3200, 480}, {480, 3200, 0, 10}, {123.4, 300, 300, 123.4}, {100, 300, 600, 200},
        {1, 0, 600, 9},     {9, 600, 0, 1},     {5, 0, 0, 5},             {3200, 3200, 0, 66.666666666666671},
    };
    for (const Case& c : doubles)
        EXPECT_DOUBLE_EQ(ConvertRes_<double>(c.v, c.from, c.to), c.result)
            << c.v << " " << c.from << " -> " << c.to;

    struct IntCase {
        uint32_t v, from, to, result;
    };
    // Integer results drop the fraction: 95 / 48 = 1.98 gives 1, and 7 from 0 to 100 dpi is 10.5
    // and gives 10. A 32-bit result that is too large stops at the maximum: 4000000000 x 48 gives
    // 4294967295.
    const IntCase longs[] = {
        {1, 3, 2, 0},    {10, 0, 3200, 480}, {480, 3200, 0, 10}, {7, 0, 100, 10},
        {95, 3200, 0, 1}, {600, 300, 300, 600}, {4000000000u, 0, 3200, 4294967295u},
    };
    for (const IntCase& c : longs)
        EXPECT_EQ(ConvertRes_<uint32_t>(c.v, c.from, c.to), c.result) << c.v;
    // The 16-bit form wraps where the 32-bit one stops at its maximum: 40000 x 2 = 80000, less
    // 65536, is 14464.
    const IntCase shorts[] = {
        {1, 3, 2, 0}, {10, 0, 3200, 480}, {40000, 1, 2, 14464}, {600, 300, 150, 300}, {95, 3200, 0, 1},
    };
    for (const IntCase& c : shorts)
        EXPECT_EQ(ConvertRes_<uint16_t>(uint16_t(c.v), uint16_t(c.from), uint16_t(c.to)),
                  uint16_t(c.result))
            << c.v;

    // The basic 66.67 dpi is rounded to the nearest whole number here, not cut to 66.
    EXPECT_EQ(Reso_(0), 67);
    EXPECT_EQ(Reso_(600), 600);
    // The resolution is the first argument and the length the second: 600 pixels at 300 dpi are 2
    // inches.
    EXPECT_DOUBLE_EQ(PixelToInch_(300, 600), 2.0);
    EXPECT_DOUBLE_EQ(PixelToCm_(100, 100), 2.54);
    EXPECT_DOUBLE_EQ(InchToPixel_(300, 1.5), 450.0);
    EXPECT_DOUBLE_EQ(CmToPixel_(254, 2.54), 254.0);
    EXPECT_DOUBLE_EQ(InchToCm_(2), 5.08);
    EXPECT_DOUBLE_EQ(CmToInch_(5.08), 2.0);
}

TEST(ResolutionTest, RectanglesAndLengthsConverted)
{
    TRect<double> d;
    GetContrastBounds(0, TRect<double>(1, 2, 3, 4), 3200, d);
    EXPECT_TRUE(d == TRect<double>(48, 96, 144, 192));
    TRect<uint32_t> u;
    // Each axis has its own pair of resolutions. Horizontally 3200 to 0 divides by 48, so 100
    // becomes 2 and 4800 becomes 100; vertically 300 to 600 doubles 3 and 7.
    GetContrastBounds(3200, 300, TRect<uint32_t>(100, 3, 4800, 7), 0, 600, u);
    EXPECT_TRUE(u == TRect<uint32_t>(2, 6, 100, 14));
    GetContrastBounds(300, TRect<uint32_t>(0, 0, 4000000000u, 10), 600, u);
    EXPECT_EQ(u.right, 4294967295u) << "kept to 32 bits";

    CImageValue v;
    MakeValue_(48, 0, CImageValue::kPixels, v); // 48 basic units: 0.72 inch
    EXPECT_DOUBLE_EQ(v.px, 48.0);
    EXPECT_DOUBLE_EQ(v.in, 0.72);
    MakeValue_(2, 300, CImageValue::kInches, v);
    EXPECT_DOUBLE_EQ(v.px, 600.0);
    EXPECT_DOUBLE_EQ(v.cm, 5.08);

    // Rect lists top, left, bottom, right, so the width is 120 - 20. The bottom lies above the
    // top, and the height stays negative instead of being clamped to 0.
    const Rect r{10, 20, 5, 120};
    EXPECT_EQ(Width_(r), 100);
    EXPECT_EQ(Height_(r), -5);
}

TEST(ValueUtilsTest, PackingSwappingAndCurves)
{
    // The first argument lands in the low 16 bits of the value, yet HiWord_ is the one that
    // returns it. Code that shifts by 16 to get the "high" word would read the other half.
    const uint32_t packed = MakeUInt32_(1, 2);
    EXPECT_EQ(HiWord_(packed), 1);
    EXPECT_EQ(LoWord_(packed), 2);
    EXPECT_EQ(packed, 0x00020001u) << "the first half at the lower address";
    double a = 1, b = 2;
    Swap_(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(Max_<int32_t>(-3, 2), 2);
    EXPECT_EQ(Min_<uint32_t>(7, 4), 4u);
    EXPECT_EQ(Max_<int16_t>(-3, -9), -3);
    // Filled with 7 beforehand so that entries the function leaves untouched show up. The step of
    // 4097 samples 0 to 61455, which is why the last entry is checked separately.
    std::vector<uint16_t> curve(65536, 7);
    MakeLinearCurve(curve.data(), 65536);
    for (int32_t i = 0; i < 65536; i += 4097)
        EXPECT_EQ(curve[size_t(i)], i);
    EXPECT_EQ(curve[65535], 65535);
    EXPECT_EQ(kErr_Encode(0x70001), 0x70001u);
    // 16.16 fixed point: the fraction 0.5 is 0.5 x 65536 = 0x8000.
    const TW_FIX32 fix = ff_(1.5f);
    EXPECT_EQ(fix.Whole, 1);
    EXPECT_EQ(fix.Frac, 0x8000);
    EXPECT_EQ(swap16(0x1234), 0x3412);
    EXPECT_EQ(swap32(0x12345678), 0x78563412u);
}

TEST(ColorModesTest, Predicates)
{
    struct Case {
        EColorMode mode;
        bool color, gray, bw, deep;
    };
    const Case cases[] = {
        {kColorModeBlackWhite, false, false, true, false}, {kColorModeGray8, false, true, false, false},
        {kColorModeGray16, false, true, false, true},      {kColorModeColor24, true, false, false, false},
        {kColorModeColor8Extra, true, false, false, false}, {kColorModeColor48, true, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsColorMode(c.mode), c.color) << c.mode;
        EXPECT_EQ(IsGrayMode(c.mode), c.gray) << c.mode;
        EXPECT_EQ(IsBackWhiteMode(c.mode), c.bw) << c.mode;
        EXPECT_EQ(Is16bitMode(c.mode), c.deep) << c.mode;
    }
    // Among the four values tested, the even ones count as negative film.
    EXPECT_TRUE(IsNegativeFilm(0));
    EXPECT_FALSE(IsNegativeFilm(1));
    EXPECT_TRUE(IsNegativeFilm(2));
    EXPECT_FALSE(IsNegativeFilm(3));
}

TEST(RefCountTest, DisableScopesNeverLeaveTheCounterNegative)
{
    { StDisableOpr none(nullptr); }
    CRefCount count;
    {
        StDisableOpr outer(&count);
        EXPECT_EQ(count.Get(), 1);
        {
            StDisableOpr inner(&count);
            EXPECT_EQ(count.Get(), 2);
        }
        EXPECT_EQ(count.Get(), 1);
        // Clearing inside the scope leaves outer with a release still to come. Its destructor must
        // not take the counter from 0 to -1, although a direct Release does so below.
        count.Clear();
    }
    EXPECT_EQ(count.Get(), 0) << "released at 0 stays 0";
    EXPECT_EQ(count.AddRef(), 1);
    EXPECT_EQ(count.Release(), 0);
    EXPECT_EQ(count.Release(), -1) << "the counter itself is plain";
}

TEST(NumberTextTest, ReadingAndWriting)
{
    EXPECT_EQ(GetLocalizedDecPointChar(), '.');
    struct ReadCase {
        const char* text;
        bool localized;
        double value;
    };
    // Text without a digit reads as 0 instead of failing, and with '.' as the user's decimal point
    // both forms read alike.
    const ReadCase reads[] = {
        {"a", false, 0.0}, {"-", true, 0.0},     {"7", false, 7.0},         {"1.5", false, 1.5},
        {"1.5", true, 1.5}, {"-12.25", true, -12.25}, {"300", true, 300.0}, {"0.001", false, 0.001},
    };
    for (const ReadCase& c : reads) {
        Str255 s;
        Pascal(c.text, s);
        EXPECT_DOUBLE_EQ(StrToDouble(s, c.localized), c.value) << c.text;
    }

    struct WriteCase {
        double value;
        SInt16 digits;
        const char* text;
    };
    // Surplus digits are cut, not rounded, and towards zero: 2.999 gives 2.99 and -1.239 gives
    // -1.23. A value as close to the next step as 2.9999996 still gives 3.00, and missing digits
    // are filled with zeros.
    const WriteCase writes[] = {
        {2.999, 2, "2.99"}, {3.14159, 0, "3"}, {-1.239, 2, "-1.23"}, {2.9999996, 2, "3.00"},
        {0.5, 3, "0.500"},  {1200, 1, "1200.0"},
    };
    for (const WriteCase& c : writes) {
        Str255 s;
        DoubleToStr(c.value, s, c.digits);
        EXPECT_EQ(Text(s), c.text) << c.value;
    }

    // Only zeros after the decimal point go, and the point goes with them once nothing follows it.
    // "10" keeps its zero because it has no point.
    const std::pair<const char*, const char*> cuts[] = {
        {"12.50", "12.5"}, {"12.00", "12"}, {"10", "10"}, {"100.", "100"}, {"0.0", "0"}, {"1.05", "1.05"},
    };
    for (const auto& [before, after] : cuts) {
        LStr255 s(before);
        CutZero(s);
        EXPECT_EQ(Text(s), after) << before;
    }
}

} // namespace
