// A back-lit photograph made up for the tests: a figure and the ground dark against a bright
// sky with the sun in it; and a plain evenly lit picture. RGB, 8 or 16 bits per sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace backlit {

struct Picture {
    uint32_t width, height;
    bool wide;                  // 16-bit samples
    std::vector<uint8_t> bytes; // packed rows
    size_t RowBytes() const { return size_t(width) * 3 * (wide ? 2 : 1); }
    // Sample c of pixel (x, y) on the 0..255 scale.
    double At(uint32_t x, uint32_t y, int c) const
    {
        const size_t i = (size_t(y) * width + x) * 3 + size_t(c);
        if (!wide)
            return bytes[i];
        uint16_t v;
        std::memcpy(&v, &bytes[2 * i], 2);
        return v / 257.0;
    }
};

// Where the figure is: head and body.
inline bool InHead(double x, double y, uint32_t w, uint32_t h)
{
    const double dx = x - 0.44 * w, dy = y - 0.46 * h, r = 0.09 * w;
    return dx * dx + dy * dy < r * r;
}
inline bool InBody(double x, double y, uint32_t w, uint32_t h)
{
    return y > 0.56 * h && std::abs(x - 0.44 * w) < 0.15 * w;
}
inline bool InGround(double, double y, uint32_t, uint32_t h) { return y > 0.84 * h; }

inline Picture MakeBackLit(uint32_t w, uint32_t h, bool wide)
{
    Picture p{w, h, wide, std::vector<uint8_t>(size_t(w) * h * 3 * (wide ? 2 : 1))};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double t = double(y) / h;
            double rgb[3] = {150 + 65 * t, 190 + 40 * t, 245 + 5 * t};  // the sky, paler downwards
            const double sx = x - 0.78 * w, sy = y - 0.19 * h;
            if (sx * sx + sy * sy < 0.0036 * w * w)
                rgb[0] = 255, rgb[1] = 250, rgb[2] = 236;              // the sun
            if (InGround(x, y, w, h)) {
                const double grain = ((x * 7 + y * 13) % 11) * 1.5;
                rgb[0] = 30 + grain, rgb[1] = 45 + grain, rgb[2] = 22 + grain;
            }
            if (InBody(x, y, w, h)) {
                const bool stripe = (y / 6) % 2 == 0;                  // a striped jumper
                rgb[0] = stripe ? 40 : 22, rgb[1] = stripe ? 46 : 27, rgb[2] = stripe ? 66 : 40;
            }
            if (InHead(x, y, w, h)) {
                const double shade = (x - 0.44 * w) / (0.09 * w);     // lit from one side
                rgb[0] = 52 + 10 * shade, rgb[1] = 37 + 7 * shade, rgb[2] = 30 + 5 * shade;
            }
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * w + x) * 3 + size_t(c);
                const double v = std::clamp(rgb[c], 0.0, 255.0);
                if (wide) {
                    const uint16_t s = uint16_t(v * 257 + 0.5);
                    std::memcpy(&p.bytes[2 * i], &s, 2);
                } else {
                    p.bytes[i] = uint8_t(v + 0.5);
                }
            }
        }
    return p;
}

// Mid-tones everywhere, no dark subject.
inline Picture MakeEvenlyLit(uint32_t w, uint32_t h)
{
    Picture p{w, h, false, std::vector<uint8_t>(size_t(w) * h * 3)};
    for (size_t i = 0; i < p.bytes.size(); ++i)
        p.bytes[i] = uint8_t(110 + (i * 37) % 60);
    return p;
}

} // namespace backlit
