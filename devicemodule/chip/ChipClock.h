// The tick counter (60 a second) by which the chip driver bounds its polls of the device, and
// the poll itself. Tests put a clock of their own in so that a bound is reached at once.
#pragma once

#include "platform/core/MacTypes.h"

using ChipTickSource = UInt32 (*)();
UInt32 ChipTicks();
// null puts the system tick counter back.
void SetChipTickSource(ChipTickSource source);

// Reads with read(&value) until (value & mask) is 0. 1 then; 0 on a failed read or once more
// than limitMs passed (ticks counted as 16.66 ms).
template <class Read>
int PollUntilClear(Read read, UInt8 mask, UInt32 limitMs)
{
    const UInt32 start = ChipTicks();
    for (;;) {
        UInt8 value = 0;
        if (!read(&value))
            return 0;
        if (!(value & mask))
            return 1;
        if (double(ChipTicks() - start) * 16.66 > double(limitMs))
            return 0;
    }
}
