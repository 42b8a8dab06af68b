// Reading the blocks the layout analysis wrote into the work buffer.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blocksel {

// The rectangles (top = y, left = x, bottom = y + height - 1, right = x + width - 1) of the
// records of kind 4 or 5, in their order. Only records that lie wholly in the buffer are read,
// whatever count it claims; rectangles are cut to the image, records outside it are skipped.
std::vector<Rect> ReadBlockRecords(const uint8_t* work, size_t workSize, int32_t width, int32_t height);

} // namespace blocksel
