// The gaps between the frames of one film strip. The strip runs along the rows; a brightness
// profile of one value per row is turned into gap and frame rows at the sharpest step of its
// sorted copy, cleaned by a majority filter, and the gaps are read off its edges where the
// brightness changes enough. Negative film shows its gaps bright (clear film base), positive
// film dark (unexposed).
#pragma once

#include "framework/detection/CapsTypes.h"

#include <cstdint>

namespace caps {

// The majority filter's window: 11 rows clean the profile of flicker at the threshold and of
// thin rows in a picture, and keep gaps of 6 rows (0.76 mm at a 200 dpi preview). A 120 strip
// is read with 3 as well, which keeps 2 rows: a 0.5 mm gap is 4 rows, of which the threshold
// may leave 2 (its blurred edge rows read below it).
inline constexpr int kGapFilterRows = 11;
inline constexpr int kNarrowGapFilterRows = 3;

// The gaps of the strip in area (cut to the image), read as negative film when negative is
// nonzero; null when memory is short. The record comes from kNewPtr; free it with
// kDisposePtr. Entry 0 covers the rows above the area, the last entry the rows from the
// area's bottom - 1 down; at most kDividerEntries entries (further gaps are dropped).
// filterRows is the majority filter's window (odd, at most kGapFilterRows).
Divider* GetSleeveDivider(const CAPS2_IMAGE_INFO* info, const unsigned char* data, const CapsRect* area, int negative,
                          const DividerParameter* dp, int filterRows = kGapFilterRows);

// Turn the profile of n rows into 0/1 in place (1: a gap row), given its sorted copy:
// descending for the negative reading, ascending for the positive one.
void BinarizeNegSleeve(uint16_t* profile, const uint16_t* sorted, int n, const DividerParameter* dp,
                       int filterRows = kGapFilterRows);
void BinarizePosSleeve(uint16_t* profile, const uint16_t* sorted, int n, const DividerParameter* dp,
                       int filterRows = kGapFilterRows);

} // namespace caps
