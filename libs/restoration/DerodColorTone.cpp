// Colour tone balance: the cast of each luminance level, measured and removed in 8-bit scale.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/restoration/DerodApply.h"
#include "libs/restoration/DerodAreaScan.h"
#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

namespace {

constexpr int kLevels = 256;
constexpr int kSmoothReach = 10;


int HueSector(int32_t hue)
{
    if (hue >= 31 && hue <= 90)
        return 0;
    if (hue >= 91 && hue <= 150)
        return 1;
    if (hue >= 151 && hue <= 210)
        return 2;
    if (hue >= 211 && hue <= 270)
        return 3;
    if (hue >= 271 && hue <= 330)
        return 4;
    return 5;  // reds and the hue 0 of grey pixels
}

// The hue sector of a pixel, from the hue RGBtoHLS gives it.
int HueSectorOf(const uint32_t rgb[3])
{
    const int32_t r = int32_t(rgb[0]), g = int32_t(rgb[1]), b = int32_t(rgb[2]);
    const int32_t mx = std::max(r, std::max(g, b));
    const int32_t mn = std::min(r, std::min(g, b));
    if (mx == mn)
        return HueSector(0);
    const int32_t span = mx - mn;
    int32_t hue;
    if (r == mx)
        hue = 60 * (g - b) / span;
    else if (g == mx)
        hue = 120 + 60 * (b - r) / span;
    else
        hue = 240 + 60 * (r - g) / span;
    // Within -60..300 here: one turn brings it into 0..359.
    if (hue < 0)
        hue += 360;
    return HueSector(hue);
}

// Sums of whole levels, held as integers: doubles would hold them exactly too.
struct LevelSums {
    uint64_t sum[kLevels][3];
    uint32_t count[kLevels];
};

// What one part of the area counts.
struct ToneCounts {
    LevelSums neutral;
    LevelSums other;
    uint32_t neutralTotal;
    uint32_t sectors[6];
};

} // namespace

uint32_t ViewColorToneBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record,
                              uint32_t, const tagDEROD_IMAGE_INFO* area,
                              const uint8_t* areaPixels)
{
    const double nu = p->dwNeutralU, nv = p->dwNeutralV;
    const int shift = area->bBits == 16 ? 8 : 0;
    std::vector<ToneCounts> parts =
        ScanArea(*area, areaPixels, ToneCounts{}, [&](ToneCounts& t, uint32_t rgb[3]) {
            for (int c = 0; c < 3; ++c)
                rgb[c] >>= shift;
            double yuv[3];
            RGBtoYUV(rgb, yuv);
            const int i = DerodLevel8(yuv[0]);
            const bool isNeutral = -nu < yuv[1] && yuv[1] < nu && -nv < yuv[2] && yuv[2] < nv;
            LevelSums& sums = isNeutral ? t.neutral : t.other;
            for (int c = 0; c < 3; ++c)
                sums.sum[i][c] += rgb[c];
            ++sums.count[i];
            t.neutralTotal += isNeutral;
            ++t.sectors[HueSectorOf(rgb)];
        });
    ToneCounts& all = parts[0];
    for (size_t k = 1; k < parts.size(); ++k) {
        for (int i = 0; i < kLevels; ++i)
            for (int c = 0; c < 3; ++c) {
                all.neutral.sum[i][c] += parts[k].neutral.sum[i][c];
                all.other.sum[i][c] += parts[k].other.sum[i][c];
            }
        for (int i = 0; i < kLevels; ++i) {
            all.neutral.count[i] += parts[k].neutral.count[i];
            all.other.count[i] += parts[k].other.count[i];
        }
        all.neutralTotal += parts[k].neutralTotal;
        for (int i = 0; i < 6; ++i)
            all.sectors[i] += parts[k].sectors[i];
    }
    LevelSums& neutral = all.neutral;
    LevelSums& other = all.other;
    const uint32_t neutralTotal = all.neutralTotal;
    const uint32_t* sectors = all.sectors;

    const double pixels = double(area->dwWidth) * double(area->dwHeight);
    const double neutralRate = neutralTotal * 100.0 / pixels;
    uint32_t sorted[6];
    std::memcpy(sorted, sectors, sizeof sorted);
    std::qsort(sorted, 6, sizeof sorted[0], Minus_DW);
    const double minorHueRate = (double(sorted[0]) + sorted[1] + sorted[2]) * 100.0 / pixels;
    const double chromaDiv =
        minorHueRate < double(p->dwExpRate) || neutralRate < double(p->dwNeutralLow)
            ? 1.0
            : minorHueRate / double(p->dwMinorHueDiv);

    const bool inNeutralBand =
        double(p->dwNeutralLow) <= neutralRate && neutralRate < double(p->dwNeutralHigh);
    if (!inNeutralBand)
        for (int i = 0; i < kLevels; ++i) {
            for (int c = 0; c < 3; ++c)
                other.sum[i][c] += neutral.sum[i][c];
            other.count[i] += neutral.count[i];
        }

    uint32_t table[kLevels][3] = {};
    uint64_t total = 0;
    double allSums[3] = {};
    for (int i = 0; i < kLevels; ++i) {
        total += other.count[i];
        for (int c = 0; c < 3; ++c) {
            allSums[c] += double(other.sum[i][c]);
            if (other.count[i] != 0)
                table[i][c] = static_cast<uint32_t>(double(other.sum[i][c]) / other.count[i]);
        }
    }
    if (total == 0)
        return kDerodFailure;

    if (p->dwToneSmooth != 0) {
        uint32_t smooth[kLevels][3];
        for (int i = 0; i < kLevels; ++i) {
            const int from = i - kSmoothReach < 0 ? 0 : i - kSmoothReach;
            const int to = i + kSmoothReach > kLevels - 1 ? kLevels - 1 : i + kSmoothReach;
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int k = from; k <= to; ++k)
                    sum += table[k][c];
                smooth[i][c] = sum / uint32_t(to - from + 1);
            }
        }
        std::memcpy(table, smooth, sizeof table);
    }

    record->dNeutralRate = neutralRate;
    record->dMinorHueRate = minorHueRate;
    record->dChromaDiv = chromaDiv;
    for (int c = 0; c < 3; ++c)
        record->dwMeanRGB[c] = static_cast<uint32_t>(allSums[c] / double(total));
    std::memcpy(record->dwToneRGB, table, sizeof table);
    return kDerodOK;
}

uint32_t ExecColorToneBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                              uint8_t* line)
{
    const ColorToneCorrection correct(*r);
    const bool deep = lineInfo->bBits == 16;
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        correct(rgb, deep);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
