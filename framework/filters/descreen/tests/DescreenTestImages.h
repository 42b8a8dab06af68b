// Test images for the descreen filter, a plain reference of what it computes, and a runner that
// feeds an image band by band the way the final-image pipeline does.
#pragma once

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "framework/filters/descreen/Moire.h"

namespace moire::test {

inline constexpr char kProduct[] = "QZ-71045K       ";

struct TestImage {
    UInt16 channels = 1;
    UInt16 bits = 8;
    UInt32 width = 0;
    UInt32 height = 0;
    UInt32 rowBytes = 0;
    UInt32 resolution = 800;
    std::vector<UInt8> data;

    UInt32 Pixel() const { return UInt32(channels) * bits / 8; }
    UInt32 Get(UInt32 x, UInt32 y, UInt32 c) const
    {
        const UInt8* p = data.data() + size_t(y) * rowBytes + size_t(x) * Pixel();
        if (bits == 8)
            return p[c];
        UInt16 v;
        std::memcpy(&v, p + 2 * c, 2);
        return v;
    }
    void Set(UInt32 x, UInt32 y, UInt32 c, UInt32 v)
    {
        UInt8* p = data.data() + size_t(y) * rowBytes + size_t(x) * Pixel();
        if (bits == 8) {
            p[c] = UInt8(v);
            return;
        }
        const UInt16 s = UInt16(v);
        std::memcpy(p + 2 * c, &s, 2);
    }
    tagMOIRE_IMAGE_INFO Info(UInt32 rows) const
    {
        return {channels, bits, width, rowBytes, rows, resolution, resolution, 1};
    }
};

// Row bytes padded by pad bytes (odd pads put 16-bit rows on odd addresses).
inline TestImage MakeImage(UInt16 channels, UInt16 bits, UInt32 width, UInt32 height,
                           UInt32 resolution, UInt32 pad = 0)
{
    TestImage img;
    img.channels = channels;
    img.bits = bits;
    img.width = width;
    img.height = height;
    img.resolution = resolution;
    img.rowBytes = width * img.Pixel() + pad;
    img.data.assign(size_t(img.rowBytes) * height, 0);
    return img;
}

// Noise over gradients and a few hard edges: every cell of a pattern matters.
inline TestImage MakeScene(UInt16 channels, UInt16 bits, UInt32 width, UInt32 height,
                           UInt32 resolution, UInt32 seed, UInt32 pad = 0)
{
    TestImage img = MakeImage(channels, bits, width, height, resolution, pad);
    std::mt19937 rng(seed);
    const UInt32 top = bits == 8 ? 255 : 65535;
    for (UInt32 y = 0; y < height; ++y)
        for (UInt32 x = 0; x < width; ++x)
            for (UInt32 c = 0; c < channels; ++c) {
                UInt32 base = (x * 7 + y * 3 + c * 50) % 256;
                if ((x / 5 + y / 4) % 3 == 0)
                    base = 255 - base;
                const UInt32 noise = rng() % 64;
                UInt32 v = std::min<UInt32>(255, base * 3 / 4 + noise);
                img.Set(x, y, c, bits == 8 ? v : std::min<UInt32>(top, v * 257 + rng() % 257));
            }
    // Padding bytes carry a marker that must never reach an output pixel.
    for (UInt32 y = 0; y < height; ++y)
        for (UInt32 b = width * img.Pixel(); b < img.rowBytes; ++b)
            img.data[size_t(y) * img.rowBytes + b] = 0xEE;
    return img;
}

struct Output {
    int status = 0;
    UInt32 width = 0;
    UInt32 height = 0;
    UInt32 rowBytes = 0;
    UInt32 xResolution = 0;
    UInt32 yResolution = 0;
    std::vector<UInt8> data;   // the rows of every band, rowBytes apart
};

// The weighted mean of every output pixel over the pattern cells inside the image, computed
// directly: columns past the last whole output column are not in the image, the rows past the
// last whole output row are (they are only not output).
inline Output Reference(const TestImage& img, int pattern, UInt16 rx, UInt16 ry)
{
    UInt8 weights[kPatternCells];
    MoireGetFilterPattern(pattern, weights);
    const UInt32 w = img.width - img.width % rx;
    const UInt32 h = img.height - img.height % ry;
    Output out;
    out.width = w / rx;
    out.height = h / ry;
    out.rowBytes = out.width * img.Pixel();
    out.data.assign(size_t(out.rowBytes) * out.height, 0);
    TestImage packed = img;     // the output, laid out as an image
    packed.width = out.width;
    packed.height = out.height;
    packed.rowBytes = out.rowBytes;
    packed.data.assign(out.data.size(), 0);
    for (UInt32 oy = 0; oy < out.height; ++oy)
        for (UInt32 ox = 0; ox < out.width; ++ox)
            for (UInt32 c = 0; c < img.channels; ++c) {
                UInt64 sum = 0, total = 0;
                for (int dy = -6; dy <= 6; ++dy)
                    for (int dx = -6; dx <= 6; ++dx) {
                        const UInt32 wt = weights[(dy + 6) * kPatternSide + dx + 6];
                        const SInt64 x = SInt64(ox) * rx + dx, y = SInt64(oy) * ry + dy;
                        if (!wt || x < 0 || y < 0 || x >= SInt64(w) || y >= SInt64(img.height))
                            continue;
                        sum += wt * img.Get(UInt32(x), UInt32(y), c);
                        total += wt;
                    }
                packed.Set(ox, oy, c, UInt32(sum / total));
            }
    out.data = std::move(packed.data);
    return out;
}

// Feeds the image in bands of the given heights (the last one takes what is left) as the
// pipeline does: each band's output buffer is MoireCalcDestImage's size plus 20 rows.
inline Output RunBands(const TestImage& img, UInt16 rx, UInt16 ry,
                       const std::vector<UInt32>& bandHeights, UInt16 dstAlign = 1,
                       const char* product = kProduct)
{
    Output out;
    UInt32 row = 0;
    for (size_t i = 0; row < img.height; ++i) {
        UInt32 rows = i < bandHeights.size() ? bandHeights[i] : img.height - row;
        rows = std::min(rows, img.height - row);
        const bool last = row + rows == img.height;
        tagMOIRE_IMAGE_INFO src = img.Info(rows);
        tagMOIRE_IMAGE_INFO dst = src;
        dst.rowAlign = dstAlign;
        const UInt32 size = MoireCalcDestImage(&dst, &src, rx, ry);
        std::vector<UInt8> buffer(size + 20 * size_t(dst.rowBytes) + 1, 0xCD);
        out.status = MoireExecute(&dst, buffer.data(), &src,
                                  img.data.data() + size_t(row) * img.rowBytes, rx, ry, i == 0,
                                  last, product);
        if (out.status != 0)
            return out;
        out.width = dst.width;
        out.rowBytes = dst.rowBytes;
        out.xResolution = dst.xResolution;
        out.yResolution = dst.yResolution;
        out.height += dst.height;
        out.data.insert(out.data.end(), buffer.begin(),
                        buffer.begin() + ptrdiff_t(size_t(dst.rowBytes) * dst.height));
        row += rows;
    }
    return out;
}

// Restores a table row or a pattern when a test that changed it ends.
class TableRowGuard {
public:
    TableRowGuard(UInt32 res, int rx, int ry)
        : m_res(res), m_rx(rx), m_ry(ry), m_pattern(MoireGetTable(res, res, rx, ry, kProduct)) {}
    ~TableRowGuard() { MoireSetTable(m_res, m_res, m_rx, m_ry, UInt8(m_pattern), kProduct); }
    TableRowGuard(const TableRowGuard&) = delete;
    TableRowGuard& operator=(const TableRowGuard&) = delete;

private:
    UInt32 m_res;
    int m_rx;
    int m_ry;
    int m_pattern;
};

class PatternGuard {
public:
    explicit PatternGuard(int number) : m_number(number) { MoireGetFilterPattern(number, m_saved); }
    ~PatternGuard() { MoireSetFilterPattern(m_number, m_saved); }
    PatternGuard(const PatternGuard&) = delete;
    PatternGuard& operator=(const PatternGuard&) = delete;

private:
    int m_number;
    UInt8 m_saved[kPatternCells];
};

} // namespace moire::test
