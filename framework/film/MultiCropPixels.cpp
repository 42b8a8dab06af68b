/*
 * Reads pixels of one-bit, 8-bit and 16-bit images through one description of their layout, which
 * LayoutOf makes and the samplers use to find a sample in a row. MakeEightBitCopy averages whole
 * boxes of pixels into a packed block from NewBlock. SamplePixel and SampleEightBit mix at a
 * single point, the first keeping the image's depth, the second reducing it to bytes. One-bit
 * layouts are branched off before any byte arithmetic, since their bytes field is 0.
 */
#include "framework/film/MultiCropPixels.h"

#include "platform/core/MacErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace multicrop {

namespace {

bool BitAt(const uint8_t* row, uint64_t x) { return (row[x / 8] & (0x80 >> (x % 8))) != 0; }

// Sample c of pixel x of a row, as 8 bits.
uint32_t Sample8(const uint8_t* row, const PixelLayout& layout, uint64_t x, uint32_t c)
{
    if (layout.bits)
        return BitAt(row, x) ? 0 : 255;
    const uint8_t* at = row + (x * layout.samples + c) * layout.bytes;
    // The 16-bit value is in the machine's own byte order and is copied out, so the row need not
    // be aligned for it; 0x01FF gives 1.
    if (layout.bytes == 2) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v >> 8;
    }
    return *at;
}

double SampleAt(const SMCImageInfo& image, const PixelLayout& layout, int64_t x, int64_t y, uint32_t c)
{
    if (layout.bits)
        return BitAt(image.data + uint64_t(y) * image.rowBytes, uint64_t(x)) ? 0 : 255;
    const uint8_t* at = image.data + uint64_t(y) * image.rowBytes + (uint64_t(x) * layout.samples + c) * layout.bytes;
    if (layout.bytes == 2) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    return *at;
}

} // namespace

PixelLayout LayoutOf(EColorMode mode)
{
    if (mode == kColorModeBlackWhite)
        return PixelLayout{1, 0, true};
    return PixelLayout{IsColorMode(mode) ? 3u : 1u, Is16bitMode(mode) ? 2u : 1u, false};
}

uint64_t RowBytesOf(EColorMode mode, uint64_t width)
{
    const PixelLayout layout = LayoutOf(mode);
    // Nine one-bit pixels take (9 + 7) / 8 = 2 bytes; ten pixels of 16-bit colour take 10 x 3 x 2
    // = 60.
    return layout.bits ? (width + 7) / 8 : width * layout.samples * layout.bytes;
}

Block NewBlock(uint64_t bytes)
{
    // kNewPtr is handed a signed 32-bit size, so a larger count would change in the cast. An empty
    // request gives null too, which MakeEightBitCopy answers with memFullErr.
    if (bytes == 0 || bytes > uint64_t(std::numeric_limits<SInt32>::max()))
        return Block();
    return Block(reinterpret_cast<uint8_t*>(kNewPtr(SInt32(bytes))));
}

SInt16 MakeEightBitCopy(const SMCImageInfo& image, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                        uint32_t fx, uint32_t fy, EightBitCopy& copy)
{
    const PixelLayout layout = LayoutOf(image.colorMode);
    copy.width = width;
    copy.height = height;
    copy.samples = layout.samples;
    copy.data = NewBlock(uint64_t(width) * height * layout.samples);
    if (!copy.data)
        return memFullErr;
    const uint32_t area = fx * fy;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = copy.data.get() + uint64_t(y) * copy.RowBytes();
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < layout.samples; ++c) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < fy; ++dy) {
                    const uint8_t* row = image.data + uint64_t(top + y * fy + dy) * image.rowBytes;
                    for (uint32_t dx = 0; dx < fx; ++dx)
                        sum += Sample8(row, layout, uint64_t(left) + uint64_t(x) * fx + dx, c);
                }
                // A 2 x 2 box with one black pixel among white ones gives 765 / 4 = 191. Neither
                // fx nor fy may be 0, as area is the divisor.
                out[x * layout.samples + c] = uint8_t(sum / area);
            }
    }
    return noErr;
}

void SamplePixel(const SMCImageInfo& image, const PixelLayout& layout, double x, double y, uint8_t* out, uint32_t bit)
{
    const int64_t w = image.width, h = image.height;
    // This branch sets bits for black and never clears one for white, so the output must start as
    // zeros, as a block from NewBlock does.
    if (layout.bits) {
        const int64_t ix = int64_t(std::floor(x + 0.5)), iy = int64_t(std::floor(y + 0.5));
        if (ix >= 0 && iy >= 0 && ix < w && iy < h && BitAt(image.data + uint64_t(iy) * image.rowBytes, uint64_t(ix)))
            *out |= uint8_t(0x80 >> bit);
        return;
    }
    // Unlike a cast, floor takes -0.25 to -1, so a point just left of the image is not mistaken
    // for column 0 with a negative weight.
    const double fx = std::floor(x), fy = std::floor(y);
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    const double ax = x - fx, ay = y - fy;
    const bool inside = ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h;
    for (uint32_t c = 0; c < layout.samples; ++c) {
        double v;
        if (inside) {
            const double top = SampleAt(image, layout, ix, iy, c) * (1 - ax) + SampleAt(image, layout, ix + 1, iy, c) * ax;
            const double bottom =
                SampleAt(image, layout, ix, iy + 1, c) * (1 - ax) + SampleAt(image, layout, ix + 1, iy + 1, c) * ax;
            v = top * (1 - ay) + bottom * ay;
        } else {
            // 128 x 257 = 32896 is the 16-bit equal of 128, just as 65535 is 255 x 257.
            v = layout.bytes == 2 ? 128.0 * 257 : 128.0;
        }
        if (layout.bytes == 2) {
            const auto s = uint16_t(std::lround(v));
            std::memcpy(out + 2 * c, &s, 2);
        } else {
            out[c] = uint8_t(std::lround(v));
        }
    }
}

void SampleEightBit(const SMCImageInfo& image, const PixelLayout& layout, double x, double y, uint8_t* out)
{
    const int64_t w = image.width, h = image.height;
    const double fx = std::floor(x), fy = std::floor(y);
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    const double ax = x - fx, ay = y - fy;
    const bool inside = ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h;
    // Dividing by 257 maps 65535 to 255, and the result is rounded: 0x01FF, or 511, gives 2 here
    // where Sample8's high byte gives 1.
    const double scale = layout.bytes == 2 ? 1.0 / 257 : 1.0;
    for (uint32_t c = 0; c < layout.samples; ++c) {
        double v = 128;
        if (inside) {
            const double top = SampleAt(image, layout, ix, iy, c) * (1 - ax) + SampleAt(image, layout, ix + 1, iy, c) * ax;
            const double bottom =
                SampleAt(image, layout, ix, iy + 1, c) * (1 - ax) + SampleAt(image, layout, ix + 1, iy + 1, c) * ax;
            v = (top * (1 - ay) + bottom * ay) * scale;
        }
        out[c] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
}

} // namespace multicrop
