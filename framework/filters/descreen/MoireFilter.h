// The loaded pattern as cell lists, and pixel addressing over the rows a band can reach: the
// band itself and the rows kept from earlier bands.
#pragma once

#include <cstdint>

#include "framework/filters/descreen/Moire.h"

namespace moire {

// A rectangle of the image held in a buffer, in whole-image coordinates.
struct tagMOIRE_IMAGE_INFO_EX {
    tagMOIRE_IMAGE_INFO info;
    UInt32 originColumn;
    UInt32 originRow;
};

struct tagIMAGE_INFO_BUFF {
    tagMOIRE_IMAGE_INFO_EX keep;
    const UInt8* keepBuffer;
    tagMOIRE_IMAGE_INFO_EX src;
    const UInt8* srcBuffer;
    tagMOIRE_IMAGE_INFO_EX dst;
    UInt8* dstBuffer;
};

// One call of a worker: row y, columns xStart .. xEnd (exclusive) by xStep.
struct tagEXECUTE_INFO {
    SInt32 y;
    SInt32 xStart;
    SInt32 xEnd;
    SInt32 xStep;
    SInt32 yStep;
};

struct tagFILTER_CELL {
    SInt32 dx;
    SInt32 dy;
    UInt32 weight;
    // Address of the cell's pixel minus that of the centre pixel. The two may lie in different
    // buffers (band and kept rows), so the distance is pointer-sized.
    intptr_t offset;
};

constexpr intptr_t kListEndOffset = intptr_t(INT32_MIN);

struct tagFILTER_LIST {
    tagFILTER_CELL cell[kPatternCells + 1];   // closed by weight 0, offset kListEndOffset
    UInt32 count;
};

struct tagFILTER_INFO {
    UInt32 weight[kPatternSide][kPatternSide];  // [dy + 6][dx + 6]
    UInt32 total;
    SInt32 up;
    SInt32 down;
    SInt32 left;
    SInt32 right;
    tagFILTER_LIST a;   // every weighted cell
    tagFILTER_LIST b;   // weighted cells whose right neighbour is weighted too
    tagFILTER_LIST c;   // cells that end a run on the right
    tagFILTER_LIST d;   // cells that start a run on the left
};

// Loads pattern number into info and builds total, reach and lists; -1 outside 0..15.
int SetFilterPattern(tagFILTER_INFO* info, int number);
void SetFilterInfo(tagFILTER_INFO* info);

inline UInt32 BytesPerPixel(const tagMOIRE_IMAGE_INFO& info)
{
    return UInt32(info.channels) * info.bitsPerChannel / 8;
}

// Pixel (x, y) of the rectangle, null when the buffer is null or the rectangle lacks it.
const UInt8* CalcAdrsAt(SInt64 x, SInt64 y, const tagMOIRE_IMAGE_INFO_EX& info,
                        const UInt8* buffer);
// The band first, then the kept rows.
const UInt8* CalcAdrsAt2(SInt64 x, SInt64 y, const tagIMAGE_INFO_BUFF& buffers);
// Offsets of every listed cell for the centre pixel (xStart, y) of exec. Every cell's pixel
// must be held.
void CalcFilterOffset(tagFILTER_INFO* info, const tagIMAGE_INFO_BUFF& buffers,
                      const tagEXECUTE_INFO& exec);

} // namespace moire
