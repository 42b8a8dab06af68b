// Big-endian field access over byte buffers, for the resource formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::resources {

// The bytes promote to int, and the largest result, 0xFFFF, fits with room to spare, so no
// widening is needed here.
inline uint16_t ReadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t ReadBE24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
// Each shifted byte is widened first: p[0] << 24 done in int would reach the sign bit from 0x80
// up.
inline uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Keeps only the low 16 bits of v; PutBE32 relies on this for its second half.
inline void PutBE16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
inline void PutBE24(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 16));
    PutBE16(out, v);
}
inline void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    PutBE16(out, v >> 16);
    PutBE16(out, v);
}
inline void SetBE16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}
// Overwrites four bytes already in the buffer, so at + 4 must not exceed out.size().
inline void SetBE32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    SetBE16(out, at, v >> 16);
    SetBE16(out, at + 2, v);
}

} // namespace platform::resources
