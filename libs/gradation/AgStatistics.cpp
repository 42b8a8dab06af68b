// Level statistics of the analysis area: the order statistics of the bounded buffers, read off
// the level counts, and for negative film the high levels stretched from the film base.

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/gradation/AgAlloc.h"
#include "libs/gradation/AgArea.h"
#include "libs/gradation/AgGammaTables.h"
#include "libs/gradation/AgRangeCount.h"
#include "libs/gradation/AgTailCounts.h"
#include "libs/gradation/Wexlow.h"
#include "libs/parallel/ParallelFor.h"

namespace {

constexpr size_t kLevels = kAgLevels;
constexpr uint16_t kDarkLimit = 1024;  // table levels counted as dark

// The order statistics of a channel's bounded buffer, read off how many inner pixels hold each
// level (the parts' counts added up, level by level): the first level held and the k-th,
// counted from the low end (`lowest`) or the high one, each the buffer's fill (65,535 low, 0
// high) where the channel has too few. A buffer filled so and sorted at the end holds in its
// first k entries the k extremes of everything offered and of its fill, whatever the order the
// values came in, so the counts give exactly its numbers, in one pass and without a sort; and
// counts of parts of the lines add up to those of the whole, which no split can change. The
// walk stops at the k-th, short of the levels the parts no longer counted.
void OrderStatistics(const std::vector<AgTailCounts>& parts, int c, uint32_t k, bool lowest,
                     uint32_t& first, uint32_t& kth)
{
    first = kth = lowest ? 0xFFFF : 0;
    uint64_t seen = 0;
    for (uint32_t i = 0; i < kLevels && seen < k; ++i) {
        const uint32_t v = lowest ? i : uint32_t(kLevels - 1 - i);
        uint64_t held = 0;
        for (const AgTailCounts& part : parts)
            held += part.Count(c, v);
        if (held == 0)
            continue;
        if (seen == 0)
            first = v;
        seen += held;
        if (seen >= k)
            kth = v;
    }
}

// What a spread of the inner lines suggests: per channel the levels beyond which about 1.5 k
// samples of the whole lie (`low`, `high`: bounds to count from) and about k (`lowGuess`,
// `highGuess`: the low and high levels as they will likely come out).
// How many times k samples the seed's bounds should leave beyond them: the more, the more the
// pass offers; the fewer, the likelier a spread that misses.
constexpr double kSeedMargin = 1.5;

struct Seed {
    uint32_t low[3], high[3];
    uint32_t lowGuess[3], highGuess[3];
};

// The level where `wanted` samples of a channel's 16-level bins are reached from the low end
// (`lowest`) or the high one: the bin's last level from below, its first from above.
uint32_t LevelOfShare(const uint32_t* n, uint32_t bins, double wanted, bool lowest)
{
    double seen = 0;
    if (lowest) {
        uint32_t b = 0;
        for (; b + 1 < bins && (seen += n[b]) < wanted; ++b) {
        }
        return 16 * b + 15;
    }
    uint32_t b = bins - 1;
    for (; b > 0 && (seen += n[b]) < wanted; --b) {
    }
    return 16 * b;
}

// The seed, read off counts of 16-level bins (`bins`, three channels of 4,096) over a spread of
// the inner lines. Only a guess, which the caller checks; false where the area is too small for
// a spread to say much.
bool SeedBounds(const AgArea& area, uint32_t* bins, Seed& seed)
{
    constexpr uint32_t kBins = kLevels / 16;
    const uint32_t lines = area.lines();
    const uint32_t spread = AgSpreadLines(lines, area.k);
    if (spread == 0)
        return false;
    std::fill(bins, bins + 3 * kBins, 0u);
    for (uint32_t j = 0; j < spread; ++j) {
        const uint32_t y = AgSpreadLine(j, lines);
        area.ForEachPixelOfLines(y, y + 1, [bins](uint16_t r, uint16_t g, uint16_t b) {
            ++bins[r >> 4], ++bins[kBins + (g >> 4)], ++bins[2 * kBins + (b >> 4)];
        });
    }
    const double share = area.k * double(spread) / lines;
    for (int c = 0; c < 3; ++c) {
        const uint32_t* n = bins + size_t(c) * kBins;
        seed.low[c] = LevelOfShare(n, kBins, kSeedMargin * share, true);
        seed.high[c] = LevelOfShare(n, kBins, kSeedMargin * share, false);
        seed.lowGuess[c] = LevelOfShare(n, kBins, share, true);
        seed.highGuess[c] = LevelOfShare(n, kBins, share, false);
    }
    return true;
}

// Levels at or below the first dark level of each channel, as a guess from the seed put them,
// and how many inner pixels hold all three at or above them: where the curve's dark levels
// prove to lie above them, no more pixels than these can be dark.
struct DarkFloor {
    uint16_t level[3] = {0, 0, 0};
    uint64_t pixels = 0;
    bool counted = false;
};

// The floor from the seed's guesses of the low and high levels, well below the first dark
// level of the curve they would give.
DarkFloor FloorOf(const Seed& seed)
{
    constexpr uint32_t kMarginLevels = 4096;
    DarkFloor floor;
    for (int c = 0; c < 3; ++c) {
        const uint32_t first = AgFirstLevelBelow(c, seed.lowGuess[c], seed.highGuess[c], kDarkLimit);
        floor.level[c] = uint16_t(std::min<uint32_t>(first, kLevels - 1) -
                                  std::min<uint32_t>(std::min<uint32_t>(first, kLevels - 1), kMarginLevels));
    }
    return floor;
}

// Counts the inner lines part by part from the bounds given, each part into its own block of
// `perPart` (its first 3 x 65,536 the counts), and the pixels at or above `floor` where one is
// given; true when k samples of each channel lay beyond each bound, so that the counts hold the
// extremes.
bool CountParts(const AgArea& area, const parallel::Split& split, uint32_t* block, size_t perPart,
                const uint32_t (&low)[3], const uint32_t (&high)[3], DarkFloor* floor,
                std::vector<AgTailCounts>& parts)
{
    parts.assign(split.parts(), AgTailCounts{});
    split.Run([&](size_t part, size_t first, size_t end) {
        AgTailCounts& t = parts[part];
        t.counts = block + part * perPart;
        t.k = area.k;
        for (int c = 0; c < 3; ++c)
            t.low[c] = low[c], t.high[c] = high[c];
        if (floor) {
            t.countFloor = true;
            std::copy(floor->level, floor->level + 3, t.floor);
        }
        AgCountTails(area, uint32_t(first), uint32_t(end), t);
    });
    if (floor) {
        floor->pixels = 0;
        for (const AgTailCounts& t : parts)
            floor->pixels += t.atOrAboveFloor;
    }
    for (int c = 0; c < 3; ++c) {
        uint64_t below = 0, above = 0;
        for (const AgTailCounts& t : parts)
            below += t.below[c], above += t.above[c];
        if (below < area.k || above < area.k)
            return false;
    }
    return true;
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

// The levels of one channel of a table below the dark limit, when they form one range:
// false where they do not; an empty range where there are none (from > to).
bool DarkRange(const RGBSET* table, int c, uint16_t& from, uint16_t& to)
{
    auto dark = [&](size_t i) {
        const RGBSET& e = table[i];
        return (c == 0 ? e.R : c == 1 ? e.G : e.B) < kDarkLimit;
    };
    size_t first = 0, last = kLevels;
    while (first < kLevels && !dark(first))
        ++first;
    if (first == kLevels) {
        from = 1, to = 0;
        return true;
    }
    while (!dark(last - 1))
        --last;
    for (size_t i = first; i < last; ++i)
        if (!dark(i))
            return false;
    from = uint16_t(first), to = uint16_t(last - 1);
    return true;
}

// Whether more than 0.75 of the inner pixels are dark in all three channels on the
// unstretched negative curve. The count of pixels at or above the floor settles it where that
// count is no more than 0.75 and no level below a channel's floor is dark: only those levels of
// the curve are worked out then. Otherwise the whole curve is, and the dark pixels are counted:
// straight off the samples where each channel's dark levels form one range (the curve falls from
// the low level on), else by looking each level up.
bool MostlyDark(const AgArea& area, const MinMax& stats, const DarkFloor& floor, bool& mostlyDark)
{
    AgBlock<RGBSET> table(kAgTableEntries);
    if (!table)
        return false;
    const PixelD unit{{1.0, 1.0, 1.0}};
    RGBSET* t = table.get();
    const auto share = [&](uint64_t pixels) { return double(pixels) / double(area.innerPixels); };
    if (floor.counted && !(share(floor.pixels) > 0.75)) {
        bool darkBelow = false;
        for (int c = 0; c < 3 && !darkBelow; ++c) {
            AgNegativeLevels(t, stats, unit, c, 0, floor.level[c]);
            for (uint32_t i = 0; i < floor.level[c] && !darkBelow; ++i)
                darkBelow = (c == 0 ? t[i].R : c == 1 ? t[i].G : t[i].B) < kDarkLimit;
        }
        if (!darkBelow) {
            mostlyDark = false;
            return true;
        }
    }
    CalcGammaTableNeg(t, &stats, &unit);
    uint16_t from[3], to[3];
    bool ranges = true, none = false;
    for (int c = 0; c < 3; ++c) {
        ranges = ranges && DarkRange(t, c, from[c], to[c]);
        none = none || (ranges && from[c] > to[c]);
    }
    if (none) {
        mostlyDark = false;
        return true;
    }
    const parallel::Split split(area.lines(), area.lineGrain());
    std::vector<uint64_t> dark(split.parts(), 0);
    if (ranges) {
        split.Run([&](size_t part, size_t first, size_t end) {
            dark[part] = AgCountInRanges(area, uint32_t(first), uint32_t(end), from, to);
        });
    } else {
        split.Run([&](size_t part, size_t first, size_t end) {
            uint64_t n = 0;
            area.ForEachPixelOfLines(uint32_t(first), uint32_t(end), [&](uint16_t r, uint16_t g, uint16_t b) {
                n += t[r].R < kDarkLimit && t[g].G < kDarkLimit && t[b].B < kDarkLimit;
            });
            dark[part] = n;
        });
    }
    uint64_t total = 0;
    for (uint64_t n : dark)
        total += n;
    mostlyDark = share(total) > 0.75;
    return true;
}

bool AdjustNegative(const AgArea& area, const DarkFloor& floor, MinMax& s)
{
    bool mostlyDark = false;
    if (!MostlyDark(area, s, floor, mostlyDark))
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
    if (mostlyDark)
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

    // Each part of the lines counts into its own block, from bounds a spread of lines suggests;
    // where fewer than k samples lay beyond one, everything is counted again from the full range.
    const parallel::Split split(area.lines(), area.lineGrain());
    const size_t perPart = 3 * kLevels;
    constexpr size_t kSeedBins = 3 * kLevels / 16;
    AgBlock<uint32_t> block(split.parts() * perPart + kSeedBins);
    if (!block)
        return kAgNotMeasured;
    // Negative film also counts the pixels at or above the seed's dark floor.
    const bool positive = IsPositive(*stats);
    Seed seed;
    const bool seeded = SeedBounds(area, block.get() + split.parts() * perPart, seed);
    DarkFloor floor;
    if (seeded && !positive) {
        floor = FloorOf(seed);
        floor.counted = true;
    }
    DarkFloor* counting = floor.counted ? &floor : nullptr;
    const uint32_t fullLow[3] = {kLevels - 1, kLevels - 1, kLevels - 1}, fullHigh[3] = {0, 0, 0};
    std::vector<AgTailCounts> parts;
    if (!seeded || !CountParts(area, split, block.get(), perPart, seed.low, seed.high, counting, parts))
        CountParts(area, split, block.get(), perPart, fullLow, fullHigh, counting, parts);

    MinMax s = *stats;
    for (int ch = 0; ch < 3; ++ch) {
        OrderStatistics(parts, ch, area.k, true, s.dwMin[ch], s.dwLow[ch]);
        if (s.dwLow[ch] == s.dwMin[ch])
            s.dwLow[ch] = s.dwMin[ch] + 1;
        OrderStatistics(parts, ch, area.k, false, s.dwMax[ch], s.dwHigh[ch]);
    }
    if (!positive && !AdjustNegative(area, floor, s))
        return kAgNotMeasured;
    *stats = s;
    return 0;
}
