// String resources: 'STR#' lists (a 16-bit count, then Pascal strings) and 'STR ' resources.
#include "platform/resources/MacResources.h"

#include "platform/core/MacMemory.h"
#include "platform/resources/BigEndian.h"

#include <cstring>

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index)
{
    if (!theString)
        return;
    theString[0] = 0;
    Handle h = GetResource('STR#', strListID);
    if (!h || !*h || index < 1)
        return;
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    const size_t size = size_t(GetHandleSize(h));
    if (size < 2 || index > platform::resources::ReadBE16(p))
        return;
    size_t at = 2;
    for (SInt16 i = 1; i < index; ++i) {
        if (at >= size)
            return;
        at += 1 + p[at];
    }
    // A list cut short answers an empty string rather than reading past its end.
    if (at >= size || at + 1 + p[at] > size)
        return;
    std::memcpy(theString, p + at, size_t(p[at]) + 1);
}

StringHandle GetString(SInt16 stringID)
{
    return reinterpret_cast<StringHandle>(GetResource('STR ', stringID));
}
