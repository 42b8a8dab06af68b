#pragma once
// Pixel access and colour spaces shared by every restoration step.

#include <cstdint>

#include "libs/restoration/Tamrel.h"

// Pixel x of a line into three values, or back from the low 8 or 16 bits of three values.
// Only 3-sample layouts of 8 or 16 bits are handled; others leave rgb or the line unchanged.
void GetLinePixelValue(const uint8_t* line, const tagDEROD_LINE_INFO* lineInfo, uint32_t x,
                       uint32_t rgb[3]);
void SetLinePixelValue(uint8_t* line, const tagDEROD_LINE_INFO* lineInfo, uint32_t x,
                       const uint32_t rgb[3]);
void GetImagePixelValue(const uint8_t* pixels, const tagDEROD_IMAGE_INFO* imageInfo, uint32_t x,
                        uint32_t y, uint32_t rgb[3]);
void SetImagePixelValue(uint8_t* pixels, const tagDEROD_IMAGE_INFO* imageInfo, uint32_t x,
                        uint32_t y, const uint32_t rgb[3]);

// Y, U (red difference), V (blue difference) in the scale of the values.
void RGBtoYUV(const uint32_t rgb[3], double yuv[3]);
// Truncated toward zero, negatives to 0; no upper clamp (callers clamp to their maximum).
void YUVtoRGB(const double yuv[3], uint32_t rgb[3]);
// Integer hue (0..359), lightness and saturation for values of the given scale.
void RGBtoHLS(const uint32_t rgb[3], int32_t hls[3], int32_t scale);

// qsort comparison of u32 counts, ascending.
int Minus_DW(const void* a, const void* b);

// Conversions of doubles that never leave the defined range of the target type.
// Toward zero; NaN gives 0, out of range saturates.
inline int64_t DerodTrunc(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Truncated into 0..maxLevel.
inline uint32_t DerodLimit(double v, uint32_t maxLevel)
{
    const int64_t t = DerodTrunc(v);
    if (t < 0)
        return 0;
    return t > int64_t(maxLevel) ? maxLevel : static_cast<uint32_t>(t);
}
