/*
 * Rebuilds the working histograms HeapDensityW and HeapDensityW2 from the measured ones of one or
 * three channels. Update clears both, adds the channels one after another, either bin by bin or
 * through a base curve, and takes the totals last. Through a curve, each output bin is a target
 * value, and its position on the curve tells which measured bin to read. The wide measured
 * histograms are read whatever the pixel format, so they must be filled before either entry point
 * is called.
 */
#include "framework/toneanalysis/HeapUpdate.h"

#include <algorithm>
#include <cstring>

#include "framework/toneanalysis/StadStorage.h"

namespace stad {
namespace {

constexpr UInt8 kThroughBase = 0x11;

// Positions of a target in a base curve: j1 the last below it, j2/j3 the first and last equal
// to it, j4 the first above it (each -1 when absent), all before the first position above.
struct Inverse {
    SInt32 j1 = -1, j2 = -1, j3 = -1, j4 = -1;
};

// When the curve starts above t even j4 stays -1, which makes AddThroughBase skip the bin. The
// scan ends at the first value above t, so a later dip is not looked at.
Inverse ScanInverse(const UInt16* c, SInt32 t)
{
    Inverse r;
    if (c[0] > t)
        return r;
    for (SInt32 j = 0; j < 65536; ++j) {
        if (c[j] < t) {
            r.j1 = j;
        } else if (c[j] == t) {
            if (r.j2 < 0)
                r.j2 = j;
            r.j3 = j;
        } else {
            r.j4 = j;
            break;
        }
    }
    return r;
}

// The same positions by bisection; valid only for a curve that never decreases.
Inverse BisectInverse(const UInt16* c, SInt32 t)
{
    Inverse r;
    if (c[0] > t)
        return r;
    // The two bounds enclose the run equal to t: for values 0, 0, 5, 5, 9 and t = 5, lo is at 2
    // and hi at 4, giving j1 = 1, j2 = 2, j3 = 3, j4 = 4.
    const UInt16* end = c + 65536;
    const UInt16* lo = std::lower_bound(c, end, UInt16(std::min<SInt32>(t, 65535)));
    const UInt16* hi = t > 65535 ? end : std::upper_bound(c, end, UInt16(t));
    if (lo > c)
        r.j1 = SInt32(lo - c - 1);
    if (hi > lo) {
        r.j2 = SInt32(lo - c);
        r.j3 = SInt32(hi - c - 1);
    }
    if (hi < end)
        r.j4 = SInt32(hi - c);
    return r;
}

bool NeverDecreases(const UInt16* c)
{
    for (UInt32 j = 1; j < 65536; ++j)
        if (c[j] < c[j - 1])
            return false;
    return true;
}

// Truncates, so 2.9 counts as 2. NaN and negatives become 0 and large values saturate, because
// converting an out-of-range double to UInt32 is undefined.
UInt32 ToCount(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 4294967295u;
    return UInt32(v);
}

// Adds one channel's counts, read through its base curve, to the bins of out.
void AddThroughBase(const UInt32* heap, UInt32 bins, const UInt16* curve, UInt32* out)
{
    const bool wide = bins == kWideHeapBins;
    const bool monotone = NeverDecreases(curve);
    const UInt32 last = bins - 1;
    for (UInt32 i = 0; i < bins; ++i) {
        SInt32 t = SInt32(wide ? i : 257 * i);
        Inverse q = monotone ? BisectInverse(curve, t) : ScanInverse(curve, t);
        if (q.j3 < 0 && (q.j1 < 0 || q.j4 < 0))
            continue;
        // A target between two curve values is placed in proportion: 500 at position 100 and 504
        // at 101 put t = 501 at 100.25. A run of equal values gives its middle.
        double f;
        if (q.j3 < 0)
            f = q.j1 + double(q.j4 - q.j1) * double(t - curve[q.j1]) /
                           double(curve[q.j4] - curve[q.j1]);
        else
            f = q.j2 == q.j3 ? double(q.j2) : (q.j2 + q.j3) / 2.0;
        double p = wide ? f + 0.499 : (f + 128.5) / 257.0;
        UInt32 k = UInt32(p);
        double r = p - k;
        // Position 65535 gives p = 255.5 in the narrow case; the last bin is then read alone,
        // since heap[k + 1] would lie past the end.
        double v;
        if (k > last || (r > 0 && k == last))
            v = heap[last];
        else if (r > 0)
            v = heap[k] * (1.0 - r) + heap[k + 1] * r;
        else
            v = heap[k];
        out[i] += ToCount(v);
    }
}

UInt32 Total(const UInt32* heap, UInt32 bins)
{
    UInt32 sum = 0;
    for (UInt32 i = 0; i < bins; ++i)
        sum += heap[i];
    return sum;
}

void Update(UInt8 level, const UInt32* const* narrow, const UInt32* const* wide,
            const UInt16* const* curves, int channels)
{
    std::memset(HeapDensityW, 0, kHeapBins * sizeof(UInt32));
    std::memset(HeapDensityW2, 0, kWideHeapBins * sizeof(UInt32));
    for (int c = 0; c < channels; ++c) {
        if (level == kThroughBase) {
            if (!curves[c])
                continue;   // no base curve loaded: no output bin is reached
            AddThroughBase(narrow[c], kHeapBins, curves[c], HeapDensityW);
            AddThroughBase(wide[c], kWideHeapBins, curves[c], HeapDensityW2);
        } else {
            for (UInt32 i = 0; i < kHeapBins; ++i)
                HeapDensityW[i] += narrow[c][i];
            for (UInt32 i = 0; i < kWideHeapBins; ++i)
                HeapDensityW2[i] += wide[c][i];
        }
    }
    // Summed from the result, because reading through a curve can repeat or skip measured bins and
    // so change the total.
    SampleOfDensityW = Total(HeapDensityW, kHeapBins);
    SampleOfDensityW2 = Total(HeapDensityW2, kWideHeapBins);
}

} // namespace

void UpdateHeapDensity_With2ndBase_MONO(UInt8 level)
{
    const UInt32* narrow[] = {HeapDensityM};
    const UInt32* wide[] = {HeapDensityM2};
    const UInt16* curves[] = {pBaseGammaM};
    Update(level, narrow, wide, curves, 1);
}

void UpdateHeapDensity_With2ndBase_RGB(UInt8 level)
{
    const UInt32* narrow[] = {HeapDensityR, HeapDensityG, HeapDensityB};
    const UInt32* wide[] = {HeapDensityR2, HeapDensityG2, HeapDensityB2};
    const UInt16* curves[] = {pBaseGammaR, pBaseGammaG, pBaseGammaB};
    Update(level, narrow, wide, curves, 3);
}

} // namespace stad
