// Descreening of final images, band by band: each pixel becomes a weighted mean over a small
// pattern of neighbours, chosen by product, resolution and reduction from the built-in tables,
// and the image can be reduced by 1 to 4 in each direction at the same time. One image at a
// time per process (all state is static): a band flagged first, middle bands, a band flagged
// last (or one band with both flags); MoireCancel drops the job.
#pragma once

#include <cstddef>

#include "platform/core/MacTypes.h"

namespace moire {

struct tagMOIRE_IMAGE_INFO {
    UInt16 channels;        // 1 grey, 3 colour
    UInt16 bitsPerChannel;  // 8 or 16; 16-bit samples in host order
    UInt32 width;
    UInt32 rowBytes;
    UInt32 height;
    UInt32 xResolution;
    UInt32 yResolution;
    UInt16 rowAlign;        // output row bytes are a multiple of this
};
static_assert(sizeof(tagMOIRE_IMAGE_INFO) == 28);
static_assert(offsetof(tagMOIRE_IMAGE_INFO, width) == 4);
static_assert(offsetof(tagMOIRE_IMAGE_INFO, rowBytes) == 8);
static_assert(offsetof(tagMOIRE_IMAGE_INFO, height) == 12);
static_assert(offsetof(tagMOIRE_IMAGE_INFO, xResolution) == 16);
static_assert(offsetof(tagMOIRE_IMAGE_INFO, yResolution) == 20);
static_assert(offsetof(tagMOIRE_IMAGE_INFO, rowAlign) == 24);

enum : int {
    kMoireNoError = 0,
    kMoireChannels = 16,
    kMoireBits = 17,
    kMoireWidth = 18,
    kMoireRowBytes = 19,
    kMoireHeight = 20,
    kMoireXResolution = 21,
    kMoireYResolution = 22,
    kMoireNoTableRow = 23,
    kMoireReduction = 32,
    kMoireReductionWidth = 33,
    kMoireFirstFlag = 48,
    kMoireLastFlag = 49,
    kMoireProduct = 64,
    kMoireNoMemory = 224,
    kMoireState = 240,      // null buffer or record, rowAlign, no job open, pixel format
    kMoireInconsistent = 241, // a band that does not continue the job's geometry
};

// Fills dst (whose rowAlign the caller has set) from src and answers the output buffer size,
// dst row bytes x dst height. Any failure answers 0 and leaves dst alone; *status (when given)
// gets 0 or the error number MoireExecute would give for the same records.
UInt32 MoireCalcDestImage(tagMOIRE_IMAGE_INFO* dst, const tagMOIRE_IMAGE_INFO* src,
                          UInt16 reduceX, UInt16 reduceY, int* status = nullptr);

// Descreens one band. dstBuffer holds the size MoireCalcDestImage gave for the band plus 20
// destination rows. On success dst describes the rows written; on failure nothing is written.
int MoireExecute(tagMOIRE_IMAGE_INFO* dst, void* dstBuffer, const tagMOIRE_IMAGE_INFO* src,
                 const void* srcBuffer, UInt16 reduceX, UInt16 reduceY, UInt16 first,
                 UInt16 last, const char* productCode);

// Ends the job: drops the kept rows and frees their buffer. Always 0.
int MoireCancel();

// The tables, process-wide. Product codes are 16 characters, blank-padded, compared whole.
int MoireGetTable(UInt32 xRes, UInt32 yRes, int reduceX, int reduceY, const char* productCode);
int MoireSetTable(UInt32 xRes, UInt32 yRes, int reduceX, int reduceY, UInt8 pattern,
                  const char* productCode);
int MoireGetFilterPattern(int number, UInt8* pattern);
int MoireSetFilterPattern(int number, const UInt8* pattern);

constexpr int kPatternCount = 16;
constexpr int kPatternSide = 13;
constexpr int kPatternCells = kPatternSide * kPatternSide;
constexpr int kPatternCentre = 6;
constexpr int kMaxPatternWeight = 32;

} // namespace moire
