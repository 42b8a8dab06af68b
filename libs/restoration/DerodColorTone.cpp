// Colour tone balance: the cast of each luminance level, measured and removed in 8-bit scale.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

namespace {

constexpr int kLevels = 256;
constexpr int kSmoothReach = 10;

int Level8(double y)
{
    const int64_t i = DerodTrunc(y);
    return i < 0 ? 0 : i > kLevels - 1 ? kLevels - 1 : int(i);
}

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

struct LevelSums {
    double sum[kLevels][3];
    uint32_t count[kLevels];
};

} // namespace

uint32_t ViewColorToneBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record,
                              uint32_t, const tagDEROD_IMAGE_INFO* area,
                              const uint8_t* areaPixels)
{
    static LevelSums neutral, other;  // 12 KB each; the library is not reentrant
    std::memset(&neutral, 0, sizeof neutral);
    std::memset(&other, 0, sizeof other);
    uint32_t neutralTotal = 0;
    uint32_t sectors[6] = {};
    const double nu = p->dwNeutralU, nv = p->dwNeutralV;
    const int shift = area->bBits == 16 ? 8 : 0;

    for (uint32_t y = 0; y < area->dwHeight; ++y)
        for (uint32_t x = 0; x < area->dwWidth; ++x) {
            uint32_t rgb[3] = {};
            GetImagePixelValue(areaPixels, area, x, y, rgb);
            for (uint32_t& v : rgb)
                v >>= shift;
            double yuv[3];
            RGBtoYUV(rgb, yuv);
            const int i = Level8(yuv[0]);
            const bool isNeutral = -nu < yuv[1] && yuv[1] < nu && -nv < yuv[2] && yuv[2] < nv;
            LevelSums& sums = isNeutral ? neutral : other;
            for (int c = 0; c < 3; ++c)
                sums.sum[i][c] += rgb[c];
            ++sums.count[i];
            if (isNeutral)
                ++neutralTotal;
            int32_t hls[3];
            RGBtoHLS(rgb, hls, 256);
            ++sectors[HueSector(hls[0])];
        }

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
            allSums[c] += other.sum[i][c];
            if (other.count[i] != 0)
                table[i][c] = static_cast<uint32_t>(other.sum[i][c] / other.count[i]);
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
    const bool deep = lineInfo->bBits == 16;
    const double nu = r->dwNeutralU, nv = r->dwNeutralV;
    const double neutralRate = r->dNeutralRate, minorHueRate = r->dMinorHueRate;
    const double chromaDiv = r->dChromaDiv;
    const bool inNeutralBand =
        double(r->dwNeutralLow) <= neutralRate && neutralRate < double(r->dwNeutralHigh);
    const bool fewNeutral = neutralRate < double(r->dwNeutralLow);
    double mean[3];
    RGBtoYUV(r->dwMeanRGB, mean);
    const double meanChroma = std::fabs(mean[1]) + std::fabs(mean[2]);
    // The cast of each level, as every pixel of that level computes it.
    double levelCast[kLevels][2];
    for (int i = 0; i < kLevels; ++i) {
        double cast[3];
        RGBtoYUV(r->dwToneRGB[i], cast);
        levelCast[i][0] = chromaDiv != 0.0 ? cast[1] / chromaDiv : 0.0;
        levelCast[i][1] = chromaDiv != 0.0 ? cast[2] / chromaDiv : 0.0;
    }

    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        double yuv[3];
        RGBtoYUV(rgb, yuv);
        if (deep)
            for (double& v : yuv)
                v /= 256.0;
        double& u = yuv[1];
        double& v = yuv[2];
        const double au = std::fabs(u), av = std::fabs(v);

        // A zero divisor leaves no cast to remove.
        double uc = levelCast[Level8(yuv[0])][0], vc = levelCast[Level8(yuv[0])][1];

        if (minorHueRate < double(r->dwBlendRate) && (uc != 0.0 || vc != 0.0)) {
            const double s = au + av;
            const double t = r->dBlendGain * (std::fabs(uc) + std::fabs(vc));
            if (s < t) {
                const double w = s / t;
                uc = w * uc + (1.0 - w) * u;
                vc = w * vc + (1.0 - w) * v;
            }
        }
        if (neutralRate < double(r->dwNeutralHigh)) {
            const double su = nu * r->dSuppressGain, sv = nv * r->dSuppressGain;
            if (au < su)
                uc *= au / su;
            if (av < sv)
                vc *= av / sv;
        }
        if (minorHueRate >= double(r->dwMeanRate) && fewNeutral) {
            const double q = meanChroma * r->dMeanGain;
            if (q <= au + av) {
                uc = 0.0;
                vc = 0.0;
            } else {
                const double k = 1.0 - (au + av) / q;
                uc *= k;
                vc *= k;
            }
        }
        if (minorHueRate >= double(r->dwExpRate) && fewNeutral) {
            if (u * uc < 0.0)
                uc *= std::exp(-au / std::fabs(uc));
            if (v * vc < 0.0)
                vc *= std::exp(-av / std::fabs(vc));
        }
        if (inNeutralBand) {
            uc *= 0.5;
            vc *= 0.5;
        }

        u -= uc;
        v -= vc;
        if (deep)
            for (double& c : yuv)
                c *= 256.0;
        for (int c = 1; c < 3; ++c) {
            if (yuv[c] < r->dMinChroma)
                yuv[c] = r->dMinChroma;
            if (yuv[c] > r->dMaxChroma)
                yuv[c] = r->dMaxChroma;
        }
        YUVtoRGB(yuv, rgb);
        for (uint32_t& c : rgb)
            if (c > r->dwMaxLevel)
                c = r->dwMaxLevel;
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
