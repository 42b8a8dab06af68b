// Neighbourhood shapes on a 33 × 33 grid of offsets −16..16, with their cells listed for the
// row workers: every cell carries one byte offset per ring phase, from the pixel being made
// to that neighbour in the ring of rows.
#pragma once

#include "platform/core/MacTypes.h"

namespace vuvur {

constexpr int kFilterReach = 16;
constexpr int kFilterSide = 2 * kFilterReach + 1;     // 33
constexpr int kFilterCells = kFilterSide * kFilterSide;
constexpr int kRingPhases = kFilterSide;              // at most 33 ring rows
constexpr SInt32 kNoOffset = SInt32(0x80000000);      // a phase beyond the ring

struct tagFILTER_CELL {
    SInt32 dx;
    SInt32 dy;
    SInt32 offset[kRingPhases];
};

// A run of cells ended by a record with dx = dy = 0 and every offset kNoOffset.
struct tagFILTER_LIST {
    UInt16 count;
    tagFILTER_CELL cell[kFilterCells + 1];
};

enum { kScopeUp, kScopeDown, kScopeLeft, kScopeRight };

struct tagFILTER_INFO {
    UInt8 mask[kFilterCells];       // row by row from dy −16
    UInt8 scope[4];                 // reach up (−dy), down, left (−dx), right
    UInt16 count;
    tagFILTER_LIST all;
    tagFILTER_LIST rightEdge;       // cells whose right neighbour is not in the shape
    tagFILTER_LIST other;           // all cells that are not right-edge cells
    tagFILTER_LIST leftEdge;        // cells whose left neighbour is not in the shape
    SInt16 allIndex[kFilterCells];  // a cell's place in `all`, −1 outside the shape
};

// The ring of input rows.
struct tagRASTER_INFO {
    UInt32 width;
    UInt32 rows;                    // ring rows
    UInt32 xResolution;
    UInt32 yResolution;
    UInt16 channels;
    UInt16 bitsPerChannel;
    UInt32 rowBytes;
    UInt32 totalSize;
    UInt8* buffer;
    UInt8* rowAddress[kRingPhases]; // 0 beyond the ring
    UInt32 inputSlot;
    UInt32 outputSlot;
};

void FilterClear(tagFILTER_INFO* info);
// Outside −16..16 a set is ignored and a read gives 0.
void FilterSet(tagFILTER_INFO* info, int dx, int dy, UInt8 value);
UInt8 FilterGet(const tagFILTER_INFO* info, int dx, int dy);
// Every cell within radius r; the weighted-mean shape leaves the centre out.
void FilterSetCircleSeep(tagFILTER_INFO* info, double r);
void FilterSetCircle(tagFILTER_INFO* info, double r);
void FilterScope(tagFILTER_INFO* info);
// Lists the cells and their offsets for the ring's rows and this pixel size.
void FilterCalcOffset(tagFILTER_INFO* info, const tagRASTER_INFO& raster, UInt32 bytesPerPixel);

inline int FilterCellIndex(int dx, int dy)
{
    return (dy + kFilterReach) * kFilterSide + (dx + kFilterReach);
}

} // namespace vuvur
