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

// How many inner pixels hold each level, per channel: the red counts, then the green, then the
// blue. The order statistics of the low and high buffers (the k lowest values among a buffer
// filled with 65,535, the k highest among one filled with 0, each sorted at the end) are read
// off them exactly: a sorted buffer's first k entries are the k extremes of everything offered
// and of its fill, whatever the order the values came in. Counting is one pass without a sort,
// and the lines split over threads with the counts added up, which no order can change.
class LevelCounts {
public:
    explicit LevelCounts(const uint32_t* counts) : m_counts(counts) {}

    // The lowest level and the k-th lowest, of the channel's levels and the low buffer's fill.
    void Lowest(int channel, uint32_t k, uint32_t& min, uint32_t& kth) const
    {
        Extremes(channel, k, true, min, kth);
    }

    // The highest level and the k-th highest, of the channel's levels and the high buffer's fill.
    void Highest(int channel, uint32_t k, uint32_t& max, uint32_t& kth) const
    {
        Extremes(channel, k, false, max, kth);
    }

private:
    // The levels from the low end (or the high end) up to the k-th value: the first level held
    // and the k-th, each the buffer's fill (65,535 low, 0 high) where the channel has too few.
    void Extremes(int channel, uint32_t k, bool lowest, uint32_t& first, uint32_t& kth) const
    {
        const uint32_t* n = m_counts + size_t(channel) * kLevels;
        first = kth = lowest ? 0xFFFF : 0;
        bool any = false;
        uint64_t seen = 0;
        for (uint32_t i = 0; i < kLevels && seen < k; ++i) {
            const uint32_t v = lowest ? i : uint32_t(kLevels - 1 - i);
            if (n[v] == 0)
                continue;
            if (!any)
                first = v, any = true;
            seen += n[v];
            if (seen >= k)
                kth = v;
        }
    }

    const uint32_t* m_counts;
};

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

    const LevelCounts counts(block.get());
    MinMax s = *stats;
    for (int ch = 0; ch < 3; ++ch) {
        counts.Lowest(ch, area.k, s.dwMin[ch], s.dwLow[ch]);
        if (s.dwLow[ch] == s.dwMin[ch])
            s.dwLow[ch] = s.dwMin[ch] + 1;
        counts.Highest(ch, area.k, s.dwMax[ch], s.dwHigh[ch]);
    }
    if (!IsPositive(s) && !AdjustNegative(area, s))
        return kAgNotMeasured;
    *stats = s;
    return 0;
}
