// The state of the two filter jobs of the unsharp mask (pre-filter and unsharp mask) and the
// records the block workers read.
#pragma once

#include "framework/filters/unsharp/AusmData.h"
#include "framework/filters/unsharp/AusmShape.h"

namespace ausm {

// The whole images and the call in progress.
struct tagALL_IMAGE {
    tagAUSM_IMAGE_INFO_EX input;
    tagAUSM_IMAGE_INFO_EX output;
    tagAUSM_IMAGE_INFO_EX band;     // the current band, with its origin
    tagAUSM_IMAGE_INFO_EX result;   // the rows written by the call
    UInt32 consumed = 0;            // input rows taken so far
    UInt32 produced = 0;            // output rows written so far
};

struct tagJOB_INFO;
using BlockWorker = void (*)(const tagJOB_INFO& job, const tagAUSM_IMAGE_INFO_EX& piece);

// The head the pre-filter and the unsharp mask share.
struct tagJOB_INFO {
    const tagALL_IMAGE* all = nullptr;
    UInt8* src = nullptr;
    UInt32 srcSize = 0;
    const tagAUSM_IMAGE_INFO_EX* band = nullptr;
    UInt8* dst = nullptr;
    UInt32 dstSize = 0;
    tagAUSM_IMAGE_INFO_EX* out = nullptr;
    UInt8* keepBuffer = nullptr;
    UInt32 keepSize = 0;
    tagAUSM_IMAGE_INFO keepInfo{};      // height: the buffer's row capacity (spare row excluded)
    UInt8* keepFirst = nullptr;         // the first kept row; the others follow it
    tagAUSM_IMAGE_INFO_EX kept;         // rows held from earlier bands
    tagAUSM_IMAGE_INFO_EX combined;     // kept rows and the current band
    tagAUSM_IMAGE_INFO_EX progress;     // output image; height counts the rows written
    tagZONE_INFO zones;
    tagFILTER_SCOPE reach;
    BlockWorker border = nullptr;
    BlockWorker centre = nullptr;

    // Row y of the combined window: a kept row above the band, else a band row.
    const UInt8* RowAt(UInt32 y) const
    {
        return y < band->originY ? keepFirst + size_t(y - kept.originY) * keepInfo.rowBytes
                                 : src + size_t(y - band->originY) * band->rowBytes;
    }
    UInt8* DestRowAt(UInt32 y) const
    {
        return dst + size_t(y - out->originY) * out->rowBytes;
    }
    // The offsets of the list's cells from a pixel of row y, into offsets.
    void RealOffsets(const tagFILTER_LIST& list, UInt32 y, intptr_t* offsets) const
    {
        FilterRealOffsets(list, keepFirst + size_t(kept.height) * keepInfo.rowBytes, src, band->originY, y, offsets);
    }
};

struct tagSEEP_INFO : tagJOB_INFO {
    tagSEEP_DATA data;
    tagFILTER_INFO shape8;
};

struct tagAUSM_INFO : tagJOB_INFO {
    tagAUSM_DATA data;
    tagFILTER_INFO zoneShape;
    tagFILTER_INFO axis4;
    tagFILTER_INFO diagonal4;
    tagFILTER_INFO circle;
    tagFILTER_INFO shape8;
};

// Worker pairs by pixel format (channels x bits: 8, 16, 24, 48).
void SelectSeepWorkers(tagSEEP_INFO* job, UInt32 pixelBits);
void SelectAusmWorkers(tagAUSM_INFO* job, UInt32 pixelBits, UInt32 cpuFlag);

} // namespace ausm
