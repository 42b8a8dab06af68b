// a / d as a multiply and a shift, exact for every a below a bound known in advance (a pixel
// sum, an average's numerator). Unlike an integer division it vectorises: the multiplier fits
// 32 bits, so a 32 x 32 -> 64-bit lane multiply forms the product.
//
// With l = ceil(log2 d), k = bits + l and m = ceil(2^k / d), m d = 2^k + e with e < d, so
// a m / 2^k = a / d + a e / (d 2^k), and the added part is below 1/d for a below 2^bits: it
// never carries a / d past the next whole number.
#pragma once

#include <cstdint>

class ExactQuotient {
public:
    // Largest bound served: the multiplier then stays within 32 bits.
    static constexpr unsigned kMostBits = 30;

    // For divisor d (not 0) and every a below 2^bits; Exact() tells whether it serves.
    ExactQuotient(uint32_t d, unsigned bits)
    {
        unsigned l = 0;
        while (l < 32 && (uint64_t(1) << l) < d)
            ++l;
        m_shift = bits + l;
        if (d == 0 || bits > kMostBits || m_shift >= 64)
            return;
        const uint64_t m = ((uint64_t(1) << m_shift) + d - 1) / d;
        if (m > UINT32_MAX)
            return;
        m_multiplier = uint32_t(m);
        m_exact = true;
    }

    bool Exact() const { return m_exact; }
    uint32_t operator()(uint32_t a) const { return uint32_t((uint64_t(a) * m_multiplier) >> m_shift); }

    // Bits that hold every value up to most.
    static unsigned BitsFor(uint64_t most)
    {
        unsigned b = 0;
        while (b < 64 && (most >> b) != 0)
            ++b;
        return b;
    }

private:
    uint32_t m_multiplier = 0;
    unsigned m_shift = 0;
    bool m_exact = false;
};
