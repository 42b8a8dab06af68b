#pragma once
// The result in the caller's work buffer.

#include "libs/blockselection/BsBlocks.h"

#include <cstdint>

namespace bs {

// Writes the header and the records of `layout`'s blocks, moved by (dx, dy); answers
// KRT9b_ERR_WORK_SIZE (with a header of no blocks, when that fits) when the buffer is too small.
int32_t WriteResult(const PageLayout& layout, int32_t dx, int32_t dy, uint8_t* work, uint32_t workSize);

} // namespace bs
