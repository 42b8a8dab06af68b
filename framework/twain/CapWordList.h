// The item lists of array and enumeration capabilities: one 32-bit word per item in an LArray.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/powerplant/LArray.h"

// Appends count words (TWRC_FAILURE / TWCC_LOWMEMORY when there is no room).
void AppendWordItems(LArray& list, const UInt32* words, UInt32 count);
// Replaces the list by count packed client elements of itemType, read sign-extended; without
// room the list stays as it was and TWRC_FAILURE / TWCC_LOWMEMORY is thrown.
void ReplaceWordItems(LArray& list, const UInt8* elements, UInt32 count, UInt16 itemType);
// Replaces the list by count words (TWRC_FAILURE / TWCC_LOWMEMORY, list unchanged, when there is
// no room).
void ResetWordItems(LArray& list, const UInt32* words, UInt32 count);
// The word at a 0-based index; 0 past the end.
UInt32 WordItemAt(const LArray& list, UInt32 index);
// The 0-based index of the first item equal to word, or the count when there is none.
UInt32 FindWordItem(const LArray& list, UInt32 word);
// Packs the list's words as elements of itemType from at (the room must be there).
void PackWordItems(const LArray& list, void* at, UInt16 itemType);
