// Pixel access and colour spaces of the restoration steps.

#include "libs/restoration/DerodPixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// All four accessors ask this before touching memory and give no error, so a getter's caller that
// may meet another layout must set rgb beforehand.
bool Handled(uint8_t colors, uint8_t bits)
{
    return colors == 3 && (bits == 8 || bits == 16);
}

// 16-bit samples are in host order, as the framework's buffers hold them.
void ReadPixel(const uint8_t* p, uint8_t bits, uint32_t rgb[3])
{
    if (bits == 8) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = p[c];
        return;
    }
    // The copy goes through memcpy because a line may start at an odd address, where a direct
    // uint16_t read would be undefined.
    uint16_t s[3];
    std::memcpy(s, p, sizeof s);
    for (int c = 0; c < 3; ++c)
        rgb[c] = s[c];
}

void WritePixel(uint8_t* p, uint8_t bits, const uint32_t rgb[3])
{
    // Values are narrowed, not clamped: 256 written to an 8-bit sample becomes 0. Callers must
    // limit the results of YUVtoRGB first.
    if (bits == 8) {
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(rgb[c]);
        return;
    }
    const uint16_t s[3] = {static_cast<uint16_t>(rgb[0]), static_cast<uint16_t>(rgb[1]),
                           static_cast<uint16_t>(rgb[2])};
    std::memcpy(p, s, sizeof s);
}

size_t PixelStart(uint8_t colors, uint8_t bits, uint32_t x)
{
    // Widening colors first keeps the whole product in size_t. Pixel 10 at 16 bits starts at 3 *
    // 10 * 16 / 8 = 60 bytes.
    return size_t(colors) * x * bits / 8;
}

} // namespace

void GetLinePixelValue(const uint8_t* line, const tagDEROD_LINE_INFO* lineInfo, uint32_t x,
                       uint32_t rgb[3])
{
    if (!Handled(lineInfo->bColors, lineInfo->bBits))
        return;
    ReadPixel(line + PixelStart(lineInfo->bColors, lineInfo->bBits, x), lineInfo->bBits, rgb);
}

void SetLinePixelValue(uint8_t* line, const tagDEROD_LINE_INFO* lineInfo, uint32_t x,
                       const uint32_t rgb[3])
{
    if (!Handled(lineInfo->bColors, lineInfo->bBits))
        return;
    WritePixel(line + PixelStart(lineInfo->bColors, lineInfo->bBits, x), lineInfo->bBits, rgb);
}

void GetImagePixelValue(const uint8_t* pixels, const tagDEROD_IMAGE_INFO* imageInfo, uint32_t x,
                        uint32_t y, uint32_t rgb[3])
{
    if (!Handled(imageInfo->bColors, imageInfo->bBits))
        return;
    // dwOffset is not added here, so pixels must already point at the first pixel of the image.
    const uint8_t* line = pixels + size_t(y) * imageInfo->dwRowBytes;
    ReadPixel(line + PixelStart(imageInfo->bColors, imageInfo->bBits, x), imageInfo->bBits, rgb);
}

void SetImagePixelValue(uint8_t* pixels, const tagDEROD_IMAGE_INFO* imageInfo, uint32_t x,
                        uint32_t y, const uint32_t rgb[3])
{
    if (!Handled(imageInfo->bColors, imageInfo->bBits))
        return;
    uint8_t* line = pixels + size_t(y) * imageInfo->dwRowBytes;
    WritePixel(line + PixelStart(imageInfo->bColors, imageInfo->bBits, x), imageInfo->bBits, rgb);
}

void RGBtoHLS(const uint32_t rgb[3], int32_t hls[3], int32_t scale)
{
    const int32_t r = int32_t(rgb[0]), g = int32_t(rgb[1]), b = int32_t(rgb[2]);
    const int32_t mx = std::max(r, std::max(g, b));
    const int32_t mn = std::min(r, std::min(g, b));
    const int32_t lightness = (mx + mn) / 2;
    int32_t hue = 0, saturation = 0;
    if (mx != mn) {
        const int32_t span = mx - mn;
        // Neither divisor can be zero while values stay within 0..scale, because mx and mn differ.
        // For 200, 100, 50 at scale 255, lightness is 125 and saturation 150 * 255 / 250 = 153.
        saturation = lightness <= scale / 2 ? span * scale / (mx + mn)
                                            : span * scale / (2 * scale - mx - mn);
        if (r == mx)
            hue = 60 * (g - b) / span;
        else if (g == mx)
            hue = 120 + 60 * (b - r) / span;
        else
            hue = 240 + 60 * (r - g) / span;
        // Only the red branch goes negative, when blue exceeds green: 200, 0, 200 gives -60, which
        // becomes 300.
        while (hue < 0)
            hue += 360;
        while (hue >= 360)
            hue -= 360;
    }
    hls[0] = hue;
    hls[1] = lightness;
    hls[2] = saturation;
}

int Minus_DW(const void* a, const void* b)
{
    uint32_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // The wrapped difference read as signed gives the order, 5 against 7 being -2. This holds
    // while the counts differ by less than 2^31.
    return static_cast<int32_t>(x - y);
}
