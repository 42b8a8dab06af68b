#pragma once
// The fused line filter over blocks of pixels: each step as a plain loop over the block's
// channels in doubles, which the compiler turns into vector code (the same body serves the
// portable build and an AVX2 build). Every value goes through the same operations in the same
// order as the per-pixel steps; what the per-pixel steps branch on is chosen lane by lane.
// Truncations go through 32-bit integers, so the filter takes this path only for records that
// keep every value within their range (DerodLineFilter checks).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace derod_blocks {

constexpr int kBlock = 64;

// What the colour tone rules need of a record, in the form the loops read.
struct ToneRules {
    const double (*levelCast)[2];
    bool blend, suppress, spareStrong, dampOpposite, halve;
    double blendGain, suppressU, suppressV, strongChroma, minChroma, maxChroma, maxLevel;
};

struct ShineRules {
    double shine[3];
    double maxLevel;
};

// Truncated into 0..maxLevel (maxLevel at most 65535); not-a-number gives 0.
// Written as max then min: GCC's AVX2 build turns a nested choice under the truncation into
// a branch and leaves the loop unvectorised. std::max(0.0, x) is 0 for not-a-number too.
#define DEROD_BLOCK_LIMIT(x, maxLevel) double(int32_t(std::min(std::max(0.0, (x)), (maxLevel))))

struct Block {
    double c[3][kBlock];
};

// The samples pass through whole numbers, so that the conversions run as vectors.
template <typename Sample>
inline __attribute__((always_inline)) void Load(const uint8_t* line, int n, Block& b)
{
    int32_t q[3][kBlock];
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            Sample s;
            std::memcpy(&s, line + (3 * i + c) * sizeof s, sizeof s);
            q[c][i] = s;
        }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i)
            b.c[c][i] = q[c][i];
}

template <typename Sample>
inline __attribute__((always_inline)) void Store(const Block& b, int n, uint8_t* line)
{
    // Every value is a whole number within 0..65535 here.
    int32_t q[3][kBlock];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i)
            q[c][i] = int32_t(b.c[c][i]);
    // Sample by sample: a pixel put together first would be read back across its parts.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const Sample s = Sample(q[c][i]);
            std::memcpy(line + (3 * i + c) * sizeof s, &s, sizeof s);
        }
}

// Each rule is a loop of its own over the block, so that every loop is branch-free.
template <bool Deep>
inline __attribute__((always_inline)) void Tone(const ToneRules& k, int n, Block& b)
{
    double y[kBlock], u[kBlock], v[kBlock], uc[kBlock], vc[kBlock];
    int32_t level[kBlock];
    for (int i = 0; i < n; ++i) {
        const double r = b.c[0][i], g = b.c[1][i], bl = b.c[2][i];
        double yy = 0.299 * r + 0.587 * g + 0.114 * bl;
        double uu = 0.511 * r - 0.428 * g - 0.083 * bl;
        double vv = -0.172 * r - 0.339 * g + 0.511 * bl;
        if (Deep) {
            yy /= 256.0;
            uu /= 256.0;
            vv /= 256.0;
        }
        y[i] = yy;
        u[i] = uu;
        v[i] = vv;
        // Luminance of whole levels is never negative and below 256 in 8-bit scale.
        const int32_t l = int32_t(yy);
        level[i] = l > 255 ? 255 : l;
    }
    for (int i = 0; i < n; ++i) {
        uc[i] = k.levelCast[level[i]][0];
        vc[i] = k.levelCast[level[i]][1];
    }
    const double blendGain = k.blendGain, suppressU = k.suppressU, suppressV = k.suppressV;
    const double strongChroma = k.strongChroma;
    if (k.blend)
        for (int i = 0; i < n; ++i) {
            const double cu = uc[i], cv = vc[i];
            const double s = std::fabs(u[i]) + std::fabs(v[i]);
            const double t = blendGain * (std::fabs(cu) + std::fabs(cv));
            const bool take = (cu != 0.0) | (cv != 0.0);
            const bool below = s < t;
            const double w = s / t;
            const double bu = w * cu + (1.0 - w) * u[i];
            const double bv = w * cv + (1.0 - w) * v[i];
            uc[i] = take & below ? bu : cu;
            vc[i] = take & below ? bv : cv;
        }
    if (k.suppress)
        for (int i = 0; i < n; ++i) {
            const double au = std::fabs(u[i]), av = std::fabs(v[i]);
            const double su = uc[i] * (au / suppressU);
            const double sv = vc[i] * (av / suppressV);
            uc[i] = au < suppressU ? su : uc[i];
            vc[i] = av < suppressV ? sv : vc[i];
        }
    if (k.spareStrong)
        for (int i = 0; i < n; ++i) {
            const double a = std::fabs(u[i]) + std::fabs(v[i]);
            const bool strong = strongChroma <= a;
            const double f = 1.0 - a / strongChroma;
            const double su = uc[i] * f, sv = vc[i] * f;
            uc[i] = strong ? 0.0 : su;
            vc[i] = strong ? 0.0 : sv;
        }
    if (k.dampOpposite)
        for (int i = 0; i < n; ++i) {
            if (u[i] * uc[i] < 0.0)
                uc[i] *= std::exp(-std::fabs(u[i]) / std::fabs(uc[i]));
            if (v[i] * vc[i] < 0.0)
                vc[i] *= std::exp(-std::fabs(v[i]) / std::fabs(vc[i]));
        }
    if (k.halve)
        for (int i = 0; i < n; ++i) {
            uc[i] *= 0.5;
            vc[i] *= 0.5;
        }
    const double minChroma = k.minChroma, maxChroma = k.maxChroma, top = k.maxLevel;
    for (int i = 0; i < n; ++i) {
        double yy = y[i], uu = u[i] - uc[i], vv = v[i] - vc[i];
        if (Deep) {
            yy *= 256.0;
            uu *= 256.0;
            vv *= 256.0;
        }
        uu = uu < minChroma ? minChroma : uu;
        uu = uu > maxChroma ? maxChroma : uu;
        vv = vv < minChroma ? minChroma : vv;
        vv = vv > maxChroma ? maxChroma : vv;
        const double r = yy + 1.371 * uu;
        const double g = yy - 0.698 * uu - 0.336 * vv;
        const double bl = yy + 1.732 * vv;
        b.c[0][i] = DEROD_BLOCK_LIMIT(r, top);
        b.c[1][i] = DEROD_BLOCK_LIMIT(g, top);
        b.c[2][i] = DEROD_BLOCK_LIMIT(bl, top);
    }
}

inline __attribute__((always_inline)) void Tables(const uint16_t* const table[3], int n, Block& b)
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i)
            b.c[c][i] = table[c][int32_t(b.c[c][i])];
}

// The shine factors are within +-30000, so every product fits 32 bits.
inline __attribute__((always_inline)) void Shine(const ShineRules& k, int n, Block& b)
{
    const double s0 = k.shine[0], s1 = k.shine[1], s2 = k.shine[2], top = k.maxLevel;
    for (int i = 0; i < n; ++i) {
        const double r = b.c[0][i], g = b.c[1][i], bl = b.c[2][i];
        const double y = 0.299 * r + 0.587 * g + 0.114 * bl;
        const double er = double(int32_t(double(int32_t(r - y)) * s0)) + y;
        const double eg = double(int32_t(double(int32_t(g - y)) * s1)) + y;
        const double eb = double(int32_t(double(int32_t(bl - y)) * s2)) + y;
        b.c[0][i] = DEROD_BLOCK_LIMIT(er, top);
        b.c[1][i] = DEROD_BLOCK_LIMIT(eg, top);
        b.c[2][i] = DEROD_BLOCK_LIMIT(eb, top);
    }
}

#undef DEROD_BLOCK_LIMIT

struct Steps {
    const ToneRules* tone;      // null: off
    const uint16_t* const* table;  // null: off
    const ShineRules* shine;    // null: off
};

template <typename Sample>
inline __attribute__((always_inline)) void RunBlocks(const Steps& s, const uint8_t* source,
                                                     uint8_t* line, uint32_t pixels)
{
    constexpr bool deep = sizeof(Sample) == 2;
    Block b;
    for (uint32_t x = 0; x < pixels; x += kBlock) {
        const int n = int(pixels - x < uint32_t(kBlock) ? pixels - x : kBlock);
        const size_t offset = size_t(x) * 3 * sizeof(Sample);
        uint8_t* at = line + offset;
        Load<Sample>(source + offset, n, b);
        if (s.tone)
            Tone<deep>(*s.tone, n, b);
        if (s.table)
            Tables(s.table, n, b);
        if (s.shine)
            Shine(*s.shine, n, b);
        Store<Sample>(b, n, at);
    }
}

} // namespace derod_blocks
