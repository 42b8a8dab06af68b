#include "framework/filters/grain/VuvuRInterior.h"

#include <algorithm>
#include <cstring>

namespace vuvur {

namespace {

#define VUVUR_INLINE inline __attribute__((always_inline))

// The vector helpers are always inlined: no vector crosses a call, whatever the target.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#else
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

using U8x32 = UInt8 __attribute__((vector_size(32)));
using U8x16 = UInt8 __attribute__((vector_size(16)));
using U16x16 = UInt16 __attribute__((vector_size(32)));
using U16x8 = UInt16 __attribute__((vector_size(16)));
using U32x8 = UInt32 __attribute__((vector_size(32)));
using S32x4 = SInt32 __attribute__((vector_size(16)));
using F64x4 = double __attribute__((vector_size(32)));

constexpr UInt32 kBlock = 32;       // pixels counted together
constexpr UInt32 kMeanBlock = 16;   // pixels averaged together
constexpr UInt16 kByteCells = 255;  // cells a byte count holds

template <typename V>
VUVUR_INLINE V Load(const void* at)
{
    V v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Below and above each pixel's bin over the counting shape for the 32 pixels from x; sets
// `extreme` per sample and answers whether any is.
template <int Channels>
VUVUR_INLINE bool FindExtremes(const tagINTERIOR_ROW& row, UInt32 x,
                               UInt8 (&extreme)[Channels][kBlock])
{
    UInt8 any = 0;
    for (int c = 0; c < Channels; ++c) {
        const U8x32 centre = Load<U8x32>(row.centreLevel[c] + x);
        const UInt8* const* cells = row.countLevel[c];
        UInt16 below[kBlock] = {}, above[kBlock] = {};
        for (UInt16 first = 0; first < row.countCells; first += kByteCells) {
            const UInt16 last = UInt16(std::min<UInt32>(row.countCells, first + kByteCells));
            U8x32 under = {}, over = {};
            for (UInt16 i = first; i < last; ++i) {
                const U8x32 v = Load<U8x32>(cells[i] + x);
                under -= (U8x32)(v < centre);
                over -= (U8x32)(v > centre);
            }
            for (UInt32 k = 0; k < kBlock; ++k) {
                below[k] += under[k];
                above[k] += over[k];
            }
        }
        for (UInt32 k = 0; k < kBlock; ++k) {
            const UInt8 e = SInt32(below[k]) < row.threshold || SInt32(above[k]) < row.threshold;
            extreme[c][k] = e;
            any |= e;
        }
    }
    return any != 0;
}

// Half h of a vector (no vector wider than AVX2's 32 bytes is formed, so that none goes
// through memory).
template <typename Half, typename V>
VUVUR_INLINE Half HalfOf(V v, int h)
{
    Half half;
    std::memcpy(&half, reinterpret_cast<const UInt8*>(&v) + h * sizeof half, sizeof half);
    return half;
}

VUVUR_INLINE U32x8 Widen(U16x16 v, int h)
{
    return __builtin_convertvector(HalfOf<U16x8>(v, h), U32x8);
}

// Samples × weights of 16 pixels added to the two halves of `sum`. At 8 bits a product fits
// 16 bits.
template <typename Sample>
VUVUR_INLINE void AddWeighted(const void* at, UInt32 x, U16x16 w, U32x8 (&sum)[2])
{
    if constexpr (sizeof(Sample) == 1) {
        const U16x16 v = __builtin_convertvector(Load<U8x16>(static_cast<const UInt8*>(at) + x), U16x16);
        const U16x16 product = v * w;
        sum[0] += Widen(product, 0);
        sum[1] += Widen(product, 1);
    } else {
        const U16x16 v = Load<U16x16>(static_cast<const UInt16*>(at) + x);
        sum[0] += Widen(v, 0) * Widen(w, 0);
        sum[1] += Widen(v, 1) * Widen(w, 1);
    }
}

// sum / divisor for 8 lanes, in doubles 4 at a time.
VUVUR_INLINE U32x8 Quotient(U32x8 sum, U32x8 divisor)
{
    U32x8 q;
    for (int h = 0; h < 2; ++h) {
        const F64x4 a = __builtin_convertvector(HalfOf<S32x4>(sum, h), F64x4);
        const F64x4 b = __builtin_convertvector(HalfOf<S32x4>(divisor, h), F64x4);
        const S32x4 part = __builtin_convertvector(a / b, S32x4);
        std::memcpy(reinterpret_cast<UInt8*>(&q) + h * sizeof part, &part, sizeof part);
    }
    return q;
}

// The weights of 16 tonal differences: from the table one by one, or, where the table is 0
// from difference 127 on, by byte shuffles over its first 128 entries in groups of 16.
template <bool Shuffle>
VUVUR_INLINE U16x16 Weights(const tagINTERIOR_ROW& row, U16x16 difference)
{
    U16x16 w;
    if constexpr (Shuffle) {
#if defined(__clang__)
        for (UInt32 k = 0; k < kMeanBlock; ++k)
            w[k] = row.weight[difference[k]];
#else
        const U16x16 capped = difference > UInt16(127) ? U16x16{} + UInt16(127) : difference;
        const U8x16 index = __builtin_convertvector(capped, U8x16);
        const U8x16 group = index >> 4;
        const U8x16 within = index & UInt8(15);
        U8x16 found = {};
        for (int g = 0; g < 8; ++g) {
            const U8x16 entries = Load<U8x16>(row.weight + 16 * g);
            found |= __builtin_shuffle(entries, within) & (U8x16)(group == UInt8(g));
        }
        w = __builtin_convertvector(found, U16x16);
#endif
    } else {
        for (UInt32 k = 0; k < kMeanBlock; ++k)
            w[k] = row.weight[difference[k]];
    }
    return w;
}

// The weighted means of the 16 pixels from x: per cell the tonal difference to each pixel,
// its weight from the table, and the weighted samples added up; then the quotients. A sum
// stays below 2^31 and a weight total below 2^16, so the quotient in doubles, cut to an
// integer, is the integer quotient.
template <typename Sample, int Channels, bool Shuffle>
VUVUR_INLINE void Means(const tagINTERIOR_ROW& row, UInt32 x, UInt32 (&mean)[Channels][kMeanBlock])
{
    U8x16 centre[Channels];
    U32x8 sum[Channels][2] = {};
    U16x16 weights = U16x16{} + UInt16(100);
    for (int c = 0; c < Channels; ++c) {
        centre[c] = Load<U8x16>(row.centreLevel[c] + x);
        AddWeighted<Sample>(row.centreValue[c], x, weights, sum[c]);
    }
    for (UInt16 i = 0; i < row.meanCells; ++i) {
        U16x16 difference = {};
        for (int c = 0; c < Channels; ++c) {
            const U8x16 v = Load<U8x16>(row.meanLevel[c][i] + x);
            const U8x16 high = v > centre[c] ? v : centre[c];
            const U8x16 low = v > centre[c] ? centre[c] : v;
            difference += __builtin_convertvector(U8x16(high - low), U16x16);
        }
        if constexpr (Channels == 1)
            difference *= UInt16(3);
        const U16x16 w = Weights<Shuffle>(row, difference);
        weights += w;
        for (int c = 0; c < Channels; ++c)
            AddWeighted<Sample>(row.meanValue[c][i], x, w, sum[c]);
    }
    const U32x8 divisor[2] = {Widen(weights, 0), Widen(weights, 1)};
    for (int c = 0; c < Channels; ++c)
        for (int h = 0; h < 2; ++h) {
            const U32x8 q = Quotient(sum[c][h], divisor[h]);
            std::memcpy(&mean[c][8 * h], &q, sizeof q);
        }
}

template <typename Sample, int Channels, bool Shuffle>
VUVUR_INLINE void Run(const tagINTERIOR_ROW& row, UInt32 from, UInt32 to, UInt8* out)
{
    constexpr size_t kPixelBytes = sizeof(Sample) * Channels;
    for (UInt32 x0 = from; x0 < to; x0 += kBlock) {
        const UInt32 n = std::min(kBlock, to - x0);
        const UInt8* in = row.ringRow + size_t(x0) * kPixelBytes;
        UInt8* made = out + size_t(x0) * kPixelBytes;
        UInt8 extreme[Channels][kBlock];
        if (!FindExtremes<Channels>(row, x0, extreme)) {
            std::memcpy(made, in, size_t(n) * kPixelBytes);
            continue;
        }
        for (UInt32 m = 0; m < n; m += kMeanBlock) {
            UInt32 mean[Channels][kMeanBlock];
            Means<Sample, Channels, Shuffle>(row, x0 + m, mean);
            const UInt32 last = std::min(n, m + kMeanBlock);
            for (UInt32 k = m; k < last; ++k)
                for (int c = 0; c < Channels; ++c) {
                    const size_t at = (size_t(k) * Channels + c) * sizeof(Sample);
                    Sample v;
                    std::memcpy(&v, in + at, sizeof v);
                    if (extreme[c][k])
                        v = Sample(mean[c][k - m]);
                    std::memcpy(made + at, &v, sizeof v);
                }
        }
    }
}

#if defined(__x86_64__)
template <typename Sample, int Channels>
__attribute__((target("avx2"))) void RunAvx2(const tagINTERIOR_ROW& row, UInt32 from,
                                             UInt32 to, UInt8* out)
{
    if (row.shortWeights)
        Run<Sample, Channels, true>(row, from, to, out);
    else
        Run<Sample, Channels, false>(row, from, to, out);
}

bool s_UseAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

template <typename Sample, int Channels>
void InteriorRow(const tagINTERIOR_ROW& row, UInt32 from, UInt32 to, UInt8* out)
{
    if (from >= to)
        return;
#if defined(__x86_64__)
    if (s_UseAvx2)
        return RunAvx2<Sample, Channels>(row, from, to, out);
#endif
    Run<Sample, Channels, false>(row, from, to, out);
}

void InteriorUseAvx2(bool use)
{
#if defined(__x86_64__)
    s_UseAvx2 = use && __builtin_cpu_supports("avx2");
#else
    (void)use;
#endif
}

template void InteriorRow<UInt8, 1>(const tagINTERIOR_ROW&, UInt32, UInt32, UInt8*);
template void InteriorRow<UInt16, 1>(const tagINTERIOR_ROW&, UInt32, UInt32, UInt8*);
template void InteriorRow<UInt8, 3>(const tagINTERIOR_ROW&, UInt32, UInt32, UInt8*);
template void InteriorRow<UInt16, 3>(const tagINTERIOR_ROW&, UInt32, UInt32, UInt8*);

} // namespace vuvur
