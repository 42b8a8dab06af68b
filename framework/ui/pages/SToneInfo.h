// The tone record: every setting of the six tone windows in one 448-byte block, host order in
// memory (the tone files, the settings file and the preview cache keep the marked fields
// big-endian; the tone section converts them). Channels are 0 master, 1 red, 2 green, 3 blue.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>

inline constexpr OSType kToneInfoColor = 'ColO';
inline constexpr OSType kToneInfoGray = 'GraY';
inline constexpr UInt32 kToneInfoVersion = 16;
inline constexpr int kToneChannels = 4;
inline constexpr int kToneCurvePoints = 15;
// The tone curve window's kinds: the straight line, three presets, and the user's own curve.
inline constexpr UInt16 kToneCurveStraight = 1;
inline constexpr UInt16 kToneCurveCustom = 5;

// The doubles sit at offsets that are multiples of 4 only, as in the stored record.
#pragma pack(push, 4)
struct SToneInfo {
    OSType kind;                 // 'ColO' in the colour modes, 'GraY' otherwise
    UInt32 version;              // 16
    UInt32 reserved;             // belongs to the image the record came from
    SInt32 briContChannel;       // brightness and contrast window
    SInt32 brightness[kToneChannels];
    SInt32 contrast[kToneChannels];
    SInt32 gammaChannel;         // gamma window
    double gamma[kToneChannels];
    SInt32 histogramChannel;     // histogram window
    SInt32 black[kToneChannels];
    SInt32 middle[kToneChannels];
    SInt32 white[kToneChannels];
    SInt32 greyBalance[kToneChannels];
    SInt32 afterChannel;         // histogram-after-adjustment window
    SInt32 curveChannel;         // tone-curve window
    Point points[kToneChannels][kToneCurvePoints];  // (v output, h input), 0 to 255
    UInt16 pointCount[kToneChannels];
    UInt16 curveKind[kToneChannels];
    double reciprocalGamma[kToneChannels];
};
#pragma pack(pop)

static_assert(sizeof(SToneInfo) == 448);
static_assert(offsetof(SToneInfo, briContChannel) == 12 && offsetof(SToneInfo, brightness) == 16 &&
              offsetof(SToneInfo, contrast) == 32 && offsetof(SToneInfo, gammaChannel) == 48 &&
              offsetof(SToneInfo, gamma) == 52 && offsetof(SToneInfo, histogramChannel) == 84 &&
              offsetof(SToneInfo, black) == 88 && offsetof(SToneInfo, middle) == 104 &&
              offsetof(SToneInfo, white) == 120 && offsetof(SToneInfo, greyBalance) == 136 &&
              offsetof(SToneInfo, afterChannel) == 152 && offsetof(SToneInfo, curveChannel) == 156 &&
              offsetof(SToneInfo, points) == 160 && offsetof(SToneInfo, pointCount) == 400 &&
              offsetof(SToneInfo, curveKind) == 408 && offsetof(SToneInfo, reciprocalGamma) == 416);

// What a sound record holds; the tone section refuses any other record, and the windows keep
// their own values in place of a channel's that would break them.
//   black, middle and white points: black + 10 <= white, black + 5 <= middle <= white - 5, all
//   within 0 to 255 (so that no "white - 10" of an unsigned level can wrap);
//   grey balance, brightness and contrast within their ranges; gammas within 0.1 to 10;
//   curve kinds 1 to 5, and curves of 2 to 15 points on 0 to 255 with rising inputs;
//   every window's channel 0 to 3.
bool AreTonePointsSound(SInt32 black, SInt32 middle, SInt32 white);
bool IsGreyBalanceSound(SInt32 balance);
bool IsCurveKindSound(UInt16 kind);
bool AreCurvePointsSound(const Point* points, SInt32 count);
bool IsToneInfoSound(const SToneInfo& info);
