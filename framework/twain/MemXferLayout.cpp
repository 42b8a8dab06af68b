/*
 * Works out buffer sizes and strip geometry for the memory transfer from the image information
 * alone, without keeping state. The caller passes in how many lines are done and held, and must
 * add the returned lines to its count before asking for the next strip. A result of 0 lines means
 * that no strip can be made from the present buffer and lines.
 */
#include "framework/twain/MemXferLayout.h"

#include <algorithm>

namespace memxfer {

SBufferSizes BufferSizes(const TW_IMAGEINFO& info, UInt32 orientation, bool imageReadyQuirk)
{
    const bool quarter = orientation == 1 || orientation == 3;
    UInt64 r = RowBytes(info.BitsPerPixel, info.ImageWidth);
    if (quarter)
        r = RowBytes(info.BitsPerPixel, std::max(info.ImageWidth, info.ImageLength));
    // A quarter turn of a one-bit image needs eight lines to fill whole bytes. For 2480 by 3508
    // pixels r is 439, so the minimum becomes 3512 and the preferred size 7024.
    const UInt64 candidate = quarter && info.BitsPerPixel == 1 ? r * 8 : r;
    const UInt64 sixteen = r * 16;
    SBufferSizes sizes;
    auto clamp = [](UInt64 v) { return UInt32(std::min<UInt64>(v, 0xFFFFFFF0u)); };
    sizes.minimum = clamp(std::min(candidate, sixteen));
    sizes.preferred = clamp(std::max<UInt64>(sixteen, sizes.minimum));
    sizes.maximum = clamp(std::max<UInt64>(sixteen, sizes.preferred));
    if (imageReadyQuirk && info.BitsPerPixel == 1) {
        sizes.minimum = std::max<UInt32>(sizes.minimum, 4096);
        sizes.preferred = std::max<UInt32>(sizes.preferred, 65536);
        sizes.maximum = std::max<UInt32>(sizes.maximum, 65536);
    }
    return sizes;
}

SRotatedStrip RotatedStrip(const TW_IMAGEINFO& info, UInt32 orientation, EColorMode mode, UInt32 bufferLength,
                           UInt32 linesDone, UInt32 linesHeld)
{
    SRotatedStrip s;
    const bool quarter = orientation == 1 || orientation == 3;
    const UInt32 width = UInt32(std::max(info.ImageWidth, 0));
    const UInt32 length = UInt32(std::max(info.ImageLength, 0));
    const UInt32 total = quarter ? width : length;
    const UInt32 outRowBytes = quarter ? RowBytes(info.BitsPerPixel, info.ImageLength)
                                       : RowBytes(info.BitsPerPixel, info.ImageWidth);
    UInt32 n = outRowBytes ? bufferLength / outRowBytes : 0;
    // Padding of the turned rows can overrun the buffer. With one-bit pixels, length 100 and 130
    // bytes, n is 10, but 100 rows of 2 bytes need 200; cut to 8 lines they need 100.
    if (quarter && UInt64(length) * RowBytes(info.BitsPerPixel, SInt32(n)) > bufferLength)
        n -= n % 8;
    n = std::min({n, total - std::min(total, linesDone), linesHeld});

    switch (mode) {
    case kColorModeBlackWhite: s.bitsPerPixel = 1; break;
    case kColorModeGray8: s.bitsPerPixel = 8; break;
    case kColorModeGray16: s.bitsPerPixel = 16; break;
    case kColorModeColor48: s.bitsPerPixel = 48; break;
    default: s.bitsPerPixel = 24; break;
    }
    const UInt32 sourceWidth = quarter ? length : width;
    const UInt32 sourceHeight = quarter ? width : length;
    if (n != 0 && mode == kColorModeBlackWhite) {
        const UInt32 left = sourceHeight - std::min(sourceHeight, linesDone);
        // Orientation 1 fills from the right edge, so the odd lines go first: with 100 lines left
        // and 40 available it takes 4, giving x offset 96, a byte boundary.
        if (linesDone == 0 && orientation == 1 && left > 8) {
            if (n <= 7)
                n = 0;
            else if (n > 8 && left % 8 != 0)
                n = left % 8;
        } else if (left > 8 && n <= 7) {
            n = 0;
        } else if (n >= 8) {
            n -= n % 8;
        }
    }
    s.lines = n;
    s.sourceWidth = sourceWidth;
    switch (orientation) {
    case 2:
        s.bytesPerRow = RowBytes(info.BitsPerPixel, info.ImageWidth);
        s.columns = width;
        s.xOffset = 0;
        s.yOffset = length - std::min(length, linesDone + n);
        s.rows = n;
        s.bytesWritten = s.bytesPerRow * n;
        break;
    case 3:
    case 1:
        s.bytesPerRow = RowBytes(info.BitsPerPixel, SInt32(n));
        s.columns = n;
        s.xOffset = orientation == 3 ? linesDone : width - std::min(width, linesDone + n);
        s.yOffset = 0;
        s.rows = length;
        s.bytesWritten = length * s.bytesPerRow;
        break;
    default: break;
    }
    return s;
}

} // namespace memxfer
