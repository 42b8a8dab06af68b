// Sample k of an output line taken from line k % P of P source lines: the colour lines of a
// row (P = 3), the staggered halves (P = 2) or both (P = 6). Whole blocks of 48 bytes (a
// multiple of every P x sample size) are merged sixteen bytes at a time by masks, the rest
// sample by sample; the result is the same as the plain loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace line_interleave {

using Vector = uint8_t __attribute__((vector_size(16)));
constexpr size_t kBlock = 48;
constexpr size_t kVectors = kBlock / sizeof(Vector);

template <int P, class T>
struct Masks {
    Vector of[P][kVectors];

    Masks() : of{}
    {
        for (size_t b = 0; b < kBlock; ++b)
            of[(b / sizeof(T)) % P][b / sizeof(Vector)][b % sizeof(Vector)] = 0xFF;
    }
};

template <int P, class T>
void Interleave(T* out, const T* const (&sources)[P], size_t samples)
{
    static const Masks<P, T> masks;
    const size_t bytes = samples * sizeof(T);
    auto* to = reinterpret_cast<uint8_t*>(out);
    const uint8_t* from[P];
    for (int s = 0; s < P; ++s)
        from[s] = reinterpret_cast<const uint8_t*>(sources[s]);
    size_t at = 0;
    for (; at + kBlock <= bytes; at += kBlock)
#pragma GCC unroll 3
        for (size_t v = 0; v < kVectors; ++v) {
            Vector merged{};
#pragma GCC unroll 6
            for (int s = 0; s < P; ++s) {
                Vector part;
                std::memcpy(&part, from[s] + at + v * sizeof(Vector), sizeof part);
                merged |= part & masks.of[s][v];
            }
            std::memcpy(to + at + v * sizeof(Vector), &merged, sizeof merged);
        }
    for (size_t k = at / sizeof(T); k < samples; ++k)
        out[k] = sources[k % P][k];
}

} // namespace line_interleave
