// The band description every pixel routine takes (and may change), the colour masking record,
// and the settings the final-image chain passes on by value.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>

// Pixel types: bits per pixel.
enum : UInt32 {
    kPixelBW = 1,          // one bit per pixel, most significant bit first, 1 = black
    kPixelGray8 = 8,
    kPixelGray16 = 16,     // one 16-bit sample in host order
    kPixelRGB24 = 24,
    kPixelXRGB32 = 32,     // a pad byte, then R, G, B: the offscreen layout
    kPixelRGB48 = 48,      // R, G, B 16-bit samples in host order
    kPixelGrayIn48 = 128,  // 48-bit pixels carrying one grey value in all three samples
};

struct SImageParam {
    UInt32 pixelType;
    UInt32 width;
    UInt32 height;
    UInt32 rowBytes;
    UInt8* data;
};

// 3 or 9 terms per output channel; coefficients in 1/8192. Terms: R, G, B, then R²/M, G²/M,
// B²/M, RG/M, GB/M, BR/M with M the largest sample.
struct SMasking {
    SInt32 count;
    SInt32 coefficient[3][9];
};

inline constexpr SInt32 kMaskingUnit = 8192;

// Black-and-white conversion: how the threshold is read.
enum ESFConvertBW : UInt32 {
    kConvertBWNone = 0,
    kConvertBWThreshold = 1,  // the threshold as it is
    kConvertBWRemapped = 2,   // the threshold remapped for a scan through the default gamma
    kConvertBWGamma18 = 3,    // the threshold moved through gamma 1.8
};

// Levels of the grain reduction and the back-light correction: 0 off, else 1 to 3.
enum EVuvuR : UInt16 { kVuvuROff = 0, kVuvuRLow = 1, kVuvuRMiddle = 2, kVuvuRHigh = 3 };
enum EBackLight : UInt16 { kBackLightOff = 0, kBackLightLow = 1, kBackLightMiddle = 2, kBackLightHigh = 3 };

// Bytes of one pixel of types 8, 16, 24, 32 and 48; 0 for the others.
inline UInt32 BytesPerPixel(UInt32 pixelType)
{
    switch (pixelType) {
    case kPixelGray8: return 1;
    case kPixelGray16: return 2;
    case kPixelRGB24: return 3;
    case kPixelXRGB32: return 4;
    case kPixelRGB48: return 6;
    default: return 0;
    }
}
inline bool Is16BitType(UInt32 pixelType) { return pixelType == kPixelGray16 || pixelType == kPixelRGB48; }
inline bool IsColorType(UInt32 pixelType) { return pixelType == kPixelRGB24 || pixelType == kPixelRGB48; }
// Bytes of a packed 1-bit row.
inline UInt32 BitRowBytes(UInt32 width) { return (width + 7) / 8; }
