#include "platform/core/ToolboxUtils.h"

namespace {

// The byte and mask of a bit; a negative bit number counts back from bytePtr, as on the Mac.
struct BitPlace {
    SInt32 byte;
    UInt8 mask;
};

BitPlace place(SInt32 bitNum)
{
    SInt32 byte = bitNum >= 0 ? bitNum / 8 : -((-(int64_t(bitNum)) + 7) / 8);
    SInt32 bit = SInt32(int64_t(bitNum) - int64_t(byte) * 8);
    return {byte, UInt8(0x80 >> bit)};
}

}  // namespace

Boolean BitTst(const void* bytePtr, SInt32 bitNum)
{
    if (!bytePtr)
        return false;
    BitPlace p = place(bitNum);
    return (static_cast<const UInt8*>(bytePtr)[p.byte] & p.mask) != 0;
}

void BitSet(void* bytePtr, SInt32 bitNum)
{
    if (!bytePtr)
        return;
    BitPlace p = place(bitNum);
    static_cast<UInt8*>(bytePtr)[p.byte] |= p.mask;
}

void BitClr(void* bytePtr, SInt32 bitNum)
{
    if (!bytePtr)
        return;
    BitPlace p = place(bitNum);
    static_cast<UInt8*>(bytePtr)[p.byte] &= UInt8(~p.mask);
}
