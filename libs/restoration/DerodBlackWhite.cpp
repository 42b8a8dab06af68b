// Black and white balance: neutralise the darkest and the brightest part of the image by
// shifting (black) or scaling (white) red and blue against green, in the record's own scale.

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

namespace {

constexpr uint32_t kHistogramLevels = 65536;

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

struct Selection {
    double sum[3] = {};
    double ratio[3] = {};  // sums of R / Y, G / Y, B / Y
    uint64_t count = 0;

    void Add(const uint32_t rgb[3], bool withRatios)
    {
        for (int c = 0; c < 3; ++c)
            sum[c] += rgb[c];
        if (withRatios) {
            const double y = LuminanceOf(rgb);
            if (y != 0.0)
                for (int c = 0; c < 3; ++c)
                    ratio[c] += rgb[c] / y;
        }
        ++count;
    }
    void Mean(uint32_t out[3], uint64_t divisor) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = divisor == 0 ? 0 : static_cast<uint32_t>(sum[c] / double(divisor));
    }
};

template <typename Visit>
void ForEachPixel(const tagDEROD_IMAGE_INFO* area, const uint8_t* pixels, Visit visit)
{
    for (uint32_t y = 0; y < area->dwHeight; ++y)
        for (uint32_t x = 0; x < area->dwWidth; ++x) {
            uint32_t rgb[3] = {};
            GetImagePixelValue(pixels, area, x, y, rgb);
            visit(rgb);
        }
}

// Red and blue no further from green than the deviations, then within the level range.
void LimitAroundGreen(uint32_t rgb[3], uint32_t devR, uint32_t devB, uint32_t maxLevel)
{
    const uint64_t g = rgb[1];
    if (rgb[0] > g + devR)
        rgb[0] = uint32_t(g + devR);
    if (rgb[2] > g + devB)
        rgb[2] = uint32_t(g + devB);
    if (g >= devR && rgb[0] < g - devR)
        rgb[0] = uint32_t(g - devR);
    if (g >= devB && rgb[2] < g - devB)
        rgb[2] = uint32_t(g - devB);
    if (rgb[0] > maxLevel)
        rgb[0] = maxLevel;
    if (rgb[2] > maxLevel)
        rgb[2] = maxLevel;
}

double Gain(double numerator, double denominator)
{
    const double gain = numerator / denominator;
    if (std::isnan(gain))
        return 1.0;  // 0 / 0: nothing to steer
    return gain > 10.0 ? 10.0 : gain < 0.0 ? 0.0 : gain;
}

} // namespace

uint32_t ViewBlackBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record, uint32_t,
                          const tagDEROD_IMAGE_INFO* area, const uint8_t* areaPixels)
{
    uint32_t* histogram = DerodAllocHistogram();
    if (histogram == nullptr)
        return kDerodFailure;
    const uint32_t levels = 1u << area->bBits;
    const double pixels = double(area->dwWidth) * double(area->dwHeight);

    Selection dark;
    ForEachPixel(area, areaPixels, [&](const uint32_t rgb[3]) {
        ++histogram[LevelOf(rgb, levels - 1)];
        if (rgb[0] <= p->dwBlackLevel && rgb[1] <= p->dwBlackLevel && rgb[2] <= p->dwBlackLevel)
            dark.Add(rgb, false);
    });

    uint32_t black[3];
    if (dark.count * 100.0 / pixels >= double(p->dwBlackRate)) {
        dark.Mean(black, dark.count);
    } else {
        uint32_t level = levels;
        uint64_t running = 0;
        for (uint32_t i = 0; i < levels; ++i) {
            running += histogram[i];
            if (running * 100.0 / pixels > double(p->dwBlackCumRate)) {
                level = i;
                break;
            }
        }
        Selection low;
        ForEachPixel(area, areaPixels, [&](const uint32_t rgb[3]) {
            if (LevelOf(rgb, levels - 1) <= level)
                low.Add(rgb, false);
        });
        low.Mean(black, running);
    }
    LimitAroundGreen(black, p->dwBlackDevR, p->dwBlackDevB, record->dwMaxLevel);
    std::memcpy(record->dwBlackRGB, black, sizeof black);
    DerodFreeHistogram(histogram);
    return kDerodOK;
}

uint32_t ViewWhiteBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record, uint32_t,
                          const tagDEROD_IMAGE_INFO* area, const uint8_t* areaPixels)
{
    uint32_t* histogram = DerodAllocHistogram();
    if (histogram == nullptr)
        return kDerodFailure;
    const uint32_t levels = 1u << area->bBits;
    const double pixels = double(area->dwWidth) * double(area->dwHeight);

    Selection white;
    ForEachPixel(area, areaPixels, [&](const uint32_t rgb[3]) {
        ++histogram[LevelOf(rgb, levels - 1)];
        if (rgb[0] >= p->dwWhiteLevel && rgb[1] >= p->dwWhiteLevel && rgb[2] >= p->dwWhiteLevel)
            white.Add(rgb, true);
    });

    uint32_t point[3];
    Selection chosen = white;
    if (white.count * 100.0 / pixels >= double(p->dwWhiteRate)) {
        white.Mean(point, white.count);
    } else {
        uint32_t level = 0;
        uint64_t running = 0;
        for (uint32_t i = levels; i-- > 0;) {
            running += histogram[i];
            level = i;
            if (running * 100.0 / pixels > double(p->dwWhiteCumRate))
                break;
        }
        chosen = Selection{};
        ForEachPixel(area, areaPixels, [&](const uint32_t rgb[3]) {
            if (LevelOf(rgb, levels - 1) >= level)
                chosen.Add(rgb, true);
        });
        chosen.Mean(point, running);
    }
    LimitAroundGreen(point, p->dwWhiteDevR, p->dwWhiteDevB, record->dwMaxLevel);

    double gainR = 1.0, gainB = 1.0;
    if (chosen.ratio[0] != 0.0 && chosen.ratio[2] != 0.0) {
        const double yw = double(DerodTrunc(LuminanceOf(point)));
        const double g2 = 2.0 * point[1];
        gainR = Gain(g2 + yw * (p->dWhiteTintA + p->dWhiteTintB), 2.0 * point[0]);
        gainB = Gain(g2 + yw * (p->dWhiteTintA - p->dWhiteTintB), 2.0 * point[2]);
    }
    record->dWhiteGainR = gainR;
    record->dWhiteGainB = gainB;
    DerodFreeHistogram(histogram);
    return kDerodOK;
}

uint32_t ExecBlackBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                          uint8_t* line)
{
    const int64_t gb = r->dwBlackRGB[1];
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        for (int c : {0, 2}) {
            const int64_t shifted = int64_t(rgb[c]) + gb - int64_t(r->dwBlackRGB[c]);
            rgb[c] = shifted <= 0 ? 0
                     : shifted > int64_t(r->dwMaxLevel) ? r->dwMaxLevel
                                                         : uint32_t(shifted);
        }
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}

uint32_t ExecWhiteBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                          uint8_t* line)
{
    const double gainR = r->dWhiteGainR, gainB = r->dWhiteGainB;
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        rgb[0] = DerodLimit(rgb[0] * gainR, r->dwMaxLevel);
        rgb[2] = DerodLimit(rgb[2] * gainB, r->dwMaxLevel);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
