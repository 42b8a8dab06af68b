#include "libs/gradation/AgGammaTables.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <initializer_list>

#include "libs/gradation/AgParam.h"
#include "libs/parallel/ParallelFor.h"

bool gbAgWideTables = true;

namespace {

constexpr size_t kTableGrain = 8192;  // levels per thread at least

uint16_t& Channel(RGBSET& entry, int c)
{
    return c == 0 ? entry.R : c == 1 ? entry.G : entry.B;
}

// The curve's level at i from the low level up, with the library's logarithm and exponential.
int64_t CurveLevel(uint32_t i, double unit, double D, double q, int64_t knee)
{
    const double I = 1.0 - i / unit;
    if (!(I > 1e-7))
        return 0;
    const double e = std::log(D / I) * q;
    // 0 x infinity: the low level of a curve whose low and high levels coincide.
    const double J = std::isnan(e) ? double(knee) : knee * std::exp(e);
    if (!(J >= 0.0))
        return 0;
    if (J > knee)
        return knee;
    return static_cast<int64_t>(J);
}

#if defined(__x86_64__)
constexpr double kCloseMargin = 1e-6;  // see CloseLevelsWide
constexpr double kLn2High = 6.93147180369123816490e-01;  // trailing zeros: n x it is exact
constexpr double kLn2Low = 1.90821492927058770002e-10;

// The curve's levels i .. i + count - 1 from close values of its logarithm and exponential, or
// -1 where a close value cannot tell. ln y: y = 2^n m with m in [sqrt(1/2), sqrt(2)),
// ln m = 2 atanh((m - 1) / (m + 1)) as its series to f^21; e^x: 2^n e^r with |r| <= ln 2 / 2,
// e^r as its series to r^13; both good to some 1e-15 of their size, the library's own to an
// ulp or so. A close value J then tells the level unless it lies within the margin (some 1e-10
// of it at the curve's largest level) of a whole level or a bound, or is no number. Four
// vectors side by side so that their long chains of products and sums overlap, the series'
// steps fused. (Without vectors the library's own functions are faster than the series.)
__attribute__((target("avx2,fma"))) void CloseLevelsWide(int32_t* level, uint32_t i, uint32_t count,
                                                      double unit, double D, double q, int64_t knee)
{
    constexpr int V = 4;
    const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
    const __m256d vUnit = _mm256_set1_pd(unit), vD = _mm256_set1_pd(D), vQ = _mm256_set1_pd(q);
    const __m256d vKnee = _mm256_set1_pd(double(knee)), limit = _mm256_set1_pd(1e-7);
    const __m256d ln2High = _mm256_set1_pd(kLn2High), ln2Low = _mm256_set1_pd(kLn2Low);
    const __m256d sqrt2 = _mm256_set1_pd(1.4142135623730951);
    const __m256d exponentBase = _mm256_set1_pd(4503599627370496.0 + 1023.0);  // 2^52 + bias
    const __m256i mantissa = _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll);
    const __m256i oneBits = _mm256_set1_epi64x(0x3FF0000000000000ll);
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000ll);  // 2^52
    const __m256d kRoundV = _mm256_set1_pd(6755399441055744.0);
    const __m256i roundBits = _mm256_set1_epi64x(0x4338000000000000ll);
    const __m256i bias = _mm256_set1_epi64x(1023);
    const __m256d margin = _mm256_set1_pd(kCloseMargin), undecided = _mm256_set1_pd(-1.0);
    const __m256d belowOne = _mm256_set1_pd(1.0 - kCloseMargin);
    const __m256d aboveKnee = _mm256_set1_pd(double(knee) + kCloseMargin);
    const __m256d step = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    uint32_t j = 0;
    for (; j + 4 * V <= count; j += 4 * V) {
        __m256d I[V], inside[V], m[V], n[V], f2[V], f[V], p[V], e[V], shifted[V], r[V], x[V], J[V];
        for (int u = 0; u < V; ++u) {
            const __m256d index = _mm256_add_pd(_mm256_set1_pd(double(i + j + 4 * u)), step);
            I[u] = _mm256_sub_pd(one, _mm256_div_pd(index, vUnit));
            inside[u] = _mm256_cmp_pd(I[u], limit, _CMP_GT_OQ);
            const __m256d y = _mm256_div_pd(vD, _mm256_blendv_pd(one, I[u], inside[u]));
            // y = 2^n m, m in [sqrt(1/2), sqrt(2)).
            const __m256i bits = _mm256_castpd_si256(y);
            m[u] = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissa), oneBits));
            const __m256d big = _mm256_cmp_pd(m[u], sqrt2, _CMP_GE_OQ);
            m[u] = _mm256_blendv_pd(m[u], _mm256_mul_pd(m[u], half), big);
            const __m256d field = _mm256_sub_pd(
                _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(bits, 52), magic)), exponentBase);
            n[u] = _mm256_add_pd(field, _mm256_and_pd(big, one));
            f[u] = _mm256_div_pd(_mm256_sub_pd(m[u], one), _mm256_add_pd(m[u], one));
            f2[u] = _mm256_mul_pd(f[u], f[u]);
            p[u] = _mm256_set1_pd(1.0 / 21);
        }
        for (double t : {19.0, 17.0, 15.0, 13.0, 11.0, 9.0, 7.0, 5.0, 3.0, 1.0})
            for (int u = 0; u < V; ++u)
                p[u] = _mm256_fmadd_pd(p[u], f2[u], _mm256_set1_pd(1.0 / t));
        for (int u = 0; u < V; ++u) {
            const __m256d ln = _mm256_add_pd(
                _mm256_mul_pd(n[u], ln2High),
                _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(f[u], f[u]), p[u]), _mm256_mul_pd(n[u], ln2Low)));
            e[u] = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(ln, vQ), _mm256_set1_pd(-60.0)),
                                 _mm256_set1_pd(60.0));
            // e^e = 2^k e^r.
            shifted[u] = _mm256_add_pd(_mm256_mul_pd(e[u], _mm256_set1_pd(1.4426950408889634)), kRoundV);
            const __m256d k = _mm256_sub_pd(shifted[u], kRoundV);
            r[u] = _mm256_sub_pd(_mm256_sub_pd(e[u], _mm256_mul_pd(k, ln2High)), _mm256_mul_pd(k, ln2Low));
            x[u] = _mm256_set1_pd(1.0 / 6227020800.0);
        }
        for (double c : {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                         1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                         1.0 / 6.0, 1.0 / 2.0, 1.0, 1.0})
            for (int u = 0; u < V; ++u)
                x[u] = _mm256_fmadd_pd(x[u], r[u], _mm256_set1_pd(c));
        for (int u = 0; u < V; ++u) {
            const __m256i scale = _mm256_slli_epi64(
                _mm256_add_epi64(_mm256_sub_epi64(_mm256_castpd_si256(shifted[u]), roundBits), bias), 52);
            J[u] = _mm256_and_pd(_mm256_mul_pd(vKnee, _mm256_mul_pd(x[u], _mm256_castsi256_pd(scale))),
                                 inside[u]);
            // LevelFromNear, lane by lane.
            const __m256d whole = _mm256_floor_pd(J[u]);
            const __m256d clear = _mm256_and_pd(
                _mm256_cmp_pd(_mm256_sub_pd(J[u], whole), margin, _CMP_GE_OQ),
                _mm256_cmp_pd(_mm256_sub_pd(_mm256_add_pd(whole, one), J[u]), margin, _CMP_GE_OQ));
            __m256d out = _mm256_blendv_pd(undecided, _mm256_min_pd(whole, vKnee), clear);
            out = _mm256_blendv_pd(out, vKnee, _mm256_cmp_pd(J[u], aboveKnee, _CMP_GT_OQ));
            out = _mm256_blendv_pd(out, _mm256_setzero_pd(), _mm256_cmp_pd(J[u], belowOne, _CMP_LT_OQ));
            // No number (or a negative one) is left to the plain arithmetic.
            const __m256d number = _mm256_and_pd(_mm256_cmp_pd(J[u], _mm256_setzero_pd(), _CMP_GE_OQ),
                                                 _mm256_cmp_pd(J[u], _mm256_set1_pd(1e300), _CMP_LT_OQ));
            out = _mm256_blendv_pd(undecided, out, number);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(level + j + 4 * u), _mm256_cvttpd_epi32(out));
        }
    }
    std::fill(level + j, level + count, -1);
}

bool HaveAvx2AndFma()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

bool HaveCloseLevels()
{
#if defined(__x86_64__)
    return gbAgWideTables && HaveAvx2AndFma();
#else
    return false;
#endif
}

// The curve's constants from the low level up: I = 1 - i / unit, output knee (D / I)^q.
struct Curve {
    double unit, D, q;
};

Curve CurveOf(int c, uint32_t low, uint32_t high, double s)
{
    Curve k;
    k.unit = 65535.0 * s;
    k.D = 1.0 - low / k.unit;
    const double H = 1.0 - high / k.unit;
    // Exponent of D / I. A high level at full scale (H = 0) is the limit of the curve: -1.
    k.q = H > 0.0 ? (std::log(H) - gdDensity[c]) / std::log(k.D / H) : -1.0;
    return k;
}

// One channel of the negative-film curve: inverts the film and is a straight line in density
// from the knee at the low level. The levels from the low level up are worked out a block at a
// time with the close logarithm and exponential in vector lanes; the few the close values
// cannot tell go through the library's own.
// Levels [i, end) of the channel.
void NegativeChannel(RGBSET* table, int c, uint32_t minimum, uint32_t low, uint32_t high, double s,
                     uint32_t i, uint32_t end)
{
    const int64_t full = gdwFullLevel;
    const int64_t knee = gdwKneeLevel;
    const auto [unit, D, q] = CurveOf(c, low, high, s);

    for (; i < end && i < minimum; ++i)
        Channel(table[i], c) = static_cast<uint16_t>(full);
    for (; i < end && i < low; ++i)
        Channel(table[i], c) = static_cast<uint16_t>(knee + (full - knee) * (int64_t(i) - low) / (int64_t(minimum) - low));

    // The close values need a positive D / I below the float range's ends and a finite q.
    const bool close = HaveCloseLevels() && D > 1e-300 && std::isfinite(q);
    constexpr uint32_t kBlock = 256;
    int32_t near[kBlock];
    while (i < end) {
        const uint32_t count = std::min<uint32_t>(kBlock, end - i);
#if defined(__x86_64__)
        if (close)
            CloseLevelsWide(near, i, count, unit, D, q, knee);
#endif
        for (uint32_t j = 0; j < count; ++j) {
            int64_t out = close ? near[j] : -1;
            if (out < 0)
                out = CurveLevel(i + j, unit, D, q, knee);
            Channel(table[i + j], c) = static_cast<uint16_t>(out);
        }
        i += count;
    }
}

}  // namespace

void AgNegativeLevels(RGBSET* table, const MinMax& stats, const PixelD& scale, int c, uint32_t first,
                      uint32_t end)
{
    NegativeChannel(table, c, stats.dwMin[c], stats.dwLow[c], stats.dwHigh[c], scale.d[c], first,
                    std::min<uint32_t>(end, kAgTableEntries));
}

uint32_t AgFirstLevelBelow(int c, uint32_t low, uint32_t high, int64_t limit)
{
    const auto [unit, D, q] = CurveOf(c, low, high, 1.0);
    uint32_t from = std::min<uint32_t>(low, kAgTableEntries), to = kAgTableEntries;
    while (from < to) {
        const uint32_t mid = from + (to - from) / 2;
        if (CurveLevel(mid, unit, D, q, gdwKneeLevel) < limit)
            to = mid;
        else
            from = mid + 1;
    }
    return from;
}

void CalcGammaTableNeg(RGBSET* table, const MinMax* stats, const PixelD* scale)
{
    if (table == nullptr || stats == nullptr || scale == nullptr)
        return;
    // Each level stands alone: the call's threads take a range of them each.
    parallel::ForRanges(kAgTableEntries, kTableGrain, [&](size_t first, size_t end) {
        for (int c = 0; c < 3; ++c)
            NegativeChannel(table, c, stats->dwMin[c], stats->dwLow[c], stats->dwHigh[c], scale->d[c],
                            uint32_t(first), uint32_t(end));
    });
}

void CalcGammaTablePos(RGBSET* table, const MinMax* stats)
{
    if (table == nullptr || stats == nullptr)
        return;
    const uint64_t full = gdwFullLevel;
    parallel::ForRanges(kAgTableEntries, kTableGrain, [&](size_t first, size_t end) {
        for (int c = 0; c < 3; ++c) {
            const uint64_t maximum = stats->dwMax[c];
            for (uint64_t i = first; i < end; ++i) {
                // A maximum of 0 is the limit: everything above black is full.
                const uint64_t v = maximum != 0 ? i * full / maximum : (i != 0 ? full : 0);
                Channel(table[i], c) = static_cast<uint16_t>(v < full ? v : full);
            }
        }
    });
}

void AgIdentityTables(RGBSET* first, RGBSET* second)
{
    for (RGBSET* table : {first, second}) {
        if (table == nullptr)
            continue;
        for (uint32_t i = 0; i < kAgTableEntries; ++i) {
            const uint16_t v = static_cast<uint16_t>(i);
            table[i] = RGBSET{v, v, v};
        }
    }
}
