// The tick counter (60 a second) by which the chip driver bounds its waits for the device, the
// pause between two looks at the device, and the bounded poll. Tests put a clock of their own
// in so that a bound is reached at once; with such a clock the pause does not sleep, since the
// test's clock moves by itself.
#pragma once

#include "platform/core/MacTypes.h"

constexpr double kChipMsPerTick = 16.66;

using ChipTickSource = UInt32 (*)();
UInt32 ChipTicks();
// null puts the system tick counter back.
void SetChipTickSource(ChipTickSource source);

// Milliseconds since start on the chip clock.
inline double ChipElapsedMs(UInt32 start) { return double(ChipTicks() - start) * kChipMsPerTick; }

// Between two reads of a register that is being waited on: a millisecond to the device and to
// the other threads instead of asking back to back.
void ChipPause();

// Reads with read(&value) until (value & mask) is 0. 1 then; 0 on a failed read or once more
// than limitMs passed.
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
        if (ChipElapsedMs(start) > double(limitMs))
            return 0;
        ChipPause();
    }
}
