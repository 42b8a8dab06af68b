/*
 * Orders items as -1, 0 or 1, by raw bytes in the base and by signed value for 32-bit numbers. The
 * equality tests are built on the ordering methods, so a subclass that changes Compare or
 * CompareToKey changes the matching as well.
 */
#include "platform/powerplant/LComparator.h"

#include <cstring>

LComparator::~LComparator() = default;

// Byte order, then the shorter item first.
SInt32 LComparator::Compare(const void* inItemOne, const void* inItemTwo, UInt32 inSizeOne,
                            UInt32 inSizeTwo) const
{
    // Only the shared length is compared, so neither item is read past its end. "ab" against "abc"
    // ties on two bytes, and the shorter one gives -1.
    const UInt32 common = inSizeOne < inSizeTwo ? inSizeOne : inSizeTwo;
    const int result = common ? std::memcmp(inItemOne, inItemTwo, common) : 0;
    if (result != 0)
        return result < 0 ? -1 : 1;
    return inSizeOne == inSizeTwo ? 0 : (inSizeOne < inSizeTwo ? -1 : 1);
}

Boolean LComparator::IsEqualTo(const void* inItemOne, const void* inItemTwo, UInt32 inSizeOne,
                               UInt32 inSizeTwo) const
{
    return Compare(inItemOne, inItemTwo, inSizeOne, inSizeTwo) == 0;
}

SInt32 LComparator::CompareToKey(const void*, UInt32, const void*) const
{
    // A fixed nonzero answer means no item ever equals a key.
    return 1;
}

Boolean LComparator::IsEqualToKey(const void* inItem, UInt32 inSize, const void* inKey) const
{
    return CompareToKey(inItem, inSize, inKey) == 0;
}

LComparator* LComparator::Clone()
{
    return new LComparator;
}

LComparator* LComparator::GetComparator()
{
    static LComparator shared;
    return &shared;
}

static SInt32 ReadLong(const void* p)
{
    // Copying the bytes lets the item sit at any alignment; four bytes must be readable.
    SInt32 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

SInt32 LLongComparator::Compare(const void* inItemOne, const void* inItemTwo, UInt32, UInt32) const
{
    const SInt32 one = ReadLong(inItemOne), two = ReadLong(inItemTwo);
    // Comparing rather than subtracting avoids overflow for numbers far apart.
    return one < two ? -1 : (one > two ? 1 : 0);
}

SInt32 LLongComparator::CompareToKey(const void* inItem, UInt32, const void* inKey) const
{
    const SInt32 item = ReadLong(inItem), key = ReadLong(inKey);
    return item < key ? -1 : (item > key ? 1 : 0);
}

Boolean LLongComparator::IsEqualToKey(const void* inItem, UInt32 inSize, const void* inKey) const
{
    return CompareToKey(inItem, inSize, inKey) == 0;
}

LLongComparator* LLongComparator::GetComparator()
{
    static LLongComparator shared;
    return &shared;
}
