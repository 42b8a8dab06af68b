// CImageValue: making a length in each unit, decimal reduction by cutting and by the localised
// text, reading in a unit's own precision, and comparing as displayed.
#include "framework/ui/toolkit/CImageValue.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"

#include <gtest/gtest.h>

namespace {

// The numbers are read with the framework's number parts, from its resource file.
class FrameworkResources : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_ref = OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm);
        // -1 is the reference number of a failed open; the path is printed because the number
        // alone would not tell which file is absent.
        ASSERT_NE(m_ref, -1) << KORVEX_RESOURCE_FILE;
    }
    void TearDown() override { CloseResFile(m_ref); }

private:
    SInt16 m_ref = -1;
};
// The variable exists only so that its initialiser registers the environment before the tests run.
// GoogleTest owns the object from then on and deletes it, so it must not be deleted here.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Expected values go in the order inches, pixels, centimetres. The comparison allows a few units
// in the last place, since the conversions by 2.54 are not exact in binary.
void ExpectValue(const CImageValue& v, double in, double px, double cm)
{
    EXPECT_DOUBLE_EQ(v.in, in);
    EXPECT_DOUBLE_EQ(v.px, px);
    EXPECT_DOUBLE_EQ(v.cm, cm);
}

TEST(ImageValueTest, MadeFromEachUnit)
{
    CImageValue v;
    // The second argument is the resolution in dots per inch: 2 in * 300 = 600 px and 2 * 2.54 =
    // 5.08 cm. The next two calls start from the other units and go through inches.
    CImageValue::MakeValue(2.0, 300.0, CImageValue::kInches, v);
    ExpectValue(v, 2.0, 600.0, 5.08);
    CImageValue::MakeValue(600.0, 300.0, CImageValue::kPixels, v);
    ExpectValue(v, 2.0, 600.0, 5.08);
    CImageValue::MakeValue(2.54, 100.0, CImageValue::kCentimeters, v);
    ExpectValue(v, 1.0, 100.0, 2.54);

    // An unknown unit leaves the output as it was, so the values of the previous call are expected
    // again. The constructor has nothing earlier to keep and gives zeros.
    CImageValue::MakeValue(1.0, 300.0, 3, v); // not a supported unit
    ExpectValue(v, 1.0, 100.0, 2.54);
    ExpectValue(CImageValue(1.0, 300, 3), 0.0, 0.0, 0.0);
    ExpectValue(CImageValue(3.0, 200, CImageValue::kInches), 3.0, 600.0, 7.62);

    // A fractional resolution: 3200 / 48 dots per inch.
    CImageValue::MakeValue(100.0, 3200.0, 48.0, CImageValue::kPixels, v);
    // The resolution is the quotient of the two numbers, about 66.67 dpi, so 100 px are 100 * 48 /
    // 3200 = 1.5 in, or 3.81 cm. The next call goes the other way, from 1.5 in back to 100 px.
    ExpectValue(v, 100.0 * 48.0 / 3200.0, 100.0, 2.54 * 100.0 * 48.0 / 3200.0);
    CImageValue::MakeValue(1.5, 3200.0, 48.0, CImageValue::kInches, v);
    ExpectValue(v, 1.5, 3200.0 * 1.5 / 48.0, 3.81);
    CImageValue::MakeValue(2.54, 600.0, 2.0, CImageValue::kCentimeters, v);
    ExpectValue(v, 1.0, 300.0, 2.54);

    // A Pascal string: the length byte 4, then the characters 1.25. It gives 1.25 * 400 = 500 px
    // and 1.25 * 2.54 = 3.175 cm.
    const Str255 typed = {4, '1', '.', '2', '5'};
    CImageValue::MakeValue(typed, 400.0, CImageValue::kInches, v);
    ExpectValue(v, 1.25, 500.0, 3.175);
}

TEST(ImageValueTest, DecimalReduction)
{
    struct Case {
        double value;
        SInt16 digits;
        double omitted;
        double rounded;
    };
    // Both ways give the same result in every row, and RoundValue cuts too: 1.239 becomes 1.23 and
    // 5.678 becomes 5, not 6. Negative values are cut towards zero, and asking for 8 digits leaves
    // 1.5 alone.
    const Case cases[] = {
        {1.239, 2, 1.23, 1.23},
        {2.9999996, 2, 3.0, 3.0}, // the six-decimal print rounds first
        {5.678, 0, 5.0, 5.0},
        {1.5, 8, 1.5, 1.5},
        {-1.239, 2, -1.23, -1.23},
        {123.456, 1, 123.4, 123.4},
        {0.0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // Both functions change their argument in place, so each gets its own copy of the value.
        double omitted = c.value;
        CImageValue::OmitValue(omitted, c.digits);
        EXPECT_DOUBLE_EQ(omitted, c.omitted) << c.value << " to " << c.digits;
        double rounded = c.value;
        CImageValue::RoundValue(rounded, c.digits);
        EXPECT_DOUBLE_EQ(rounded, c.rounded) << c.value << " to " << c.digits;
    }
}

TEST(ImageValueTest, SettingOneUnitLeavesTheOthers)
{
    CImageValue v(1.0, 100, CImageValue::kInches);
    // 123.456 is cut to 123.4, and inches and centimetres are not recalculated: after a setter the
    // three fields need not describe the same length.
    v.SetPx(123.456, 1);
    ExpectValue(v, 1.0, 123.4, 2.54);
    // With -1 digits the value is stored uncut.
    v.SetCm(9.87654, -1);
    ExpectValue(v, 1.0, 123.4, 9.87654);
    v.SetIn(0.129, 2);
    ExpectValue(v, 0.12, 123.4, 9.87654);
}

TEST(ImageValueTest, ReadingInAUnit)
{
    CImageValue v;
    v.in = 1.23456;
    v.px = 617.9;
    v.cm = 3.13579;
    // The digits argument has two special values. -2 takes the unit's own precision, two decimals
    // for inches and centimetres and none for pixels, so 617.9 reads as 617; -1 returns the stored
    // value whole.
    EXPECT_DOUBLE_EQ(v.GetValue(CImageValue::kCentimeters, -2, false), 3.13);
    EXPECT_DOUBLE_EQ(v.GetValue(CImageValue::kInches, -2, false), 1.23);
    EXPECT_DOUBLE_EQ(v.GetValue(CImageValue::kPixels, -2, false), 617.0);
    EXPECT_DOUBLE_EQ(v.GetValue(CImageValue::kPixels, -1, false), 617.9);
    EXPECT_DOUBLE_EQ(v.GetValue(CImageValue::kCentimeters, 3, false), 3.135);
    EXPECT_DOUBLE_EQ(v.GetValue(CImageValue::kInches, 1, true), 1.2);
    // An unknown unit reads as zero.
    EXPECT_EQ(v.GetValue(3, 2, true), 0.0);
    EXPECT_DOUBLE_EQ(v.GetCm(-1, true), 3.13579);
    EXPECT_DOUBLE_EQ(v.GetIn(4, false), 1.2345);
}

TEST(ImageValueTest, ComparedAsDisplayed)
{
    CImageValue a, b;
    a.cm = 10.004;
    b.cm = 10.001;
    // At two digits 10.004 and 10.001 both become 10.00 and count as equal. At three digits, or
    // uncut with -1, they differ.
    EXPECT_TRUE(CImageValue::Compare(a, b, CImageValue::kCentimeters, 2, false));
    EXPECT_TRUE(CImageValue::Compare(a, b, CImageValue::kCentimeters, 2, true));
    EXPECT_FALSE(CImageValue::Compare(a, b, CImageValue::kCentimeters, -1, false));
    EXPECT_FALSE(CImageValue::Compare(a, b, CImageValue::kCentimeters, 3, false));
    EXPECT_TRUE(CImageValue::Compare(a, a, CImageValue::kInches, -1, false));
    // A value compared with itself still gives false for unit 2, so false does not always mean
    // that the numbers differ.
    EXPECT_FALSE(CImageValue::Compare(a, a, 2, 2, false));
}

} // namespace
