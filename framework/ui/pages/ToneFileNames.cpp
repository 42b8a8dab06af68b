/*
 * Joins, splits and matches length-prefixed file names without keeping any state; the selection
 * and the extension test both rest on the same search for the last dot.
 */
#include "framework/ui/pages/ToneFileNames.h"

#include <algorithm>
#include <cstring>

namespace {

// The selection end that means "to the end" (32768, as the field's 16 bits carry it).
constexpr SInt16 kSelectToEnd = SInt16(UInt16(32768));

// The position (1-based) of the name's last '.', 0 without one.
int LastDot(ConstStr255Param inName)
{
    for (int i = inName[0]; i >= 1; --i)
        if (inName[i] == '.')
            return i;
    return 0;
}

}  // namespace

void ComposeToneFileName(ConstStr255Param inBase, ConstStr255Param inSuffix, Str255 outName)
{
    // A base is at most 255 long, so the room left cannot go below 0: after 250 characters, a
    // suffix of 10 is cut to 5.
    const size_t base = inBase ? inBase[0] : 0;
    const size_t suffix = std::min<size_t>(inSuffix ? inSuffix[0] : 0, 255 - base);
    // memmove lets outName be the base's own buffer.
    if (base)
        std::memmove(outName + 1, inBase + 1, base);
    if (suffix)
        std::memmove(outName + 1 + base, inSuffix + 1, suffix);
    outName[0] = UInt8(base + suffix);
}

ControlEditTextSelectionRec ToneFileBaseSelection(ConstStr255Param inName)
{
    const int length = inName ? inName[0] : 0;
    const int dot = inName ? LastDot(inName) : 0;
    if (dot == 0)
        return ControlEditTextSelectionRec{0, kSelectToEnd};
    if (dot == length)
        return ControlEditTextSelectionRec{0, SInt16(length)};
    // In "scan.adc" the dot is at 5, so 0 to 4 selects "scan".
    return ControlEditTextSelectionRec{0, SInt16(dot - 1)};
}

bool IsToneFileShown(OSType inType, ConstStr255Param inName, OSType inWantedType, const char* inWantedExtension)
{
    if (inType == inWantedType)
        return true;
    if (!inName || !inWantedExtension)
        return false;
    const int dot = LastDot(inName);
    if (dot == 0)
        return false;
    const size_t after = size_t(inName[0] - dot);
    // Lengths are compared first, so memcmp stays within both texts.
    return after == std::strlen(inWantedExtension) &&
           std::memcmp(inName + dot + 1, inWantedExtension, after) == 0;
}
