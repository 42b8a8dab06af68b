#pragma once
// How many pixels of some inner lines hold all three levels within given ranges.

#include <cstdint>

#include "libs/gradation/AgArea.h"

// Pixels of the inner lines [first, end) whose level of each channel c lies in
// [from[c], to[c]] (`wide`: the AVX2 count where the processor has it; the tests hold it to
// the plain one).
uint64_t AgCountInRanges(const AgArea& area, uint32_t first, uint32_t end, const uint16_t (&from)[3],
                         const uint16_t (&to)[3], bool wide = true);
