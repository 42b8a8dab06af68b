// Black and white balance: neutralise the darkest and the brightest part of the image by
// shifting (black) or scaling (white) red and blue against green, in the record's own scale.

#include <cmath>
#include <cstring>
#include <vector>

#include "libs/restoration/DerodApply.h"
#include "libs/restoration/DerodAreaScan.h"
#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

namespace {

// The luminance is cut to a whole number and held within 0..top, so the result can index a
// histogram of top + 1 entries. The signed 64-bit step lets a slightly negative luminance be seen
// as such before it becomes unsigned.
uint32_t LevelOf(const uint32_t rgb[3], uint32_t top)
{
    double yuv[3];
    RGBtoYUV(rgb, yuv);
    const int64_t i = DerodTrunc(yuv[0]);
    return i < 0 ? 0 : i > int64_t(top) ? top : uint32_t(i);
}

double LuminanceOf(const uint32_t rgb[3])
{
    double yuv[3];
    RGBtoYUV(rgb, yuv);
    return yuv[0];
}

// A running total that one part of the area fills by Add and that Merge joins with those of the
// other parts once the scan is over.
struct Selection {
    double sum[3] = {};
    double ratio[3] = {};  // sums of R / Y, G / Y, B / Y: only ever tested against 0
    uint64_t count = 0;

    void Add(const uint32_t rgb[3], bool withRatios)
    {
        for (int c = 0; c < 3; ++c)
            sum[c] += rgb[c];
        if (withRatios) {
            const double y = LuminanceOf(rgb);
            // A pixel of zero luminance is left out of the ratios: 0 / 0 would put a NaN into the
            // sum, and a NaN compares as different from 0.
            if (y != 0.0)
                for (int c = 0; c < 3; ++c)
                    ratio[c] += rgb[c] / y;
        }
        ++count;
    }
    void Merge(const Selection& other)
    {
        for (int c = 0; c < 3; ++c) {
            sum[c] += other.sum[c];
            ratio[c] += other.ratio[c];
        }
        count += other.count;
    }
    // The divisor comes from the caller rather than from `count`, because a selection made by
    // LevelSums::Between leaves its count at 0. The mean is cut, not rounded, and a divisor of 0
    // gives black.
    void Mean(uint32_t out[3], uint64_t divisor) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = divisor == 0 ? 0 : static_cast<uint32_t>(sum[c] / double(divisor));
    }
};

// One level histogram per part of the area, had on the calling thread from the allocator.
class PartHistograms {
public:
    explicit PartHistograms(size_t parts)
    {
        // Allocation stops at the first failure. The null entry stays in the vector, which the
        // destructor allows for, but ok() has to be asked before any part is used.
        for (size_t i = 0; i < parts && m_ok; ++i) {
            m_histograms.push_back(DerodAllocHistogram());
            m_ok = m_histograms.back() != nullptr;
        }
    }
    ~PartHistograms()
    {
        for (uint32_t* h : m_histograms)
            if (h)
                DerodFreeHistogram(h);
    }
    // The object owns its histograms, so a copy would free them a second time.
    PartHistograms(const PartHistograms&) = delete;
    PartHistograms& operator=(const PartHistograms&) = delete;

    bool ok() const { return m_ok; }
    uint32_t* operator[](size_t part) const { return m_histograms[part]; }
    // Every part's counts added into the first part's histogram, which it returns.
    uint32_t* Merged(uint32_t levels) const
    {
        // The first part's histogram is changed in place, so a second call would add the other
        // parts again. The returned pointer lasts as long as this object.
        for (size_t k = 1; k < m_histograms.size(); ++k)
            for (uint32_t i = 0; i < levels; ++i)
                m_histograms[0][i] += m_histograms[k][i];
        return m_histograms[0];
    }

private:
    std::vector<uint32_t*> m_histograms;
    bool m_ok = true;
};

// What one part writes to during the first pass. The two pointers are borrowed from PartHistograms
// and LevelSums, which must outlive the scan; the selection is its own.
struct Counted {
    uint32_t* histogram;
    uint64_t* levelSums;  // per level the sums of its pixels' channels, or null
    Selection selection;
};

// The channel sums of the pixels at each level, for depths whose levels are few enough that
// the first pass can keep them: a selection by level then needs no second pass.
class LevelSums {
public:
    LevelSums(uint32_t levels, size_t parts)
        : m_levels(levels), m_sums(levels <= 256 ? size_t(levels) * 3 * parts : 0)
    {
    }
    bool kept() const { return !m_sums.empty(); }
    // Part k starts at entry k * levels * 3, so parts write to separate ranges and need no lock.
    // With 256 levels, part 1 starts at 768.
    uint64_t* part(size_t k) { return kept() ? &m_sums[k * m_levels * 3] : nullptr; }
    // The pixels of levels from..to (whole numbers, so doubles hold the sums exactly). A
    // channel's ratio sum is non-zero exactly when some pixel has a non-zero value there.
    Selection Between(uint32_t from, uint32_t to, size_t parts) const
    {
        uint64_t total[3] = {};
        // `to` may be one past the last level, as the black search passes it when its rate is not
        // reached; the second test then ends the loop at the last level. In part 1 of 256 levels,
        // green of level 2 is entry (256 + 2) * 3 + 1 = 775.
        for (size_t k = 0; k < parts; ++k)
            for (uint32_t l = from; l <= to && l < m_levels; ++l)
                for (int c = 0; c < 3; ++c)
                    total[c] += m_sums[(k * m_levels + l) * 3 + c];
        Selection s;
        for (int c = 0; c < 3; ++c) {
            s.sum[c] = double(total[c]);
            s.ratio[c] = total[c] != 0 ? 1.0 : 0.0;
        }
        return s;
    }

private:
    uint32_t m_levels;
    std::vector<uint64_t> m_sums;
};

Selection Total(const std::vector<Counted>& parts)
{
    Selection all;
    for (const Counted& p : parts)
        all.Merge(p.selection);
    return all;
}

// The pixels whose level passes `take`, in a second pass.
template <typename Take>
Selection SelectByLevel(const tagDEROD_IMAGE_INFO* area, const uint8_t* pixels, uint32_t top,
                        bool withRatios, Take take)
{
    const std::vector<Selection> parts =
        ScanArea(*area, pixels, Selection{}, [&](Selection& s, const uint32_t rgb[3]) {
            if (take(LevelOf(rgb, top)))
                s.Add(rgb, withRatios);
        });
    Selection all;
    for (const Selection& p : parts)
        all.Merge(p);
    return all;
}

// The first pass of both analyses: every pixel into the level histogram, and the pixels that
// `threshold` takes into the selection. Null when a histogram cannot be had.
template <typename Threshold>
uint32_t* CountLevels(const tagDEROD_IMAGE_INFO* area, const uint8_t* pixels,
                      const PartHistograms& histograms, const parallel::Split& split,
                      bool withRatios, Threshold threshold, Selection* selected,
                      LevelSums* levelSums)
{
    if (!histograms.ok())
        return nullptr;
    const uint32_t levels = 1u << area->bBits;
    std::vector<Counted> parts(split.parts());
    for (size_t k = 0; k < parts.size(); ++k) {
        parts[k].histogram = histograms[k];
        parts[k].levelSums = levelSums->part(k);
    }
    ScanArea(split, *area, pixels, parts, [&](Counted& part, const uint32_t rgb[3]) {
        // The histogram goes by luminance, while `threshold` looks at the three channels
        // themselves, so the two groupings of pixels are independent.
        const uint32_t level = LevelOf(rgb, levels - 1);
        ++part.histogram[level];
        if (part.levelSums)
            for (int c = 0; c < 3; ++c)
                part.levelSums[level * 3 + c] += rgb[c];
        if (threshold(rgb))
            part.selection.Add(rgb, withRatios);
    });
    *selected = Total(parts);
    return histograms.Merged(levels);
}

// Red and blue no further from green than the deviations, then within the level range.
void LimitAroundGreen(uint32_t rgb[3], uint32_t devR, uint32_t devB, uint32_t maxLevel)
{
    // Green is the fixed reference and is held in 64 bits so that adding a deviation cannot wrap.
    // With deviations of 10, {120, 100, 70} becomes {110, 100, 90}.
    const uint64_t g = rgb[1];
    if (rgb[0] > g + devR)
        rgb[0] = uint32_t(g + devR);
    if (rgb[2] > g + devB)
        rgb[2] = uint32_t(g + devB);
    // The lower limit is skipped when the deviation is larger than green: the subtraction would
    // wrap, and no level lies below zero anyway.
    if (g >= devR && rgb[0] < g - devR)
        rgb[0] = uint32_t(g - devR);
    if (g >= devB && rgb[2] < g - devB)
        rgb[2] = uint32_t(g - devB);
    // This comes last because green plus a deviation can lie above the range: 250 + 10 is cut to
    // 255 at 8 bits.
    if (rgb[0] > maxLevel)
        rgb[0] = maxLevel;
    if (rgb[2] > maxLevel)
        rgb[2] = maxLevel;
}

// Holds a gain within 0..10. A positive value over 0 gives infinity and so ends at 10, and 21 / 2
// = 10.5 is cut to 10 as well.
double Gain(double numerator, double denominator)
{
    const double gain = numerator / denominator;
    if (std::isnan(gain))
        return 1.0;  // 0 / 0: nothing to steer
    return gain > 10.0 ? 10.0 : gain < 0.0 ? 0.0 : gain;
}

} // namespace

// The black point is the mean of the pixels whose three channels are at or below the black level,
// if they make up enough of the area. Otherwise it is the mean of the darkest luminance levels,
// taken until their share passes the cumulative rate. The record's dwMaxLevel must be set
// beforehand, since the limit around green uses it.
uint32_t ViewBlackBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record, uint32_t,
                          const tagDEROD_IMAGE_INFO* area, const uint8_t* areaPixels)
{
    const parallel::Split split = AreaSplit(*area);
    const PartHistograms histograms(split.parts());
    const uint32_t levels = 1u << area->bBits;
    const double pixels = double(area->dwWidth) * double(area->dwHeight);
    const uint32_t threshold = p->dwBlackLevel;
    Selection dark;
    LevelSums levelSums(levels, split.parts());
    const uint32_t* histogram = CountLevels(
        area, areaPixels, histograms, split, false,
        [threshold](const uint32_t rgb[3]) {
            return rgb[0] <= threshold && rgb[1] <= threshold && rgb[2] <= threshold;
        },
        &dark, &levelSums);
    if (histogram == nullptr)
        return kDerodFailure;

    uint32_t black[3];
    // The rates are percentages of the area: 50 dark pixels of 1000 meet a rate of 5. With a rate
    // of 0 and no dark pixel this branch is still taken, and Mean gives black for the zero count.
    if (dark.count * 100.0 / pixels >= double(p->dwBlackRate)) {
        dark.Mean(black, dark.count);
    } else {
        // One past the last level, kept if the rate is not passed; the selection below then takes
        // in the whole histogram, and `running` counts the same pixels.
        uint32_t level = levels;
        uint64_t running = 0;
        for (uint32_t i = 0; i < levels; ++i) {
            running += histogram[i];
            // The level that passes the rate is taken whole. Of 1000 pixels with a rate of 1,
            // levels holding 4, 6 and 5 give 0.4, 1.0 and 1.5 percent, so the search stops at the
            // third and the mean is over 15 pixels.
            if (running * 100.0 / pixels > double(p->dwBlackCumRate)) {
                level = i;
                break;
            }
        }
        const Selection darkest =
            levelSums.kept() ? levelSums.Between(0, level, split.parts())
                             : SelectByLevel(area, areaPixels, levels - 1, false,
                                             [level](uint32_t l) { return l <= level; });
        darkest.Mean(black, running);
    }
    LimitAroundGreen(black, p->dwBlackDevR, p->dwBlackDevB, record->dwMaxLevel);
    std::memcpy(record->dwBlackRGB, black, sizeof black);
    return kDerodOK;
}

// Mirrors the black analysis from the bright end, with ratios gathered as well, and turns the
// white point into gains for red and blue instead of storing the point.
uint32_t ViewWhiteBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record, uint32_t,
                          const tagDEROD_IMAGE_INFO* area, const uint8_t* areaPixels)
{
    const parallel::Split split = AreaSplit(*area);
    const PartHistograms histograms(split.parts());
    const uint32_t levels = 1u << area->bBits;
    const double pixels = double(area->dwWidth) * double(area->dwHeight);
    const uint32_t threshold = p->dwWhiteLevel;
    Selection white;
    LevelSums levelSums(levels, split.parts());
    const uint32_t* histogram = CountLevels(
        area, areaPixels, histograms, split, true,
        [threshold](const uint32_t rgb[3]) {
            return rgb[0] >= threshold && rgb[1] >= threshold && rgb[2] >= threshold;
        },
        &white, &levelSums);
    if (histogram == nullptr)
        return kDerodFailure;

    uint32_t point[3];
    // Follows whichever group of pixels gives the white point, so that the ratio test further down
    // speaks of the same pixels.
    Selection chosen = white;
    if (white.count * 100.0 / pixels >= double(p->dwWhiteRate)) {
        white.Mean(point, white.count);
    } else {
        uint32_t level = 0;
        uint64_t running = 0;
        // The test comes before the decrement takes effect in the body, so the unsigned index runs
        // from levels - 1 down to 0 and stops there. If the rate is not passed, level ends at 0
        // and the whole histogram is used.
        for (uint32_t i = levels; i-- > 0;) {
            running += histogram[i];
            level = i;
            if (running * 100.0 / pixels > double(p->dwWhiteCumRate))
                break;
        }
        chosen = levelSums.kept()
                     ? levelSums.Between(level, levels - 1, split.parts())
                     : SelectByLevel(area, areaPixels, levels - 1, true,
                                     [level](uint32_t l) { return l >= level; });
        chosen.Mean(point, running);
    }
    LimitAroundGreen(point, p->dwWhiteDevR, p->dwWhiteDevB, record->dwMaxLevel);

    double gainR = 1.0, gainB = 1.0;
    // Without any red or without any blue in the chosen pixels both gains stay at 1, as scaling
    // cannot bring up a channel that is 0.
    if (chosen.ratio[0] != 0.0 && chosen.ratio[2] != 0.0) {
        const double yw = double(DerodTrunc(LuminanceOf(point)));
        const double g2 = 2.0 * point[1];
        // With both tints at 0 a gain is simply green over the channel: for a point of {200, 220,
        // 210}, red gets 440 / 400 = 1.1. For positive values, tint A raises both gains, while
        // tint B raises red and lowers blue.
        gainR = Gain(g2 + yw * (p->dWhiteTintA + p->dWhiteTintB), 2.0 * point[0]);
        gainB = Gain(g2 + yw * (p->dWhiteTintA - p->dWhiteTintB), 2.0 * point[2]);
    }
    record->dWhiteGainR = gainR;
    record->dWhiteGainB = gainB;
    return kDerodOK;
}

uint32_t ExecBlackBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                          uint8_t* line)
{
    // Pixels are read from and written back to the same buffer, which works because a pixel's
    // result depends on no other pixel.
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        for (int c = 0; c < 3; ++c)
            rgb[c] = BlackBalanced(*r, c, rgb[c]);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}

uint32_t ExecWhiteBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                          uint8_t* line)
{
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        for (int c = 0; c < 3; ++c)
            rgb[c] = WhiteBalanced(*r, c, rgb[c]);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
