// From the caller's pixels to the one-bit picture of the block selection: the work picture,
// the marking, two clean-ups and the packing.
#pragma once

#include "framework/detection/BlockBits.h"
#include "framework/engine/CCommonRoutine.h"

namespace blocksel {

// The binarisation record's values in use: the edge level chosen, the others as read, the
// sizes (4 to 8) scaled from 75 dpi to `resolution`.
struct SMarkLevels {
    int32_t edge;
    int32_t saturation;
    int32_t luminance;
    int32_t minimumSize;
    int32_t top, left, bottom, right;
    // The pictures lie on a dark backing sheet (a card layout): the background is dark.
    bool darkBacking = false;
};
SMarkLevels MarkLevels(const SBinalizeThrData& data, bool secondEdge, int32_t resolution);

// Fills `out` (its rows zeroed or not) from `source`. Answers noErr; -20013 when memory runs
// short (the Memory Manager's -108, or no error reported), or the Memory Manager's own code.
OSErr PrepareBlockBits(const SBlockSource& source, const SMarkLevels& levels, uint8_t threshold,
                       uint32_t removeBits, const SBitPicture& out);

} // namespace blocksel
