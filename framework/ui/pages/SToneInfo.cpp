/*
 * Checks tone settings field by field before they are used, and changes nothing. IsToneInfoSound
 * applies the small range tests to a whole record, channel by channel, and stops at the first
 * failure; the other public tests can also be called alone for a single group of values.
 */
#include "framework/ui/pages/SToneInfo.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr SInt32 kLevels = 256;
// Brightness and contrast in the windows' internal units, 128 neutral.
constexpr SInt32 kBriContMinimum = 1;
constexpr SInt32 kBriContMaximum = 255;
// Gammas are kept to hundredths; a little slack for the double's last bits.
constexpr double kGammaMinimum = 0.1 - 1e-9;
constexpr double kGammaMaximum = 10.0 + 1e-9;

bool IsLevel(SInt32 value) { return value >= 0 && value < kLevels; }
bool IsChannel(SInt32 channel) { return channel >= 0 && channel < kToneChannels; }
// Both comparisons are false for a NaN, so it is rejected too.
bool IsGamma(double gamma) { return gamma >= kGammaMinimum && gamma <= kGammaMaximum; }

}  // namespace

// Middle keeps at least 5 levels from either end: with black 0 and white 10 only middle 5 passes,
// and with white 9 none does.
bool AreTonePointsSound(SInt32 black, SInt32 middle, SInt32 white)
{
    return IsLevel(black) && IsLevel(middle) && IsLevel(white) && black + 10 <= white && black + 5 <= middle &&
           middle <= white - 5;
}

bool IsGreyBalanceSound(SInt32 balance) { return IsLevel(balance); }

bool IsCurveKindSound(UInt16 kind) { return kind >= kToneCurveStraight && kind <= kToneCurveCustom; }

// Needs two to kToneCurvePoints points with h strictly rising, so no two points share an input
// level; v may rise or fall.
bool AreCurvePointsSound(const Point* points, SInt32 count)
{
    if (!points || count < 2 || count > kToneCurvePoints)
        return false;
    for (SInt32 i = 0; i < count; ++i) {
        if (!IsLevel(points[i].h) || !IsLevel(points[i].v))
            return false;
        if (i > 0 && points[i].h <= points[i - 1].h)
            return false;
    }
    return true;
}

bool IsToneInfoSound(const SToneInfo& info)
{
    if ((info.kind != kToneInfoColor && info.kind != kToneInfoGray) || info.version != kToneInfoVersion)
        return false;
    // These serve as channel indices, so each must lie below kToneChannels.
    for (SInt32 channel : {info.briContChannel, info.gammaChannel, info.histogramChannel, info.afterChannel,
                           info.curveChannel})
        if (!IsChannel(channel))
            return false;
    for (int c = 0; c < kToneChannels; ++c) {
        if (info.brightness[c] < kBriContMinimum || info.brightness[c] > kBriContMaximum ||
            info.contrast[c] < kBriContMinimum || info.contrast[c] > kBriContMaximum)
            return false;
        if (!IsGamma(info.gamma[c]) || !IsGamma(info.reciprocalGamma[c]))
            return false;
        if (!AreTonePointsSound(info.black[c], info.middle[c], info.white[c]) ||
            !IsGreyBalanceSound(info.greyBalance[c]))
            return false;
        // The count is checked inside AreCurvePointsSound before any point is read.
        if (!IsCurveKindSound(info.curveKind[c]) || !AreCurvePointsSound(info.points[c], info.pointCount[c]))
            return false;
    }
    return true;
}
