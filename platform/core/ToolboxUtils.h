// Toolbox utilities: bit operations with the Toolbox numbering (bit 0 is the high bit of the
// first byte, bit 8 the high bit of the second) and word halves.
#pragma once

#include "platform/core/MacTypes.h"

Boolean BitTst(const void* bytePtr, SInt32 bitNum);
void BitSet(void* bytePtr, SInt32 bitNum);
void BitClr(void* bytePtr, SInt32 bitNum);

// The numeric halves of a 32-bit value.
inline SInt16 HiWord(SInt32 x) { return SInt16(UInt32(x) >> 16); }
inline SInt16 LoWord(SInt32 x) { return SInt16(UInt32(x) & 0xFFFF); }
