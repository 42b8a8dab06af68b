// Highlight/shadow balance (a linear stretch between levels found in the histograms) and
// shine higher (each channel's distance from luminance scaled by a fixed factor).

#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/restoration/DerodApply.h"
#include "libs/restoration/DerodAreaScan.h"
#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

// Interleaved counters: level L of channel c sits at L * 3 + c, so 65536 levels of three channels
// fill it exactly. There is one buffer for the whole program; CountChannels clears and refills it,
// so the counts last only until the next analysis and two analyses must not overlap.
uint32_t dwRGB_Hist[65536 * 3];

namespace {

// Cannot collide with a real level, since those end at 65535.
constexpr uint32_t kNotFound = 0xFFFFFFFF;

// When FindLevels returns, shadow is always below high and neither exceeds maxLevel.
struct Levels {
    uint32_t high;
    uint32_t shadow;
};

// counter(level) is the count of one channel, or of all three in mode 0.
template <typename Counter>
Levels FindLevels(Counter counter, uint32_t lower, uint32_t upper, double highRate,
                  double shadowRate, uint32_t maxLevel)
{
    // The search range lies in the counted levels, whatever the parameters say.
    if (upper > maxLevel)
        upper = maxLevel;
    // The rates are percentages of the counts between lower and upper only; pixels outside that
    // range do not weigh in.
    uint64_t total = 0;
    for (uint32_t i = lower; i <= upper; ++i)
        total += counter(i);

    Levels found{kNotFound, kNotFound};
    // With 2000 counts and a rate of 0.5 the target is 10: high becomes the highest level that has
    // at least ten counts at or above it. A target of 0 is met at once, so high is then upper even
    // if that level is empty.
    const uint64_t highTarget = uint64_t(DerodTrunc(total * highRate / 100.0));
    uint64_t running = 0;
    // The test comes before the decrement, so a lower of 0 ends after level 0 instead of wrapping
    // round.
    for (uint32_t i = upper + 1; i-- > lower;) {
        running += counter(i);
        if (running >= highTarget) {
            found.high = i;
            break;
        }
    }
    const uint64_t shadowTarget = uint64_t(DerodTrunc(total * shadowRate / 100.0));
    running = 0;
    for (uint32_t i = lower; i <= upper; ++i) {
        running += counter(i);
        if (running >= shadowTarget) {
            found.shadow = i;
            break;
        }
    }
    // A walk that found nothing (an empty or inverted range, a rate above 100): full range.
    if (found.high == kNotFound)
        found.high = maxLevel;
    if (found.shadow == kNotFound)
        found.shadow = 0;

    // Levels that meet or cross are set one apart, keeping the range between them from being
    // empty. High 90 with shadow 120 gives 91 and 90; both at a maxLevel of 255 gives 255 and 254.
    if (found.high <= found.shadow) {
        if (found.high < maxLevel) {
            found.shadow = found.high;
            found.high = found.high + 1;
        } else {
            found.shadow = found.high - 1;
        }
    }
    return found;
}

// dwRGB_Hist over the first `levels` levels. Parts beyond the first count into histograms of
// their own, added in afterwards; when those cannot be had, one part counts everything.
void CountChannels(const tagDEROD_IMAGE_INFO& area, const uint8_t* pixels, uint32_t levels)
{
    const size_t counters = size_t(levels) * 3;
    // Only the levels in use are cleared, 768 counters at 8 bits; what lies above them may be left
    // from a deeper image.
    std::memset(dwRGB_Hist, 0, sizeof(uint32_t) * counters);
    parallel::Split split = AreaSplit(area);
    std::vector<uint32_t*> histograms{dwRGB_Hist};
    while (histograms.size() < split.parts()) {
        uint32_t* h = static_cast<uint32_t*>(std::calloc(counters, sizeof(uint32_t)));
        if (h == nullptr)
            break;
        histograms.push_back(h);
    }
    if (histograms.size() < split.parts()) {
        // Entry 0 is the global buffer and must not be freed, so this loop and the merge below
        // start at 1.
        for (size_t k = 1; k < histograms.size(); ++k)
            std::free(histograms[k]);
        histograms.resize(1);
        split = parallel::Split::Single(area.dwHeight);
    }
    ScanArea(split, area, pixels, histograms, [](uint32_t* h, const uint32_t rgb[3]) {
        for (int c = 0; c < 3; ++c)
            ++h[size_t(rgb[c]) * 3 + c];
    });
    for (size_t k = 1; k < histograms.size(); ++k) {
        for (size_t i = 0; i < counters; ++i)
            dwRGB_Hist[i] += histograms[k][i];
        std::free(histograms[k]);
    }
}

} // namespace

uint32_t ViewHighShadowBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record,
                               uint32_t, const tagDEROD_IMAGE_INFO* area,
                               const uint8_t* areaPixels)
{
    // 8 bits give 256 levels and 16 bits give 65536, the most dwRGB_Hist can hold; bBits must not
    // be larger.
    const uint32_t levels = 1u << area->bBits;
    CountChannels(*area, areaPixels, levels);

    const uint32_t maxLevel = levels - 1;
    // Mode 0 pools the channels and reads only the first rate of each kind, so all three get the
    // same pair of levels. In the other modes each channel is searched with its own rates.
    if (p->dwHighShadowMode == 0) {
        const Levels l = FindLevels(
            [](uint32_t i) {
                return uint64_t(dwRGB_Hist[i * 3]) + dwRGB_Hist[i * 3 + 1] +
                       dwRGB_Hist[i * 3 + 2];
            },
            p->dwLevelLower, p->dwLevelUpper, p->dHighRate[0], p->dShadowRate[0], maxLevel);
        for (int c = 0; c < 3; ++c) {
            record->dwHighRGB[c] = l.high;
            record->dwShadowRGB[c] = l.shadow;
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            const Levels l = FindLevels([c](uint32_t i) { return uint64_t(dwRGB_Hist[i * 3 + c]); },
                                        p->dwLevelLower, p->dwLevelUpper, p->dHighRate[c],
                                        p->dShadowRate[c], maxLevel);
            record->dwHighRGB[c] = l.high;
            record->dwShadowRGB[c] = l.shadow;
        }
    }
    return kDerodOK;
}

// Changes the line in place. The record's high and shadow levels must be filled before this, at
// the depth of the line.
uint32_t ExecHighShadowBalance(const tagDEROD_RC_BIT_INFO_DAT* r,
                               const tagDEROD_LINE_INFO* lineInfo, uint8_t* line)
{
    const HighShadowStretch stretch(*r);
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        for (int c = 0; c < 3; ++c)
            rgb[c] = stretch(c, rgb[c]);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}

uint32_t ExecShineHigher(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                         uint8_t* line)
{
    const ShineHigher shine(*r);
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        // Takes the three channels together, because the luminance they are measured against
        // depends on all of them.
        shine(rgb);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
