// Gains and tone tables of one film frame: the entry of the library.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "libs/gradation/AgGammaTables.h"
#include "libs/gradation/AgParam.h"
#include "libs/gradation/Wexlow.h"

namespace {

constexpr int kDigitalWord[3] = {kAgWordDigitalR, kAgWordDigitalG, kAgWordDigitalB};
constexpr int kFrontEndWord[3] = {kAgWordFrontEndR, kAgWordFrontEndG, kAgWordFrontEndB};

// The fallback when no gains can be worked out: both tables pass levels through, and the return
// value is the same 0 as after a full run. The record stays as it was, since AgFuncV6 writes to it
// only after its last fallback.
int32_t Identity(RGBSET* scanTable, RGBSET* previewTable)
{
    AgIdentityTables(scanTable, previewTable);
    return 0;
}

// Rounds down, so a gain below one step becomes 0, which AgFuncV6 checks for in the limit.
double RoundDownToStep(double gain)
{
    return std::floor(gain / gdGainStep) * gdGainStep;
}

// Truncates a level scaled by a gain factor; absurd record gains could push it past 32 bits.
uint32_t ScaledLevel(uint32_t level, double factor)
{
    const double v = level * factor;
    return v < 4294967295.0 ? static_cast<uint32_t>(v) : 0xFFFFFFFF;
}

int32_t AgFuncV6(const uint16_t* image, const IMAGE_INFO* info, tagsAgData* agData,
                 RGBSET* scanTable, RGBSET* previewTable, const uint8_t* mode, uint8_t levelScale,
                 uint16_t baseR, uint16_t baseG, uint16_t baseB)
{
    LoadParam();
    if (scanTable == nullptr || previewTable == nullptr || image == nullptr || info == nullptr ||
        agData == nullptr || levelScale == 0)
        return Identity(scanTable, previewTable);

    const bool negative = info->sNegative != 0;
    MinMax measured{};
    const uint32_t bases[3] = {baseR, baseG, baseB};
    for (int c = 0; c < 3; ++c)
        measured.dwBase[c] = negative ? bases[c] : kAgNoBase;
    if (CalcMinMax(image, info, &measured) != 0)
        return Identity(scanTable, previewTable);

    // The channels of a positive share their largest maximum, so no tone table stretches one
    // channel more than another. The floor gdwMinimumMaximum bounds the gain a dark frame can ask
    // for.
    if (!negative) {
        const uint32_t common = std::max({measured.dwMax[0], measured.dwMax[1],
                                          measured.dwMax[2], gdwMinimumMaximum});
        std::fill(measured.dwMax, measured.dwMax + 3, common);
    }
    // Brings the levels to a scale of 100: with levelScale 50, a level of 20000 becomes 40000. The
    // result is truncated, so a level of 1 at levelScale 200 becomes 0.
    for (uint32_t* levels : {measured.dwMin, measured.dwLow, measured.dwHigh, measured.dwMax})
        for (int c = 0; c < 3; ++c)
            levels[c] = static_cast<uint32_t>(uint64_t(levels[c]) * 100 / levelScale);

    bool anyHighZero = false, allLowZero = true, allHighFull = true, anyMaxZero = false;
    for (int c = 0; c < 3; ++c) {
        anyHighZero = anyHighZero || measured.dwHigh[c] == 0;
        allLowZero = allLowZero && measured.dwLow[c] == 0;
        allHighFull = allHighFull && measured.dwHigh[c] == 65535;
        anyMaxZero = anyMaxZero || measured.dwMax[c] == 0;
    }
    // A maximum scaled down to 0 has no needed gain.
    if (anyHighZero || (allLowZero && allHighFull) || anyMaxZero)
        return Identity(scanTable, previewTable);

    const uint16_t* words = agData->words;
    double oldDigital[3], oldFrontEnd[3];
    for (int c = 0; c < 3; ++c) {
        // Gains are stored times 4096, so a word of 6144 reads as 1.5. Zeros are refused because
        // both gains are divisors below.
        oldDigital[c] = words[kDigitalWord[c]] / kAgGainOne;
        oldFrontEnd[c] = words[kFrontEndWord[c]] / kAgGainOne;
        if (oldDigital[c] == 0.0 || oldFrontEnd[c] == 0.0)
            return Identity(scanTable, previewTable);
    }

    // The total gain each channel needs for its maximum to reach the target level.
    double total[3], candidate[3];
    const double limit = RoundDownToStep(words[kAgWordGainLimit] / kAgGainOne);
    if (limit == 0.0)  // a digital gain of 0 would black out the scan
        return Identity(scanTable, previewTable);
    for (int c = 0; c < 3; ++c) {
        // Dividing by the old gains gives the maximum at gain 1: 20000 measured at digital 2.0 and
        // front end 1.0 is 10000, so a target of 40000 would need 4.0. A maximum already above the
        // target keeps a total of 1.0.
        total[c] = std::max(1.0, gdTargetLevel / (measured.dwMax[c] / oldDigital[c] / oldFrontEnd[c]));
        candidate[c] = std::min(limit, RoundDownToStep(total[c]));
    }

    double digital[3];
    const bool common = mode == nullptr || *mode == 0;
    if (common) {
        const double cap = negative ? gdCommonCapNeg : gdCommonCapPos;
        // The smallest candidate serves all channels; one that needs more gets the rest from its
        // front end below.
        const double gain = std::min({candidate[0], candidate[1], candidate[2], cap});
        std::fill(digital, digital + 3, gain);
    } else {
        const double cap = negative ? gdSeparateCapNeg : gdSeparateCapPos;
        for (int c = 0; c < 3; ++c)
            digital[c] = std::min(candidate[c], cap);
    }

    double frontEnd[3];
    MinMax scan = measured;
    PixelD previewScale, scanScale;
    for (int c = 0; c < 3; ++c) {
        // The front end supplies what the digital gain leaves: a total of 3.0 with digital 2.0
        // asks for 1.5, which AFE_round turns into 208 / 138, about 1.507.
        frontEnd[c] = AFE_round(std::max(1.0, total[c] / digital[c]));
        // New overall gain over the old one, which turns measured levels into those expected at
        // the new gains.
        const double factor = digital[c] * frontEnd[c] / (oldDigital[c] * oldFrontEnd[c]);
        scan.dwMin[c] = ScaledLevel(measured.dwMin[c], factor);
        scan.dwLow[c] = ScaledLevel(measured.dwLow[c], factor);
        scan.dwHigh[c] = ScaledLevel(measured.dwHigh[c], factor);
        scan.dwMax[c] = ScaledLevel(measured.dwMax[c], factor);
        previewScale.d[c] = 100.0 / levelScale;
        // Grows by the same factor as the levels, so the negative curve, which divides levels by
        // this scale, keeps its shape in both tables.
        scanScale.d[c] = factor * 100.0 / levelScale;
    }

    if (negative) {
        CalcGammaTableNeg(previewTable, &measured, &previewScale);
        CalcGammaTableNeg(scanTable, &scan, &scanScale);
    } else {
        CalcGammaTablePos(previewTable, &measured);
        CalcGammaTablePos(scanTable, &scan);
    }

    uint16_t* out = agData->words;
    uint16_t largest = out[kAgWordFloor];
    for (int c = 0; c < 3; ++c) {
        out[kDigitalWord[c]] = static_cast<uint16_t>(digital[c] * kAgGainOne);
        largest = std::max(largest, out[kDigitalWord[c]]);
    }
    out[kAgWordLargestGain] = largest;
    for (int c = 0; c < 3; ++c)
        out[kFrontEndWord[c]] = static_cast<uint16_t>(frontEnd[c] * kAgGainOne);
    return 0;
}

}  // namespace

uint8_t DoAgFunc(const uint16_t* image, const IMAGE_INFO* info, tagsAgData* agData,
                 RGBSET* scanTable, RGBSET* previewTable, const SCAN_INFO*, uint32_t,
                 const uint8_t* mode, uint8_t levelScale, uint16_t baseR, uint16_t baseG,
                 uint16_t baseB)
{
    return static_cast<uint8_t>(AgFuncV6(image, info, agData, scanTable, previewTable, mode,
                                         levelScale, baseR, baseG, baseB) & 0xFF);
}

double AFE_round(double gain)
{
    // The negated comparison also turns a NaN into 1.
    if (!(gain >= 1.0))  // the front end has no gain below 1
        gain = 1.0;
    const int code = std::min(255, 283 - static_cast<int>(208.0 / gain));
    return 208.0 / (283 - code);
}

double Saturate(double value, uint16_t low, uint16_t high)
{
    // A NaN fails this comparison too and gives low.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
