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

// The 8-bit luminance level (0..255) of a luminance in 8-bit scale.
inline int DerodLevel8(double y)
{
    const int64_t i = DerodTrunc(y);
    return i < 0 ? 0 : i > 255 ? 255 : int(i);
}

// Y, U (red difference), V (blue difference) in the scale of the values.
inline void RGBtoYUV(const uint32_t rgb[3], double yuv[3])
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    yuv[0] = 0.299 * r + 0.587 * g + 0.114 * b;
    yuv[1] = 0.511 * r - 0.428 * g - 0.083 * b;
    yuv[2] = -0.172 * r - 0.339 * g + 0.511 * b;
}

// Truncated toward zero, negatives to 0; no upper clamp (callers clamp to their maximum).
inline void YUVtoRGB(const double yuv[3], uint32_t rgb[3])
{
    const double y = yuv[0], u = yuv[1], v = yuv[2];
    const double out[3] = {y + 1.371 * u, y - 0.698 * u - 0.336 * v, y + 1.732 * v};
    for (int c = 0; c < 3; ++c) {
        const int64_t t = DerodTrunc(out[c]);
        rgb[c] = t < 0 ? 0 : t > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(t);
    }
}
