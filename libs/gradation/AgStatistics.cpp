// Level statistics of the analysis area: order statistics in bounded buffers, and for negative
// film the high levels stretched from the film base.

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/gradation/AgAlloc.h"
#include "libs/gradation/AgArea.h"
#include "libs/gradation/Wexlow.h"
#include "libs/parallel/ParallelFor.h"

namespace {

// The k lowest (or highest) values of a channel, kept among c buffered ones.
class OrderBuffer {
public:
    OrderBuffer(uint16_t* values, uint32_t count, uint32_t k, bool lowest)
        : m_values(values), m_count(count), m_k(k), m_lowest(lowest)
    {
        std::fill(values, values + count, lowest ? 0xFFFF : 0);
    }

    // Once sorted, the first k entries stay put until the next sort, so a value that does not
    // beat the k-th can never reach the k extremes and is dropped at once. That keeps exactly
    // the statistics of admitting everything that beats the last entry, with far fewer sorts.
    void Offer(uint16_t v)
    {
        const uint16_t threshold = m_sorted ? m_values[m_k - 1] : m_values[m_count - 1];
        if (m_lowest ? v < threshold : v > threshold) {
            m_values[m_position] = v;
            if (++m_position == m_count) {
                Sort();
                m_sorted = true;
                m_position = m_k;
            }
        }
    }

    void Sort() const
    {
        if (m_lowest)
            shellsort_min(m_values, m_count);
        else
            shellsort_max(m_values, m_count);
    }


private:
    uint16_t* m_values;
    uint32_t m_count;
    uint32_t m_k;
    bool m_lowest;
    uint32_t m_position = 0;
    bool m_sorted = false;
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

// The k-th value (1-based) of the union of sorted lists, and its first: the lists are merged
// from their fronts, in the order `before` sorts them.
template <typename Before>
void KthOfSorted(const std::vector<const uint16_t*>& lists, uint32_t k, Before before,
                 uint16_t* first, uint16_t* kth)
{
    std::vector<uint32_t> at(lists.size(), 0);
    for (uint32_t taken = 0; taken < k; ++taken) {
        size_t best = 0;
        for (size_t i = 1; i < lists.size(); ++i)
            if (before(lists[i][at[i]], lists[best][at[best]]))
                best = i;
        const uint16_t v = lists[best][at[best]++];
        if (taken == 0)
            *first = v;
        *kth = v;
    }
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

    // Each part of the inner lines keeps its own k extremes of each channel; the k extremes of
    // the whole area are the k extremes of theirs, so the split does not change them.
    const uint32_t c = area.bufferCount;
    const parallel::Split split(area.lines(), area.lineGrain());
    AgBlock<uint16_t> block(size_t(c) * 6 * split.parts());
    if (!block)
        return kAgNotMeasured;
    split.Run([&](size_t part, size_t first, size_t end) {
        uint16_t* values = block.get() + size_t(c) * 6 * part;
        OrderBuffer low[3] = {{values, c, area.k, true},
                              {values + c, c, area.k, true},
                              {values + 2 * size_t(c), c, area.k, true}};
        OrderBuffer high[3] = {{values + 3 * size_t(c), c, area.k, false},
                               {values + 4 * size_t(c), c, area.k, false},
                               {values + 5 * size_t(c), c, area.k, false}};
        area.ForEachPixelOfLines(uint32_t(first), uint32_t(end), [&](uint16_t r, uint16_t g, uint16_t b) {
            low[0].Offer(r), low[1].Offer(g), low[2].Offer(b);
            high[0].Offer(r), high[1].Offer(g), high[2].Offer(b);
        });
        for (int ch = 0; ch < 3; ++ch) {
            low[ch].Sort();
            high[ch].Sort();
        }
    });

    MinMax s = *stats;
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<const uint16_t*> lows, highs;
        for (size_t part = 0; part < split.parts(); ++part) {
            const uint16_t* values = block.get() + size_t(c) * 6 * part;
            lows.push_back(values + size_t(c) * ch);
            highs.push_back(values + size_t(c) * (3 + ch));
        }
        uint16_t min = 0, low = 0, high = 0, max = 0;
        KthOfSorted(lows, area.k, [](uint16_t a, uint16_t b) { return a < b; }, &min, &low);
        KthOfSorted(highs, area.k, [](uint16_t a, uint16_t b) { return a > b; }, &max, &high);
        s.dwMin[ch] = min;
        s.dwLow[ch] = low;
        if (s.dwLow[ch] == s.dwMin[ch])
            s.dwLow[ch] = s.dwMin[ch] + 1;
        s.dwHigh[ch] = high;
        s.dwMax[ch] = max;
    }
    if (!IsPositive(s) && !AdjustNegative(area, s))
        return kAgNotMeasured;
    *stats = s;
    return 0;
}
