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
