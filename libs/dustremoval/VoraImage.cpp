/*
 * Checks that a visible image and its mask fit together, and reads and writes single pixels at 8
 * or 16 bits per sample. The pixel functions find their bytes through PixelAddress and check no
 * bounds, so callers must pass coordinates inside the image and a description that CheckImageInfo
 * would accept. MaskInfoFor builds the description of a tightly packed mask for a visible band.
 */
#include "libs/dustremoval/VoraImage.h"

#include "libs/dustremoval/VoraResult.h"

namespace quenby {

bool IsVoraResolution(UInt32 dpi)
{
    switch (dpi) {
    case 400: case 600: case 800: case 1200: case 1600: case 2400: case 3200: case 4800:
        return true;
    default:
        return false;
    }
}

float ResolutionFactor(UInt32 dpi)
{
    // 600 dpi gives 0.5 and 2400 dpi gives 2.
    return float(dpi) / 1200.0f;
}

// The first failed test decides the code, so an image with several problems reports only the
// earliest one in this order.
unsigned char CheckImageInfo(const tagVORA1_IMAGE_INFO* visible, const tagVORA1_IMAGE_INFO* mask)
{
    if ((visible->bColors != 1 && visible->bColors != 3) || mask->bColors != 1)
        return kVoraBadColors;
    if ((visible->bBits != 8 && visible->bBits != 16) || mask->bBits != 8)
        return kVoraBadBits;
    // The pixel functions expect the three samples of a pixel side by side; with one sample the
    // field does not matter.
    if (visible->bColors == 3 && visible->bInterleave != 1)
        return kVoraBadInterleave;
    if (!IsVoraResolution(visible->dwXResolution) || !IsVoraResolution(visible->dwYResolution) ||
        !IsVoraResolution(mask->dwXResolution) || !IsVoraResolution(mask->dwYResolution))
        return kVoraBadResolution;
    if (visible->dwXResolution != visible->dwYResolution ||
        mask->dwXResolution != mask->dwYResolution ||
        visible->dwXResolution != mask->dwXResolution)
        return kVoraBadResolution;
    if (visible->bFilmType > 1)
        return kVoraBadFilmType;
    if (visible->dwWidth != mask->dwWidth || visible->dwHeight != mask->dwHeight)
        return kVoraBadSize;
    return kVoraOk;
}

void GetPixelValue(const UInt8* data, const tagVORA1_IMAGE_INFO* info, SInt64 x, SInt64 y,
                   UInt32 values[3])
{
    const UInt8* p = PixelAddress(const_cast<UInt8*>(data), *info, x, y);
    // Only the first bColors entries are set; for a single-sample image values[1] and values[2]
    // keep what they held.
    for (int c = 0; c < info->bColors; ++c) {
        if (info->bBits == 16)
            values[c] = UInt32(p[2 * c]) | UInt32(p[2 * c + 1]) << 8;
        else
            values[c] = p[c];
    }
}

void SetPixelValue(UInt8* data, const tagVORA1_IMAGE_INFO* info, SInt64 x, SInt64 y,
                   const UInt32 values[3])
{
    UInt8* p = PixelAddress(data, *info, x, y);
    for (int c = 0; c < info->bColors; ++c) {
        if (info->bBits == 16) {
            // Low byte first: 4660 (0x1234) is stored as 0x34, 0x12. Higher bits are dropped
            // without clamping, so an 8-bit sample given 300 becomes 44; callers must limit values
            // first.
            p[2 * c] = UInt8(values[c]);
            p[2 * c + 1] = UInt8(values[c] >> 8);
        } else {
            p[c] = UInt8(values[c]);
        }
    }
}

tagVORA1_IMAGE_INFO MaskInfoFor(const tagVORA1_IMAGE_INFO& visible,
                                const tagVORA1_IMAGE_INFO& infrared)
{
    tagVORA1_IMAGE_INFO mask{};
    mask.dwWidth = visible.dwWidth;
    mask.dwHeight = visible.dwHeight;
    mask.dwXResolution = infrared.dwXResolution;
    mask.dwYResolution = infrared.dwYResolution;
    // Rows have no padding: 1000 pixels of one 8-bit sample take 1000 bytes. The product is formed
    // in 64 bits so that it cannot wrap before the division by 8.
    mask.dwRowBytes = UInt32(UInt64(visible.dwWidth) * infrared.bColors * infrared.bBits / 8);
    mask.dwLeftOffset = visible.dwLeftOffset;
    mask.dwDataOffset = 0;
    mask.bColors = infrared.bColors;
    mask.bBits = infrared.bBits;
    mask.bInterleave = 1;
    mask.bFilmType = 0;
    return mask;
}

}  // namespace quenby
