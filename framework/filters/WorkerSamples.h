// Sample and cell access of the filters' pixel workers. 16-bit rows need not start on an even
// address, so samples are moved bytewise; a cell's pixel may lie in the other buffer of a band,
// so its address is formed as an integer.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/core/MacTypes.h"

namespace workers {

template <typename T>
inline UInt32 Load(const UInt8* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <typename T>
inline void Store(UInt8* at, UInt32 v)
{
    const T s = T(v);
    std::memcpy(at, &s, sizeof s);
}

inline const UInt8* Cell(const UInt8* centre, intptr_t offset)
{
    return reinterpret_cast<const UInt8*>(reinterpret_cast<uintptr_t>(centre) + uintptr_t(offset));
}

} // namespace workers
