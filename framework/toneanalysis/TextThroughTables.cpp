/*
 * Builds the tone tables for text, through and colour-managed documents and returns a document
 * code for each. For text, the analysis reduces the histogram to a shadow, middle and highlight
 * level plus a gamma, and the table step bends an S-shaped curve through them. The version-1.1
 * through and colour-managed entries share one helper that runs the photo analysis once and then
 * fills a table per channel. Parameters, table geometry and the log buffer come from the shared
 * storage and must be set first.
 */
#include "framework/toneanalysis/TextThroughTables.h"

#include <algorithm>
#include <cmath>

#include "framework/toneanalysis/PhotoAnalysis.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/ToneCurves.h"
#include "framework/toneanalysis/ToneTableChannels.h"

namespace stad {
namespace {

constexpr double kTextGammaLimit = 2.8;

// Opens a range of one or two bins by a bin on both sides, then moves it back inside 0 to 255:
// 100..100 becomes 99..101, and 255..255 becomes 253..255.
void Widen(SInt32& lo, SInt32& hi)
{
    if (lo + 1 >= hi) {
        ++hi;
        --lo;
    }
    if (hi > 255) {
        hi = 255;
        lo = 253;
    }
    if (lo < 0) {
        lo = 0;
        hi = 2;
    }
}

// Version-1.1 through and colour-managed: the photo analysis without effects on block P.
UInt16 Version11(const UInt32* heap, UInt32 samples, const UInt32* block, bool cmm,
                 UInt8 switchLevel, void* r, void* g, void* b)
{
    // Being static, these rule out concurrent calls and keep the previous call's values wherever
    // the analysis leaves an output unwritten.
    static double ResultGamma;
    static ToneTailPoints result;
    auto P = [&](int k) { return int(SInt32(block[k])); };
    const double d1 = IPPforSTAD.fPhotoParameterD1;
    // Fixed fractions expressed in units of d1. A d1 of zero gives infinity, which TruncToInt32
    // turns into -2147483648 instead of an undefined cast.
    const int midClip = TruncToInt32(0.01 / d1), midWidth = TruncToInt32(0.0001 / d1);
    UInt16 code = AnalyzeGammaPhoto_ver11(
        heap, samples, d1, 0, 0, 280, P(12), P(0), P(1), midClip, midClip, P(2), P(3), P(4),
        P(5), P(6), P(7), P(8), P(9), P(10), P(11), P(20), midWidth, midWidth, P(21),
        &ResultGamma, &result.catchlight, &result.highlightMax, &result.highlightMin,
        &result.midtoneMax, &result.midtoneMin, &result.shadowMax, &result.shadowMin,
        &result.solid);
    ToneTailStrength strength{d1, P(14), P(15), P(16), P(17), P(18), P(19)};
    void* tables[3];
    const UInt16* bases[3];
    int n = Channels(r, g, b, tables, bases);
    for (int c = 0; c < n; ++c) {
        if (cmm)
            AdaptiveGammaCMM_CalulateType3(ResultGamma, result, strength, tables[c]);
        else if (OnSecondBase(switchLevel))
            AdaptiveGammaThruCalulateType4(ResultGamma, result, strength, bases[c], tables[c]);
        else
            AdaptiveGammaThruCalulateType3(ResultGamma, result, strength, tables[c]);
    }
    return code;
}

} // namespace

UInt16 AnalyzeGammaText(const UInt32* heap, UInt32 samples, double* gamma, UInt16* highlight,
                        UInt16* middle, UInt16* shadow)
{
    const UInt32* v10 = IPPforSTAD.Ver10Parameter;
    const UInt16 t01 = UInt16(v10[7]), t05 = UInt16(v10[9]), t06 = UInt16(v10[10]);
    const double f1 = IPPforSTAD.fTextParameterF1;
    // The minimum of 1 makes the shadow search pass over leading empty bins. With 1000 samples,
    // clipShadow 10 and clipLight 20, lo is the first bin where the running count reaches 10 and
    // hi the first where it reaches 980.
    SInt32 clipLight = std::max<SInt32>(1, TruncToInt32(f1 * (double(samples) * t05)));
    SInt32 clipShadow = std::max<SInt32>(1, TruncToInt32(f1 * (double(samples) * t06)));
    SInt32 lo = -1, hi = -1;
    UInt32 run = 0;
    for (SInt32 i = 0; i < 256; ++i) {
        run += heap[i];
        if (lo < 0 && SInt32(run) >= clipShadow)
            lo = i;
        if (hi < 0 && SInt32(run) >= SInt32(samples - UInt32(clipLight)))
            hi = i;
    }
    Widen(lo, hi);
    double* logHeap = LogHeap;
    double total = 0;
    for (SInt32 i = 0; i < 256; ++i) {
        logHeap[i] = (i >= lo && i <= hi && heap[i] != 0) ? std::log10(double(heap[i])) : 0.0;
        total += logHeap[i];
    }
    const double half = total / 2;
    // Half the log of 2, about 0.15, separates bins holding two or more samples from bins holding
    // one or none. If bin 40 is the first with two samples, lo ends at 39; hi ends at the last
    // such bin, or stays 255 if there is none.
    const double m0 = std::log10(2.0) / 2;
    lo = 0;
    hi = 255;
    SInt32 l = -1, h = -1;
    double T = 0;
    for (SInt32 i = 0; i < 256; ++i) {
        T += logHeap[i];
        if (T < m0)
            lo = i;
        if (logHeap[i] > m0)
            hi = i;
        if (h < 0) {
            if (T == half) {
                l = h = i;
            } else if (T < half) {
                l = i;
            } else {
                h = i;
                if (l < 0)
                    l = i;
            }
        }
    }
    Widen(lo, hi);
    if (h < 0)
        l = h = 255;   // only when the log sum is not a number
    // Both bins around half the log sum are weighted with the other's log count: l = 100 with log
    // 1 and h = 101 with log 3 give (101 + 300) / 4 = 100.25, so mid becomes 100. An empty
    // histogram gives 0 / 0, which the isnan test below catches.
    double p = (logHeap[l] * h + logHeap[h] * l) / (logHeap[l] + logHeap[h]);
    UInt16 result = 0x1000;
    lo = std::max<SInt32>(lo, 0);
    hi = std::min<SInt32>(hi, 255);
    if (lo > hi) {
        lo = 0;
        hi = 255;
    }
    SInt32 dmax = 255 - hi, dmin = lo;
    // A range spanning fewer than 127 levels is stretched to 127 by moving the end with the larger
    // margin, and the code becomes 0x1008. For 20..100 the margins are 20 and 155, so hi moves to
    // 255 - 108 = 147.
    if (dmax + dmin > 128) {
        if (dmax > dmin)
            hi = 255 - (128 - dmin);
        else
            lo = 128 - dmax;
        result = UInt16(result + 8);
    }
    // Every bin in range counted once (log 0): no midpoint; take the middle of the range.
    SInt32 mid = std::isnan(p) ? (lo + hi) / 2 : TruncToInt32(p + 0.5);
    SInt32 b12 = (lo + mid) / 2, b34 = (hi + mid) / 2;
    double z1 = 0, z2 = 0, z3 = 0, z4 = 0;
    for (SInt32 i = lo; i <= hi; ++i) {
        if (i <= b12)
            z1 += logHeap[i];
        else if (i <= mid)
            z2 += logHeap[i];
        else if (i <= b34)
            z3 += logHeap[i];
        else
            z4 += logHeap[i];
    }
    double r = (z1 + z4) / (z1 + z2 + z3 + z4);
    // r is the share of the two outer zones, so mass gathered around mid raises gamma. With t01 =
    // 100, r = 0.5 gives 2, while r = 0.25 gives 4 and is cut to 2.8.
    double g = 1.0 / std::pow(r, t01 / 100.0);
    if (g > kTextGammaLimit)
        g = kTextGammaLimit;
    else if (g < 1.0 / kTextGammaLimit)
        g = 1.0 / kTextGammaLimit;
    if (std::isnan(g))
        g = 1.0;   // no zone mass: nothing to bend
    *gamma = g;
    *highlight = UInt16(hi);
    *middle = UInt16(mid);
    *shadow = UInt16(lo);
    return result;
}

UInt16 AdaptiveGammaText(const UInt32* heap, UInt32 samples, const tagSTAD_IMAGE_INFO*,
                         tagSTAD_GAMMA_INFO*, void* table)
{
    static double g;
    static UInt16 highlight, middle, shadow;
    UInt16 result = AnalyzeGammaText(heap, samples, &g, &highlight, &middle, &shadow);
    double q = 200.0 - double(SInt32(IPPforSTAD.Ver10Parameter[8]));
    // Parameter 8 is centred on 100: 100 gives an exponent of 1, 50 gives 1.5 and 200 gives 0.5.
    double g2 = q > 100 ? q / 100.0 : 100.0 / (200.0 - q);
    const int unitSize = int(GenerateGammaUnitSize), R = int(GenerateGammaUnitRange),
              count = int(GenerateGammaTableSize);
    int s = shadow, m = middle, hgh = highlight;
    if (unitSize == 2) {
        s <<= 8;
        m <<= 8;
        hgh <<= 8;
    }
    const double r1 = m - s, r2 = hgh - m, r = hgh - s;
    // Splits the output range at mid in proportion to the input: s = 55, m = 95 and hgh = 255 give
    // H1 about 51 of 255, and the upper part gets the rest.
    const int H1 = ToUnit(double(R) * (m - s) / (hgh - s), R), H2 = R - H1;
    for (int i = 0; i < count; ++i) {
        int L = unitSize == 1 ? i : (65536 / count) * i;
        int v;
        // Handling L at or below s here also keeps the division by L - s further down away from
        // zero.
        if (L <= s) {
            v = 0;
        } else if (L >= hgh) {
            v = R;
        } else {
            double w = L < m ? std::pow((L - s) / r1, g) * H1
                             : R - std::pow((hgh - L) / r2, g) * H2;
            v = ToUnit(R * w * std::pow((L - s) / r, g2) / (L - s), R);
        }
        if (unitSize == 1)
            static_cast<UInt8*>(table)[i] = UInt8(v);
        else
            static_cast<UInt16*>(table)[i] = UInt16(v);
    }
    return result;
}

UInt16 AdaptiveGammaThru_ver10(const UInt32*, UInt32, UInt8 switchLevel,
                               const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*, void* r, void* g,
                               void* b)
{
    void* tables[3];
    const UInt16* bases[3];
    int n = Channels(r, g, b, tables, bases);
    if (OnSecondBase(switchLevel)) {
        // The limits are gathered over the channels before the first table is written, because one
        // common range keeps the channels' levels relative to each other.
        int maxAll = 0, minAll = 65535;
        for (int c = 0; c < n; ++c) {
            maxAll = std::max<int>(maxAll, bases[c][65407]);
            minAll = std::min<int>(minAll, bases[c][0]);
        }
        for (int c = 0; c < n; ++c)
            AdaptiveGammaThruCalulateType2(maxAll, minAll, maxAll - minAll + 1, bases[c],
                                           tables[c]);
    } else {
        for (int c = 0; c < n; ++c)
            AdaptiveGammaThruCalulateType1(255, 0, tables[c]);
    }
    return 0x0080;
}

UInt16 AdaptiveGammaThru_ver11(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                               const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*, void* r, void* g,
                               void* b)
{
    return Version11(heap, samples, IPPforSTAD.ThroughVer11Parameter, false, switchLevel, r, g,
                     b);
}

UInt16 AdaptiveGammaCMM_ver11(const UInt32* heap, UInt32 samples, UInt8,
                              const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*, void* r, void* g,
                              void* b)
{
    // The cmm flag is tested before the switch level when the table builder is chosen, so the 0x33
    // has no influence there.
    return Version11(heap, samples, IPPforSTAD.CMMVer11Parameter, true, 0x33, r, g, b);
}

} // namespace stad
