// MoireCalcDestImage, MoireExecute and MoireCancel over the static state of the current image.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/engine/MemoryBlocks.h"
#include "framework/filters/descreen/Moire.h"
#include "framework/filters/descreen/MoireFilter.h"
#include "framework/filters/descreen/MoireTables.h"
#include "framework/filters/descreen/MoireWorkers.h"
#include "libs/parallel/ParallelFor.h"

namespace moire {
namespace {

tagFILTER_INFO FilterInfo;
DescreenWorker pfnDescreenBorder = DescreenBorder24;
DescreenWorker pfnDescreenCenter = DescreenCenter24;
UInt8* s_pvKeepImageBuffer = nullptr;
tagMOIRE_IMAGE_INFO_EX s_KeepImageInfoEx{};
// Output rows computed so far, as origin row and height in input rows.
tagMOIRE_IMAGE_INFO_EX OldExecImageInfoEx{};

// The open job: set by a first band that is not also the last, so later bands can be told
// from strays and checked against the geometry the kept rows were made with.
struct JobGeometry {
    bool open;
    UInt16 channels;
    UInt16 bitsPerChannel;
    UInt32 width;
    UInt32 rowBytes;
    UInt16 reduceX;
    UInt16 reduceY;
};
JobGeometry s_Job{};

void DropKeptRows()
{
    kDisposePtr(reinterpret_cast<char*>(s_pvKeepImageBuffer));
    s_pvKeepImageBuffer = nullptr;
    s_KeepImageInfoEx.originRow = 0;
    s_KeepImageInfoEx.info.height = 0;
    s_Job.open = false;
}

// The checks the image record of a band must pass, in their order.
int CheckImage(const tagMOIRE_IMAGE_INFO& src)
{
    if (src.channels != 1 && src.channels != 3)
        return kMoireChannels;
    if (src.bitsPerChannel != 8 && src.bitsPerChannel != 16)
        return kMoireBits;
    if (src.width == 0)
        return kMoireWidth;
    if (src.rowBytes < UInt64(src.width) * BytesPerPixel(src))
        return kMoireRowBytes;
    if (src.height == 0)
        return kMoireHeight;
    if (CheckResolution(src.xResolution) < 0)
        return kMoireXResolution;
    if (CheckResolution(src.yResolution) < 0)
        return kMoireYResolution;
    return kMoireNoError;
}

bool BadAlignment(const tagMOIRE_IMAGE_INFO& src)
{
    return src.rowAlign == 0 || src.rowBytes % src.rowAlign != 0;
}

bool BadReduction(UInt16 reduceX, UInt16 reduceY)
{
    return reduceX == 0 || reduceX > 4 || reduceY == 0 || reduceY > 4;
}

// Row bytes of an output row of width pixels, 0 when they do not fit the record.
UInt32 DestRowBytes(UInt32 width, UInt32 bytesPerPixel, UInt16 rowAlign)
{
    const UInt64 packed = UInt64(width) * bytesPerPixel;
    const UInt64 aligned = (packed + rowAlign - 1) / rowAlign * rowAlign;
    return aligned <= UINT32_MAX ? UInt32(aligned) : 0;
}

bool SelectWorkers(UInt32 pixelBits, UInt16 reduceX)
{
    DescreenWorker border, center, difference;
    switch (pixelBits) {
    case 8: border = DescreenBorder8; center = DescreenCenter8; difference = DescreenDifference8; break;
    case 16: border = DescreenBorder16; center = DescreenCenter16; difference = DescreenDifference16; break;
    case 24: border = DescreenBorder24; center = DescreenCenter24; difference = DescreenDifference24; break;
    case 48: border = DescreenBorder48; center = DescreenCenter48; difference = DescreenDifference48; break;
    default: return false;
    }
    // Running sums pay off for uniform weights when the run ends are fewer than the cells, and
    // only where every column is an output column.
    const bool uniform = FilterInfo.total == FilterInfo.a.count;
    const bool fewerEnds = FilterInfo.c.count + FilterInfo.d.count < FilterInfo.a.count;
    pfnDescreenBorder = border;
    pfnDescreenCenter = uniform && fewerEnds && reduceX == 1 ? difference : center;
    return true;
}

SInt64 RoundUp(SInt64 value, SInt64 multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

UInt32 MoireCalcDestImage(tagMOIRE_IMAGE_INFO* dst, const tagMOIRE_IMAGE_INFO* src,
                          UInt16 reduceX, UInt16 reduceY, int* status)
{
    int err = kMoireNoError;
    UInt32 rowBytes = 0;
    UInt64 size = 0;
    if (!dst || !src || dst->rowAlign == 0)
        err = kMoireState;
    else if ((err = CheckImage(*src)) != kMoireNoError)
        ;
    else if (BadAlignment(*src))
        err = kMoireState;
    else if (BadReduction(reduceX, reduceY))
        err = kMoireReduction;
    else {
        rowBytes = DestRowBytes(src->width / reduceX, BytesPerPixel(*src), dst->rowAlign);
        size = UInt64(rowBytes) * (src->height / reduceY);
        if ((rowBytes == 0 && src->width / reduceX != 0) || size > UINT32_MAX)
            err = kMoireNoMemory;
    }
    if (status)
        *status = err;
    if (err != kMoireNoError)
        return 0;
    const UInt16 align = dst->rowAlign;
    *dst = *src;
    dst->width = src->width / reduceX;
    dst->rowBytes = rowBytes;
    dst->height = src->height / reduceY;
    dst->xResolution = src->xResolution / reduceX;
    dst->yResolution = src->yResolution / reduceY;
    dst->rowAlign = align;
    return UInt32(size);
}

int MoireExecute(tagMOIRE_IMAGE_INFO* dst, void* dstBuffer, const tagMOIRE_IMAGE_INFO* src,
                 const void* srcBuffer, UInt16 reduceX, UInt16 reduceY, UInt16 first,
                 UInt16 last, const char* productCode)
{
    if (!dst || dst->rowAlign == 0 || !dstBuffer || !src)
        return kMoireState;
    if (int err = CheckImage(*src))
        return err;
    if (BadAlignment(*src) || !srcBuffer)
        return kMoireState;
    if (BadReduction(reduceX, reduceY))
        return kMoireReduction;
    if (first > 1)
        return kMoireFirstFlag;
    if (last > 1)
        return kMoireLastFlag;
    if (CheckDevice(productCode) < 0)
        return kMoireProduct;
    if (reduceX > src->width)
        return kMoireReductionWidth;
    if (!first) {
        if (!s_Job.open)
            return kMoireState;
        if (src->channels != s_Job.channels || src->bitsPerChannel != s_Job.bitsPerChannel ||
            src->width != s_Job.width || src->rowBytes != s_Job.rowBytes ||
            reduceX != s_Job.reduceX || reduceY != s_Job.reduceY)
            return kMoireInconsistent;
    }
    const UInt32 bpp = BytesPerPixel(*src);
    const UInt32 workWidth = src->width - src->width % reduceX;
    const UInt32 dstRowBytes = DestRowBytes(workWidth / reduceX, bpp, dst->rowAlign);
    if (dstRowBytes == 0)
        return kMoireNoMemory;

    if (first) {
        const int pattern = MoireGetTable(src->xResolution, src->yResolution, reduceX, reduceY,
                                          productCode);
        if (pattern < 0 || SetFilterPattern(&FilterInfo, pattern) < 0)
            return kMoireNoTableRow;
        if (!SelectWorkers(UInt32(src->channels) * src->bitsPerChannel, reduceX)) {
            DropKeptRows();
            return kMoireState;
        }
        // Whatever an earlier image left is dropped; the new kept-rows buffer is had before any
        // output is written, so a failure leaves the destination and dst as they were.
        DropKeptRows();
        s_KeepImageInfoEx.info = *src;
        s_KeepImageInfoEx.info.width = workWidth;
        s_KeepImageInfoEx.originColumn = 0;
        s_KeepImageInfoEx.originRow = 0;
        s_KeepImageInfoEx.info.height = 0;
        if (!last) {
            const UInt64 bytes = UInt64(FilterInfo.up + FilterInfo.down + 4) * src->rowBytes;
            if (bytes <= UInt64(INT32_MAX))
                s_pvKeepImageBuffer = reinterpret_cast<UInt8*>(kNewPtr(SInt32(bytes)));
            if (!s_pvKeepImageBuffer)
                return kMoireNoMemory;
            s_Job = {true, src->channels, src->bitsPerChannel, src->width, src->rowBytes,
                     reduceX, reduceY};
        }
        OldExecImageInfoEx.originRow = 0;
        OldExecImageInfoEx.info.height = 0;
    }

    // The band follows the rows already seen.
    tagIMAGE_INFO_BUFF buffers{};
    buffers.src.info = *src;
    buffers.src.info.width = workWidth;
    buffers.src.originColumn = 0;
    buffers.src.originRow = s_KeepImageInfoEx.originRow + s_KeepImageInfoEx.info.height;
    buffers.srcBuffer = static_cast<const UInt8*>(srcBuffer);
    const SInt64 workStart = first ? 0 : s_KeepImageInfoEx.originRow;
    const SInt64 workEnd = SInt64(buffers.src.originRow) + src->height;
    // The image ends on a whole output row. The rows past it still serve as neighbours, as
    // they did for the rows an earlier band finished, so the output is the same however the
    // image is cut into bands.
    const SInt64 outEnd = workEnd - workEnd % reduceY;
    buffers.keep = s_KeepImageInfoEx;
    buffers.keepBuffer = s_pvKeepImageBuffer;
    const SInt64 workHeight = workEnd - workStart;

    const tagFILTER_INFO& f = FilterInfo;
    const SInt64 bottomStart = workEnd - std::min<SInt64>(f.down, workHeight);
    const SInt64 topEnd = std::min<SInt64>(workStart + f.up, bottomStart);
    const SInt64 outOrigin = first ? 0 : SInt64(OldExecImageInfoEx.originRow) +
                                             OldExecImageInfoEx.info.height;
    SInt64 outHeight = (last ? outEnd : bottomStart) - outOrigin;
    outHeight = RoundUp(std::max<SInt64>(outHeight, 0), reduceY);

    const SInt64 rx = reduceX;
    const SInt32 xL = SInt32(std::min<SInt64>(RoundUp(f.left, rx), workWidth));
    const SInt32 xR = f.right < SInt64(workWidth) - xL
                          ? SInt32(xL + RoundUp(SInt64(workWidth) - xL - f.right, rx))
                          : xL;
    const SInt32 width = SInt32(workWidth);

    // Output rows over the call's threads; each part computes its cell offsets in a copy of
    // the pattern of its own.
    UInt8* const out = static_cast<UInt8*>(dstBuffer);
    const size_t rows = size_t(outHeight / reduceY);
    const size_t grain = std::max<size_t>(1, (size_t(1) << 16) / std::max<SInt32>(1, width));
    parallel::ForRanges(rows, grain, [&](size_t first, size_t end) {
        tagFILTER_INFO pattern = f;
        for (size_t k = first; k < end; ++k) {
            const SInt64 y = outOrigin + SInt64(k) * reduceY;
            UInt8* dstRow = out + size_t(y / reduceY - outOrigin / reduceY) * dstRowBytes;
            tagEXECUTE_INFO exec{SInt32(y), 0, width, reduceX, reduceY};
            if (y < topEnd || y >= bottomStart || xL == xR) {
                if (width > 0)
                    pfnDescreenBorder(pattern, buffers, exec, dstRow);
                continue;
            }
            if (xL > 0) {
                exec.xEnd = xL;
                pfnDescreenBorder(pattern, buffers, exec, dstRow);
            }
            exec.xStart = xL;
            exec.xEnd = xR;
            CalcFilterOffset(&pattern, buffers, exec);
            pfnDescreenCenter(pattern, buffers, exec, dstRow);
            if (xR < width) {
                exec.xStart = xR;
                exec.xEnd = width;
                pfnDescreenBorder(pattern, buffers, exec, dstRow);
            }
        }
    });

    if (last) {
        DropKeptRows();
    } else {
        // The rows the next band still needs, copied forward in row order: a row never moves
        // to a later place in the buffer, so the copy works in place.
        const SInt64 keep = std::min<SInt64>(f.up + f.down, workHeight);
        const SInt64 keepStart = workEnd - keep;
        for (SInt64 r = keepStart; r < workEnd; ++r) {
            const UInt8* from = CalcAdrsAt(0, r, buffers.src, buffers.srcBuffer);
            if (!from)
                from = CalcAdrsAt(0, r, buffers.keep, buffers.keepBuffer);
            std::memmove(s_pvKeepImageBuffer + size_t(r - keepStart) * src->rowBytes, from,
                         src->rowBytes);
        }
        s_KeepImageInfoEx.originRow = UInt32(keepStart);
        s_KeepImageInfoEx.info.height = UInt32(keep);
    }

    const UInt16 align = dst->rowAlign;
    *dst = buffers.keep.info;
    dst->width = workWidth / reduceX;
    dst->rowBytes = dstRowBytes;
    dst->height = UInt32(outHeight / reduceY);
    dst->xResolution = buffers.keep.info.xResolution / reduceX;
    dst->yResolution = buffers.keep.info.yResolution / reduceY;
    dst->rowAlign = align;
    OldExecImageInfoEx.originRow = UInt32(outOrigin);
    OldExecImageInfoEx.info.height = UInt32(outHeight);
    return kMoireNoError;
}

int MoireCancel()
{
    DropKeptRows();
    return 0;
}

} // namespace moire
