// Colour tone balance: the cast of each luminance level, measured and removed in 8-bit scale.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/restoration/DerodApply.h"
#include "libs/restoration/DerodAreaScan.h"
#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"
#include "libs/restoration/DerodToneClasses.h"

namespace {

// Both depths use this many levels, since 16-bit samples are brought down to 8 bits before they
// are counted.
constexpr int kLevels = 256;
constexpr int kSmoothReach = 10;


// Sums of whole levels, held as integers: doubles would hold them exactly too.
struct LevelSums {
    uint64_t sum[kLevels][3];
    uint32_t count[kLevels];
};

// What one part of the area counts.
struct ToneCounts {
    // Neutral pixels are kept apart until the whole area is counted, because the share they make
    // up decides whether they join the table.
    LevelSums neutral;
    LevelSums other;
    uint32_t neutralTotal;
    uint32_t sectors[6];
};

// Inlining is forced so that ClassifyWide gets its own copy of this body built for AVX2. The loop
// uses & and conditional values instead of branches, which lets it be vectorised.
inline __attribute__((always_inline)) void Classify(double nu, double nv, int n,
                                                    const AreaBlock& q, DerodToneClasses& out)
{
    for (int i = 0; i < n; ++i) {
        const int32_t r = q[0][i], g = q[1][i], b = q[2][i];
        const double dr = r, dg = g, db = b;
        const double y = 0.299 * dr + 0.587 * dg + 0.114 * db;
        // The weights of u and of v each add up to 0, so a grey pixel lies at the origin apart
        // from rounding.
        const double u = 0.511 * dr - 0.428 * dg - 0.083 * db;
        const double v = -0.172 * dr - 0.339 * dg + 0.511 * db;
        // Whole levels give a luminance of 0 up to just above 255.
        const int32_t l = int32_t(y);
        out.level[i] = l > 255 ? 255 : l;
        // The bounds are strict, so a bound of 0 leaves no pixel neutral.
        out.neutral[i] = (-nu < u) & (u < nu) & (-nv < v) & (v < nv);
        // The hue's quotient in doubles: for these sizes its truncation is the integer one.
        const int32_t mx = std::max(r, std::max(g, b));
        const int32_t mn = std::min(r, std::min(g, b));
        const int32_t span = mx - mn;
        const int32_t diff = r == mx ? g - b : g == mx ? b - r : r - g;
        const int32_t base = r == mx ? 0 : g == mx ? 120 : 240;
        // For {100, 50, 200} blue is largest: base 240, difference 50 and span 150 give 240 + 3000
        // / 150 = 260. A span of 0 is divided as 1 to keep grey pixels from dividing by zero.
        const double quotient = double(60 * diff) / double(span == 0 ? 1 : span);
        int32_t hue = base + int32_t(quotient);
        hue = hue < 0 ? hue + 360 : hue;
        hue = span == 0 ? 0 : hue;  // grey
        // Hues 31 to 90 give sector 0, and each further 60 degrees the next one, up to 271 to 330
        // for sector 4. The rest, around red, is sector 5, where grey also lands with its hue of
        // 0; the hue of 260 above falls in sector 3.
        const int32_t within = (hue >= 91) + (hue >= 151) + (hue >= 211) + (hue >= 271);
        out.sector[i] = (hue >= 31) & (hue <= 330) ? within : 5;
    }
}

#if defined(__x86_64__)
// May run only on a processor with AVX2, which DerodClassifyTone checks before the call.
__attribute__((target("avx2"))) void ClassifyWide(double nu, double nv, int n,
                                                  const AreaBlock& q, DerodToneClasses& out)
{
    Classify(nu, nv, n, q, out);
}
#endif

} // namespace

void DerodClassifyTone(double nu, double nv, int n, const AreaBlock& q, DerodToneClasses& out,
                       DerodToneWay way)
{
#if defined(__x86_64__)
    // The processor is asked once, at the first call; the language makes this initialisation safe
    // between threads.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && way != DerodToneWay::kPortable) {
        ClassifyWide(nu, nv, n, q, out);
        return;
    }
#endif
    Classify(nu, nv, n, q, out);
}

// Each part sorts its pixels by level, neutrality and hue sector; the merged counts then give the
// rates and the mean colour per level. The record is written only at the end, so a failure leaves
// it as it was.
uint32_t ViewColorToneBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record,
                              uint32_t, const tagDEROD_IMAGE_INFO* area,
                              const uint8_t* areaPixels)
{
    const double nu = p->dwNeutralU, nv = p->dwNeutralV;
    const int shift = area->bBits == 16 ? 8 : 0;
    const parallel::Split split = AreaSplit(*area);
    std::vector<ToneCounts> parts(split.parts(), ToneCounts{});
    ScanAreaBlocks(split, *area, areaPixels, parts, [&](ToneCounts& t, int n, AreaBlock& q) {
        DerodToneClasses k;
        // The block is brought to 8-bit scale in place, so the neutral bounds and the level sums
        // have the same scale at both depths: 51400 becomes 200.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < n; ++i)
                q[c][i] >>= shift;
        DerodClassifyTone(nu, nv, n, q, k);
        for (int i = 0; i < n; ++i) {
            LevelSums& sums = k.neutral[i] ? t.neutral : t.other;
            for (int c = 0; c < 3; ++c)
                sums.sum[k.level[i]][c] += uint32_t(q[c][i]);
            ++sums.count[k.level[i]];
            t.neutralTotal += k.neutral[i];
            ++t.sectors[k.sector[i]];
        }
    });
    // The first part doubles as the total, and the references taken below point into it.
    ToneCounts& all = parts[0];
    for (size_t k = 1; k < parts.size(); ++k) {
        for (int i = 0; i < kLevels; ++i)
            for (int c = 0; c < 3; ++c) {
                all.neutral.sum[i][c] += parts[k].neutral.sum[i][c];
                all.other.sum[i][c] += parts[k].other.sum[i][c];
            }
        for (int i = 0; i < kLevels; ++i) {
            all.neutral.count[i] += parts[k].neutral.count[i];
            all.other.count[i] += parts[k].other.count[i];
        }
        all.neutralTotal += parts[k].neutralTotal;
        for (int i = 0; i < 6; ++i)
            all.sectors[i] += parts[k].sectors[i];
    }
    LevelSums& neutral = all.neutral;
    LevelSums& other = all.other;
    const uint32_t neutralTotal = all.neutralTotal;
    const uint32_t* sectors = all.sectors;

    const double pixels = double(area->dwWidth) * double(area->dwHeight);
    const double neutralRate = neutralTotal * 100.0 / pixels;
    uint32_t sorted[6];
    // A copy is sorted, so the merged counts keep their sector order.
    std::memcpy(sorted, sectors, sizeof sorted);
    std::qsort(sorted, 6, sizeof sorted[0], Minus_DW);
    const double minorHueRate = (double(sorted[0]) + sorted[1] + sorted[2]) * 100.0 / pixels;
    // The divisor leaves 1 only when both rates reach their lower limits. A minor hue rate of 12
    // with a dwMinorHueDiv of 4 then gives 3.
    const double chromaDiv =
        minorHueRate < double(p->dwExpRate) || neutralRate < double(p->dwNeutralLow)
            ? 1.0
            : minorHueRate / double(p->dwMinorHueDiv);

    const bool inNeutralBand =
        double(p->dwNeutralLow) <= neutralRate && neutralRate < double(p->dwNeutralHigh);
    // Within the band the neutral pixels stay out of the table; outside it they are added back.
    // The band includes its lower end but not its upper one: with 10 and 60, a rate of 10 is
    // inside and 60 is outside.
    if (!inNeutralBand)
        for (int i = 0; i < kLevels; ++i) {
            for (int c = 0; c < 3; ++c)
                other.sum[i][c] += neutral.sum[i][c];
            other.count[i] += neutral.count[i];
        }

    uint32_t table[kLevels][3] = {};
    uint64_t total = 0;
    double allSums[3] = {};
    for (int i = 0; i < kLevels; ++i) {
        total += other.count[i];
        for (int c = 0; c < 3; ++c) {
            allSums[c] += double(other.sum[i][c]);
            if (other.count[i] != 0)
                table[i][c] = static_cast<uint32_t>(double(other.sum[i][c]) / other.count[i]);
        }
    }
    // Reached with nothing to average, for instance when the pixels are all neutral and their rate
    // still lies in the band.
    if (total == 0)
        return kDerodFailure;

    if (p->dwToneSmooth != 0) {
        // The averages go to a second table so that each reads unsmoothed neighbours. The window
        // shrinks at the ends: level 3 averages levels 0 to 13, 14 entries, against 21 in the
        // middle. Levels without pixels take part as 0.
        uint32_t smooth[kLevels][3];
        for (int i = 0; i < kLevels; ++i) {
            const int from = i - kSmoothReach < 0 ? 0 : i - kSmoothReach;
            const int to = i + kSmoothReach > kLevels - 1 ? kLevels - 1 : i + kSmoothReach;
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int k = from; k <= to; ++k)
                    sum += table[k][c];
                smooth[i][c] = sum / uint32_t(to - from + 1);
            }
        }
        std::memcpy(table, smooth, sizeof table);
    }

    record->dNeutralRate = neutralRate;
    record->dMinorHueRate = minorHueRate;
    record->dChromaDiv = chromaDiv;
    // Taken from the sums and not from the table, so levels weigh by their pixel count and
    // smoothing has no effect here.
    for (int c = 0; c < 3; ++c)
        record->dwMeanRGB[c] = static_cast<uint32_t>(allSums[c] / double(total));
    std::memcpy(record->dwToneRGB, table, sizeof table);
    return kDerodOK;
}

uint32_t ExecColorToneBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                              uint8_t* line)
{
    // Built once per line, ahead of the loop, and used for each of its pixels.
    const ColorToneCorrection correct(*r);
    const bool deep = lineInfo->bBits == 16;
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        correct(rgb, deep);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
