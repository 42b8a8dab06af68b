// Negative/positive, the left-right mirror, quarter turns and the 75-dpi reduction.
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "platform/core/MacErrors.h"

#include <climits>
#include <cstring>
#include <utility>

namespace {

// The leftmost pixel is the top bit of its byte: x = 10 is in byte 1, at bit 5.
bool Bit(const UInt8* row, UInt32 x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
// Changes one bit and keeps the other seven, so pixels can be set in any order.
void SetBit(UInt8* row, UInt32 x, bool on)
{
    const UInt8 mask = UInt8(0x80 >> (x & 7));
    row[x >> 3] = on ? UInt8(row[x >> 3] | mask) : UInt8(row[x >> 3] & ~mask);
}

void ComplementBytes(UInt8* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        p[i] = UInt8(~p[i]);
}

} // namespace

// Running it twice restores the image, since each step is a plain complement.
void UImage::DoNegaPosi(SImageParam* param)
{
    if (!param || !param->data)
        return;
    size_t bytes;
    switch (param->pixelType) {
    // Whole rows are complemented for 1-bit data, so the unused bits after the last pixel change
    // too.
    case kPixelBW: bytes = param->rowBytes; break;
    case kPixelGray8: case kPixelRGB24: case kPixelGray16: case kPixelRGB48:
        // Complementing both bytes of a 16-bit sample complements the sample.
        bytes = size_t(param->width) * BytesPerPixel(param->pixelType);
        break;
    default: return;
    }
    for (UInt32 y = 0; y < param->height; ++y)
        ComplementBytes(param->data + size_t(y) * param->rowBytes, bytes);
}

void UImage::DoInversion(SImageParam* param)
{
    // The width test also protects the index w - 1, which would wrap to a huge value at width 0.
    if (!param || !param->data || param->width < 2)
        return;
    const UInt32 w = param->width;
    if (param->pixelType == kPixelBW) {
        for (UInt32 y = 0; y < param->height; ++y) {
            UInt8* row = param->data + size_t(y) * param->rowBytes;
            // Pixels are exchanged one by one from both ends, as reversing whole bytes would shift
            // the picture when the width is not a multiple of 8. At width 5 the pairs are 0-4 and
            // 1-3, and pixel 2 stays.
            for (UInt32 l = 0, r = w - 1; l < r; ++l, --r) {
                const bool a = Bit(row, l), b = Bit(row, r);
                SetBit(row, l, b);
                SetBit(row, r, a);
            }
        }
        return;
    }
    const UInt32 n = BytesPerPixel(param->pixelType);
    if (!n || param->pixelType == kPixelXRGB32)
        return;
    // Holds one pixel during a swap; 6 bytes fit three 16-bit samples, so a larger pixel type
    // would need more room here.
    UInt8 tmp[6];
    for (UInt32 y = 0; y < param->height; ++y) {
        UInt8* row = param->data + size_t(y) * param->rowBytes;
        for (UInt32 l = 0, r = w - 1; l < r; ++l, --r) {
            std::memcpy(tmp, row + size_t(l) * n, n);
            std::memcpy(row + size_t(l) * n, row + size_t(r) * n, n);
            std::memcpy(row + size_t(r) * n, tmp, n);
        }
    }
}

// The destination must not overlap the source, because pixels are read from all over it while rows
// are written. The parameter keeps its old width and height, so after a quarter turn the caller
// has to swap them.
void UImage::DoRotate(SImageParam* param, UInt8 code, UInt8* dst)
{
    if (!param || !param->data || !dst || code < 1 || code > 3)
        return;
    if (param->pixelType == kPixelBW) {
        DoRotateBW(param, code, dst);
        return;
    }
    const UInt32 n = BytesPerPixel(param->pixelType);
    if (!n || param->pixelType == kPixelXRGB32)
        return;
    const UInt32 w = param->width, h = param->height;
    const size_t srcRow = param->rowBytes;
    auto src = [&](UInt32 x, UInt32 y) { return param->data + y * srcRow + size_t(x) * n; };
    // A half turn keeps the source's row length, padding included, so the destination needs height
    // * rowBytes bytes. The padding itself is not written.
    if (code == 2) {
        for (UInt32 y = 0; y < h; ++y) {
            UInt8* out = dst + size_t(y) * srcRow;
            for (UInt32 x = 0; x < w; ++x)
                std::memcpy(out + size_t(x) * n, src(w - 1 - x, h - 1 - y), n);
        }
        return;
    }
    // Quarter turns: destination rows are source columns, height pixels long.
    const size_t dstRow = size_t(h) * n;
    // With a 3 by 2 image, code 1 fills the first destination row from source column 0, bottom
    // pixel first; code 3 fills it from column 2, top pixel first.
    for (UInt32 dy = 0; dy < w; ++dy) {
        UInt8* out = dst + dy * dstRow;
        for (UInt32 dx = 0; dx < h; ++dx)
            std::memcpy(out + size_t(dx) * n, code == 1 ? src(dy, h - 1 - dx) : src(w - 1 - dy, dx), n);
    }
}

void UImage::DoRotateBW(SImageParam* param, UInt8 code, UInt8* dst)
{
    if (!param || !param->data || !dst || code < 1 || code > 3)
        return;
    const UInt32 w = param->width, h = param->height;
    const size_t srcRow = param->rowBytes;
    const UInt8* base = param->data;
    if (code == 2) {
        // Clearing first gives the unused bits at the row ends a defined 0, since the loop sets
        // only the pixels themselves.
        std::memset(dst, 0, srcRow * h);
        for (UInt32 y = 0; y < h; ++y)
            for (UInt32 x = 0; x < w; ++x)
                SetBit(dst + size_t(y) * srcRow, x, Bit(base + (h - 1 - y) * srcRow, w - 1 - x));
        return;
    }
    // Rows are now h pixels long, so their byte length comes from the height and not from the
    // source's rowBytes.
    const size_t dstRow = BitRowBytes(h);
    std::memset(dst, 0, dstRow * w);
    for (UInt32 dy = 0; dy < w; ++dy)
        for (UInt32 dx = 0; dx < h; ++dx) {
            const bool on = code == 1 ? Bit(base + (h - 1 - dx) * srcRow, dy) : Bit(base + dx * srcRow, w - 1 - dy);
            SetBit(dst + dy * dstRow, dx, on);
        }
}

SInt32 UImage::DoScale75DPI(UInt32 resolution, const SImageParam& src, UInt32* outResolution, SImageParam* dst)
{
    constexpr UInt32 k75 = 75;
    if (!dst || !outResolution)
        return kZoomBadArgument;
    *outResolution = k75;
    if (resolution == k75) {
        // No copy is made here: dst shares the source's buffer. A caller must compare the two
        // pointers before disposing of the result, or it would release the source.
        dst->width = src.width;
        dst->height = src.height;
        dst->data = src.data;
        return 0;
    }
    if (resolution == 0 || !src.data)
        return kZoomBadArgument;
    UInt32 format, pixelBytes;
    switch (src.pixelType) {
    case kPixelGray16: format = kZoomGray16, pixelBytes = 2; break;
    case kPixelRGB48: format = kZoomRGB48, pixelBytes = 6; break;
    case kPixelGray8: format = kZoomGray8, pixelBytes = 1; break;
    default: format = kZoomRGB24, pixelBytes = 3; break;
    }
    // The size is cut to whole pixels: 2550 at 300 dpi gives 637. The 64-bit product keeps a large
    // width from wrapping.
    const UInt32 width = UInt32(uint64_t(src.width) * k75 / resolution);
    const UInt32 height = UInt32(uint64_t(src.height) * k75 / resolution);
    kZoomInfo* zoom = nullptr;
    if (SInt32 err = kImg_ZoomOpen(&zoom, width, height, src.width, src.height, format))
        return err;
    const uint64_t size = uint64_t(width) * height * pixelBytes;
    // An empty result or one above INT32_MAX is not requested at all and leaves by the same exit
    // as a failed allocation, with the zoom closed.
    UInt8* out = size && size <= uint64_t(INT32_MAX) ? reinterpret_cast<UInt8*>(kNewPtr(SInt32(size))) : nullptr;
    if (!out) {
        kImg_ZoomClose(&zoom);
        return memFullErr;
    }
    // Source rows are taken as packed, and the result is packed too.
    const size_t srcRow = size_t(src.width) * pixelBytes, dstRow = size_t(width) * pixelBytes;
    SInt32 err = 0;
    UInt32 produced = 0;
    for (UInt32 y = 0; y < src.height && !err; ++y) {
        SInt32 ready = 0;
        err = kImg_ZoomSend(zoom, src.data + y * srcRow, &ready);
        // One row sent may make no output row ready, or several; each read updates the count. The
        // test against height keeps surplus rows from running past the buffer.
        while (!err && ready > 0 && produced < height)
            err = kImg_ZoomRead(zoom, out + size_t(produced++) * dstRow, &ready);
    }
    // Closed before the error is examined, so both outcomes release the zoom.
    kImg_ZoomClose(&zoom);
    if (err) {
        kDisposePtr(reinterpret_cast<char*>(out));
        return err;
    }
    // The result is recorded only after success, so a failure leaves dst as it was. Its type and
    // rowBytes are not set here and remain the caller's task.
    dst->width = width;
    dst->height = height;
    dst->data = out;
    return 0;
}
