// Paper sizes by TWAIN size code, in pixels at the paper-size resolution (1600 dpi,
// CScanner::GetDPI(11, 0)): the flatbed's whole glass (TWSS_NONE) and the sizes a user may
// pick. Widths and heights are portrait.
#pragma once

#include "platform/core/MacTypes.h"

struct SPaperSize {
    UInt16 code;
    UInt32 width;
    UInt32 height;
};

// The sizes of the film controller's whole-platen choice, in their table order (also the
// paper sizes of the scanning window's pages outside Japan, by position).
inline constexpr UInt16 sSupportedSizeTable[] = {53, 16, 14, 24, 25, 1, 3, 0, 4, 2, 6, 11};
inline constexpr UInt32 sSupportedSizeTableCount = UInt32(sizeof sSupportedSizeTable / sizeof sSupportedSizeTable[0]);

// The size of a code; the whole glass for a code the table does not have.
SPaperSize LVPaperSize(UInt16 code);
