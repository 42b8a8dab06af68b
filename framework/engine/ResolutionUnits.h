// Resolution and length conversions. A resolution of 0 means the framework's basic coordinate
// system, one unit being 48 pixels at 3200 dpi.
#pragma once

#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"

#include <cstdint>

class CImageValue;

inline constexpr double kBasicResolution = 3200.0;
inline constexpr double kBasicUnitPixels = 48.0;

// A resolution that is never 0: 67 stands for the basic system (3200 / 48 = 66.67 per inch).
inline int32_t Reso_(int32_t res) { return res == 0 ? 67 : res; }

inline double PixelToInch_(double res, double pixels) { return pixels / res; }
inline double PixelToCm_(double res, double pixels) { return 2.54 * pixels / res; }
inline double InchToPixel_(double res, double inches) { return res * inches; }
inline double CmToPixel_(double res, double cm) { return res * cm / 2.54; }
inline double InchToCm_(double inches) { return 2.54 * inches; }
inline double CmToInch_(double cm) { return cm / 2.54; }

// v at fromRes converted to toRes; integer forms truncate toward zero.
template <class T> T ConvertRes_(T v, T fromRes, T toRes);
template <> double ConvertRes_<double>(double v, double fromRes, double toRes);
template <> uint32_t ConvertRes_<uint32_t>(uint32_t v, uint32_t fromRes, uint32_t toRes);
template <> uint16_t ConvertRes_<uint16_t>(uint16_t v, uint16_t fromRes, uint16_t toRes);

// out filled from v at res in a TWAIN unit; res 0 is the basic system.
void MakeValue_(double v, double res, uint32_t unit, CImageValue& out);

// A rectangle converted edge by edge (left and right on the x pair, top and bottom on the y
// pair), in double; unsigned rectangles are kept to 0..4294967295 and truncated.
template <class T>
void GetContrastBounds(SInt16 fromX, SInt16 fromY, const TRect<T>& src, SInt16 toX, SInt16 toY,
                       TRect<T>& dst);
template <class T>
void GetContrastBounds(SInt16 from, const TRect<T>& src, SInt16 to, TRect<T>& dst)
{
    GetContrastBounds(from, from, src, to, to, dst);
}
extern template void GetContrastBounds<double>(SInt16, SInt16, const TRect<double>&, SInt16,
                                               SInt16, TRect<double>&);
extern template void GetContrastBounds<uint32_t>(SInt16, SInt16, const TRect<uint32_t>&, SInt16,
                                                 SInt16, TRect<uint32_t>&);

inline SInt16 Width_(const Rect& r) { return SInt16(r.right - r.left); }
inline SInt16 Height_(const Rect& r) { return SInt16(r.bottom - r.top); }
