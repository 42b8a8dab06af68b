// Word packing, byte swapping, minimum and maximum, and the identity curve.
#pragma once

#include "framework/twain/UTwHelper.h"
#include "platform/core/MacTypes.h"

#include <cstdint>
#include <cstring>

// Two 16-bit values in memory order, the first at the lower address: the layout of capability
// values holding two halves. HiWord_ answers the first, LoWord_ the second.
inline uint32_t MakeUInt32_(uint16_t first, uint16_t second)
{
    const uint16_t halves[2] = {first, second};
    uint32_t value;
    std::memcpy(&value, halves, sizeof value);
    return value;
}
inline uint16_t HiWord_(uint32_t value)
{
    uint16_t halves[2];
    std::memcpy(halves, &value, sizeof halves);
    return halves[0];
}
inline uint16_t LoWord_(uint32_t value)
{
    uint16_t halves[2];
    std::memcpy(halves, &value, sizeof halves);
    return halves[1];
}

template <class T> inline void Swap_(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}
template <class T> inline T Max_(T a, T b) { return a < b ? b : a; }
template <class T> inline T Min_(T a, T b) { return b < a ? b : a; }

// table[i] = i: the identity curve (n = 65536 gives the full 16-bit one).
template <class T> inline void MakeLinearCurve(T* table, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        table[i] = T(i);
}

// Error codes of the image memory and zoom routines pass through unchanged.
inline uint32_t kErr_Encode(uint32_t error) { return error; }

inline TW_FIX32 ff_(float value) { return UTwHelper::FloatToFix32(value); }

// Byte-order reversal, for big-endian parameter files.
inline uint16_t swap16(uint16_t v) { return uint16_t(v >> 8 | v << 8); }
inline uint32_t swap32(uint32_t v)
{
    return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24;
}
