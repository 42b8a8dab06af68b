// Contrast balance: a power curve per channel, anchored at the upper bound, that carries the
// mean level of the middle tones to a target level.

#include <cmath>
#include <vector>

#include "libs/restoration/DerodApply.h"
#include "libs/restoration/DerodAreaScan.h"
#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodSteps.h"

namespace {

// Equal bounds do not count as off, yet no level lies strictly between them, so the analysis then
// goes on with a count of 0.
bool ContrastOff(uint32_t upper, uint32_t lower)
{
    return upper == 0 || upper < lower;
}

// Solves upper * (mean / upper) ^ g = target for g. With upper 256, mean 64 and target 128 this is
// log(0.5) / log(0.25) = 0.5. A mean equal to upper would divide by log(1) = 0, hence the early 1.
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
        // Conv_Dat_Bit recognises the negative mean and carries it over unscaled.
        record->dContrastMean = -1.0;
        for (int c = 0; c < 3; ++c)
            record->dContrastGamma[c] = -1.0;
        return kDerodOK;
    }

    struct Sums {
        double sum[3];
        uint64_t count;
    };
    const std::vector<Sums> parts =
        ScanArea(*area, areaPixels, Sums{}, [lower, upper](Sums& s, const uint32_t rgb[3]) {
            // A pixel counts only if its three channels all lie strictly between the bounds, so
            // one clipped channel drops the whole pixel.
            bool inside = true;
            for (int c = 0; c < 3; ++c)
                inside = inside && lower < rgb[c] && rgb[c] < upper;
            if (!inside)
                return;
            for (int c = 0; c < 3; ++c)
                s.sum[c] += rgb[c];
            ++s.count;
        });
    double sums[3] = {};
    uint64_t count = 0;
    for (const Sums& part : parts) {
        for (int c = 0; c < 3; ++c)
            sums[c] += part.sum[c];
        count += part.count;
    }

    uint32_t means[3];
    double targets[3];
    for (int c = 0; c < 3; ++c) {
        // Without middle tones the targets stand in for the means, so a per-channel exponent comes
        // out as 1 for a target above 0.
        means[c] = count == 0 ? p->dwContrastTargetRGB[c]
                              : static_cast<uint32_t>(sums[c] / double(count));
        targets[c] = p->dwContrastTargetRGB[c];
    }
    const double m = (double(means[0]) + means[1] + means[2]) / 3.0;

    // An image brighter than all three targets has them moved by its distance from mid-scale plus
    // the offset. At 8 bits, with offset 0, a mean of 140 moves a target of 100 to 100 + 140 - 128
    // = 112.
    if (targets[0] < m && targets[1] < m && targets[2] < m) {
        const double half = double((record->dwMaxLevel + 1) / 2);
        for (double& t : targets) {
            const double moved = double(DerodTrunc(t + p->dwContrastOffset + m - half));
            t = moved > 0.0 ? moved : 0.0;
        }
    }

    // One shared mean still gives three exponents when the targets differ.
    for (int c = 0; c < 3; ++c)
        record->dContrastGamma[c] =
            Exponent(targets[c], p->dwContrastPerChannel == 0 ? m : double(means[c]), upper);
    record->dContrastMean = m;
    return kDerodOK;
}

uint32_t ExecContrastBalance(const tagDEROD_RC_BIT_INFO_DAT* r, const tagDEROD_LINE_INFO* lineInfo,
                             uint8_t* line)
{
    const ContrastCurve curve(*r);
    // The line is corrected in place, so returning here leaves it as it came.
    if (curve.off())
        return kDerodOK;
    for (uint32_t x = 0; x < lineInfo->dwPixels; ++x) {
        uint32_t rgb[3] = {};
        GetLinePixelValue(line, lineInfo, x, rgb);
        for (int c = 0; c < 3; ++c)
            rgb[c] = curve(c, rgb[c]);
        SetLinePixelValue(line, lineInfo, x, rgb);
    }
    return kDerodOK;
}
