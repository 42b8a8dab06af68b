// The job of the unsharp mask: opening it (parameters, shapes, zones, kept rows), feeding it
// band by band through the pre-filter and the unsharp mask, and closing it.
#include <algorithm>
#include <cstring>

#include "framework/engine/MemoryBlocks.h"
#include "framework/filters/unsharp/AusmJob.h"
#include "framework/filters/unsharp/AusmParam.h"
#include "libs/parallel/ParallelFor.h"

namespace ausm {

namespace {

enum FuncType : UInt32 { kFuncCopy = 0, kFuncAusm = 1, kFuncSeep = 2, kFuncSeepAusm = 3 };

tagALL_IMAGE s_AllImage;
tagSEEP_INFO s_SeepInfo;
tagAUSM_INFO s_AusmInfo;
UInt32 s_FuncType = kFuncCopy;
bool s_StateAusmInit = false;
bool InitFlag = false;
UInt32 cpu_flag = 0;
tagSEEP_AUSM_DATA SeepAusmData;

// No processor-specific workers are built.
UInt32 CheckCPU() { return 0; }

void InitModule()
{
    if (InitFlag)
        return;
    InitAbsDiff();
    cpu_flag = CheckCPU();
    InitFlag = true;
}

UInt32 BytesPerPixel(const tagAUSM_IMAGE_INFO& i) { return UInt32(i.channels) * i.bitsPerChannel / 8; }

int CheckImageInfo(const tagAUSM_IMAGE_INFO& i)
{
    if (i.width == 0)
        return kAusmWidth;
    if (i.xResolution == 0)
        return kAusmXResolution;
    if (i.yResolution == 0)
        return kAusmYResolution;
    if (i.xResolution != i.yResolution)
        return kAusmResolutionsDiffer;
    if (i.channels != 1 && i.channels != 3)
        return kAusmChannels;
    if (i.bitsPerChannel != 8 && i.bitsPerChannel != 16)
        return kAusmBits;
    if (UInt64(i.rowBytes) < UInt64(i.width) * BytesPerPixel(i))
        return kAusmRowBytes;
    return kAusmNoError;
}

// A band must have the layout of the image given at init: the kept rows and the cell offsets
// are laid out by it.
int CheckBandAgainstImage(const tagAUSM_IMAGE_INFO& b, const tagAUSM_IMAGE_INFO_EX& image)
{
    if (b.width != image.width)
        return kAusmWidth;
    if (b.xResolution != image.xResolution)
        return kAusmXResolution;
    if (b.yResolution != image.yResolution)
        return kAusmYResolution;
    if (b.channels != image.channels)
        return kAusmChannels;
    if (b.bitsPerChannel != image.bitsPerChannel)
        return kAusmBits;
    if (b.rowBytes != image.rowBytes)
        return kAusmRowBytes;
    return kAusmNoError;
}

tagAUSM_IMAGE_INFO_EX Whole(const tagAUSM_IMAGE_INFO& i)
{
    tagAUSM_IMAGE_INFO_EX e;
    e.width = i.width;
    e.rowBytes = i.rowBytes;
    e.height = i.height;
    e.xResolution = i.xResolution;
    e.yResolution = i.yResolution;
    e.channels = i.channels;
    e.bitsPerChannel = i.bitsPerChannel;
    return e;
}

void ToCaller(const tagAUSM_IMAGE_INFO_EX& e, tagAUSM_IMAGE_INFO* i)
{
    i->width = e.width;
    i->rowBytes = e.rowBytes;
    i->height = e.height;
    i->xResolution = e.xResolution;
    i->yResolution = e.yResolution;
    i->channels = e.channels;
    i->bitsPerChannel = e.bitsPerChannel;
}

void ResetJob(tagJOB_INFO* job)
{
    job->all = &s_AllImage;
    job->progress = s_AllImage.output;
    job->progress.height = 0;
    job->kept = s_AllImage.input;
    job->kept.height = 0;
}

void FreeKeep(tagJOB_INFO* job)
{
    kDisposePtr(reinterpret_cast<char*>(job->keepBuffer));
    job->keepBuffer = nullptr;
    job->keepSize = 0;
    job->kept.height = 0;
}

// Room for top + bottom reach rows, and as many again three times over and 8 rows, so that
// most bands only add their own rows after the kept ones; and one spare row.
int AllocKeep(tagJOB_INFO* job)
{
    const UInt32 reach = job->reach.top + job->reach.bottom;
    const UInt32 rows = reach + 3 * reach + 8;
    const UInt64 size = UInt64(rows + 1) * s_AllImage.input.rowBytes;
    if (size > 0x7FFFFFFF)
        return kAusmNoMemory;
    job->keepBuffer = reinterpret_cast<UInt8*>(kNewPtr(static_cast<SInt32>(size)));
    if (!job->keepBuffer)
        return kAusmNoMemory;
    job->keepSize = static_cast<UInt32>(size);
    job->keepInfo = {s_AllImage.input.width, s_AllImage.input.rowBytes, rows,
                     s_AllImage.input.xResolution, s_AllImage.input.yResolution,
                     s_AllImage.input.channels, s_AllImage.input.bitsPerChannel};
    job->keepFirst = job->keepBuffer;
    return kAusmNoError;
}

void SetupSeep()
{
    tagSEEP_INFO& j = s_SeepInfo;
    const tagAUSM_IMAGE_INFO_EX& in = s_AllImage.input;
    FilterSet8(&j.shape8, j.data.radius);
    FilterCalcBasicOffset(&j.shape8, in.rowBytes, in.BytesPerPixel());
    SelectSeepWorkers(&j, UInt32(in.channels) * in.bitsPerChannel);
    j.reach = j.shape8.scope;
    DivideImage(in, j.reach, &j.zones);
}

void SetupAusm()
{
    tagAUSM_INFO& j = s_AusmInfo;
    const tagAUSM_IMAGE_INFO_EX& in = s_AllImage.input;
    if (j.data.variant == 0) {
        FilterSetCircle(&j.circle, j.data.radius);
        FilterSet8(&j.shape8, j.data.radius);
        FilterCalcBasicOffset(&j.circle, in.rowBytes, in.BytesPerPixel());
        FilterCalcBasicOffset(&j.shape8, in.rowBytes, in.BytesPerPixel());
        j.zoneShape = j.circle;
    } else {
        FilterSet4a(&j.axis4, j.data.radius);
        FilterSet4b(&j.diagonal4, j.data.radius);
        FilterCalcBasicOffset(&j.axis4, in.rowBytes, in.BytesPerPixel());
        FilterCalcBasicOffset(&j.diagonal4, in.rowBytes, in.BytesPerPixel());
        j.zoneShape = j.axis4;
    }
    SelectAusmWorkers(&j, UInt32(in.channels) * in.bitsPerChannel, cpu_flag);
    j.reach = j.zoneShape.scope;
    DivideImage(in, j.reach, &j.zones);
}

// The centre piece over the call's threads: by rows, or by columns when it has too few rows to
// go round (a band of one row, as the line chain sends). The workers only read the job. A
// part's running sums start afresh at its first pixel, so the parts give what the whole does.
template <typename Job>
void RunCentre(const Job& job, const tagAUSM_IMAGE_INFO_EX& piece)
{
    // A part of at least this many pixels (some tens of microseconds) outweighs its hand-over to
    // a worker; a column part also sums its circle afresh, so it is at least kLeastColumns wide.
    constexpr size_t kPartPixels = 2048, kLeastColumns = 512;
    const size_t rowGrain = std::max<size_t>(1, kPartPixels / std::max<UInt32>(1, piece.width));
    const bool byRows = piece.height >= 2 * parallel::MaxThreads() || piece.width < 2 * kLeastColumns;
    const size_t count = byRows ? piece.height : piece.width;
    const size_t grain = byRows ? rowGrain : std::max(kLeastColumns, kPartPixels / std::max<UInt32>(1, piece.height));
    parallel::Split(count, grain).Run([&](size_t, size_t first, size_t end) {
        tagAUSM_IMAGE_INFO_EX cells = piece;
        if (byRows) {
            cells.originY = piece.originY + UInt32(first);
            cells.height = UInt32(end - first);
        } else {
            cells.originX = piece.originX + UInt32(first);
            cells.width = UInt32(end - first);
        }
        job.centre(job, cells);
    });
}

// Keeps the last top + bottom reach rows of the kept rows and the band, in order from
// keepFirst. The kept rows still needed stay where they are and the band's rows go after them
// while the buffer has room; else all of them move to its start.
void KeepLastRows(tagJOB_INFO* job)
{
    const UInt32 k = std::min(job->reach.top + job->reach.bottom, job->combined.height);
    const UInt32 from = job->combined.EndY() - k;
    const size_t rowBytes = job->keepInfo.rowBytes;
    const size_t bytes = size_t(job->keepInfo.width) * s_AllImage.input.BytesPerPixel();
    const UInt32 stillKept = job->kept.EndY() > from ? job->kept.EndY() - from : 0;
    const size_t keptAt = stillKept ? size_t(job->keepFirst - job->keepBuffer) / rowBytes + (from - job->kept.originY) : 0;
    UInt8* first;
    if (keptAt + k <= job->keepInfo.height) {
        first = job->keepBuffer + keptAt * rowBytes;
    } else {
        first = job->keepBuffer;
        for (UInt32 r = 0; r < stillKept; ++r)
            std::memmove(first + size_t(r) * rowBytes, job->RowAt(from + r), bytes);
    }
    for (UInt32 r = stillKept; r < k; ++r)
        std::memcpy(first + size_t(r) * rowBytes, job->RowAt(from + r), bytes);
    job->keepFirst = first;
    job->kept.originY = from;
    job->kept.height = k;
}

// One filter job on one band: writes the rows that have all they need, keeps what later rows
// still need. Returns the output record of the rows written.
template <typename Job>
tagAUSM_IMAGE_INFO_EX FilterBandExec(Job* job, UInt8* src, UInt32 srcSize,
                                     const tagAUSM_IMAGE_INFO_EX& band, UInt8* dst,
                                     UInt32 dstSize, UInt32 dstRowLimit)
{
    const tagAUSM_IMAGE_INFO_EX& outImage = s_AllImage.output;
    job->src = src;
    job->srcSize = srcSize;
    job->band = &band;
    job->dst = dst;
    job->dstSize = dstSize;
    job->combined = job->kept;
    job->combined.height += band.height;

    tagAUSM_IMAGE_INFO_EX out = outImage;
    out.originX = 0;
    out.originY = job->progress.originY + job->progress.height;
    out.height = job->combined.EndY() - out.originY;
    if (out.EndY() < outImage.height)
        out.height = out.height > job->reach.bottom ? out.height - job->reach.bottom : 0;
    out.height = std::min(out.height, dstRowLimit);
    job->out = &out;

    if (out.height > 0) {
        static constexpr int kOrder[5] = {kZoneCentre, kZoneTop, kZoneLeft, kZoneRight, kZoneBottom};
        for (int z : kOrder) {
            tagAUSM_IMAGE_INFO_EX piece = job->zones.zone[z];
            ResizeZone(&piece, out);
            if (!piece.width || !piece.height)
                continue;
            if (z == kZoneCentre)
                RunCentre(*job, piece);
            else
                job->border(*job, piece);
        }
    }
    job->progress.height += out.height;

    if (job->progress.height < outImage.height) {
        KeepLastRows(job);
    } else {
        job->kept.originY = job->combined.EndY();
        job->kept.height = 0;
    }
    job->out = nullptr;
    job->band = nullptr;
    return out;
}

// Rows of a band from one buffer to another, with the row bytes of each.
tagAUSM_IMAGE_INFO_EX CopyRows(const UInt8* from, const tagAUSM_IMAGE_INFO_EX& band, UInt8* to,
                               UInt32 toRowBytes)
{
    tagAUSM_IMAGE_INFO_EX out = band;
    out.rowBytes = toRowBytes;
    const size_t bytes = size_t(band.width) * band.BytesPerPixel();
    for (UInt32 r = 0; r < band.height; ++r)
        std::memcpy(to + size_t(r) * toRowBytes, from + size_t(r) * band.rowBytes, bytes);
    return out;
}

} // namespace

int AusmInit(void* data, unsigned long size, char* productId, tagAUSM_PARAM* param,
             tagAUSM_IMAGE_INFO* src, tagAUSM_IMAGE_INFO* dst)
{
    InitModule();
    if (s_StateAusmInit)
        return kAusmState;
    if (int e = CheckParamBuff(data, size, productId))
        return e;
    if (!param || !src || !dst)
        return kAusmNullPointer;
    if (int e = CheckAusmParam(*param))
        return e;
    if (int e = CheckImageInfo(*src))
        return e;
    if (src->height == 0)
        return kAusmHeight;
    if (int e = CheckImageInfo(*dst))
        return e;
    if (dst->height == 0)
        return kAusmHeight;
    if (src->width != dst->width) return kAusmWidth;
    if (src->height != dst->height) return kAusmHeight;
    if (src->xResolution != dst->xResolution) return kAusmXResolution;
    if (src->yResolution != dst->yResolution) return kAusmYResolution;
    if (src->channels != dst->channels) return kAusmChannels;
    if (src->bitsPerChannel != dst->bitsPerChannel) return kAusmBits;

    s_AllImage = {};
    s_AllImage.input = Whole(*src);
    s_AllImage.output = Whole(*dst);
    ResetJob(&s_SeepInfo);
    ResetJob(&s_AusmInfo);

    if (int e = AusmParamAccess(&SeepAusmData, src, param, productId, data, size, kAusmAccessRead))
        return e;
    s_SeepInfo.data = SeepAusmData.seep;
    s_AusmInfo.data = SeepAusmData.ausm;
    const bool seep = s_SeepInfo.data.onFlag, usm = s_AusmInfo.data.onFlag;
    s_FuncType = seep && usm ? kFuncSeepAusm : seep ? kFuncSeep : usm ? kFuncAusm : kFuncCopy;

    if (seep) {
        SetupSeep();
        if (int e = AllocKeep(&s_SeepInfo))
            return e;
    }
    if (usm) {
        SetupAusm();
        if (int e = AllocKeep(&s_AusmInfo)) {
            FreeKeep(&s_SeepInfo);
            return e;
        }
    }
    s_StateAusmInit = true;
    return kAusmNoError;
}

int AusmExec(void* src, unsigned long srcSize, tagAUSM_IMAGE_INFO* band, void* dst,
             unsigned long dstSize, tagAUSM_IMAGE_INFO* out)
{
    InitModule();
    if (!src || !dst)
        return kAusmState;
    if (!s_StateAusmInit)
        return kAusmState;
    if (!band || !out)
        return kAusmNullPointer;
    if (int e = CheckImageInfo(*band))
        return e;
    if (int e = CheckBandAgainstImage(*band, s_AllImage.input))
        return e;
    const tagAUSM_IMAGE_INFO_EX& inImage = s_AllImage.input;
    const tagAUSM_IMAGE_INFO_EX& outImage = s_AllImage.output;
    // A band past the image's end would be filtered outside the zones and never written.
    if (band->height > inImage.height || band->height > inImage.height - s_AllImage.consumed)
        return kAusmHeight;
    const UInt64 rows = std::max<UInt32>(band->height, 1);
    if (srcSize < rows * band->rowBytes || dstSize < rows * outImage.rowBytes)
        return kAusmBufferSize;

    UInt8* source = static_cast<UInt8*>(src);
    UInt8* destination = static_cast<UInt8*>(dst);
    const UInt32 srcBytes = UInt32(std::min<unsigned long>(srcSize, 0xFFFFFFFF));
    const UInt32 dstBytes = UInt32(std::min<unsigned long>(dstSize, 0xFFFFFFFF));
    const UInt32 dstRows = UInt32(dstSize / outImage.rowBytes > 0xFFFFFFFF ? 0xFFFFFFFF
                                                                           : dstSize / outImage.rowBytes);
    tagAUSM_IMAGE_INFO_EX in = Whole(*band);
    in.originY = s_AllImage.consumed;
    s_AllImage.band = in;

    tagAUSM_IMAGE_INFO_EX result;
    switch (s_FuncType) {
    case kFuncAusm:
        result = FilterBandExec(&s_AusmInfo, source, srcBytes, in, destination, dstBytes, dstRows);
        break;
    case kFuncSeep:
        result = FilterBandExec(&s_SeepInfo, source, srcBytes, in, destination, dstBytes, dstRows);
        break;
    case kFuncSeepAusm: {
        // The pre-filter's rows go back into the source buffer, so they must fit there too.
        const UInt32 srcRows = UInt32(std::min<unsigned long>(srcSize / inImage.rowBytes, 0xFFFFFFFF));
        const tagAUSM_IMAGE_INFO_EX seep = FilterBandExec(
            &s_SeepInfo, source, srcBytes, in, destination, dstBytes, std::min(dstRows, srcRows));
        tagAUSM_IMAGE_INFO_EX back = CopyRows(destination, seep, source, inImage.rowBytes);
        result = FilterBandExec(&s_AusmInfo, source, srcBytes, back, destination, dstBytes, dstRows);
        break;
    }
    default:
        result = CopyRows(source, in, destination, outImage.rowBytes);
        break;
    }
    s_AllImage.result = result;
    ToCaller(result, out);
    s_AllImage.consumed += in.height;
    s_AllImage.produced += result.height;
    return kAusmNoError;
}

int AusmEnd()
{
    InitModule();
    if (!s_StateAusmInit)
        return kAusmState;
    FreeKeep(&s_SeepInfo);
    FreeKeep(&s_AusmInfo);
    s_StateAusmInit = false;
    return kAusmNoError;
}

} // namespace ausm
