// The scan-parameter block the scan procedures build and the chip driver's scan set-up reads:
// 84 bytes in host byte order, doubles on 4-byte boundaries.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>

#pragma pack(push, 4)
struct sUniScanParam {
    UInt16 left;    // 1/3200 inch, the calibrated origin added
    UInt16 width;   // pixels per line
    UInt16 top;     // 1/3200 inch from home, the calibrated origin added
    UInt16 reserved1;
    UInt32 lines;
    UInt16 xResolution;
    UInt16 yResolution;  // 66 and 133 stand for 200/3 and 400/3
    UInt8 colorMode;     // 1: one channel a pixel; else three
    UInt8 channel;       // of a one-channel scan; 3 with colour mode 1: grey from colour
    UInt8 bitsPerSample;  // 8 or 16
    UInt8 reserved2;
    double linePeriodMs;  // the largest of the three exposures
    double chipSettings[3];
    double channelTimesMs[3];  // red, green, blue
    UInt16 reserved3;
    UInt8 speed;  // the calibration class; to the chip an acceleration override (0: none)
    UInt8 dummyLines;
    UInt32 flags;  // single-bit switches, bits 31 down to 20 (kScanFlag...)
};
#pragma pack(pop)

static_assert(sizeof(sUniScanParam) == 84);
static_assert(offsetof(sUniScanParam, left) == 0);
static_assert(offsetof(sUniScanParam, width) == 2);
static_assert(offsetof(sUniScanParam, top) == 4);
static_assert(offsetof(sUniScanParam, reserved1) == 6);
static_assert(offsetof(sUniScanParam, lines) == 8);
static_assert(offsetof(sUniScanParam, xResolution) == 12);
static_assert(offsetof(sUniScanParam, yResolution) == 14);
static_assert(offsetof(sUniScanParam, colorMode) == 16);
static_assert(offsetof(sUniScanParam, channel) == 17);
static_assert(offsetof(sUniScanParam, bitsPerSample) == 18);
static_assert(offsetof(sUniScanParam, reserved2) == 19);
static_assert(offsetof(sUniScanParam, linePeriodMs) == 20);
static_assert(offsetof(sUniScanParam, chipSettings) == 28);
static_assert(offsetof(sUniScanParam, channelTimesMs) == 52);
static_assert(offsetof(sUniScanParam, reserved3) == 76);
static_assert(offsetof(sUniScanParam, speed) == 78);
static_assert(offsetof(sUniScanParam, dummyLines) == 79);
static_assert(offsetof(sUniScanParam, flags) == 80);

// Flag bits of sUniScanParam::flags.
enum : UInt32 {
    kScanFlagKeepRegisters = 0x80000000,
    kScanFlagBit30 = 0x40000000,
    kScanFlagStationary = 0x20000000,  // the carriage does not move (motor phases off)
    kScanFlagBit28 = 0x10000000,
    kScanFlagGoHome = 0x08000000,  // return home after the scan
    kScanFlagNoStartStop = 0x04000000,
    kScanFlagLineDifference = 0x02000000,
    kScanFlagBit24 = 0x01000000,
    kScanFlagBit23 = 0x00800000,
    kScanFlagShading = 0x00400000,
    kScanFlagGamma = 0x00200000,
    kScanFlagForward = 0x00100000,
};
