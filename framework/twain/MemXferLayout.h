// The arithmetic of the memory transfer: row bytes, the buffer sizes offered to the client and
// the layout of one directly rotated strip. Plain functions of the image information, so that
// the strips can be checked without a scan.
#pragma once

#include "framework/engine/ColorModes.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"
#include "platform/twain/TWAIN.h"

namespace memxfer {

// (bits per pixel x pixels + 7) / 8.
inline UInt32 RowBytes(SInt32 bitsPerPixel, SInt32 pixels)
{
    if (bitsPerPixel <= 0 || pixels <= 0)
        return 0;
    return UInt32((UInt64(bitsPerPixel) * UInt64(pixels) + 7) / 8);
}

struct SBufferSizes {
    UInt32 minimum;
    UInt32 preferred;
    UInt32 maximum;
};
// The sizes of the memory set-up for the image; imageReadyQuirk raises those of one-bit images.
SBufferSizes BufferSizes(const TW_IMAGEINFO& info, UInt32 orientation, bool imageReadyQuirk);

// One strip of the direct rotated transfer: how many scanned lines it takes (lines), the
// record fields the client gets, and the source block handed to the rotation.
struct SRotatedStrip {
    UInt32 lines = 0;
    UInt32 bytesPerRow = 0;
    UInt32 columns = 0;
    UInt32 rows = 0;
    UInt32 xOffset = 0;
    UInt32 yOffset = 0;
    UInt32 bytesWritten = 0;
    UInt32 bitsPerPixel = 0;
    UInt32 sourceWidth = 0;
};
SRotatedStrip RotatedStrip(const TW_IMAGEINFO& info, UInt32 orientation, EColorMode mode, UInt32 bufferLength,
                           UInt32 linesDone, UInt32 linesHeld);

} // namespace memxfer
