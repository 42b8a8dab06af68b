// Bands for the image tests: packed or padded rows of 8- and 16-bit samples, read back per
// sample.
#pragma once

#include "framework/image/ImageParam.h"

#include <cstring>
#include <vector>

namespace imagetest {

struct Band {
    UInt32 type, width, height, rowBytes;
    std::vector<UInt8> bytes;

    Band(UInt32 t, UInt32 w, UInt32 h, UInt32 padding = 0)
        : type(t), width(w), height(h),
          rowBytes(t == kPixelBW ? BitRowBytes(w) + padding : w * BytesPerPixel(t) + padding),
          bytes(size_t(rowBytes) * h + 64, 0xA5)
    {
    }
    SImageParam Param() { return SImageParam{type, width, height, rowBytes, bytes.data()}; }
    UInt8* Row(UInt32 y) { return bytes.data() + size_t(y) * rowBytes; }
    const UInt8* Row(UInt32 y) const { return bytes.data() + size_t(y) * rowBytes; }
    UInt32 Samples() const { return (type == kPixelRGB24 || type == kPixelRGB48 || type == kPixelXRGB32) ? 3 : 1; }
    bool Wide() const { return type == kPixelGray16 || type == kPixelRGB48; }

    // Sample c of pixel x in row y (for type 32 the channels after the pad byte).
    UInt32 Get(UInt32 x, UInt32 y, UInt32 c = 0) const
    {
        const UInt8* p = Row(y);
        if (type == kPixelXRGB32)
            return p[4 * x + 1 + c];
        if (!Wide())
            return p[x * Samples() + c];
        UInt16 v;
        std::memcpy(&v, p + 2 * (x * Samples() + c), 2);
        return v;
    }
    void Set(UInt32 x, UInt32 y, UInt32 c, UInt32 v)
    {
        UInt8* p = Row(y);
        if (type == kPixelXRGB32) {
            p[4 * x + 1 + c] = UInt8(v);
        } else if (!Wide()) {
            p[x * Samples() + c] = UInt8(v);
        } else {
            const UInt16 s = UInt16(v);
            std::memcpy(p + 2 * (x * Samples() + c), &s, 2);
        }
    }
    // Every sample from f(x, y, c).
    template <class F> Band& Fill(F f)
    {
        for (UInt32 y = 0; y < height; ++y)
            for (UInt32 x = 0; x < width; ++x)
                for (UInt32 c = 0; c < Samples(); ++c)
                    Set(x, y, c, f(x, y, c));
        return *this;
    }
};

// Sample c of pixel x of row y in a packed buffer of samples samples per pixel.
inline UInt32 Packed(const UInt8* data, UInt32 width, UInt32 samples, bool wide, UInt32 x, UInt32 y, UInt32 c)
{
    const size_t i = (size_t(y) * width + x) * samples + c;
    if (!wide)
        return data[i];
    UInt16 v;
    std::memcpy(&v, data + 2 * i, 2);
    return v;
}

} // namespace imagetest
