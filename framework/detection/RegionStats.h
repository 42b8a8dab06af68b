// Statistics of preview regions, the measure of every film-frame detector. A region is
// (x0, y0, x1, y1) with exclusive ends: columns x0 to x1 - 1, rows y0 to y1 - 1. The functions
// keep no state and allocate nothing.
//
// A region is clipped to the image before it is read (rectangles from the parameter file can
// lie anywhere): its statistics are those of the part inside the image, and a region with
// nothing inside is empty (see each function for what an empty region gives).
#pragma once

#include "framework/detection/CapsTypes.h"

#include <cstddef>
#include <cstdint>

namespace caps {

// (3 * red + 6 * green + blue) / 10, truncated.
uint16_t CalcLuminance(const Pixel48* p);
inline uint16_t Luminance(uint32_t red, uint32_t green, uint32_t blue)
{
    return uint16_t((3 * red + 6 * green + blue) / 10);
}
inline uint16_t Luminance(const PixelStat& s) { return Luminance(s.red, s.green, s.blue); }

// Largest pixel luminance; 0 for an empty region.
int CalcMax(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);
// Smallest pixel luminance; 65535 for an empty region.
int CalcMin(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);
// Mean luminance; 0 for an empty region.
double CalcMean(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);
// Standard deviation of the luminance; 0 for an empty region.
double CalcSigma(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);

// Channel-wise largest samples and the luminance of that triple; zeros for an empty region.
PixelStat CalcMaxRGB(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);
// Channel-wise smallest samples; 65535 everywhere for an empty region.
PixelStat CalcMinRGB(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);
// Channel-wise means (truncated) and the luminance of the means; zeros for an empty region.
PixelStat CalcMeanRGB(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);
// Mean absolute difference of each channel from the pixel's grey (r + g + b) / 3; 0 as the
// fourth value. Small values mean a colourless region.
PixelStat CalcMonochrome(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);

// qsort comparisons of unsigned 16-bit values: descending and ascending.
int comp_g(const void* a, const void* b);
int comp_l(const void* a, const void* b);

// A region cut to the image; empty when nothing of it is inside.
struct Region {
    int x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Count() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
};
Region ClipRegion(const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);

// One pixel of the preview (no bounds check: the caller reads inside the image).
inline Pixel48 PixelAt(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x, int y)
{
    const unsigned char* p = data + std::size_t(y) * info->rowBytes + std::size_t(x) * 6;
    Pixel48 pixel;
    __builtin_memcpy(&pixel, p, sizeof pixel);
    return pixel;
}

} // namespace caps
