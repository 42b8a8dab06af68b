#pragma once
// Level counts of one part of the inner lines, kept only where a level can still be among a
// channel's k lowest or k highest: every sample at or below `low` and at or above `high` is
// counted, and the two bounds close in as the counts show that k samples lie beyond them.
// The levels counted so are exact, and they hold the k extremes of the part and so of the
// whole, whatever the order the samples came in.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "libs/gradation/AgArea.h"

inline constexpr uint32_t kAgLevels = 65536;

struct AgTailCounts {
    // Three channels of kAgLevels, in chunks of 1,024 levels cleared as a first sample comes to
    // them (`live`, a bit per chunk): the memory of the rest is never touched.
    uint32_t* counts = nullptr;
    uint64_t live[3] = {0, 0, 0};
    uint32_t k = 1;
    uint32_t low[3] = {kAgLevels - 1, kAgLevels - 1, kAgLevels - 1};
    uint32_t high[3] = {0, 0, 0};
    uint64_t below[3] = {0, 0, 0};  // counted samples at or below low
    uint64_t above[3] = {0, 0, 0};  // and at or above high

    // With `countFloor`, the pixels whose three levels lie at or above `floor` are counted too.
    bool countFloor = false;
    uint16_t floor[3] = {0, 0, 0};
    uint64_t atOrAboveFloor = 0;

    static constexpr int kChunkShift = 10;

    uint32_t Count(int c, uint32_t v) const
    {
        return (live[c] >> (v >> kChunkShift) & 1) != 0 ? counts[size_t(c) * kAgLevels + v] : 0;
    }

    // Counts a sample the bounds may no longer take: the fast scan offers whatever its older,
    // looser bounds let through. True when a bound moved.
    bool Offer(int c, uint32_t v)
    {
        if (v > low[c] && v < high[c])
            return false;
        uint32_t* n = counts + size_t(c) * kAgLevels;
        const uint64_t chunk = uint64_t(1) << (v >> kChunkShift);
        if ((live[c] & chunk) == 0) {
            std::fill_n(n + (v >> kChunkShift << kChunkShift), 1u << kChunkShift, 0u);
            live[c] |= chunk;
        }
        ++n[v];
        const uint32_t wasLow = low[c], wasHigh = high[c];
        if (v <= low[c]) {
            ++below[c];
            // k samples below the bound's own level: that level cannot be the k-th any more.
            while (below[c] - Count(c, low[c]) >= k)
                below[c] -= Count(c, low[c]--);
        }
        if (v >= high[c]) {
            ++above[c];
            while (above[c] - Count(c, high[c]) >= k)
                above[c] -= Count(c, high[c]++);
        }
        return low[c] != wasLow || high[c] != wasHigh;
    }
};

// Offers every sample of the inner lines [first, end) and counts the pixels at or above the floor (`wide`: the AVX2 scan where the
// processor has it; the tests hold it to the plain one).
void AgCountTails(const AgArea& area, uint32_t first, uint32_t end, AgTailCounts& tails,
                  bool wide = true);

// How many of the inner lines a seed reads: enough that some hundred samples of them lie beyond
// each of its bounds; 0 where that would be more than a quarter of the lines.
inline uint32_t AgSpreadLines(uint32_t lines, uint32_t k)
{
    const uint64_t spread = std::max<uint64_t>(lines / 32, (uint64_t(lines) * 64 + k - 1) / k);
    return spread * 4 > lines ? 0 : uint32_t(spread);
}

// The j-th of the inner lines a seed reads (of `lines`): at the golden ratio's multiples, spread
// over the area and in step with no pattern of it.
inline uint32_t AgSpreadLine(uint64_t j, uint32_t lines)
{
    double whole;
    return uint32_t(std::modf((double(j) + 0.5) * 0.6180339887498949, &whole) * lines);
}
