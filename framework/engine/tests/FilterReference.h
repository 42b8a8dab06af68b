// Images for the band filter's tests, and the filter's result made the plain way: over the
// whole image at once.
#pragma once

#include "framework/engine/ImgFilter.h"

#include <cstring>
#include <random>
#include <vector>

namespace filtertest {

inline constexpr FilterParam kSmoothing = {3, 3, {{1, 1, 1}, {1, 6, 1}, {1, 1, 1}}};

struct Image {
    UInt32 width, lines, channels;
    bool wide;
    std::vector<UInt32> samples;  // line after line, channels interleaved

    UInt32 BytesPerPixel() const { return channels * (wide ? 2 : 1); }
    UInt32 LineBytes() const { return width * BytesPerPixel(); }
    UInt32& At(UInt32 x, UInt32 y, UInt32 c) { return samples[(size_t(y) * width + x) * channels + c]; }
    std::vector<unsigned char> Line(UInt32 y) const
    {
        std::vector<unsigned char> bytes(LineBytes());
        for (UInt32 i = 0; i < width * channels; ++i) {
            const UInt32 v = samples[size_t(y) * width * channels + i];
            if (wide) {
                const UInt16 w = UInt16(v);
                std::memcpy(&bytes[2 * i], &w, 2);
            } else {
                bytes[i] = UInt8(v);
            }
        }
        return bytes;
    }
};

// An image from lines as the device delivers them.
inline Image FromBytes(UInt32 width, UInt32 lines, UInt32 channels, bool wide, const std::vector<unsigned char>& bytes)
{
    Image image{width, lines, channels, wide, std::vector<UInt32>(size_t(width) * lines * channels)};
    for (size_t i = 0; i < image.samples.size(); ++i) {
        if (wide) {
            UInt16 v;
            std::memcpy(&v, &bytes[2 * i], 2);
            image.samples[i] = v;
        } else {
            image.samples[i] = bytes[i];
        }
    }
    return image;
}

inline Image RandomImage(UInt32 width, UInt32 lines, UInt32 channels, bool wide, unsigned seed)
{
    std::mt19937 random(seed);
    Image image{width, lines, channels, wide, std::vector<UInt32>(size_t(width) * lines * channels)};
    for (UInt32& s : image.samples)
        s = random() % (wide ? 65536 : 256);
    return image;
}

// The convolution over the whole image, taps outside it dropped from sum and divisor. Kernel
// row r of output line y reaches line y + r + hr - rows (centred for odd row counts), column q
// of pixel x reaches x + q - (hc - 1).
inline Image PlainFilter(const Image& in, const FilterParam& k)
{
    Image out = in;
    const int hc = (k.columns + 1) / 2, hr = (k.rows + 1) / 2;
    for (UInt32 y = 0; y < in.lines; ++y)
        for (UInt32 x = 0; x < in.width; ++x)
            for (UInt32 c = 0; c < in.channels; ++c) {
                UInt32 sum = 0, divisor = 0;
                for (int r = 0; r < k.rows; ++r)
                    for (int q = 0; q < k.columns; ++q) {
                        const long sy = long(y) + r + hr - k.rows, sx = long(x) + q - (hc - 1);
                        if (sy < 0 || sy >= long(in.lines) || sx < 0 || sx >= long(in.width))
                            continue;
                        sum += UInt32(k.coefficients[r][q]) * in.samples[(size_t(sy) * in.width + sx) * in.channels + c];
                        divisor += UInt32(k.coefficients[r][q]);
                    }
                out.samples[(size_t(y) * in.width + x) * in.channels + c] = sum / divisor;
            }
    return out;
}

} // namespace filtertest
