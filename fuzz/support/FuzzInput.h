// Reading a fuzz input as a sequence of fields: numbers (big-endian), byte runs and choices.
// Past the end every read answers zeros (and empty runs), so a target never has to check
// lengths and a short input is just a short program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    bool Empty() const { return m_at >= m_size; }
    size_t Left() const { return m_size - m_at; }

    uint8_t U8() { return Empty() ? 0 : m_data[m_at++]; }
    uint16_t U16() { uint16_t hi = U8(); return uint16_t(hi << 8 | U8()); }
    uint32_t U32() { uint32_t hi = U16(); return hi << 16 | U16(); }
    bool Bool() { return U8() & 1; }
    // A number in [0, count); 0 when count is 0.
    size_t Pick(size_t count) { return count ? U16() % count : 0; }

    // The next n bytes, or what is left of them.
    std::vector<uint8_t> Bytes(size_t n)
    {
        n = std::min(n, Left());
        std::vector<uint8_t> out(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return out;
    }
    // A run with its 16-bit length in front.
    std::vector<uint8_t> Run() { return Bytes(U16()); }
    std::vector<uint8_t> Rest() { return Bytes(Left()); }
    // Copies into a record of the caller's (zeros past the end).
    void Fill(void* record, size_t n)
    {
        std::vector<uint8_t> bytes = Bytes(n);
        std::memset(record, 0, n);
        if (!bytes.empty())
            std::memcpy(record, bytes.data(), bytes.size());
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace fuzz
