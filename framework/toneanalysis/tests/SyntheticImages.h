// Synthetic scans at the analysis's 75 dpi: a page of type, a photograph with texture in both
// directions, a drawing of flat areas. Deterministic, so every run sees the same pixels.
#pragma once

#include <cmath>
#include <vector>

#include "platform/core/MacTypes.h"

namespace stadtest {

inline UInt32 Noise(UInt32 x, UInt32 y, UInt32 seed)
{
    UInt32 h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Lines of 7-pixel "letters" of 1-pixel strokes on paper, with word gaps and margins.
inline std::vector<UInt8> TextPage(UInt32 w, UInt32 h)
{
    std::vector<UInt8> page(size_t(w) * h);
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x)
            page[size_t(y) * w + x] = UInt8(235 + Noise(x, y, 1) % 8);
    for (UInt32 line = 30; line + 10 < h - 30; line += 12)
        for (UInt32 cell = 30; cell + 6 < w - 30; cell += 6) {
            UInt32 n = Noise(cell, line, 2);
            if (n % 7 == 0)
                continue;   // a word gap
            for (UInt32 dy = 0; dy < 7; ++dy)
                for (UInt32 dx = 0; dx < 5; ++dx) {
                    bool stroke = (dx == 0 && (n & 1)) || (dx == 4 && (n & 2)) ||
                                  (dy == 0 && (n & 4)) || (dy == 6 && (n & 8)) ||
                                  (dy == 3 && (n & 16)) || (dx == 2 && (n & 32));
                    if (stroke)
                        page[size_t(line + dy) * w + cell + dx] = UInt8(20 + Noise(dx, dy, n) % 20);
                }
        }
    return page;
}

// Soft light over the frame, objects of varied tone, and fine texture in both directions.
inline std::vector<UInt8> Photograph(UInt32 w, UInt32 h, int channel = 0)
{
    std::vector<UInt8> image(size_t(w) * h);
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x) {
            double v = 110 + 70 * std::sin(x * 0.021 + channel) * std::cos(y * 0.017) +
                       25 * std::sin(x * 0.13 + y * 0.07) + 18 * std::sin(y * 0.19 - x * 0.05) +
                       double(Noise(x, y, 3 + channel) % 25) - 12;
            image[size_t(y) * w + x] = UInt8(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    return image;
}

inline std::vector<UInt8> Interleave(const std::vector<UInt8>& r, const std::vector<UInt8>& g,
                                     const std::vector<UInt8>& b)
{
    std::vector<UInt8> rgb(r.size() * 3);
    for (size_t i = 0; i < r.size(); ++i) {
        rgb[3 * i] = r[i];
        rgb[3 * i + 1] = g[i];
        rgb[3 * i + 2] = b[i];
    }
    return rgb;
}

} // namespace stadtest
