// A print scanned at 800 dpi (or 1600, 3200: the same print, finer) with the detail that
// image-based dust removal must leave alone and dust it should take away. The picture: sky, a house front with 1- and 2-pixel siding
// lines, windows with narrow frames, corners and muntins, a fence of thin posts, faces with eyes
// and nostrils, a shirt with buttons, foliage; drawn at four times the resolution and averaged
// down, then softened a little, as a print and the lens soften it. The dust sits on top, sharp,
// wherever the picture is plain: specks of 1 to 4 pixels (32 to 128 micrometres), their numbers
// falling off with the square of their size as dust does, dark fibres and light flecks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/filters/dustscratch/tests/Vora2TestSupport.h"

namespace vora2_test {

struct Speck {
    UInt32 x, y, size;  // top left, side in pixels
};

struct DustScene {
    Image clean;                // 24-bit
    Image dusty;
    std::vector<Speck> specks;
    std::vector<uint8_t> dust;  // 1 where a speck covers the pixel
    std::vector<uint8_t> detail; // 1 where the picture has detail (never dusted)
};

namespace scene {

constexpr int kSuper = 4;

struct Colour {
    double r, g, b;
};

// The picture at (u, v), in pixels at 800 dpi (fractions allowed) of a picture of width x
// height of them, and whether the point lies on detail.
inline Colour Paint(double u, double v, uint32_t width, uint32_t height, bool* detail)
{
    *detail = false;
    const double fy = v / height;
    if (fy < 0.28) {  // sky, lighter toward the horizon
        const double t = fy / 0.28;
        return {150 + 60 * t, 180 + 45 * t, 225 + 15 * t};
    }
    if (fy > 0.86) {  // foliage: fine texture
        *detail = true;
        const double t = std::sin(u * 1.7) * std::cos(v * 2.3) + std::sin(u * 0.6 + v * 0.9);
        return {60 + 35 * t, 105 + 40 * t, 45 + 25 * t};
    }
    const double fx = u / width;
    if (fx < 0.5) {  // a house front
        const double local = std::fmod(u, 160.0), row = std::fmod(v - 0.28 * height, 120.0);
        const bool pane = local > 40 && local < 120 && row > 30 && row < 95;
        const bool frame = local > 38 && local < 122 && row > 28 && row < 97 && !pane;
        const bool muntin = pane && (std::fabs(local - 80) < 0.5 || std::fabs(row - 62.5) < 0.5);
        if (frame || muntin) {
            *detail = true;
            return {232, 230, 226};
        }
        if (pane) {
            *detail = true;
            return {48, 56, 66};
        }
        // Siding boards with a shadow line at their lower edge, one or two pixels wide.
        const double board = std::fmod(v, 12.0);
        const double lineWidth = std::fmod(std::floor(v / 12.0), 2.0) == 0 ? 1.0 : 2.0;
        if (board < lineWidth) {
            *detail = true;
            return {118, 104, 92};
        }
        if (std::fabs(local - 5) < 1.0) {  // a trim line
            *detail = true;
            return {236, 232, 224};
        }
        return {186, 172, 150};
    }
    if (fy > 0.74) {  // a fence of one-pixel posts in front of a lawn
        if (std::fmod(u, 9.0) < 1.0) {
            *detail = true;
            return {70, 62, 52};
        }
        return {150, 175, 110};
    }
    // Faces on a plain wall; each with two eyes, two nostrils and a mouth, and a shirt below
    // with a row of buttons.
    const double cellW = width * 0.5 / 4, cellH = height * 0.46 / 2;
    const double cx = std::fmod(u - 0.5 * width, cellW) - cellW / 2;
    const double cy = std::fmod(v - 0.28 * height, cellH) - cellH / 2;
    const double ex = cx / (cellW * 0.3), ey = (cy + cellH * 0.1) / (cellH * 0.3);
    if (ex * ex + ey * ey < 1) {
        const double eye = cellW * 0.012 + 1.6;  // radius of an eye: 2 to 3 pixels
        for (double side : {-1.0, 1.0}) {
            const double dx = cx - side * cellW * 0.1, dy = cy + cellH * 0.14;
            if (dx * dx + dy * dy < eye * eye) {
                *detail = true;
                return {40, 32, 30};
            }
            const double nx = cx - side * 3.0, ny = cy + cellH * 0.02;
            if (nx * nx + ny * ny < 1.3 * 1.3) {
                *detail = true;
                return {120, 80, 70};
            }
        }
        if (std::fabs(cy - cellH * 0.08) < 1.0 && std::fabs(cx) < cellW * 0.08) {
            *detail = true;
            return {150, 70, 70};
        }
        return {226, 184, 160};
    }
    if (cy > cellH * 0.22) {
        const double bx = cx, by = std::fmod(cy, 14.0) - 7;
        if (bx * bx + by * by < 2.2 * 2.2) {
            *detail = true;
            return {30, 30, 40};
        }
        return {90, 120, 170};
    }
    return {205, 200, 190};
}

inline int Clamp(double v)
{
    return v < 0 ? 0 : v > 255 ? 255 : int(v + 0.5);
}

} // namespace scene

// `width` x `height` pixels at 800 dpi, scanned at 800 x `scale` dpi.
inline DustScene MakeDustScene(uint32_t width800 = 1400, uint32_t height800 = 1000,
                               uint32_t scale = 1, uint32_t seed = 7)
{
    using namespace scene;
    DustScene s;
    const uint32_t width = width800 * scale, height = height800 * scale;
    s.detail.assign(size_t(width) * height, 0);
    // The picture, averaged from 4 x 4 samples per pixel.
    std::vector<double> rgb(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            double sum[3] = {};
            bool any = false;
            for (int j = 0; j < kSuper; ++j)
                for (int i = 0; i < kSuper; ++i) {
                    bool d = false;
                    const Colour c = Paint((x + (i + 0.5) / kSuper) / scale,
                                           (y + (j + 0.5) / kSuper) / scale, width800, height800, &d);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                    any = any || d;
                }
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * width + x) * 3 + c] = sum[c] / (kSuper * kSuper);
            s.detail[size_t(y) * width + x] = any;
        }
    // Softened by the print and the lens: a 1-2-1 blur, and grain of a few levels.
    s.clean = Image(width, height, 24, 0);
    UInt32 noise = seed;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0, weights = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = std::clamp(int(x) + dx, 0, int(width) - 1);
                        const int yy = std::clamp(int(y) + dy, 0, int(height) - 1);
                        const double w = (dx ? 1 : 2) * (dy ? 1 : 2);
                        sum += w * rgb[(size_t(yy) * width + xx) * 3 + c];
                        weights += w;
                    }
                noise = noise * 1103515245 + 12345;
                s.clean.at(x, y)[c] = UInt8(Clamp(sum / weights + int((noise >> 16) % 7) - 3));
            }
    // Dust where a neighbourhood of 16 x 16 pixels at 800 dpi holds no detail.
    s.dusty = s.clean;
    s.dust.assign(size_t(width) * height, 0);
    auto plain = [&](uint32_t x, uint32_t y) {
        const int low = -6 * int(scale), high = 9 * int(scale);
        for (int dy = low; dy <= high; ++dy)
            for (int dx = low; dx <= high; ++dx) {
                const int xx = int(x) + dx, yy = int(y) + dy;
                if (xx < 0 || yy < 0 || xx >= int(width) || yy >= int(height) ||
                    s.detail[size_t(yy) * width + xx] || s.dust[size_t(yy) * width + xx])
                    return false;
            }
        return true;
    };
    for (int tries = 0; tries < 40000 && s.specks.size() < 600; ++tries) {
        noise = noise * 1103515245 + 12345;
        const uint32_t x = 8 * scale + (noise >> 8) % (width - 20 * scale);
        const uint32_t y = 8 * scale + (noise >> 20) % (height - 20 * scale);
        noise = noise * 1103515245 + 12345;
        // Sizes 1..4 with weights 1, 1/4, 1/9, 1/16.
        const double r = double((noise >> 8) & 0xFFFF) / 65536.0 * 1.4236;
        const uint32_t size = scale * (r < 1.0 ? 1 : r < 1.25 ? 2 : r < 1.3611 ? 3 : 4);
        if (!plain(x, y))
            continue;
        // Light flecks show on darker ground, dark fibres anywhere.
        const UInt8* ground = s.clean.at(x, y);
        const bool light = ((noise >> 30) & 1) && (ground[0] + ground[1] + ground[2]) / 3 < 170;
        s.specks.push_back({x, y, size});
        for (uint32_t j = 0; j < size; ++j)
            for (uint32_t i = 0; i < size; ++i) {
                UInt8* p = s.dusty.at(x + i, y + j);
                const int base = (p[0] + p[1] + p[2]) / 3;
                const int level = light ? 248 : std::max(20, base - 110);
                for (int c = 0; c < 3; ++c)
                    p[c] = UInt8(light ? std::max<int>(p[c], level) : std::min<int>(p[c], level));
                s.dust[size_t(y + j) * width + x + i] = 1;
            }
    }
    return s;
}

struct DustQuality {
    double repaired;      // share of specks whose every pixel came within 24 levels of the picture
    double detailChanged; // share of detail pixels moved by more than 40 levels
    double cleanChanged;  // share of pixels without dust moved by more than 40 levels
};

inline DustQuality Measure(const DustScene& s, const Image& out)
{
    const uint32_t w = s.clean.width, h = s.clean.height;
    auto worst = [&](uint32_t x, uint32_t y) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(out.at(x, y)[c]) - int(s.clean.at(x, y)[c])));
        return d;
    };
    size_t repaired = 0;
    for (const Speck& k : s.specks) {
        bool ok = true;
        for (uint32_t j = 0; j < k.size && ok; ++j)
            for (uint32_t i = 0; i < k.size && ok; ++i)
                ok = worst(k.x + i, k.y + j) <= 24;
        repaired += ok;
    }
    size_t detail = 0, detailMoved = 0, clean = 0, cleanMoved = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (s.dust[size_t(y) * w + x])
                continue;
            const bool moved = worst(x, y) > 40;
            ++clean;
            cleanMoved += moved;
            if (s.detail[size_t(y) * w + x]) {
                ++detail;
                detailMoved += moved;
            }
        }
    return {double(repaired) / double(s.specks.size()), double(detailMoved) / double(detail),
            double(cleanMoved) / double(clean)};
}

} // namespace vora2_test
