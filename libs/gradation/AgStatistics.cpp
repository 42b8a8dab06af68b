// Level statistics of the analysis area: the order statistics of the bounded buffers, read off
// the level counts, and for negative film the high levels stretched from the film base.

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/gradation/AgAlloc.h"
#include "libs/gradation/AgArea.h"
#include "libs/gradation/Wexlow.h"
#include "libs/parallel/ParallelFor.h"

namespace {

constexpr size_t kLevels = 65536;

// The order statistics of a channel's bounded buffer, read off how many inner pixels hold each
// level (`counts`, the channel's 65,536): the first level held and the k-th, counted from the low
// end (`lowest`) or the high one, each the buffer's fill (65,535 low, 0 high) where the channel
// has too few. A buffer filled so and sorted at the end holds in its first k entries the k
// extremes of everything offered and of its fill, whatever the order the values came in, so the
// counts give exactly its numbers, in one pass and without a sort; and counts of parts of the
// lines add up to those of the whole, which no split can change.
void OrderStatistics(const uint32_t* counts, uint32_t k, bool lowest, uint32_t& first, uint32_t& kth)
{
    first = kth = lowest ? 0xFFFF : 0;
    uint64_t seen = 0;
    for (uint32_t i = 0; i < kLevels && seen < k; ++i) {
        const uint32_t v = lowest ? i : uint32_t(kLevels - 1 - i);
        if (counts[v] == 0)
            continue;
        if (seen == 0)
            first = v;
        seen += counts[v];
        if (seen >= k)
            kth = v;
    }
}

bool IsPositive(const MinMax& stats)
{
    return stats.dwBase[0] == kAgNoBase && stats.dwBase[1] == kAgNoBase &&
           stats.dwBase[2] == kAgNoBase;
}

// ln(1 - x / 65,535): the film's density, minus infinity at full scale and above.
double Density(uint32_t x)
{
    return std::log(std::max(0.0, 1.0 - x / 65535.0));
}

double Median(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Share of inner pixels that the unstretched negative curve makes dark in all three channels.
bool DarkShare(const AgArea& area, const MinMax& stats, double& share)
{
    AgBlock<RGBSET> table(kAgTableEntries);
    if (!table)
        return false;
    const PixelD unit{{1.0, 1.0, 1.0}};
    CalcGammaTableNeg(table.get(), &stats, &unit);
    const RGBSET* t = table.get();
    const parallel::Split split(area.lines(), area.lineGrain());
    std::vector<uint64_t> dark(split.parts(), 0);
    split.Run([&](size_t part, size_t first, size_t end) {
        uint64_t n = 0;
        area.ForEachPixelOfLines(uint32_t(first), uint32_t(end), [&](uint16_t r, uint16_t g, uint16_t b) {
            n += t[r].R < 1024 && t[g].G < 1024 && t[b].B < 1024;
        });
        dark[part] = n;
    });
    uint64_t total = 0;
    for (uint64_t n : dark)
        total += n;
    share = double(total) / double(area.innerPixels);
    return true;
}

bool AdjustNegative(const AgArea& area, MinMax& s)
{
    double dark = 0.0;
    if (!DarkShare(area, s, dark))
        return false;

    double ratio[3];
    for (int c = 0; c < 3; ++c)
        ratio[c] = s.dwHigh[c] > s.dwLow[c] ? double(s.dwLow[c]) / (s.dwHigh[c] - s.dwLow[c]) : 1.0;
    const double m = Median(ratio[0], ratio[1], ratio[2]);

    bool basesFit = true;
    for (int c = 0; c < 3; ++c)
        basesFit = basesFit && s.dwBase[c] > 0.7 * s.dwMax[c] && s.dwBase[c] < 2.0 * s.dwMax[c];
    if (basesFit)
        std::copy(s.dwBase, s.dwBase + 3, s.dwMax);

    static constexpr uint32_t kFixedBase[3] = {32000, 15360, 8960};
    std::copy(kFixedBase, kFixedBase + 3, s.dwBase);
    bool allBelow = true, oneBelowHalf = false;
    for (int c = 0; c < 3; ++c) {
        allBelow = allBelow && s.dwMax[c] < kFixedBase[c];
        oneBelowHalf = oneBelowHalf || s.dwMax[c] < kFixedBase[c] / 2.0;
    }
    if (allBelow && oneBelowHalf)
        std::copy(kFixedBase, kFixedBase + 3, s.dwMax);

    double F = -HUGE_VAL;
    for (int c = 0; c < 3; ++c) {
        const double lLow = Density(s.dwLow[c]), lHigh = Density(s.dwHigh[c]);
        const double lMax = Density(s.dwMax[c]);
        double f = lLow > lMax ? (lLow - lHigh) / (lLow - lMax) : 1.0;
        if (std::isnan(f))  // high and maximum both at full scale
            f = 1.0;
        F = std::max(F, f);
    }
    if (dark > 0.75)
        F /= 0.8;
    if (m > 0.45)
        F /= 0.45;

    for (int c = 0; c < 3; ++c) {
        const double lLow = Density(s.dwLow[c]), lMax = Density(s.dwMax[c]);
        const double h = 65535.0 * (1.0 - std::exp(lLow - (lLow - lMax) * F));
        // A stretch without a defined result (0 x infinity) counts as falling below.
        if (!(h >= s.dwLow[c]))
            s.dwHigh[c] = s.dwMax[c] = s.dwLow[c];
        else
            s.dwHigh[c] = static_cast<uint32_t>(h);
    }
    return true;
}

}  // namespace

uint8_t CalcMinMax(const uint16_t* image, const IMAGE_INFO* info, MinMax* stats)
{
    AgArea area;
    if (info == nullptr || stats == nullptr || !AgMeasurableArea(image, *info, area))
        return kAgNotMeasured;

    // Each part of the lines counts into its own block; the parts' counts are then added to
    // the first's.
    const parallel::Split split(area.lines(), area.lineGrain());
    const size_t perPart = 3 * kLevels;
    AgBlock<uint32_t> block(split.parts() * perPart);
    if (!block)
        return kAgNotMeasured;
    split.Run([&](size_t part, size_t first, size_t end) {
        uint32_t* n = block.get() + part * perPart;
        std::fill(n, n + perPart, 0u);
        area.ForEachPixelOfLines(uint32_t(first), uint32_t(end), [n](uint16_t r, uint16_t g, uint16_t b) {
            ++n[r], ++n[kLevels + g], ++n[2 * kLevels + b];
        });
    });
    parallel::ForRanges(perPart, kLevels / 4, [&](size_t first, size_t end) {
        uint32_t* total = block.get();
        for (size_t part = 1; part < split.parts(); ++part) {
            const uint32_t* n = block.get() + part * perPart;
            for (size_t i = first; i < end; ++i)
                total[i] += n[i];
        }
    });

    MinMax s = *stats;
    for (int ch = 0; ch < 3; ++ch) {
        const uint32_t* counts = block.get() + size_t(ch) * kLevels;
        OrderStatistics(counts, area.k, true, s.dwMin[ch], s.dwLow[ch]);
        if (s.dwLow[ch] == s.dwMin[ch])
            s.dwLow[ch] = s.dwMin[ch] + 1;
        OrderStatistics(counts, area.k, false, s.dwMax[ch], s.dwHigh[ch]);
    }
    if (!IsPositive(s) && !AdjustNegative(area, s))
        return kAgNotMeasured;
    *stats = s;
    return 0;
}
