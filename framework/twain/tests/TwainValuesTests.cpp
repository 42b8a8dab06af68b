// TW_FIX32 conversions, frames and lengths at a resolution, and the TWAIN exception.
#include "framework/twain/CTwException.h"
#include "framework/twain/UTwHelper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FixCase {
    float value;
    TW_INT16 whole;
    TW_UINT16 frac;
};

TEST(UTwHelperTest, FloatToFix32RoundsHalvesAwayFromZeroOnBothSides)
{
    // 2.54 * 65536 is 166461.44, which rounds to 166461 = 2 * 65536 + 35389. For -2.54 the same
    // count is negated, and -166461 = -3 * 65536 + 30147.
    const FixCase cases[] = {
        {0.0f, 0, 0},          {0.5f, 0, 32768},      {1.0f, 1, 0},
        {-1.0f, -1, 0},        {-0.5f, -1, 32768},    {-1000.0f, -1000, 0},
        {1000.0f, 1000, 0},    {2.54f, 2, 35389},     {-2.54f, -3, 30147},
        {1.0f / 65536, 0, 1},  {-1.0f / 65536, -1, 65535},
        {32767.0f, 32767, 0},  {-32768.0f, -32768, 0},
    };
    for (const FixCase& c : cases) {
        const TW_FIX32 fix = UTwHelper::FloatToFix32(c.value);
        EXPECT_EQ(fix.Whole, c.whole) << c.value;
        EXPECT_EQ(fix.Frac, c.frac) << c.value;
        // The ffx_ form has to agree with FloatToFix32 in both halves, so callers may use either.
        const TW_FIX32 table = ffx_(c.value);
        EXPECT_EQ(table.Whole, fix.Whole);
        EXPECT_EQ(table.Frac, fix.Frac);
        // Exact values come back exactly: no negative value is one unit short any more.
        if (c.value == std::trunc(c.value) || c.value == 0.5f || c.value == -0.5f) {
            EXPECT_EQ(UTwHelper::Fix32ToFloat(fix), c.value);
        }
    }
}

TEST(UTwHelperTest, FloatToFix32OutOfRangeSaturatesInsteadOfWrapping)
{
    // Past the 16-bit range the whole part stops at its nearest limit, and a NaN, which has no
    // nearest limit, gives zero in both halves.
    EXPECT_EQ(UTwHelper::FloatToFix32(1e9f).Whole, 32767);
    EXPECT_EQ(UTwHelper::FloatToFix32(-1e9f).Whole, -32768);
    const TW_FIX32 nan = UTwHelper::FloatToFix32(std::nanf(""));
    EXPECT_EQ(nan.Whole, 0);
    EXPECT_EQ(nan.Frac, 0);
}

TEST(UTwHelperTest, LengthsAtAResolutionTruncate)
{
    TW_FIX32 inches{8, 32768}; // 8.5
    EXPECT_EQ(UTwHelper::InchToPixel(inches, 300), 2550u);
    // 600 pixels at 600 per inch are one inch, 2.54 cm, stored as 2 + 35389 / 65536, a little
    // under 2.54. That shortfall is why the way back below gives 599 and not 600.
    const TW_FIX32 cm = UTwHelper::PixelToCm(600, 600);
    EXPECT_EQ(cm.Whole, 2);
    EXPECT_EQ(cm.Frac, 35389);
    EXPECT_EQ(UTwHelper::CmToPixel(cm, 600), 599u); // 599.998 truncated
    const TW_FIX32 inch = UTwHelper::PixelToInch(150, 300);
    EXPECT_EQ(inch.Whole, 0);
    EXPECT_EQ(inch.Frac, 32768);
    // The pixel counts are unsigned, so a negative length has to give 0 and not a huge number.
    EXPECT_EQ(UTwHelper::InchToPixel(TW_FIX32{-1, 0}, 300), 0u);
    EXPECT_EQ(UTwHelper::CmToPixel(TW_FIX32{-3, 0}, 300), 0u);
}

TEST(UTwHelperTest, FramesAndRectanglesTruncateEachEdge)
{
    // The edges truncate toward zero, not down: -3.7 is stored with a whole part of -4, yet the
    // rectangle must get -3, so reading Whole alone would not do.
    TW_FRAME frame{UTwHelper::FloatToFix32(1.9f), UTwHelper::FloatToFix32(2.2f),
                   UTwHelper::FloatToFix32(-3.7f), UTwHelper::FloatToFix32(400.99f)};
    Rect rect{};
    UTwHelper::TwFrameToRect(frame, rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, -3);
    EXPECT_EQ(rect.bottom, 400);

    // A Rect lists top, left, bottom, right, so -20 is the left edge. As a whole number it must
    // come back as -20 with no fraction, not as -21 and a remainder.
    const Rect back{10, -20, 30, 40};
    UTwHelper::RectToTwFrame(back, frame);
    EXPECT_EQ(frame.Top.Whole, 10);
    EXPECT_EQ(frame.Left.Whole, -20);
    EXPECT_EQ(frame.Left.Frac, 0);
    EXPECT_EQ(frame.Bottom.Whole, 30);
    EXPECT_EQ(frame.Right.Whole, 40);
}

TEST(CTwExceptionTest, CarriesItsCodesByValue)
{
    try {
        CTwException::Throw(TWRC_CANCEL, TWCC_SEQERROR);
        FAIL() << "Throw returned";
    } catch (const std::exception& e) {
        // The throw is caught as std::exception first, which shows that general handlers see it
        // too; the cast then recovers the TWAIN codes, and the copy must keep both.
        const auto* tw = dynamic_cast<const CTwException*>(&e);
        ASSERT_NE(tw, nullptr);
        const CTwException copy = *tw;
        EXPECT_EQ(copy.GetResult(), TWRC_CANCEL);
        EXPECT_EQ(copy.GetCondition(), TWCC_SEQERROR);
    }
    try {
        // A null pointer is reported as a failure for lack of memory, the usual meaning of a
        // failed allocation.
        ThrowIfTwNil_(nullptr);
        FAIL();
    } catch (const CTwException& e) {
        EXPECT_EQ(e.GetResult(), TWRC_FAILURE);
        EXPECT_EQ(e.GetCondition(), TWCC_LOWMEMORY);
    }
    int object = 0;
    EXPECT_NO_THROW(ThrowIfTwNil_(&object));
    EXPECT_NO_THROW(ThrowIfTwNot_(true, TWRC_FAILURE, TWCC_BADVALUE));
    EXPECT_THROW(ThrowIfTwNot_(false, TWRC_FAILURE, TWCC_BADVALUE), CTwException);
}

} // namespace
