/*
 * Turns the aspect part of a settings record into an array of entries. Each entry's doubles are
 * rebuilt from their bytes and checked, and an entry that fails stays unset without affecting the
 * others.
 */
#include "framework/ui/main/AspectStatus.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Shifting the bytes in, highest first, gives the same bits whatever the byte order of the host.
double BigEndianDouble(const UInt8* inBytes)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | inBytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Usable(double inRatio) { return std::isfinite(inRatio) && inRatio >= 0.0; }

}  // namespace

void DecodeAspectEntries(const UInt8* inRecord, size_t inSize, SAspectStatus outEntries[kAspectEntryCount])
{
    for (int i = 0; i < kAspectEntryCount; ++i)
        outEntries[i] = SAspectStatus();
    // The record must reach the end of the last entry: 228 + 13 * 20 = 488 bytes.
    if (!inRecord || inSize < kAspectEntriesOffset + kAspectEntryCount * kAspectEntrySize)
        return;
    for (int i = 0; i < kAspectEntryCount; ++i) {
        const UInt8* entry = inRecord + kAspectEntriesOffset + size_t(i) * kAspectEntrySize;
        const double rotated = BigEndianDouble(entry + 4);
        const double ratio = BigEndianDouble(entry + 12);
        if (entry[0] == 1 && Usable(rotated) && Usable(ratio))
            outEntries[i] = SAspectStatus{1, rotated, ratio};
    }
}
