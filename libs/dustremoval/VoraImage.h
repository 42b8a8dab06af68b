// The two images' contract, pixel access and the resolution tables of the stages.
#pragma once

#include "libs/dustremoval/Quenby.h"

namespace quenby {

bool IsVoraResolution(UInt32 dpi);
// The resolution divided by 1200, in single precision.
float ResolutionFactor(UInt32 dpi);

// 0 or 16..21: visible description first, mask description second.
unsigned char CheckImageInfo(const tagVORA1_IMAGE_INFO* visible, const tagVORA1_IMAGE_INFO* mask);

// Pixel (x, y) as three values (or one for a single sample); 16-bit samples are little-endian.
inline UInt8* PixelAddress(UInt8* data, const tagVORA1_IMAGE_INFO& info, SInt64 x, SInt64 y)
{
    return data + y * SInt64(info.dwRowBytes) + x * info.bColors * info.bBits / 8;
}
void GetPixelValue(const UInt8* data, const tagVORA1_IMAGE_INFO* info, SInt64 x, SInt64 y,
                   UInt32 values[3]);
void SetPixelValue(UInt8* data, const tagVORA1_IMAGE_INFO* info, SInt64 x, SInt64 y,
                   const UInt32 values[3]);

// The description of the mask that goes with a visible band (one 8-bit sample per pixel).
tagVORA1_IMAGE_INFO MaskInfoFor(const tagVORA1_IMAGE_INFO& visible,
                                const tagVORA1_IMAGE_INFO& infrared);

}  // namespace quenby
