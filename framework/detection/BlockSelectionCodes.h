// The driver codes the block selection answers besides the Memory Manager's.
#pragma once

#include "platform/core/MacTypes.h"

// Memory ran short while the one-bit picture was made.
inline constexpr OSErr kBlockSelectionNoMemory = -20013;
// No block was found, or the layout analysis failed.
inline constexpr OSErr kNoBlockFound = -20015;
