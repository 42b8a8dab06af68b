/*
 * Prepares a grain-filter job, passes each row call to the worker chosen for it, and tears the job
 * down. VuvuRInit checks the request and fills the inactive one of two job records with shapes,
 * margins, a ring of input rows and a worker. It makes that record active only as its last stage,
 * so a failed call leaves the current job untouched. Around a row, CheckLine compares the caller's
 * input pointer with the saved handshake, and FinishLine counts the row and hands out the next
 * ring slot. VuvuREnd frees the buffers but leaves the record active, so its parameters seed the
 * next VuvuRInit.
 */
#include "framework/filters/grain/VuvuR.h"

#include <cstring>

#include "framework/engine/MemoryBlocks.h"
#include "framework/filters/grain/VuvuRParam.h"
#include "framework/filters/grain/VuvuRState.h"

namespace vuvur {

UInt32 s_Difference[256][256];

namespace {

// Two jobs: the one the workers run and the one a VuvuRInit builds.
tagVUVUR_JOB s_Job[2];
int s_Active = 0;
bool s_DifferenceReady = false;
tagVUVUR_LINE_INFO s_TheLastVuvuRLineInfo{};

// Fills both halves of the table, so a lookup needs no ordering of its operands: [200][50] and
// [50][200] both give 150.
void InitAbsDiff()
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            s_Difference[a][b] = UInt32(a > b ? a - b : b - a);
}

bool KnownDocumentType(UInt16 type)
{
    // Only the top four bits decide: 0x2345 masks to 0x2000 and passes, while 0x4000 to 0xE000 are
    // refused.
    switch (type & 0xF000) {
    case 0: case 0x1000: case 0x2000: case 0x3000: case 0xF000:
        return true;
    default:
        return false;
    }
}

// The first failing test decides the code returned, so the order matters when several arguments
// are wrong. Pointers are tested before they are read, and a null line is reported only after
// everything else has passed.
int CheckArguments(const void* paramData, UInt32 paramSize, const char* productId,
                   const tagVUVUR_DOCUMENT_INFO* document, const tagVUVUR_IMAGE_INFO* image,
                   UInt16 level, const tagVUVUR_LINE_INFO* line)
{
    if (!paramData)
        return kVuvuRNullPointer;
    if (paramSize == 0)
        return kVuvuRWrongState;
    if (!productId || !document || !image)
        return kVuvuRNullPointer;
    if (document->sourceKind > 1)
        return kVuvuRSourceKind;
    // The film sub-kind is ignored for source kind 0, so any value may stand there.
    if (document->sourceKind == 1 && document->filmSubKind > 1)
        return kVuvuRFilmSubKind;
    if (!KnownDocumentType(document->documentType))
        return kVuvuRDocumentType;
    if (image->width == 0)
        return kVuvuRWidth;
    if (image->height == 0)
        return kVuvuRHeight;
    if (image->xResolution == 0)
        return kVuvuRXResolution;
    if (image->yResolution == 0)
        return kVuvuRYResolution;
    if (image->xResolution != image->yResolution)
        return kVuvuRResolutionsDiffer;
    if (image->channels != 1 && image->channels != 3)
        return kVuvuRChannels;
    if (image->bitsPerChannel != 8 && image->bitsPerChannel != 16)
        return kVuvuRBitsPerChannel;
    if (level > 2)
        return kVuvuRLevel;
    if (!line)
        return kVuvuRNullPointer;
    return kVuvuRNoError;
}

// One margin from a reach and the extent: [0, low) and [high, extent).
void SplitRange(UInt32 extent, UInt32 lowReach, UInt32 highReach, UInt32* low, UInt32* high)
{
    *low = lowReach < extent ? lowReach : extent;
    *high = highReach < extent ? extent - highReach : 0;
    // When the two margins overlap, the middle becomes empty instead of negative. Extent 20 with
    // reaches 16 and 16 gives low 16 and high 4, raised to 16, so the margins [0, 16) and [16, 20)
    // still cover each position once.
    if (*high < *low)
        *high = *low;
}

void BuildShapes(tagVUVUR_JOB& job)
{
    if (job.param.filterOn == 1) {
        FilterSetCircleSeep(&job.seep, job.param.seepRadius);
        FilterSetCircle(&job.histogram, job.param.histRadius);
    } else {
        // Cleared shapes have zero reach on all four sides, which later gives empty margins and a
        // ring of a single row.
        FilterClear(&job.seep);
        FilterClear(&job.histogram);
    }
    FilterScope(&job.seep);
    FilterScope(&job.histogram);
    // Both shapes read from the same ring, so margins and ring height follow the larger reach on
    // each side.
    for (int i = 0; i < 4; ++i)
        job.maxScope[i] = job.seep.scope[i] > job.histogram.scope[i] ? job.seep.scope[i]
                                                                     : job.histogram.scope[i];
}

VuvuRLineProc SelectWorker(const tagVUVUR_JOB& job)
{
    if (job.param.filterOn != 1)
        return CopyLine;
    // The product identifies the layout because the accepted values cannot collide: 1×8, 1×16, 3×8
    // and 3×16 give 8, 16, 24 and 48.
    switch (job.image.channels * job.image.bitsPerChannel) {
    case 8: return VuvuRLine8;
    case 16: return VuvuRLine16;
    case 24: return VuvuRLine24;
    case 48: return VuvuRLine48;
    default: return nullptr;
    }
}

} // namespace

tagVUVUR_JOB& ActiveJob()
{
    return s_Job[s_Active];
}

tagVUVUR_LINE_INFO& LastLineInfo()
{
    return s_TheLastVuvuRLineInfo;
}

const tagVUVUR_PARAM& VuvuRCurrentParam()
{
    return ActiveJob().param;
}

int VuvuRInit(void* paramData, UInt32 paramSize, char* productId,
              tagVUVUR_DOCUMENT_INFO* document, tagVUVUR_IMAGE_INFO* image, UInt16 level,
              tagVUVUR_LINE_INFO* line)
{
    if (!s_DifferenceReady) {
        InitAbsDiff();
        s_DifferenceReady = true;
    }
    if (int err = CheckArguments(paramData, paramSize, productId, document, image, level, line))
        return err;

    tagVUVUR_JOB& current = s_Job[s_Active];
    tagVUVUR_JOB& job = s_Job[1 - s_Active];
    job.image = *image;
    // Starting from the active job's parameters lets the values of the previous job carry over
    // wherever the read does not replace them.
    job.param = current.param;
    bool served = false;
    if (int err = ReadVuvuRParam(paramData, paramSize, productId, *document, *image, level,
                                 &job.param, &served))
        return err;

    BuildShapes(job);
    const UInt8* scope = job.maxScope;
    SplitRange(image->width, scope[kScopeLeft], scope[kScopeRight], &job.zone.x1, &job.zone.x2);
    SplitRange(image->height, scope[kScopeUp], scope[kScopeDown], &job.zone.y1, &job.zone.y2);
    job.zone.takenIn = 0;
    job.zone.produced = 0;

    // A buffer still held by the active job means VuvuREnd has not run for it. Switching records
    // now would lose track of that ring, so the call stops before allocating anything.
    if (current.raster.buffer)
        return kVuvuRInconsistent;
    const VuvuRLineProc worker = SelectWorker(job);
    if (!worker)
        return kVuvuRInconsistent;

    tagRASTER_INFO& raster = job.raster;
    // Clearing the record also sets both slots to 0 and leaves the row addresses beyond the ring
    // null.
    raster = tagRASTER_INFO{};
    raster.width = image->width;
    // The ring holds the row being made plus the rows its shapes reach above and below. Reaches of
    // 3 and 3 need 7 rows; the largest, 16 and 16, need 33, which is the size of rowAddress.
    raster.rows = UInt32(scope[kScopeUp]) + scope[kScopeDown] + 1;
    raster.xResolution = image->xResolution;
    raster.yResolution = image->yResolution;
    raster.channels = image->channels;
    raster.bitsPerChannel = image->bitsPerChannel;
    const UInt32 bytesPerPixel = UInt32(image->channels) * image->bitsPerChannel / 8;
    // The multiplication is done in 64 bits so that a huge width reaches the size limit below as
    // its true value instead of wrapping.
    const UInt64 rowBytes = UInt64(image->width) * bytesPerPixel;
    const UInt64 total = rowBytes * raster.rows;
    // Ring offsets are 32-bit, and kNewPtr takes a 32-bit size.
    if (total > 0x7FFFFFFF)
        return kVuvuRNoMemory;
    raster.rowBytes = UInt32(rowBytes);
    raster.totalSize = UInt32(total);
    raster.buffer = reinterpret_cast<UInt8*>(kNewPtr(SInt32(total)));
    if (!raster.buffer)
        return kVuvuRNoMemory;
    for (UInt32 i = 0; i < raster.rows; ++i)
        raster.rowAddress[i] = raster.buffer + size_t(i) * raster.rowBytes;
    job.planes = tagPLANE_INFO{};
    // The copying worker reads straight from the ring and needs no planes. If the planes fail, the
    // ring is released here, because this record never becomes active and VuvuREnd would not reach
    // it.
    if (worker != CopyLine && !PlanesAllocate(&job.planes, raster)) {
        kDisposePtr(reinterpret_cast<char*>(raster.buffer));
        raster.buffer = nullptr;
        return kVuvuRNoMemory;
    }

    // Offsets are differences between row addresses, so this must follow the loop that fills
    // rowAddress.
    FilterCalcOffset(&job.seep, raster, bytesPerPixel);
    FilterCalcOffset(&job.histogram, raster, bytesPerPixel);
    job.line = worker;

    // From here on the new record is the one that ActiveJob returns, so nothing after this step
    // may fail.
    s_Active = 1 - s_Active;
    line->input = raster.rowAddress[0];
    // CheckLine compares against this copy, so the caller must pass back the input pointer
    // unchanged.
    s_TheLastVuvuRLineInfo = *line;
    return kVuvuRNoError;
}

int VuvuRLine(tagVUVUR_LINE_INFO* line)
{
    if (!line)
        return kVuvuRNullPointer;
    return ActiveJob().line(line);
}

int VuvuREnd()
{
    tagVUVUR_JOB& job = ActiveJob();
    kDisposePtr(reinterpret_cast<char*>(job.raster.buffer));
    job.raster.buffer = nullptr;
    PlanesRelease(&job.planes);
    // With the counters at zero, a late row call passes the all-produced test in CheckLine and is
    // stopped by the missing ring instead.
    job.zone.takenIn = 0;
    job.zone.produced = 0;
    job.raster.inputSlot = 0;
    job.raster.outputSlot = 0;
    return kVuvuRNoError;
}

int CheckLine(const tagVUVUR_LINE_INFO* line)
{
    const tagVUVUR_JOB& job = ActiveJob();
    // Once all rows are in, the saved pointer is null and a null input matches it. This is how
    // calls that only draw held-back rows get through.
    if (line->input != s_TheLastVuvuRLineInfo.input)
        return kVuvuRStaleInput;
    if (!line->output)
        return kVuvuRNoOutput;
    if (job.zone.produced >= job.image.height)
        return kVuvuRAllProduced;
    // After VuvuREnd the ring is gone: a call then has nothing to read from.
    if (!job.raster.buffer)
        return kVuvuRWrongState;
    return kVuvuRNoError;
}

void FinishLine(tagVUVUR_LINE_INFO* line, bool tookRow)
{
    tagVUVUR_JOB& job = ActiveJob();
    if (tookRow) {
        ++job.zone.takenIn;
        // Slots are reused in a circle: with 7 ring rows, the eighth row (takenIn 7) goes into
        // slot 0 over the oldest one.
        job.raster.inputSlot = job.zone.takenIn % job.raster.rows;
    }
    line->input = job.zone.takenIn < job.image.height ? job.raster.rowAddress[job.raster.inputSlot]
                                                      : nullptr;
    s_TheLastVuvuRLineInfo = *line;
}

int CopyLine(tagVUVUR_LINE_INFO* line)
{
    if (int err = CheckLine(line))
        return err;
    tagVUVUR_JOB& job = ActiveJob();
    // Noted before FinishLine replaces line->input with the next address.
    const bool tookRow = line->input != nullptr;
    std::memcpy(line->output, job.raster.rowAddress[job.raster.outputSlot], job.raster.rowBytes);
    line->produced = 1;
    ++job.zone.produced;
    // Without the filter the ring has one row, so this stays 0 and each row is copied out in the
    // call that takes it in.
    job.raster.outputSlot = job.zone.produced % job.raster.rows;
    FinishLine(line, tookRow);
    return kVuvuRNoError;
}

} // namespace vuvur
