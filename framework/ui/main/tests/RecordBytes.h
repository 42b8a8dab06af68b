// Big-endian fields of a stored record's bytes, read and written by offset as another program
// would, apart from the code under test.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace recordbytes {

inline UInt32 Big32(const std::vector<UInt8>& b, size_t at)
{
    return UInt32(b[at]) << 24 | UInt32(b[at + 1]) << 16 | UInt32(b[at + 2]) << 8 | b[at + 3];
}
inline SInt16 Big16(const std::vector<UInt8>& b, size_t at) { return SInt16(b[at] << 8 | b[at + 1]); }
inline double BigDouble(const std::vector<UInt8>& b, size_t at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | b[at + i];
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}
inline void Put16(std::vector<UInt8>& b, size_t at, UInt16 v) { b[at] = UInt8(v >> 8), b[at + 1] = UInt8(v); }
inline void Put32(std::vector<UInt8>& b, size_t at, UInt32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = UInt8(v >> (24 - 8 * i));
}
inline void PutDouble(std::vector<UInt8>& b, size_t at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[at + i] = UInt8(bits >> (56 - 8 * i));
}

}  // namespace recordbytes
