/*
 * Converts pixel lengths and rectangles between resolutions, with 0 standing for the basic system.
 * The double form carries the full rule; the integer forms use integer arithmetic while both
 * resolutions are non-zero and fall back on the double form otherwise. Rectangles take the double
 * form for each edge, whatever their element type.
 */
#include "framework/engine/ResolutionUnits.h"

#include "framework/ui/toolkit/CImageValue.h"

namespace {

double Limited32(double v)
{
    // The negated test also sends NaN to 0, as converting NaN to an integer is undefined.
    if (!(v > 0.0))
        return 0.0;
    return v > 4294967295.0 ? 4294967295.0 : v;
}

} // namespace

template <> double ConvertRes_<double>(double v, double fromRes, double toRes)
{
    if (fromRes == toRes)
        return v;
    // Goes by way of 3200 dpi: 2 basic units are 96 pixels there, and 96 * 300 / 3200 gives 9 at
    // 300 dpi.
    if (fromRes == 0.0)
        return ConvertRes_<double>(kBasicUnitPixels * v, kBasicResolution, toRes);
    if (toRes == 0.0)
        return ConvertRes_<double>(v, fromRes, kBasicResolution) / kBasicUnitPixels;
    return v * toRes / fromRes;
}

template <> uint32_t ConvertRes_<uint32_t>(uint32_t v, uint32_t fromRes, uint32_t toRes)
{
    if (fromRes == toRes)
        return v;
    // Multiplying first loses the fraction only once: 10 taken from 300 to 200 is 2000 / 300 = 6,
    // while dividing first would give 0.
    if (fromRes != 0 && toRes != 0)
        return v * toRes / fromRes;
    return uint32_t(Limited32(ConvertRes_<double>(v, fromRes, toRes)));
}

template <> uint16_t ConvertRes_<uint16_t>(uint16_t v, uint16_t fromRes, uint16_t toRes)
{
    if (fromRes == toRes)
        return v;
    if (fromRes != 0 && toRes != 0) {
        // Signed 32-bit arithmetic, the product wrapping as it would there.
        const int32_t product = int32_t(uint32_t(v) * uint32_t(toRes));
        return uint16_t(product / int32_t(fromRes));
    }
    return uint16_t(geometry::Edge<int32_t>(ConvertRes_<double>(v, fromRes, toRes)));
}

void MakeValue_(double v, double res, uint32_t unit, CImageValue& out)
{
    if (res == 0.0)
        CImageValue::MakeValue(v, kBasicResolution, kBasicUnitPixels, unit, out);
    else
        CImageValue::MakeValue(v, res, unit, out);
}

template <class T>
void GetContrastBounds(SInt16 fromX, SInt16 fromY, const TRect<T>& src, SInt16 toX, SInt16 toY,
                       TRect<T>& dst)
{
    auto edge = [](T value, SInt16 from, SInt16 to) {
        const double converted = ConvertRes_<double>(double(value), from, to);
        if constexpr (std::is_same_v<T, uint32_t>)
            return T(Limited32(converted));
        else
            return T(converted);
    };
    dst.left = edge(src.left, fromX, toX);
    dst.right = edge(src.right, fromX, toX);
    dst.top = edge(src.top, fromY, toY);
    dst.bottom = edge(src.bottom, fromY, toY);
}

// The template's body is visible only here, so another element type needs its own instantiation.
template void GetContrastBounds<double>(SInt16, SInt16, const TRect<double>&, SInt16, SInt16,
                                        TRect<double>&);
template void GetContrastBounds<uint32_t>(SInt16, SInt16, const TRect<uint32_t>&, SInt16, SInt16,
                                          TRect<uint32_t>&);
