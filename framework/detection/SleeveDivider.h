// The gaps between the frames of one film strip. The strip runs along the rows; a brightness
// profile of one value per row is turned into gap and frame rows at the sharpest step of its
// sorted copy, cleaned by a majority filter, and the gaps are read off its edges where the
// brightness changes enough. Negative film shows its gaps bright (clear film base), positive
// film dark (unexposed).
#pragma once

#include "framework/detection/CapsTypes.h"

#include <cstdint>

namespace caps {

// The gaps of the strip in area (cut to the image), read as negative film when negative is
// nonzero; null when memory is short. The record comes from kNewPtr; free it with
// kDisposePtr. Entry 0 covers the rows above the area, the last entry the rows from the
// area's bottom - 1 down; at most kDividerEntries entries (further gaps are dropped).
Divider* GetSleeveDivider(const CAPS2_IMAGE_INFO* info, const unsigned char* data, const CapsRect* area, int negative,
                          const DividerParameter* dp);

// Turn the profile of n rows into 0/1 in place (1: a gap row), given its sorted copy:
// descending for the negative reading, ascending for the positive one.
void BinarizeNegSleeve(uint16_t* profile, const uint16_t* sorted, int n, const DividerParameter* dp);
void BinarizePosSleeve(uint16_t* profile, const uint16_t* sorted, int n, const DividerParameter* dp);

} // namespace caps
