// Contrast balance: a power curve per channel, anchored at the upper bound, that carries the
// mean level of the middle tones to a target level.

#include <cmath>

#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

namespace {

bool ContrastOff(uint32_t upper, uint32_t lower)
{
    return upper == 0 || upper < lower;
}

double Exponent(double target, double mean, double upper)
{
    if (mean == upper)
        return 1.0;
    return std::log(target / upper) / std::log(mean / upper);
}

} // namespace

uint32_t ViewContrastBalance(const tagDEROD_PARAM* p, tagDEROD_RC_BIT_INFO_DAT* record,
                             uint32_t, const tagDEROD_IMAGE_INFO* area,
                             const uint8_t* areaPixels)
{
    const uint32_t upper = p->dwContrastUpper, lower = p->dwContrastLower;
    if (ContrastOff(upper, lower)) {
        record->dContrastMean = -1.0;
        for (int c = 0; c < 3; ++c)
            record->dContrastGamma[c] = -1.0;
        return kDerodOK;
    }

    double sums[3] = {};
    uint64_t count = 0;
    for (uint32_t y = 0; y < area->dwHeight; ++y)
        for (uint32_t x = 0; x < area->dwWidth; ++x) {
            uint32_t rgb[3] = {};
            GetImagePixelValue(areaPixels, area, x, y, rgb);
            bool inside = true;
            for (uint32_t v : rgb)
                inside = inside && lower < v && v < upper;
            if (!inside)
                continue;
            for (int c = 0; c < 3; ++c)
                sums[c] += rgb[c];
            ++count;
        }

    uint32_t means[3];
    double targets[3];
    for (int c = 0; c < 3; ++c) {
        means[c] = count == 0 ? p->dwContrastTargetRGB[c]
                              : static_cast<uint32_t>(sums[c] / double(count));
        targets[c] = p->dwContrastTargetRGB[c];
    }
    const double m = (double(means[0]) + means[1] + means[2]) / 3.0;

    if (targets[0] < m && targets[1] < m && targets[2] < m) {
        const double half = double((record->dwMaxLevel + 1) / 2);
        for (double& t : targets) {
            const double moved = double(DerodTrunc(t + p->dwContrastOffset + m - half));
            t = moved > 0.0 ? moved : 0.0;
        }
    }

    for (int c = 0; c < 3; ++c)
        record->dContrastGamma[c] =
            Exponent(targets[c], p->dwContrastPerChannel == 0 ? m : double(means[c]), upper);
    record->dContrastMean = m;
    return kDerodOK;
}

uint32_t ExecContrastBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                             uint8_t* line)
{
    if (ContrastOff(r->dwContrastUpper, r->dwContrastLower))
        return kDerodOK;
    const double upper = r->dwContrastUpper;
    const double gamma[3] = {r->dContrastGamma[0], r->dContrastGamma[1], r->dContrastGamma[2]};
    auto curve = [&](uint32_t v, int c) {
        const double curved = upper * std::pow(v / upper, gamma[c]);
        return std::isnan(curved) ? v : DerodLimit(curved, r->dwMaxLevel);  // no curve: v stays
    };
    // At 8 bits the 256 levels of each channel are worked out once per line.
    uint8_t table[3][256];
    const bool tabled = lineInfo->bBits == 8 && lineInfo->dwPixels > 256;
    if (tabled)
        for (int c = 0; c < 3; ++c)
            for (uint32_t v = 0; v < 256; ++v)
                table[c][v] = static_cast<uint8_t>(curve(v, c));
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        for (int c = 0; c < 3; ++c)
            rgb[c] = tabled ? table[c][rgb[c] & 0xFF] : curve(rgb[c], c);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
