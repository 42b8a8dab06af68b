// Plain whole-image forms of the three filters, written from their definitions, for
// comparison with the band-wise library.
#pragma once

#include <cmath>
#include <cstdlib>

#include "framework/filters/unsharp/AusmData.h"
#include "framework/filters/unsharp/tests/AusmTestSupport.h"

namespace ausmtest {

// Computes the expected output of the filters pixel by pixel over a whole image, using the weight
// and dosage tables of a loaded record. Reference() applies Seep first, if it is on, and then
// either CircleMean or AxisDiagonal to its result. Each filter reads its input image and writes a
// separate one, so no pixel sees an already filtered neighbour. They differ at the border: Seep
// and AxisDiagonal leave out neighbours beyond the image, while CircleMean repeats the nearest
// edge pixel.
struct Offset {
    int dx, dy;
};

// Four points on the axes and four on the diagonals, in row order, with both distances cut to
// whole pixels. Radius 16 gives 16 and int(sqrt(128)) = 11; radius 1.5 gives 1 and 1.
inline std::vector<Offset> Eight(double r)
{
    const int a = int(r), d = int(std::sqrt(r * r / 2));
    return {{0, -a}, {-d, -d}, {d, -d}, {-a, 0}, {a, 0}, {-d, d}, {d, d}, {0, a}};
}
// The scan covers 16 pixels each way, so a radius above 16 would lose cells. Radius 1.5 takes in
// the corners, since 2 <= 2.25, and gives nine cells.
inline std::vector<Offset> Circle(double r)
{
    std::vector<Offset> c;
    for (int dy = -16; dy <= 16; ++dy)
        for (int dx = -16; dx <= 16; ++dx)
            if (dx * dx + dy * dy <= r * r)
                c.push_back({dx, dy});
    return c;
}

// Differences are taken on the high byte for 16 bit images, so both depths index the same tables.
inline uint32_t Hi(const Image& img, uint32_t v) { return img.info.bitsPerChannel == 8 ? v : v >> 8; }
inline uint32_t Max(const Image& img) { return img.info.bitsPerChannel == 8 ? 255 : 65535; }
inline uint32_t Clamp(const Image& img, int64_t v) { return uint32_t(v < 0 ? 0 : v > Max(img) ? Max(img) : v); }
// A grey image uses the middle set, not set 0.
inline const int32_t* Dose(const ausm::tagAUSM_DATA& d, const Image& img, int c)
{
    return d.set[img.info.channels == 1 ? 1 : c].dosage;
}

inline Image Seep(const Image& in, const ausm::tagSEEP_DATA& s)
{
    Image out(in.info);
    const int W = in.info.width, H = in.info.height, C = in.info.channels;
    const auto cells = Eight(s.radius);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The centre counts with weight 100, so n is never zero, even when all eight
            // neighbours lie outside.
            uint32_t sum[3] = {}, n = 100;
            for (int c = 0; c < C; ++c)
                sum[c] = 100 * in.Get(x, y, c);
            for (Offset o : cells) {
                const int cx = x + o.dx, cy = y + o.dy;
                if (cx < 0 || cy < 0 || cx >= W || cy >= H)
                    continue;
                uint32_t diff = 0;
                for (int c = 0; c < C; ++c)
                    diff += std::abs(int(Hi(in, in.Get(x, y, c))) - int(Hi(in, in.Get(cx, cy, c))));
                // A grey difference is tripled to cover the same range, 0 to 765, as three
                // channels. With centre 100 and a single neighbour 110 the index is 30; if the
                // weight there were 50, the result would be (10000 + 5500) / 150 = 103.
                const uint32_t w = s.weight[C == 1 ? 3 * diff : diff];
                for (int c = 0; c < C; ++c)
                    sum[c] += w * in.Get(cx, cy, c);
                n += w;
            }
            for (int c = 0; c < C; ++c)
                out.Set(x, y, c, sum[c] / n);
        }
    return out;
}

inline Image CircleMean(const Image& in, const ausm::tagAUSM_DATA& d)
{
    Image out(in.info);
    const int W = in.info.width, H = in.info.height, C = in.info.channels;
    const auto circle = Circle(d.radius), eight = Eight(d.radius);
    auto cx = [&](int x) { return x < 0 ? 0 : x >= W ? W - 1 : x; };
    auto cy = [&](int y) { return y < 0 ? 0 : y >= H ? H - 1 : y; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t e = 0;
            for (Offset o : eight)
                for (int c = 0; c < C; ++c)
                    e += std::abs(int(Hi(in, in.Get(x, y, c))) -
                                  int(Hi(in, in.Get(cx(x + o.dx), cy(y + o.dy), c))));
            // The sum over eight points is tripled for grey, which puts it on the three channel
            // scale.
            const uint32_t i = C == 1 ? 3 * e : e;
            for (int c = 0; c < C; ++c) {
                uint32_t sum = 0;
                for (Offset o : circle)
                    sum += in.Get(cx(x + o.dx), cy(y + o.dy), c);
                const int64_t v = in.Get(x, y, c);
                const int64_t m = sum / circle.size();
                // The product is formed before the division by 100. With v = 120 and m = 100 a
                // dose of 200 gives 160, and a dose of -30 gives 114, closer to the mean.
                out.Set(x, y, c, Clamp(in, v + (v - m) * Dose(d, in, c)[i] / 100));
            }
        }
    return out;
}

inline Image AxisDiagonal(const Image& in, const ausm::tagAUSM_DATA& d)
{
    Image out(in.info);
    const int W = in.info.width, H = in.info.height, C = in.info.channels;
    const auto eight = Eight(d.radius);
    const bool wide = in.info.bitsPerChannel == 16;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t e = 0;
            int64_t mean[3];
            for (int c = 0; c < C; ++c) {
                // Slot 0 collects the axis points and slot 1 the diagonal ones: hs from high bytes
                // for the edge measure, vs from full values for the 16 bit mean.
                uint32_t hs[2] = {}, vs[2] = {}, n[2] = {};
                for (size_t k = 0; k < 8; ++k) {
                    const int g = (eight[k].dx == 0 || eight[k].dy == 0) ? 0 : 1;
                    const int px = x + eight[k].dx, py = y + eight[k].dy;
                    if (px < 0 || py < 0 || px >= W || py >= H)
                        continue;
                    hs[g] += Hi(in, in.Get(px, py, c));
                    vs[g] += in.Get(px, py, c);
                    ++n[g];
                }
                const uint32_t self = Hi(in, in.Get(x, y, c));
                // Four times the group mean, which keeps two fraction bits. A group wholly outside
                // falls back to the pixel itself.
                const uint32_t a = n[0] ? hs[0] * 4 / n[0] : 4 * self;
                const uint32_t b = n[1] ? hs[1] * 4 / n[1] : 4 * self;
                // The edge measure is the gap between the two group means. At 8 bits (a + b) >> 3
                // then averages the groups equally, while the 16 bit mean counts each neighbour
                // equally; the two differ at borders where the groups lose different numbers of
                // points.
                e += a > b ? a - b : b - a;
                if (!wide)
                    mean[c] = ((a + b) >> 3) & 255;
                else
                    mean[c] = n[0] + n[1] ? (8 * (vs[0] + vs[1]) / (n[0] + n[1])) >> 3 : in.Get(x, y, c);
            }
            const uint32_t i = C == 1 ? 3 * e : e;
            for (int c = 0; c < C; ++c) {
                const int64_t v = in.Get(x, y, c);
                out.Set(x, y, c, Clamp(in, v + (v - mean[c]) * Dose(d, in, c)[i] / 100));
            }
        }
    return out;
}

// The whole chain as a loaded record selects it.
inline Image Reference(const Image& in, const ausm::tagSEEP_AUSM_DATA& d)
{
    Image img = in;
    if (d.seep.onFlag)
        img = Seep(img, d.seep);
    if (d.ausm.onFlag)
        img = d.ausm.variant == 0 ? CircleMean(img, d.ausm) : AxisDiagonal(img, d.ausm);
    // With both filters off this is an unchanged copy of the input.
    return img;
}

} // namespace ausmtest
