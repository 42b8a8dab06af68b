// Entry points and band management. A band's rows are joined below the rows kept from the
// band before (the work area); the rows whose whole neighbourhood is present are processed,
// and the rows the next band still needs above its first unprocessed row are kept.
#include "framework/filters/dustscratch/Vora2.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "framework/engine/MemoryBlocks.h"
#include "framework/filters/ParamFileFormat.h"
#include "framework/filters/dustscratch/Vora2State.h"
#include "libs/parallel/ParallelFor.h"

namespace vora2 {

// Removes specks from a scan that arrives in bands, or passes it through unchanged. Vora2Execute
// checks each call; a first band sets up parameters, shape, margins and row workers, and later
// bands reuse them. FilterBands joins kept and new rows, copies them to the destination and then
// lets the workers change that copy, while CopyBand only copies. Rows are numbered from the top of
// the job, and the state below carries the numbering from call to call. That state is global, so
// one job runs at a time and its bands must come in order.
tagVORA2_PARAM s_Vora2Param;
tagFILTER_INFO s_FilterInfo;
// Absolute difference of two 8-bit values, indexed by both.
UInt32 s_nDifferenceTable[256][256];
ToneTable s_GammaCurveR, s_GammaCurveG, s_GammaCurveB;
// Source rows the next band needs above its own; null when none are held.
char* s_pvKeepImageBuffer = nullptr;
// Top and line count of the kept rows; their sum is the job row at which the next band starts,
// also when no rows are kept.
tagVORA2_IMAGE_INFO s_KeepImageInfo;
// Exists only during a FilterBands call; a non-null value on entry is refused.
char* s_pvWorkImageBuffer = nullptr;
tagVORA2_IMAGE_INFO s_WorkImageInfo;
UInt8* s_pvDestImageBuffer = nullptr;
tagVORA2_IMAGE_INFO* s_pDestImageInfo = nullptr;
// Where the last output ended, from which the photo method takes the top of its next one.
tagVORA2_IMAGE_INFO s_TheLastDestImageInfo;

namespace {

bool s_DifferenceBuilt = false;
// Margins in rows and columns around a pixel that a worker may reach; only the scope of the job's
// own method is set.
tagSCOPE s_PhotoScope, s_TextScope;
Vora2LineProc s_PhotoLine = nullptr;
Vora2FindProc s_TextFind = nullptr;
Vora2PaintProc s_TextPaint = nullptr;
// A job runs from a first band until its last band, a failure or Vora2Cancel; its bands
// must keep the row stride and pixel size its shape offsets were made for.
bool s_JobOpen = false;
UInt32 s_JobBytesPerLine = 0;
UInt16 s_JobBitsPerPixel = 0;

// Added to both row buffers on allocation; the line counts in the image infos leave these rows
// out.
constexpr UInt32 kSpareRows = 10;

void InitAbsDiff()
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            s_nDifferenceTable[a][b] = UInt32(a > b ? a - b : b - a);
    s_DifferenceBuilt = true;
}

bool DocumentTypeAccepted(UInt16 documentType)
{
    // Only the top four bits decide: 0x2005 counts as 0x2000 and passes, 0x4000 is refused.
    const UInt16 kind = documentType & 0xF000;
    return kind == 0 || kind == 0x1000 || kind == 0x2000 || kind == 0x3000 || kind == 0xF000;
}

// The first failed test decides the code returned, so the order of the tests is part of the
// behaviour.
int CheckRequest(UInt32 xResolution, UInt32 yResolution, UInt16 level, UInt16 documentType,
                 const void* paramData, UInt32 paramSize)
{
    if (xResolution != yResolution)
        return kVora2Resolutions;
    if (level > 2)
        return kVora2Level;
    if (!DocumentTypeAccepted(documentType))
        return kVora2DocumentType;
    if (!paramData || paramSize == 0)
        return int(ippdef::kPFNoData);
    return 0;
}

int CheckBand(const tagVORA2_IMAGE_INFO& src)
{
    if (src.width == 0)
        return kVora2Width;
    // Computed in 64 bits so that a huge width cannot wrap round and pass. Rows may be longer than
    // their pixels need.
    if (UInt64(src.bitsPerPixel / 8) * src.width > src.bytesPerLine)
        return kVora2BytesPerLine;
    if (src.lines == 0)
        return kVora2Lines;
    if (src.left != 0)
        return kVora2Left;
    // The caller may not choose the top: it passes this marker, and the job row is written back
    // into the same struct, so the marker must be set again before each call.
    if (src.top != kTopFromLibrary)
        return kVora2Top;
    if (src.xResolution != src.yResolution)
        return kVora2Resolutions;
    if (src.bitsPerPixel != 8 && src.bitsPerPixel != 16 && src.bitsPerPixel != 24 &&
        src.bitsPerPixel != 48)
        return kVora2PixelSize;
    if (src.bandFlags > (kFirstBand | kLastBand))
        return kVora2BandFlags;
    return 0;
}

// The shape, margins, tone windows and row worker of a job's first band.
int PrepareJob(const tagVORA2_IMAGE_INFO& src)
{
    const tagVORA2_PARAM& p = s_Vora2Param;
    // Recorded for copy jobs too, since Vora2Execute compares every later band with them.
    s_JobBytesPerLine = src.bytesPerLine;
    s_JobBitsPerPixel = src.bitsPerPixel;
    if (p.mode != kModePhoto && p.mode != kModeText)
        return 0;
    const double radius = p.mode == kModePhoto ? p.photoRadius : p.textRadius;
    // A radius below 1 still gets a shape of radius 1 rather than an empty one.
    if (radius >= 1.0)
        FilterMakeSquare(&s_FilterInfo, radius);
    else
        FilterMakeCircle(&s_FilterInfo, 1.0);
    FilterSetAttribute(&s_FilterInfo);
    // Offsets are made from the row stride and the bytes per pixel, so they hold only for bands
    // that share both.
    FilterCalcOffset(&s_FilterInfo, src.bytesPerLine, src.bitsPerPixel / 8u);
    // The margins cover the whole shape, also the cross of a radius below 1, so that no read
    // or write of a worker leaves the rows and columns of the work area.
    const UInt32 reach = ShapeReach(radius);
    if (p.mode == kModePhoto) {
        // The photo method also probes up to probeFar away, so two of its sides take the larger
        // reach: with a reach of 2 and probeFar 5 the margins are 5 and 2.
        const UInt32 probe = std::max<UInt32>(reach, p.probeFar);
        s_PhotoScope = {probe, reach, probe, reach};
        BuildToneTable(s_GammaCurveR, p.levelWidthR, p.gamma);
        BuildToneTable(s_GammaCurveG, p.levelWidthG, p.gamma);
        BuildToneTable(s_GammaCurveB, p.levelWidthB, p.gamma);
    } else {
        s_TextScope = {reach, reach, reach, reach};
    }
    // CheckBand has already limited the pixel size to these four.
    switch (src.bitsPerPixel) {
    case 8: s_PhotoLine = PhotoLine8; s_TextFind = FindSpecks8; s_TextPaint = PaintSpecks8; break;
    case 16: s_PhotoLine = PhotoLine16; s_TextFind = FindSpecks16; s_TextPaint = PaintSpecks16; break;
    case 24: s_PhotoLine = PhotoLine24; s_TextFind = FindSpecks24; s_TextPaint = PaintSpecks24; break;
    case 48: s_PhotoLine = PhotoLine48; s_TextFind = FindSpecks48; s_TextPaint = PaintSpecks48; break;
    default: return kVora2Inconsistent;
    }
    return 0;
}

void FreeKeep()
{
    kDisposePtr(s_pvKeepImageBuffer);
    // FilterBands reads the null pointer as "no rows kept".
    s_pvKeepImageBuffer = nullptr;
}

char* NewRows(UInt64 rows, UInt32 bytesPerLine)
{
    const UInt64 size = rows * bytesPerLine;
    // The allocator takes a signed 32-bit size: 300000 rows of 10000 bytes would turn negative in
    // the cast, so they are refused here, as is a size of zero.
    if (size == 0 || size > UInt64(INT32_MAX))
        return nullptr;
    return kNewPtr(SInt32(size));
}

// Takes a job row number and finds it in each buffer through that buffer's own info. Both must
// have the same stride, because all rows go in one block.
void CopyRows(void* to, const tagVORA2_IMAGE_INFO& toInfo, const void* from,
              const tagVORA2_IMAGE_INFO& fromInfo, UInt32 top, UInt32 rows)
{
    // On a first band the kept buffer may be null; returning here keeps it from being used.
    if (rows == 0)
        return;
    std::memcpy(CalcAdrsAt(toInfo, to, 0, top),
                CalcAdrsAt(fromInfo, const_cast<void*>(from), 0, top),
                size_t(rows) * fromInfo.bytesPerLine);
}

// The middle rows [top, bottom) over the call's threads. A photo row writes only its own
// pixels; the text method's specks are found row by row in parallel and painted afterwards in
// row order, as one thread would.
void ProcessRows(UInt32 first, UInt32 end, UInt32 top, UInt32 bottom, bool text)
{
    if (bottom <= top)
        return;
    // A part gets about 65536 pixels: 1000 columns give 65 rows, and very wide rows still give 1.
    // The caller ensures that end is above first.
    const size_t grain = std::max<size_t>(1, (size_t(1) << 16) / (end - first));
    const parallel::Split split(bottom - top, grain);
    if (!text) {
        split.Run([&](size_t, size_t a, size_t b) {
            for (size_t r = a; r < b; ++r) {
                tagLINE_INFO line{first, end, UInt32(top + r)};
                s_PhotoLine(&line);
            }
        });
        return;
    }
    // One list per part, so threads never append to the same vector; walking the parts in index
    // order afterwards restores the row order.
    std::vector<std::vector<tagSPECK_PAINT>> found(split.parts());
    split.Run([&](size_t part, size_t a, size_t b) {
        for (size_t r = a; r < b; ++r) {
            const tagLINE_INFO line{first, end, UInt32(top + r)};
            s_TextFind(&line, &found[part]);
        }
    });
    for (const std::vector<tagSPECK_PAINT>& specks : found)
        s_TextPaint(specks);
}

// The photo and text methods, which differ in where the destination ends and where the
// workers paint.
int FilterBands(tagVORA2_IMAGE_INFO* dstInfo, void* dst, tagVORA2_IMAGE_INFO* srcInfo,
                const void* src, bool text)
{
    const tagSCOPE& scope = text ? s_TextScope : s_PhotoScope;
    const bool first = srcInfo->bandFlags & kFirstBand;
    const bool last = srcInfo->bandFlags & kLastBand;
    const UInt32 bpl = srcInfo->bytesPerLine;

    // The band starts right after the rows kept before it.
    const UInt32 bandTop = first ? 0 : s_KeepImageInfo.top + s_KeepImageInfo.lines;
    const UInt32 keptRows = first ? 0 : s_KeepImageInfo.lines;
    tagVORA2_IMAGE_INFO work = *srcInfo;
    work.top = first ? 0 : s_KeepImageInfo.top;
    work.lines = srcInfo->lines + keptRows;
    const UInt32 workEnd = work.top + work.lines;

    // The last rows lack neighbours below and must wait. With margins of 5 up and 2 down, a first
    // band of 100 rows has its tail at 98, processes rows 5 to 97 and keeps rows 93 to 99.
    const UInt32 tailRows = std::min(scope.downward, work.lines);
    const UInt32 tailTop = workEnd - tailRows;
    const UInt32 head = std::min(scope.upward, tailTop - work.top);
    // Signed arithmetic, since a short band can put the tail nearer to the top than the margin: 2
    // - 5 gives -3, which is raised to the first row present.
    const UInt32 keptTop = UInt32(std::max<SInt64>(work.top, SInt64(tailTop) - scope.upward));
    const UInt32 keptCount = tailTop - keptTop + tailRows;

    tagVORA2_IMAGE_INFO out = work;
    // Text output stops before the kept rows, which come out with the next band. Photo output runs
    // up to the tail and the next starts there: rows 0 to 97, then from 98. The last band adds
    // whatever remains.
    if (text) {
        out.top = work.top;
        out.lines = last ? work.lines : keptTop - work.top;
    } else {
        out.top = first ? 0 : s_TheLastDestImageInfo.top + s_TheLastDestImageInfo.lines;
        out.lines = tailTop - out.top + (last ? tailRows : 0);
    }
    *dstInfo = out;
    // Without a destination the call only reports the output's geometry; no rows or infos are
    // changed.
    if (!dst)
        return 0;

    // A later band needs the job's rows kept from the band before.
    if (!first && (!s_JobOpen || (!s_pvKeepImageBuffer && (keptRows > 0 || !last))))
        return kVora2WrongState;
    if (s_pvWorkImageBuffer)
        return kVora2Inconsistent;
    s_pvWorkImageBuffer = NewRows(UInt64(work.lines) + kSpareRows, bpl);
    if (!s_pvWorkImageBuffer)
        return kVora2NoMemory;
    srcInfo->top = bandTop;
    s_WorkImageInfo = work;
    // Must come before FreeKeep and before s_KeepImageInfo is overwritten, since it reads both.
    CopyRows(s_pvWorkImageBuffer, work, s_pvKeepImageBuffer, s_KeepImageInfo, work.top, keptRows);
    std::memcpy(CalcAdrsAt(work, s_pvWorkImageBuffer, 0, bandTop), src,
                size_t(srcInfo->lines) * bpl);

    // A first band drops rows left by an abandoned job; a last band has just joined its own. Bands
    // between them reuse the buffer.
    if (last || first)
        FreeKeep();
    s_KeepImageInfo = work;
    s_KeepImageInfo.top = last ? workEnd : keptTop;
    s_KeepImageInfo.lines = last ? 0 : keptCount;
    // Allocated once for the whole job. No band keeps more than upward + downward rows, so it fits
    // them all.
    if (first && !last) {
        s_pvKeepImageBuffer =
            NewRows(UInt64(scope.upward) + scope.downward + kSpareRows, bpl);
        if (!s_pvKeepImageBuffer) {
            kDisposePtr(s_pvWorkImageBuffer);
            s_pvWorkImageBuffer = nullptr;
            return kVora2NoMemory;
        }
    }

    // The copy comes before the workers: margins they do not visit keep the source pixels, and a
    // later copy would wipe out their results.
    CopyRows(dst, out, s_pvWorkImageBuffer, work, out.top, out.lines);
    if (!last)
        CopyRows(s_pvKeepImageBuffer, s_KeepImageInfo, s_pvWorkImageBuffer, work, keptTop,
                 keptCount);

    // Row workers are handed only a row and its columns, so the destination has to be set here
    // before they run.
    s_pvDestImageBuffer = static_cast<UInt8*>(dst);
    s_pDestImageInfo = dstInfo;
    // A band narrower than both margins plus one column has no pixel with a full neighbourhood and
    // stays a plain copy. With 5 and 2, a width of 8 leaves just column 5.
    if (UInt64(srcInfo->width) >= UInt64(scope.leftward) + scope.rightward + 1)
        ProcessRows(scope.leftward, srcInfo->width - scope.rightward, work.top + head, tailTop,
                    text);
    kDisposePtr(s_pvWorkImageBuffer);
    s_pvWorkImageBuffer = nullptr;
    s_TheLastDestImageInfo = out;
    return 0;
}

int CopyBand(tagVORA2_IMAGE_INFO* dstInfo, void* dst, tagVORA2_IMAGE_INFO* srcInfo,
             const void* src)
{
    const bool first = srcInfo->bandFlags & kFirstBand;
    const UInt32 top = first ? 0 : s_KeepImageInfo.top + s_KeepImageInfo.lines;
    *dstInfo = *srcInfo;
    dstInfo->top = top;
    if (!dst)
        return 0;
    if (!first && !s_JobOpen)
        return kVora2WrongState;
    srcInfo->top = top;
    std::memcpy(dst, src, size_t(srcInfo->lines) * srcInfo->bytesPerLine);
    FreeKeep();
    s_KeepImageInfo = *srcInfo;
    // With no lines kept, top alone carries the position: after a first band of 100 rows the next
    // starts at 100.
    s_KeepImageInfo.top = top + srcInfo->lines;
    s_KeepImageInfo.lines = 0;
    s_TheLastDestImageInfo = *dstInfo;
    return 0;
}

} // namespace

// Does the same parameter lookup as a first band, but into a local record, so s_Vora2Param is not
// its target. The result is written only on success.
int Vora2BandHeight(UInt32* extraLines, UInt32 xResolution, UInt32 yResolution, UInt16 level,
                    UInt16 documentType, const char* productId, const void* paramData,
                    UInt32 paramSize)
{
    if (!extraLines || !productId)
        return kVora2NullPointer;
    int result = CheckRequest(xResolution, yResolution, level, documentType, paramData, paramSize);
    if (result != 0)
        return result;
    tagVORA2_PARAM record{};
    result = Vora2Param(&record, xResolution, level, documentType, productId, paramData,
                        paramSize, 1);
    if (result != 0)
        return result;
    *extraLines = record.filterSize;
    return 0;
}

int Vora2Execute(tagVORA2_IMAGE_INFO* dstInfo, void* dst, tagVORA2_IMAGE_INFO* srcInfo,
                 const void* src, UInt16 level, SInt16 documentType, const char* productId,
                 const void* paramData, UInt32 paramSize)
{
    // The source may be null only when the destination is null too, as in a call that just asks
    // for the geometry.
    if (!dstInfo || !srcInfo || !productId || (dst && !src))
        return kVora2NullPointer;
    int result = CheckBand(*srcInfo);
    // The signed document type is cast back to its bits: -4096 becomes 0xF000, which is accepted.
    if (result == 0)
        result = CheckRequest(srcInfo->xResolution, srcInfo->yResolution, level,
                              UInt16(documentType), paramData, paramSize);
    if (result != 0)
        return result;
    if (!s_DifferenceBuilt)
        InitAbsDiff();

    const bool first = srcInfo->bandFlags & kFirstBand;
    if (first) {
        // New parameters and a new shape: whatever job ran before cannot go on.
        s_JobOpen = false;
        // Filled locally first, so a failed lookup does not leave half-set parameters in
        // s_Vora2Param.
        tagVORA2_PARAM record{};
        result = Vora2Param(&record, srcInfo->xResolution, level, UInt16(documentType),
                            productId, paramData, paramSize, 1);
        if (result != 0)
            return result;
        s_Vora2Param = record;
        if ((result = PrepareJob(*srcInfo)) != 0)
            return result;
    } else if (srcInfo->bytesPerLine != s_JobBytesPerLine ||
               srcInfo->bitsPerPixel != s_JobBitsPerPixel) {
        // The shape's offsets were made for the first band's stride and pixel size.
        return kVora2Inconsistent;
    }

    // The mode is the one stored by the first band; the level, document type and parameter data of
    // later bands are checked but not looked up again.
    switch (s_Vora2Param.mode) {
    case kModeCopy: result = CopyBand(dstInfo, dst, srcInfo, src); break;
    case kModePhoto: result = FilterBands(dstInfo, dst, srcInfo, src, false); break;
    case kModeText: result = FilterBands(dstInfo, dst, srcInfo, src, true); break;
    default: return kVora2WrongState;
    }
    // A geometry query neither opens a job nor advances one, though with the first-band flag it
    // has already closed the previous job and set up new parameters.
    if (!dst)
        return result;
    // A wrong-state result is returned before any rows are touched, so the flag stays as it was.
    if (result != 0 && result != kVora2WrongState) {
        s_JobOpen = false;  // the kept rows may be replaced already: the job cannot go on
    } else if (result == 0) {
        // A single band with both flags opens and ends its job in one call.
        s_JobOpen = !(srcInfo->bandFlags & kLastBand);
    }
    return result;
}

// After this, a later band with a destination is refused until a new first band arrives.
int Vora2Cancel()
{
    FreeKeep();
    s_JobOpen = false;
    return 0;
}

} // namespace vora2
