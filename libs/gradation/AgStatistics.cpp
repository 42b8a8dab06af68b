// Level statistics of the analysis area: order statistics in bounded buffers, and for negative
// film the high levels stretched from the film base.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "libs/gradation/AgAlloc.h"
#include "libs/gradation/AgArea.h"
#include "libs/gradation/Wexlow.h"
#include "libs/parallel/ParallelFor.h"

namespace {

// The low buffers of red, green and blue, then their high ones.
constexpr size_t kBuffers = 6;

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

    // The six buffers (the low and the high one of each channel) each take every inner pixel
    // in order, as in a single pass: the threads share out the buffers, not the pixels, so the
    // statistics are those of one pass whatever the number of threads.
    const uint32_t c = area.bufferCount;
    AgBlock<uint16_t> block(size_t(c) * kBuffers);
    if (!block)
        return kAgNotMeasured;
    parallel::ForRanges(kBuffers, 1, [&](size_t first, size_t end) {
        std::optional<OrderBuffer> buffers[kBuffers];
        for (size_t i = first; i < end; ++i)
            buffers[i].emplace(block.get() + size_t(c) * i, c, area.k, i < 3);
        if (first == 0 && end == kBuffers) {
            area.ForEachPixel([&](uint16_t r, uint16_t g, uint16_t b) {
                buffers[0]->Offer(r), buffers[1]->Offer(g), buffers[2]->Offer(b);
                buffers[3]->Offer(r), buffers[4]->Offer(g), buffers[5]->Offer(b);
            });
        } else {
            area.ForEachPixel([&](uint16_t r, uint16_t g, uint16_t b) {
                const uint16_t rgb[3] = {r, g, b};
                for (size_t i = first; i < end; ++i)
                    buffers[i]->Offer(rgb[i % 3]);
            });
        }
        for (size_t i = first; i < end; ++i)
            buffers[i]->Sort();
    });

    MinMax s = *stats;
    for (int ch = 0; ch < 3; ++ch) {
        const uint16_t* low = block.get() + size_t(c) * ch;
        const uint16_t* high = block.get() + size_t(c) * (3 + ch);
        s.dwMin[ch] = low[0];
        s.dwLow[ch] = low[area.k - 1];
        if (s.dwLow[ch] == s.dwMin[ch])
            s.dwLow[ch] = s.dwMin[ch] + 1;
        s.dwHigh[ch] = high[area.k - 1];
        s.dwMax[ch] = high[0];
    }
    if (!IsPositive(s) && !AdjustNegative(area, s))
        return kAgNotMeasured;
    *stats = s;
    return 0;
}
