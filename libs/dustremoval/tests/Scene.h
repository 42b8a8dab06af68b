// A synthetic film scan: a smooth visible image with dust specks and scratches, and its
// infrared image displaced by a few lines and pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/dustremoval/Quenby.h"

namespace voratest {

struct Speck {
    int x, y, radius;
};
struct Scratch {
    int x0, y0, x1, y1;  // two pixels wide
};

struct Scene {
    UInt32 width = 0, height = 0, dpi = 800;
    int shiftX = 0, shiftY = 0;  // the defect at visible (x, y) lies at mask (x - shiftX, y - shiftY)
    std::vector<UInt8> clean, visible, infrared;
    std::vector<UInt8> defect;  // 1 where the visible image has a defect
    tagVORA1_IMAGE_INFO visInfo{}, irInfo{};

    bool isDefect(SInt64 x, SInt64 y) const
    {
        return x >= 0 && y >= 0 && x < SInt64(width) && y < SInt64(height) &&
               defect[size_t(y) * width + size_t(x)];
    }
    // Distance (in pixels, chessboard) to the nearest defect, up to `limit`.
    int nearDefect(SInt64 x, SInt64 y, int limit) const
    {
        for (int d = 0; d <= limit; ++d)
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx)
                    if (isDefect(x + dx, y + dy))
                        return d;
        return limit + 1;
    }
    UInt8 cleanAt(SInt64 x, SInt64 y, int c) const { return clean[(size_t(y) * width + size_t(x)) * 3 + c]; }
};

// A smooth frame; with `bar`, columns [bar, bar + 20) hold a sharp dense bar.
inline UInt8 CleanLevel(UInt32 x, UInt32 y, int c, UInt32 bar = 0)
{
    if (bar && x >= bar && x < bar + 20)
        return UInt8(28 + 4 * c);
    double v = 120 + 55 * std::sin(x / 37.0 + c) + 35 * std::cos(y / 53.0 - c);
    return UInt8(v);
}

// Colour film, 8 bits, at `dpi`; the infrared is about 200 on clear film and 40 on dust. On
// positive film dust shows dark, on (inverted) negative film bright. `ghost` is how many levels
// the infrared dips under the densest parts of the frame, as some films' dyes make it do.
inline Scene MakeScene(UInt32 width, UInt32 height, const std::vector<Speck>& specks,
                       const std::vector<Scratch>& scratches, int shiftX, int shiftY,
                       UInt32 dpi = 800, UInt8 filmType = 0, int ghost = 0,
                       UInt32 bar = 0)
{
    Scene s;
    s.width = width;
    s.height = height;
    s.dpi = dpi;
    s.shiftX = shiftX;
    s.shiftY = shiftY;
    s.defect.assign(size_t(width) * height, 0);
    for (const Speck& sp : specks)
        for (int dy = -sp.radius; dy <= sp.radius; ++dy)
            for (int dx = -sp.radius; dx <= sp.radius; ++dx)
                if (dx * dx + dy * dy <= sp.radius * sp.radius) {
                    int x = sp.x + dx, y = sp.y + dy;
                    if (x >= 0 && y >= 0 && x < int(width) && y < int(height))
                        s.defect[size_t(y) * width + x] = 1;
                }
    for (const Scratch& sc : scratches) {
        int steps = std::max(std::abs(sc.x1 - sc.x0), std::abs(sc.y1 - sc.y0));
        for (int i = 0; i <= steps; ++i) {
            int x = sc.x0 + (sc.x1 - sc.x0) * i / steps;
            int y = sc.y0 + (sc.y1 - sc.y0) * i / steps;
            for (int t = 0; t < 2; ++t)
                if (x + t < int(width) && y < int(height))
                    s.defect[size_t(y) * width + x + t] = 1;
        }
    }
    s.clean.resize(size_t(width) * height * 3);
    s.visible.resize(s.clean.size());
    for (UInt32 y = 0; y < height; ++y)
        for (UInt32 x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                size_t i = (size_t(y) * width + x) * 3 + c;
                s.clean[i] = CleanLevel(x, y, c, bar);
                UInt8 dust = filmType ? UInt8(255 - (255 - s.clean[i]) / 4) : UInt8(s.clean[i] / 4);
                s.visible[i] = s.isDefect(x, y) ? dust : s.clean[i];
            }
    const UInt32 extra = UInt32(float(dpi) / 1200.0f * 120.0f);
    const UInt32 irWidth = width + extra;
    s.infrared.resize(size_t(irWidth) * height);
    for (UInt32 y = 0; y < height; ++y)
        for (UInt32 xi = 0; xi < irWidth; ++xi) {
            SInt64 xm = SInt64(xi) - extra / 2;
            bool dust = s.isDefect(xm + shiftX, SInt64(y) + shiftY);
            UInt32 noise = (xi * 7 + y * 13) % 5;  // clear film is not perfectly flat
            int dip = 0;
            if (ghost && xm >= 0 && xm < SInt64(width)) {
                int level = CleanLevel(UInt32(xm), y, 0, bar);
                dip = ghost * (filmType ? level : 255 - level) / 255;
            }
            s.infrared[size_t(y) * irWidth + xi] = dust ? 40 : UInt8(198 + noise - dip);
        }
    s.visInfo = {width, height, dpi, dpi, width * 3, 3000, 0, 3, 8, 1, filmType};
    s.irInfo = {irWidth, height, dpi, dpi, irWidth, 3000 - extra / 2, 0, 1, 8, 0, 0};
    return s;
}

// The usual test scene: specks of several sizes and two scratches, displaced by (2, 2).
inline Scene StandardScene(UInt32 height = 240)
{
    std::vector<Speck> specks;
    for (UInt32 y = 30; y + 30 < height; y += 47)
        for (int i = 0; i < 5; ++i)
            specks.push_back({40 + 60 * i + int(y % 11), int(y) + 3 * i, 1 + (i + int(y)) % 4});
    std::vector<Scratch> scratches = {{30, 60, 90, 75}, {200, 20, 206, int(height) - 30}};
    return MakeScene(320, height, specks, scratches, 2, 2);
}

// Specks and scratches of the same physical sizes at another resolution, displaced by about
// 1/400 inch, with a sharp bar of image detail that also shows faintly in the infrared.
inline Scene ScaledScene(UInt32 dpi, UInt8 filmType, int ghost)
{
    const int f = int(dpi);  // sizes below are in 1/800 inch
    auto px = [f](int v) { return v * f / 800; };
    const UInt32 width = UInt32(std::max(px(320), 400)), height = UInt32(std::max(px(240), 320));
    std::vector<Speck> specks;
    for (UInt32 y = UInt32(px(30)) + 40; y + 40 < height; y += UInt32(std::max(px(47), 60)))
        for (int i = 0; i < 5; ++i)
            specks.push_back({int(40 + (width - 80) * i / 5 + y % 11), int(y) + 3 * i,
                              std::max(1, px(1 + (i + int(y)) % 4))});
    std::vector<Scratch> scratches = {{int(width / 10), int(height / 4), int(width / 3), int(height / 4) + 9},
                                      {int(width * 2 / 3), 30, int(width * 2 / 3) + 5, int(height) - 40}};
    int shift = std::clamp(px(2), 1, 7);
    return MakeScene(width, height, specks, scratches, shift, shift, dpi, filmType, ghost,
                     width / 2 + 7);
}

}  // namespace voratest
