// Register tables passed from the driver core to the chip object: defaults per register, and
// (register, value) pair lists.
#pragma once

#include "platform/core/MacTypes.h"

// Flag bit 0: the register belongs to the chip's set-up and is written by Initiate and
// rewritten after the chip lost its registers.
constexpr UInt8 kRegSetupFlag = 0x01;

struct RegRec {
    UInt8 value;
    UInt8 flags;
};
static_assert(sizeof(RegRec) == 2);

struct RegTable {
    UInt16 count;   // pairs
    UInt8* pairs;   // count (register, value) byte pairs
};
