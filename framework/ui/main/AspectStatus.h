// The kept aspect ratios of the image views, as the window's settings record stores them: 13
// entries of 20 bytes at offset 228 of the 1068-byte record (a flag, three reserved bytes and
// two big-endian doubles each).
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>

inline constexpr UInt32 kUiInfoSize = 1068;
inline constexpr size_t kAspectEntriesOffset = 228;
inline constexpr size_t kAspectEntrySize = 20;
inline constexpr int kAspectEntryCount = 13;

// One view's entry: entries 1 to 12 the image views 1 to 12 (the film frames' views, or the
// single preview view), entry 13 the first thumbnail's view of a zoomed preview.
struct SAspectStatus {
    UInt8 set = 0;              // the entry holds ratios
    double rotatedRatio = 0.0;  // the ratio used at a quarter turn (0 free)
    double ratio = 0.0;         // the ratio used otherwise (0 free)
};

// The entries of a record of inSize bytes; a record too short for them, and an entry whose
// ratios are not finite numbers of at least 0, give unset entries.
void DecodeAspectEntries(const UInt8* inRecord, size_t inSize, SAspectStatus outEntries[kAspectEntryCount]);
