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

// The sizes of the film controller's whole-platen choice, in their table order.
extern const UInt16 sSupportedSizeTable[];
extern const UInt32 sSupportedSizeTableCount;

// The size of a code; the whole glass for a code the table does not have.
SPaperSize LVPaperSize(UInt16 code);
