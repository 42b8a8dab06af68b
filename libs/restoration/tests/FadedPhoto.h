#pragma once
// A synthetic photograph, the same photograph faded as colour prints and slides fade (the
// cyan dye first: a red cast; lifted blacks; lost contrast), and the mean colour difference
// in CIE Lab between two pictures.

#include <algorithm>
#include <cmath>
#include <random>

#include "libs/restoration/tests/DerodTestData.h"

namespace derodtest {

inline Image NaturalPhoto(uint32_t width, uint32_t height, uint8_t bits)
{
    Image image(width, height, bits);
    std::mt19937 random(1957);
    std::normal_distribution<double> grain(0.0, 2.0);
    const double scale = bits == 8 ? 1.0 : 257.0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            double r, g, b;
            if (fy < 0.4) {  // sky, lighter toward the horizon
                const double t = fy / 0.4;
                r = 80 + 80 * t, g = 130 + 70 * t, b = 205 + 35 * t;
            } else {  // grass in sun and shade
                const double shade = 0.55 + 0.45 * std::sin(fx * 9.0 + fy * 4.0) * 0.5 + 0.25;
                r = 70 * shade, g = 135 * shade, b = 45 * shade;
            }
            const double cx = fx - 0.3, cy = fy - 0.55;
            if (cx * cx + cy * cy < 0.02)  // a face
                r = 222 - 60 * cy, g = 170 - 60 * cy, b = 138 - 50 * cy;
            if (fx > 0.62 && fx < 0.78 && fy > 0.5 && fy < 0.8)  // a red coat
                r = 190, g = 35, b = 40;
            if (fy > 0.86) {  // a grey scale from black to white along the bottom
                const double v = 12 + 236 * fx;
                r = g = b = v;
            }
            if (fx > 0.85 && fy < 0.25)  // a white wall in the sun
                r = 245, g = 243, b = 238;
            const double n = grain(random);
            auto level = [&](double v) {
                return uint32_t(std::lround(std::clamp(v + n, 0.0, 255.0) * scale));
            };
            image.Set(x, y, level(r), level(g), level(b));
        }
    return image;
}

// severity 1 is a print that has faded for decades; 0.5 half as far, 1.5 further.
inline Image Faded(const Image& photo, double severity = 1.0)
{
    Image faded = photo;
    const double top = photo.info.bBits == 8 ? 255.0 : 65535.0;
    // Base (the lifted black) and the density left of each dye, per channel.
    double base[3] = {48, 34, 30}, kept[3] = {0.78, 0.62, 0.58};
    for (int c = 0; c < 3; ++c) {
        base[c] *= severity;
        kept[c] = 1.0 - (1.0 - kept[c]) * severity;
    }
    for (uint32_t y = 0; y < photo.info.dwHeight; ++y)
        for (uint32_t x = 0; x < photo.info.dwWidth; ++x) {
            uint32_t v[3];
            photo.Get(x, y, v);
            uint32_t out[3];
            for (int c = 0; c < 3; ++c)
                out[c] = uint32_t(std::lround(base[c] * top / 255.0 + kept[c] * v[c]));
            faded.Set(x, y, out[0], out[1], out[2]);
        }
    return faded;
}

inline void ToLab(const uint32_t v[3], double top, double lab[3])
{
    double lin[3];
    for (int c = 0; c < 3; ++c) {
        const double s = v[c] / top;
        lin[c] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    const double xyz[3] = {
        (0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]) / 0.95047,
        0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2],
        (0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]) / 1.08883,
    };
    double f[3];
    for (int c = 0; c < 3; ++c)
        f[c] = xyz[c] > 216.0 / 24389 ? std::cbrt(xyz[c]) : (24389.0 / 27 * xyz[c] + 16) / 116;
    lab[0] = 116 * f[1] - 16;
    lab[1] = 500 * (f[0] - f[1]);
    lab[2] = 200 * (f[1] - f[2]);
}

// Mean CIE 1976 colour difference.
inline double MeanDeltaE(const Image& a, const Image& b)
{
    const double top = a.info.bBits == 8 ? 255.0 : 65535.0;
    double sum = 0;
    for (uint32_t y = 0; y < a.info.dwHeight; ++y)
        for (uint32_t x = 0; x < a.info.dwWidth; ++x) {
            uint32_t va[3], vb[3];
            a.Get(x, y, va);
            b.Get(x, y, vb);
            double la[3], lb[3];
            ToLab(va, top, la);
            ToLab(vb, top, lb);
            sum += std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                             (la[2] - lb[2]) * (la[2] - lb[2]));
        }
    return sum / (double(a.info.dwWidth) * a.info.dwHeight);
}

// The share of samples at either end of the range.
inline double ClippedShare(const Image& image)
{
    const uint32_t top = image.info.bBits == 8 ? 255 : 65535;
    uint64_t clipped = 0;
    for (uint32_t y = 0; y < image.info.dwHeight; ++y)
        for (uint32_t x = 0; x < image.info.dwWidth; ++x) {
            uint32_t v[3];
            image.Get(x, y, v);
            for (uint32_t s : v)
                clipped += s == 0 || s == top;
        }
    return double(clipped) / (3.0 * image.info.dwWidth * image.info.dwHeight);
}

} // namespace derodtest
