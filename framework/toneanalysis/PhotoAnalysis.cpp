/*
 * Derives a gamma and a set of cut-off levels from a density histogram, in one version for 256
 * bins and one for 65536. Both accumulate the counts, note the first level at which each wanted
 * volume is reached, place the median, and then adjust the cut-offs by rules. FitGamma then fits a
 * line to the cumulative curve between the chosen cut-offs, using LinearMatching. The cumulative
 * arrays and the fit's sample arrays are static, so only one analysis may run at a time.
 */
#include "framework/toneanalysis/PhotoAnalysis.h"

#include <algorithm>
#include <cmath>

namespace stad {
namespace {

// Cumulative counts, compared as signed 32-bit values.
SInt32 SumHeap[256];
SInt32 SumHeap2[65536];

// The median position between the first level whose cumulative count reaches half and the
// level below it. A histogram whose total falls short of half never reaches it: the top level
// stands in, so nothing is read outside the histogram.
double MedianPosition(const SInt32* c, SInt32 h, SInt32 half, SInt32 last, double top)
{
    // The two levels are weighted by their cumulative counts, not by their distance from half:
    // with h = 100, c[99] = 40, c[100] = 60 and half = 50 the result is 99.4. The limits keep p
    // and top's distance to the range end above zero for later divisions.
    if (h < 0)
        h = last;
    SInt32 l = (c[h] == half || h == 0) ? h : h - 1;
    double p = (double(c[l]) * h + double(l) * c[h]) / (double(c[l]) + double(c[h]));
    if (p < 0.001)
        p = 0.001;
    else if (p > top)
        p = top;
    return p;
}

// Fits log count against log level over a..b and turns the inverse slope into the gamma.
// False when the fit has no point or gives no number.
bool FitGamma(const SInt32* c, SInt32 a, SInt32 b, UInt32 samples, int effectBelow,
              int effectAbove, int limit, double* gamma)
{
    static double px[22], py[22], log_px[22], log_py[22];
    int n = 0;
    // Up to 11 points evenly spaced in level are joined by up to 11 evenly spaced in count, which
    // fills the 22 places. A start above the end yields no point, and the fit then fails.
    int nx = std::max(0, std::min<SInt32>(11, b - a + 1));
    const int ny = 11;
    for (int i = 0; i < nx; ++i) {
        // A single level (a == b) is its own only sample.
        SInt32 level = nx > 1 ? (SInt32((double(b) - a) * i) + (nx - 1) / 2) / (nx - 1) + a : a;
        px[n] = level;
        py[n] = c[level];
        ++n;
    }
    // Cumulative counts and targets both rise, so k carries on from the previous target. A target
    // between two levels gets a fractional position: counts 120 and 140 put 130 at k + 0.5. Once k
    // reaches b the loop ends, so the top level is not entered repeatedly.
    SInt32 k = a;
    for (int i = 0; i < ny; ++i) {
        SInt32 target = TruncToInt32(((double(c[b]) - double(c[a])) * i + (ny - 1) / 2) / (ny - 1)) +
                 c[a];
        while (k <= b) {
            if (c[k] == target) {
                px[n] = k;
                py[n] = c[k];
                ++n;
                break;
            }
            if (target > c[k] && k < b && c[k + 1] > target) {
                px[n] = k + (double(target) - c[k]) / (double(c[k + 1]) - c[k]);
                py[n] = target;
                ++n;
                break;
            }
            ++k;
        }
        if (k >= b)
            break;
    }
    double floor = 1.0 / double(samples);
    // Levels are measured from a, so the first point has x = 0; it and empty counts get 0 in place
    // of a logarithm that does not exist.
    for (int i = 0; i < n; ++i) {
        double x = px[i] - a;
        log_px[i] = x < floor ? 0.0 : std::log(x);
        log_py[i] = py[i] < floor ? 0.0 : std::log(py[i]);
    }
    double slope = 0, intercept = 0;
    if (!LinearMatching(log_px, log_py, n, &slope, &intercept))
        return false;
    // The effect percentage softens the fitted value before the limit applies. A slope of 2 gives
    // 0.5; effectBelow = 50 turns that into 1 / sqrt(0.5) = 1.41, and limit = 130 cuts it to 1.3.
    // The lower bound is the reciprocal of the upper one.
    double fitted = 1.0 / slope;
    double effect = (fitted < 1.0 ? effectBelow : effectAbove) / 100.0;
    double selected = 1.0 / std::pow(fitted, effect);
    double lg = limit / 100.0;
    if (selected > lg)
        selected = lg;
    else if (1.0 / lg > selected)
        selected = 1.0 / lg;
    // NaN compares false and so passes both limits above untouched; it has to be caught here.
    if (std::isnan(selected))
        return false;   // falling or degenerate fit: no gamma to give
    *gamma = selected;
    return true;
}

// At least 1, because a threshold of 0 would already be met at level 0 by an empty bin.
SInt32 Volume(double f, UInt32 samples, double d1)
{
    return std::max<SInt32>(1, TruncToInt32(0.5 + f * double(samples) * d1));
}

UInt16 ToLevel(SInt32 v)
{
    return UInt16(std::clamp<SInt32>(v, 0, 65535));
}

} // namespace

// Ordinary least squares. It returns 0 only when there is no point; when all x are equal d is zero
// and the outputs are unusable although 1 is returned, so the caller must check them.
int LinearMatching(const double* x, const double* y, int n, double* slope, double* intercept)
{
    if (n < 1)
        return 0;
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    double d = n * sxx - sx * sx;
    *slope = (n * sxy - sx * sy) / d;
    *intercept = (sy * sxx - sx * sxy) / d;
    return 1;
}

UInt16 AnalyzeGammaPhoto_ver10(const UInt32* heap, UInt32 samples, UInt16 p01, UInt16 p02,
                               UInt16 p03, UInt16 p04, UInt16 p05, UInt16 p06, float f1,
                               double* gamma, UInt16* highlight, UInt16* shadow)
{
    const SInt32 N = SInt32(samples);
    SInt32 lightVolume = std::max<SInt32>(1, TruncToInt32(f1 * (double(samples) * p05)));
    SInt32 shadowVolume = std::max<SInt32>(1, TruncToInt32(f1 * (double(samples) * p06)));
    SInt32 half = SInt32(samples / 2);
    SInt32 iMin = -1, iMax = -1, h = -1;
    UInt32 sum = 0;
    for (SInt32 i = 0; i < 256; ++i) {
        sum += heap[i];
        SumHeap[i] = SInt32(sum);
        if (iMin < 0 && SumHeap[i] >= shadowVolume)
            iMin = i;
        if (iMax < 0 && SumHeap[i] >= SInt32(UInt32(N) - UInt32(lightVolume)))
            iMax = i;
        if (h < 0 && SumHeap[i] >= half)
            h = i;
    }
    // Cut-offs that meet or touch are moved apart by one level each way, 100 and 100 becoming 99
    // and 101; at either end of the scale a three-level range is used.
    if (iMin + 1 >= iMax) {
        ++iMax;
        --iMin;
    }
    if (iMax > 255) {
        iMax = 255;
        iMin = 253;
    }
    if (iMin < 0) {
        iMin = 0;
        iMax = 2;
    }
    const double p = MedianPosition(SumHeap, h, half, 255, 254.999);

    const double W = iMax - iMin, L = p - iMin, H = iMax - p;
    // KD exceeds 1 when the median lies close to the shadow end, KL when it lies close to the
    // highlight end. For iMin = 10, iMax = 210, p = 40: (200 - 90) / 31 = 3.55, whose root gives
    // KD = 1.88.
    double KD = (W - 3.0 * L) / (1.0 + L);
    double KL = (W - 3.0 * H) / (1.0 + H);
    KD = KD < 1.0 ? 1.0 : std::sqrt(KD);
    KL = KL < 1.0 ? 1.0 : std::sqrt(KL);
    const double RH = (255.0 - iMax) / (255.0 - p);
    const double RL = iMin / p;

    // A ceiling for raising iMax, lower as KD grows. With p = 40, iMax = 100 and KD = 1.5, e is
    // first 130, then 40 + 60 * 215 / 90 + 0.5, cut to 183. If the stretched end passes 255, iMax
    // may not rise at all.
    SInt32 e = TruncToInt32(p + (iMax - p) * KD);
    if (e < 255)
        e = std::min<SInt32>(255, TruncToInt32(p + ((iMax - p) * (255.0 - p) + 0.5 * (e - p)) /
                                                       (e - p)));
    else
        e = iMax;

    UInt16 code;
    static const UInt16 kForced[] = {0, 0x3010, 0x3020, 0x3030, 0x3040, 0x3050, 0x3080, 0x3090};
    if (p04 >= 1 && p04 <= 7)
        code = kForced[p04];
    else if (KD > 1.0)
        code = iMin > 8 ? 0x3040 : iMax > 223 ? 0x3060 : 0x3020;
    else if (KL > 1.0)
        code = iMax <= 246 ? 0x3050 : iMin > 31 ? 0x3030 : 0x3070;
    else
        code = 0x3000;

    // Moves one cut-off outwards until both remove the same share of their side of the median.
    // With p = 100, RL = 0.4 and RH = 0.2, iMin drops from 40 to 20.
    auto shorten = [&] {
        if (RL > RH) {
            SInt32 t = TruncToInt32(p * RH);
            if (t < iMin)
                iMin = t;
        } else {
            SInt32 t = TruncToInt32(255.0 - (255.0 - p) * RL);
            if (t > iMax)
                iMax = t;
        }
    };
    switch (code) {
    case 0x3020:
    case 0x3040:
    case 0x3060: {
        // The shortening can only lower iMin, so the maximum below restores it: here just the
        // highlight end moves, and no further than e.
        SInt32 keep = iMin;
        shorten();
        iMax = std::min(iMax, e);
        iMin = std::max(iMin, keep);
        break;
    }
    case 0x3050: {
        // The rise of iMax is divided by KL: from 200 towards 230 with KL = 2 it stops at 215.
        SInt32 r = iMax;
        shorten();
        if (iMax > r)
            iMax = r + TruncToInt32(0.5 + (iMax - r) / KL);
        break;
    }
    case 0x3080:
        break;
    case 0x3090:
        iMin = 0;
        iMax = 255;
        break;
    default:
        shorten();
        break;
    }
    iMin = std::max<SInt32>(iMin, 0);
    iMax = std::min<SInt32>(iMax, 255);
    if (iMin > iMax) {
        iMin = 0;
        iMax = 255;
    }
    // Together the cut-offs may remove at most 128 levels, and the larger cut gives way: 120 above
    // and 30 below become 98 and 30. The added 8 marks this in the returned code.
    SInt32 dHi = 255 - iMax, dLo = iMin;
    if (dHi + dLo > 128) {
        if (dHi > dLo)
            iMax = 255 - (128 - dLo);
        else
            iMin = 128 - dHi;
        code = UInt16(code + 8);
    }
    if (FitGamma(SumHeap, iMin, iMax, samples, p01, p02, p03, gamma)) {
        *highlight = UInt16(iMax);
        *shadow = UInt16(iMin);
    } else {
        *gamma = 1.0;
        *highlight = 255;
        *shadow = 0;
    }
    return code;
}

UInt16 AnalyzeGammaPhoto_ver11(const UInt32* heap, UInt32 samples, double d1, int p001,
                               int p002, int p003, int p007, int p012, int p013, int p014,
                               int p015, int p016, int p017, int p021, int p022, int p023,
                               int p024, int p031, int p032, int p033, int p034, int p063,
                               int p064, int p065, int p066, double* gamma, UInt16* catchlight,
                               UInt16* highlightMax, UInt16* highlightMin, UInt16* midtoneMax,
                               UInt16* midtoneMin, UInt16* shadowMax, UInt16* shadowMin,
                               UInt16* solid)
{
    const UInt32 N = samples;
    auto upper = [&](int f) { return SInt32(N - UInt32(Volume(f, N, d1))); };
    auto lower = [&](int f) { return Volume(f, N, d1); };
    // Targets in the order: hmax, hmin, mmax, mmin, smax, smin, ht1..3, st1..3, half.
    enum { kHMax, kHMin, kMMax, kMMin, kSMax, kSMin, kHT1, kHT2, kHT3, kST1, kST2, kST3, kHalf,
           kTargets };
    // Filled by position, so the order must match the enum above.
    SInt32 target[kTargets] = {upper(p012), upper(p013), upper(p014), lower(p015),
                               lower(p016), lower(p017), upper(p021), upper(p022),
                               upper(p023), lower(p031), lower(p032), lower(p033),
                               std::max<SInt32>(1, TruncToInt32(0.5 + double(N) * 0.5))};
    SInt32 at[kTargets];
    std::fill(at, at + kTargets, -1);
    UInt32 sum = 0;
    for (SInt32 i = 0; i < 65536; ++i) {
        sum += heap[i];
        SumHeap2[i] = SInt32(sum);
        for (int t = 0; t < kTargets; ++t)
            if (at[t] < 0 && SumHeap2[i] >= target[t])
                at[t] = i;
    }
    const double p = MedianPosition(SumHeap2, at[kHalf], target[kHalf], 65535, 65534.999);
    UInt16 code = 0x3080;

    // Unreached limits fall back to the ends of the scale, since the arithmetic below needs real
    // levels.
    for (int t : {kHMin, kMMin, kSMin})
        if (at[t] < 0)
            at[t] = 0;
    for (int t : {kHMax, kMMax, kSMax})
        if (at[t] < 0)
            at[t] = 65535;

    // Keeps the two cut-offs together within the change limit, split in proportion.
    auto limitPair = [&](SInt32& hi, SInt32& lo) {
        // With cuts of 20000 above and 10000 below and p007 = 15000, the excess of 15000 is shared
        // two to one, leaving 10000 and 5000.
        SInt32 dHi = 65535 - hi, dLo = lo;
        if (double(dHi) + dLo <= p007)
            return false;
        SInt32 newHi = std::min<SInt32>(
            65535, hi + TruncToInt32(0.5 + (double(dHi) + dLo - p007) * dHi / (double(dHi) + dLo)));
        SInt32 newLo = std::max<SInt32>(0, TruncToInt32(double(p007) + newHi - 65535));
        hi = newHi;
        lo = newLo;
        code = 0x3088;
        return true;
    };
    // Saved first because limitPair changes both in place; the catchlight and solid thresholds
    // must then shift by the same distances.
    SInt32 oldMax = at[kMMax], oldMin = at[kMMin];
    if (limitPair(at[kMMax], at[kMMin])) {
        // Thresholds that were never reached stay -1.
        for (int t : {kHT1, kHT2, kHT3})
            if (at[t] >= 0)
                at[t] = std::min<SInt32>(65535, at[t] + (at[kMMax] - oldMax));
        for (int t : {kST1, kST2, kST3})
            if (at[t] >= 0)
                at[t] = std::max<SInt32>(0, at[t] - (oldMin - at[kMMin]));
    }
    limitPair(at[kHMax], at[kSMin]);
    // The two pairs were limited separately and may have crossed, so the outer pair is widened to
    // enclose the midtone pair again.
    if (at[kHMax] < at[kMMax])
        at[kHMax] = at[kMMax];
    if (at[kSMin] > at[kMMin])
        at[kSMin] = at[kMMin];

    SInt32 hMax = at[kHMax], sMin = at[kSMin];
    SInt32 hMin2 = hMax, mMax2 = hMax, mMin2 = sMin, sMax2 = sMin;
    SInt32 r2 = hMax - sMin;
    if (r2 > 1) {
        // Each inner limit is kept a share of the range away from its end, but that demand stops
        // at the median, so highlight and shadow bands do not push each other across it.
        auto width = [&](int f) { return TruncToInt32(0.9 + double(f) * r2 * d1); };
        hMin2 = std::max(hMax - width(p063), TruncToInt32(0.99 + p));
        mMax2 = std::max(hMax - width(p064), TruncToInt32(0.5 + p));
        mMin2 = std::min(sMin + width(p065), TruncToInt32(0.5 + p));
        sMax2 = std::min(sMin + width(p066), TruncToInt32(0.01 + p));
    }
    *highlightMax = ToLevel(hMax);
    *shadowMin = ToLevel(sMin);
    *highlightMin = ToLevel(std::min(at[kHMin], hMin2));
    *midtoneMax = ToLevel(std::min(at[kMMax], mMax2));
    *midtoneMin = ToLevel(std::max(at[kMMin], mMin2));
    *shadowMax = ToLevel(std::max(at[kSMax], sMax2));

    // The fit uses the limited midtone cut-offs, not the values just written out. A failed fit
    // resets only the gamma; the levels stand.
    if (!FitGamma(SumHeap2, at[kMMin], at[kMMax], N, p001, p002, p003, gamma))
        *gamma = 1.0;

    // The step beyond the outermost threshold follows the geometric mean of the two gaps before
    // it: gaps of 100 and 400 give 200, then scaled by factor and d1. Raising each gap to at least
    // 1 keeps the root defined.
    auto spread = [&](SInt32 w1, SInt32 w2, int factor) {
        w1 = std::max<SInt32>(1, w1);
        w2 = std::max<SInt32>(1, w2);
        SInt32 w = TruncToInt32(std::sqrt(double(w1) * double(w2)));
        return TruncToInt32(double(factor) * w * d1);
    };
    *catchlight = ToLevel(std::min<SInt32>(
        65535, at[kHT1] + spread(at[kHT1] - at[kHT2] + 1, at[kHT2] - at[kHT3] + 1, p024)));
    *solid = ToLevel(std::max<SInt32>(
        0, at[kST1] - spread(at[kST2] - at[kST1] + 1, at[kST3] - at[kST2] + 1, p034)));
    return code;
}

} // namespace stad
