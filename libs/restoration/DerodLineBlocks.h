#pragma once
// The fused line filter over blocks of pixels: each step as a plain loop over the block's
// channels in doubles, which the compiler turns into vector code (the same body serves the
// portable build and an AVX2 build). Every value goes through the same operations in the same
// order as the per-pixel steps; what the per-pixel steps branch on is chosen lane by lane.
// Truncations go through 32-bit integers, so the filter takes this path only for records that
// keep every value within their range (DerodLineFilter checks).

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
#define DEROD_BLOCK_LIMIT(x, maxLevel)                                                            \
    double(int32_t((x) > 0.0 ? ((x) < (maxLevel) ? (x) : (maxLevel)) : 0.0))

struct Block {
    double c[3][kBlock];
};

template <typename Sample>
inline __attribute__((always_inline)) void Load(const uint8_t* line, int n, Block& b)
{
    for (int i = 0; i < n; ++i) {
        Sample s[3];
        std::memcpy(s, line + i * sizeof s, sizeof s);
        b.c[0][i] = s[0];
        b.c[1][i] = s[1];
        b.c[2][i] = s[2];
    }
}

template <typename Sample>
inline __attribute__((always_inline)) void Store(const Block& b, int n, uint8_t* line)
{
    for (int i = 0; i < n; ++i) {
        // Every value is a whole number within 0..65535 here.
        const Sample s[3] = {Sample(uint32_t(b.c[0][i])), Sample(uint32_t(b.c[1][i])),
                             Sample(uint32_t(b.c[2][i]))};
        std::memcpy(line + i * sizeof s, s, sizeof s);
    }
}

inline __attribute__((always_inline)) void Tone(const ToneRules& k, bool deep, int n, Block& b)
{
    double y[kBlock], u[kBlock], v[kBlock], uc[kBlock], vc[kBlock];
    int32_t level[kBlock];
    for (int i = 0; i < n; ++i) {
        const double r = b.c[0][i], g = b.c[1][i], bl = b.c[2][i];
        double yy = 0.299 * r + 0.587 * g + 0.114 * bl;
        double uu = 0.511 * r - 0.428 * g - 0.083 * bl;
        double vv = -0.172 * r - 0.339 * g + 0.511 * bl;
        if (deep) {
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
    for (int i = 0; i < n; ++i) {
        const double uu = u[i], vv = v[i];
        const double au = std::fabs(uu), av = std::fabs(vv);
        double cu = uc[i], cv = vc[i];
        if (k.blend) {
            const double s = au + av;
            const double t = k.blendGain * (std::fabs(cu) + std::fabs(cv));
            const bool take = (cu != 0.0 || cv != 0.0) && s < t;
            const double w = s / t;
            const double bu = w * cu + (1.0 - w) * uu;
            const double bv = w * cv + (1.0 - w) * vv;
            cu = take ? bu : cu;
            cv = take ? bv : cv;
        }
        if (k.suppress) {
            const double su = cu * (au / k.suppressU);
            const double sv = cv * (av / k.suppressV);
            cu = au < k.suppressU ? su : cu;
            cv = av < k.suppressV ? sv : cv;
        }
        if (k.spareStrong) {
            const bool strong = k.strongChroma <= au + av;
            const double f = 1.0 - (au + av) / k.strongChroma;
            cu = strong ? 0.0 : cu * f;
            cv = strong ? 0.0 : cv * f;
        }
        uc[i] = cu;
        vc[i] = cv;
    }
    if (k.dampOpposite)
        for (int i = 0; i < n; ++i) {
            if (u[i] * uc[i] < 0.0)
                uc[i] *= std::exp(-std::fabs(u[i]) / std::fabs(uc[i]));
            if (v[i] * vc[i] < 0.0)
                vc[i] *= std::exp(-std::fabs(v[i]) / std::fabs(vc[i]));
        }
    for (int i = 0; i < n; ++i) {
        double cu = uc[i], cv = vc[i];
        if (k.halve) {
            cu *= 0.5;
            cv *= 0.5;
        }
        double yy = y[i], uu = u[i] - cu, vv = v[i] - cv;
        if (deep) {
            yy *= 256.0;
            uu *= 256.0;
            vv *= 256.0;
        }
        uu = uu < k.minChroma ? k.minChroma : uu;
        uu = uu > k.maxChroma ? k.maxChroma : uu;
        vv = vv < k.minChroma ? k.minChroma : vv;
        vv = vv > k.maxChroma ? k.maxChroma : vv;
        const double r = yy + 1.371 * uu;
        const double g = yy - 0.698 * uu - 0.336 * vv;
        const double bl = yy + 1.732 * vv;
        b.c[0][i] = DEROD_BLOCK_LIMIT(r, k.maxLevel);
        b.c[1][i] = DEROD_BLOCK_LIMIT(g, k.maxLevel);
        b.c[2][i] = DEROD_BLOCK_LIMIT(bl, k.maxLevel);
    }
}

inline __attribute__((always_inline)) void Tables(const uint16_t* const table[3], int n, Block& b)
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i)
            b.c[c][i] = table[c][uint32_t(b.c[c][i])];
}

// The shine factors are within +-30000, so every product fits 32 bits.
inline __attribute__((always_inline)) void Shine(const ShineRules& k, int n, Block& b)
{
    for (int i = 0; i < n; ++i) {
        const double r = b.c[0][i], g = b.c[1][i], bl = b.c[2][i];
        const double y = 0.299 * r + 0.587 * g + 0.114 * bl;
        for (int c = 0; c < 3; ++c) {
            const double d = double(int32_t(b.c[c][i] - y));
            const double e = double(int32_t(d * k.shine[c]));
            const double back = e + y;
            b.c[c][i] = DEROD_BLOCK_LIMIT(back, k.maxLevel);
        }
    }
}

#undef DEROD_BLOCK_LIMIT

struct Steps {
    const ToneRules* tone;      // null: off
    const uint16_t* const* table;  // null: off
    const ShineRules* shine;    // null: off
};

template <typename Sample>
inline __attribute__((always_inline)) void RunBlocks(const Steps& s, uint8_t* line,
                                                     uint32_t pixels)
{
    constexpr bool deep = sizeof(Sample) == 2;
    Block b;
    for (uint32_t x = 0; x < pixels; x += kBlock) {
        const int n = int(pixels - x < uint32_t(kBlock) ? pixels - x : kBlock);
        uint8_t* at = line + size_t(x) * 3 * sizeof(Sample);
        Load<Sample>(at, n, b);
        if (s.tone)
            Tone(*s.tone, deep, n, b);
        if (s.table)
            Tables(s.table, n, b);
        if (s.shine)
            Shine(*s.shine, n, b);
        Store<Sample>(b, n, at);
    }
}

} // namespace derod_blocks
