// Big-endian fields one after another, for the seed programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Big-endian fields one after another, for seeds.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(int v) { b.push_back(uint8_t(v)); return *this; }
    // High byte first: u16(0x1234) appends 0x12, then 0x34, because u8 keeps only the low eight
    // bits.
    Bytes& u16(int v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    // A length byte, then the characters, so s may hold at most 255 of them.
    Bytes& str(const std::string& s)
    {
        u8(int(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& rect(int top, int left, int bottom, int right) { return u16(top).u16(left).u16(bottom).u16(right); }
    // Pads to an even length counted from the start of b: 3 bytes become 4, while 4 stay 4.
    Bytes& even() { return b.size() & 1 ? u8(0) : *this; }
    Bytes& raw(const void* p, size_t n)
    {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    Bytes& add(const std::vector<uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

} // namespace fuzz
