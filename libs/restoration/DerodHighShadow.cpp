// Highlight/shadow balance (a linear stretch between levels found in the histograms) and
// shine higher (each channel's distance from luminance scaled by a fixed factor).

#include <cstring>

#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

uint32_t dwRGB_Hist[65536 * 3];

namespace {

constexpr uint32_t kNotFound = 0xFFFFFFFF;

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
    uint64_t total = 0;
    for (uint32_t i = lower; i <= upper; ++i)
        total += counter(i);

    Levels found{kNotFound, kNotFound};
    const uint64_t highTarget = uint64_t(DerodTrunc(total * highRate / 100.0));
    uint64_t running = 0;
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

} // namespace

uint32_t ViewHighShadowBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record,
                               uint32_t, const tagDEROD_IMAGE_INFO* area,
                               const uint8_t* areaPixels)
{
    const uint32_t levels = 1u << area->bBits;
    std::memset(dwRGB_Hist, 0, sizeof(uint32_t) * 3 * levels);
    for (uint32_t y = 0; y < area->dwHeight; ++y)
        for (uint32_t x = 0; x < area->dwWidth; ++x) {
            uint32_t rgb[3] = {};
            GetImagePixelValue(areaPixels, area, x, y, rgb);
            for (int c = 0; c < 3; ++c)
                ++dwRGB_Hist[size_t(rgb[c]) * 3 + c];
        }

    const uint32_t maxLevel = levels - 1;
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

uint32_t ExecHighShadowBalance(const tagDEROD_RC_BIT_INFO_DAT* r,
                               const tagDEROD_LINE_INFO* lineInfo, uint8_t* line)
{
    // In mode 0 the red entries serve all three channels.
    double shadow[3], outLow[3], outSpan[3], span[3];
    for (int c = 0; c < 3; ++c) {
        const int k = r->dwHighShadowMode == 0 ? 0 : c;
        shadow[c] = r->dwShadowRGB[k];
        outLow[c] = r->lOutLowRGB[k];
        outSpan[c] = double(r->lOutHighRGB[k]) - double(r->lOutLowRGB[k]);
        span[c] = double(uint32_t(r->dwHighRGB[k] - r->dwShadowRGB[k]));
    }
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        for (int c = 0; c < 3; ++c)
            rgb[c] = DerodLimit((rgb[c] - shadow[c]) * outSpan[c] / span[c] + outLow[c],
                                r->dwMaxLevel);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}

uint32_t ExecShineHigher(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                         uint8_t* line)
{
    const double shine[3] = {r->dShineRGB[0], r->dShineRGB[1], r->dShineRGB[2]};
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        double yuv[3];
        RGBtoYUV(rgb, yuv);
        const double y = yuv[0];
        for (int c = 0; c < 3; ++c) {
            const int64_t d = DerodTrunc(rgb[c] - y);
            const int64_t e = DerodTrunc(double(d) * shine[c]);
            const double back = double(e) + y;
            rgb[c] = back > 0.0 ? DerodLimit(back, r->dwMaxLevel) : 0;
        }
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
