/*
 * Converts between TWAIN's fixed-point numbers and floats, and on top of that between frames and
 * rectangles and between pixel counts and lengths. FloatToFix32 and Fix32ToFloat do the number
 * format; the other conversions pass through them. Wherever a floating-point result becomes an
 * integer it goes through TruncateInto, so a value too large for its target saturates. Nothing is
 * stored between calls.
 */
#include "framework/twain/UTwHelper.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Truncation toward zero into the target's range; NaN counts as 0.
template <typename Integer>
Integer TruncateInto(double value)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Values at or past a limit must return here, because casting an out-of-range double to an
    // integer is undefined.
    if (value <= double(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (value >= double(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

} // namespace

TW_FIX32 UTwHelper::FloatToFix32(float value)
{
    // Half a unit away from zero before truncating, so -1.0 stays exactly -1 (Whole -1, Frac 0)
    // and negative values are not one unit short.
    const double scaled = double(value) * 65536.0 + (value < 0 ? -0.5 : 0.5);
    const int32_t n = TruncateInto<int32_t>(scaled);
    TW_FIX32 fix;
    // The shift rounds down and Frac counts upward from there: -1.5 scales to -98304, giving Whole
    // -2 and Frac 0x8000.
    fix.Whole = static_cast<TW_INT16>(n >> 16);
    fix.Frac = static_cast<TW_UINT16>(n & 0xFFFF);
    return fix;
}

float UTwHelper::Fix32ToFloat(const TW_FIX32& value)
{
    return float(value.Whole) + float(value.Frac) / 65536.0f;
}

void UTwHelper::TwFrameToRect(const TW_FRAME& frame, Rect& rect)
{
    rect.left = TruncateInto<SInt16>(Fix32ToFloat(frame.Left));
    rect.top = TruncateInto<SInt16>(Fix32ToFloat(frame.Top));
    rect.right = TruncateInto<SInt16>(Fix32ToFloat(frame.Right));
    rect.bottom = TruncateInto<SInt16>(Fix32ToFloat(frame.Bottom));
}

void UTwHelper::RectToTwFrame(const Rect& rect, TW_FRAME& frame)
{
    frame.Left = FloatToFix32(rect.left);
    frame.Top = FloatToFix32(rect.top);
    frame.Right = FloatToFix32(rect.right);
    frame.Bottom = FloatToFix32(rect.bottom);
}

TW_FIX32 UTwHelper::PixelToInch(UInt32 pixels, UInt32 resolution)
{
    return FloatToFix32(float(pixels) / float(resolution));
}

TW_FIX32 UTwHelper::PixelToCm(UInt32 pixels, UInt32 resolution)
{
    // 300 pixels at 300 dpi give 2.54, stored as Whole 2, Frac 35389.
    return FloatToFix32(float(2.54 * (float(pixels) / float(resolution))));
}

UInt32 UTwHelper::InchToPixel(TW_FIX32 inches, UInt32 resolution)
{
    const float product = float(resolution) * Fix32ToFloat(inches);
    return product < 0 ? 0 : TruncateInto<UInt32>(product);
}

UInt32 UTwHelper::CmToPixel(TW_FIX32 centimetres, UInt32 resolution)
{
    const double inches = double(Fix32ToFloat(centimetres)) / 2.54;
    const float product = float(double(resolution) * inches);
    return product < 0 ? 0 : TruncateInto<UInt32>(product);
}

TW_FIX32 ffx_(float value)
{
    return UTwHelper::FloatToFix32(value);
}
