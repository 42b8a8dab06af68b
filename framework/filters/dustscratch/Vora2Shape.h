// The neighbourhood shape of the photo and text methods and its cell lists. A shape is built
// once per job; its byte offsets hold for the job's row stride and pixel size.
#pragma once

#include <cstdint>

#include "platform/core/MacTypes.h"

namespace vora2 {

constexpr int kMaskReach = 33;                  // mask offsets -33..33
constexpr int kMaskSide = 2 * kMaskReach + 1;   // 67
constexpr int kCellReach = 32;                  // listed offsets -32..32
constexpr int kMaxCells = (2 * kCellReach + 1) * (2 * kCellReach + 1);

enum : UInt8 {
    kCellMember = 1,
    kCellRightEdge = 2,     // the right neighbour is not a member
    kCellLeftEdge = 4,
    kCellTopEdge = 8,
    kCellBottomEdge = 16,
};

struct tagCELL {
    SInt32 dx;
    SInt32 dy;
    intptr_t offset;        // dy x bytesPerLine + dx x bytes per pixel
};

struct tagFILTER_INFO {
    UInt8 mask[kMaskSide][kMaskSide];   // [dy + 33][dx + 33]
    tagCELL members[kMaxCells];
    UInt32 memberCount;                 // N
    intptr_t inner[kMaxCells];          // members that are not right-edge cells
    UInt32 innerCount;
    intptr_t rightEdge[kMaxCells];
    UInt32 rightEdgeCount;
    intptr_t leftEdge[kMaxCells];
    UInt32 leftEdgeCount;
    intptr_t border[kMaxCells];
    UInt32 borderCount;
};

// Every cell with |dx| and |dy| at most trunc(radius) (at most 32).
void FilterMakeSquare(tagFILTER_INFO* shape, double radius);
// Every cell with dx² + dy² <= radius² (radius at most 32).
void FilterMakeCircle(tagFILTER_INFO* shape, double radius);
// The edge flags of every member.
void FilterSetAttribute(tagFILTER_INFO* shape);
// The five lists, dy from -32 upward and dx from -32 upward within a row.
void FilterCalcOffset(tagFILTER_INFO* shape, UInt32 bytesPerLine, UInt32 bytesPerPixel);

} // namespace vora2
