// Filter shapes of the unsharp mask, their cell offsets in the two row buffers, and the five
// zones that split an image into the part every cell reaches and its borders.
#pragma once

#include <cstdint>

#include "framework/filters/unsharp/Ausm.h"

namespace ausm {

// A rectangle of an image in whole-image coordinates, with the layout of its buffer.
struct tagAUSM_IMAGE_INFO_EX {
    UInt32 width = 0;
    UInt32 rowBytes = 0;
    UInt32 height = 0;
    UInt32 xResolution = 0;
    UInt32 yResolution = 0;
    UInt8 channels = 0;
    UInt8 bitsPerChannel = 0;
    UInt32 originX = 0;
    UInt32 originY = 0;

    UInt32 EndY() const { return originY + height; }
    UInt32 EndX() const { return originX + width; }
    UInt32 BytesPerPixel() const { return UInt32(channels) * bitsPerChannel / 8; }
};

inline UInt8* CalcAdrsAt(const tagAUSM_IMAGE_INFO_EX& info, UInt8* buffer, UInt32 x, UInt32 y)
{
    return buffer + size_t(y - info.originY) * info.rowBytes +
           size_t(x - info.originX) * info.BytesPerPixel();
}

struct tagFILTER_SCOPE {
    UInt32 top = 0, bottom = 0, left = 0, right = 0;
};

constexpr int kShapeReach = 16;
constexpr int kShapeSide = 2 * kShapeReach + 1;
constexpr int kShapeCells = kShapeSide * kShapeSide;
// Ends each offset list.
constexpr intptr_t kOffsetEnd = INTPTR_MIN;

enum : UInt8 { kCellIn = 1, kCellLeftEnd = 2, kCellRightEnd = 4 };

struct tagFILTER_CELL {
    SInt32 dx, dy;
    UInt32 weight;
};

// Offsets are pointer-sized: a cell in the other buffer lies a heap distance away.
struct tagFILTER_LIST {
    UInt32 count = 0;
    tagFILTER_CELL cell[kShapeCells + 1];
    intptr_t basicOffset[kShapeCells + 1];
};

enum { kListAll = 0, kListInner = 1, kListRightEnds = 2, kListLeftEnds = 3 };

struct tagFILTER_INFO {
    UInt32 weight[kShapeSide][kShapeSide];     // [dy + 16][dx + 16]
    UInt8 attribute[kShapeSide][kShapeSide];
    UInt32 totalWeight;
    tagFILTER_SCOPE scope;
    tagFILTER_LIST list[4];
};

void FilterSet8(tagFILTER_INFO* shape, double radius);
void FilterSetCircle(tagFILTER_INFO* shape, double radius);
void FilterSet4a(tagFILTER_INFO* shape, double radius);
void FilterSet4b(tagFILTER_INFO* shape, double radius);

void FilterCalcBasicOffset(tagFILTER_INFO* shape, UInt32 rowBytes, UInt32 bytesPerPixel);
// The offsets of a list's cells from a pixel of output row y, into offsets: a cell whose row
// lies in the other buffer than row y gets the distance between the buffers added. The kept
// rows end at keptEnd, right "above" the band.
void FilterRealOffsets(const tagFILTER_LIST& list, const UInt8* keptEnd, const UInt8* source, UInt32 bandOriginY,
                       UInt32 y, intptr_t* offsets);

// Top strip, left strip, centre, right strip, bottom strip.
struct tagZONE_INFO {
    tagAUSM_IMAGE_INFO_EX zone[5];
};
enum { kZoneTop = 0, kZoneLeft = 1, kZoneCentre = 2, kZoneRight = 3, kZoneBottom = 4 };

void DivideImage(const tagAUSM_IMAGE_INFO_EX& image, const tagFILTER_SCOPE& reach,
                 tagZONE_INFO* zones);
void ResizeZone(tagAUSM_IMAGE_INFO_EX* zone, const tagAUSM_IMAGE_INFO_EX& area);

} // namespace ausm
