// Little-endian field access for the image-processing parameter file. Fields may stand at any
// byte address, so values are assembled byte by byte, whatever the host's byte order.
#pragma once

#include "platform/core/MacTypes.h"

namespace ippdef {

inline UInt16 GetWordIntel(const void* at)
{
    const UInt8* p = static_cast<const UInt8*>(at);
    return static_cast<UInt16>(p[0] | (p[1] << 8));
}

inline UInt32 GetDwordIntel(const void* at)
{
    const UInt8* p = static_cast<const UInt8*>(at);
    return static_cast<UInt32>(p[0]) | (static_cast<UInt32>(p[1]) << 8) |
           (static_cast<UInt32>(p[2]) << 16) | (static_cast<UInt32>(p[3]) << 24);
}

inline void SetWordIntel(void* at, UInt16 value)
{
    UInt8* p = static_cast<UInt8*>(at);
    p[0] = static_cast<UInt8>(value);
    p[1] = static_cast<UInt8>(value >> 8);
}

inline void SetDwordIntel(void* at, UInt32 value)
{
    UInt8* p = static_cast<UInt8*>(at);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<UInt8>(value >> (8 * i));
}

} // namespace ippdef
