// Sample k of an output line taken from line k % P of P source lines: the colour lines of a
// row (P = 3), the staggered halves (P = 2) or both (P = 6). Whole blocks (a multiple of every
// P x sample size) are merged a vector at a time by masks, the rest sample by sample; the
// result is the same as the plain loop. Where the processor has AVX2 the vectors are 32 bytes
// wide (blocks of 96 bytes), else 16 (blocks of 48).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace line_interleave {

using Vector16 = uint8_t __attribute__((vector_size(16)));
using Vector32 = uint8_t __attribute__((vector_size(32)));

template <int P, class T, class V, size_t Block>
struct Masks {
    static constexpr size_t kVectors = Block / sizeof(V);
    V of[P][kVectors];

    Masks() : of{}
    {
        for (size_t b = 0; b < Block; ++b)
            of[(b / sizeof(T)) % P][b / sizeof(V)][b % sizeof(V)] = 0xFF;
    }
};

// The whole blocks of `bytes`: the bytes merged.
template <int P, class T, class V, size_t Block>
inline __attribute__((always_inline)) size_t MergeBlocks(uint8_t* to, const uint8_t* const* from,
                                                         size_t bytes)
{
    static const Masks<P, T, V, Block> masks;
    constexpr size_t kVectors = Masks<P, T, V, Block>::kVectors;
    size_t at = 0;
    for (; at + Block <= bytes; at += Block)
#pragma GCC unroll 3
        for (size_t v = 0; v < kVectors; ++v) {
            V merged{};
#pragma GCC unroll 6
            for (int s = 0; s < P; ++s) {
                V part;
                std::memcpy(&part, from[s] + at + v * sizeof(V), sizeof part);
                merged |= part & masks.of[s][v];
            }
            std::memcpy(to + at + v * sizeof(V), &merged, sizeof merged);
        }
    return at;
}

template <int P, class T>
size_t MergeBlocks16(uint8_t* to, const uint8_t* const* from, size_t bytes)
{
    return MergeBlocks<P, T, Vector16, 48>(to, from, bytes);
}

#if defined(__x86_64__)
template <int P, class T>
__attribute__((target("avx2"))) size_t MergeBlocks32(uint8_t* to, const uint8_t* const* from,
                                                     size_t bytes)
{
    return MergeBlocks<P, T, Vector32, 96>(to, from, bytes);
}

inline bool HaveAvx2()
{
    return __builtin_cpu_supports("avx2");
}
#endif

// With `wide` false the 16-byte vectors even where AVX2 is there (the tests hold both to the
// plain loop).
template <int P, class T>
void Interleave(T* out, const T* const (&sources)[P], size_t samples, bool wide = true)
{
    const size_t bytes = samples * sizeof(T);
    auto* to = reinterpret_cast<uint8_t*>(out);
    const uint8_t* from[P];
    for (int s = 0; s < P; ++s)
        from[s] = reinterpret_cast<const uint8_t*>(sources[s]);
    size_t at = 0;
#if defined(__x86_64__)
    if (wide && HaveAvx2())
        at = MergeBlocks32<P, T>(to, from, bytes);
#endif
    (void)wide;
    // What the wide blocks left, in narrow ones (every block starts the pattern afresh).
    const uint8_t* rest[P];
    for (int s = 0; s < P; ++s)
        rest[s] = from[s] + at;
    at += MergeBlocks16<P, T>(to + at, rest, bytes - at);
    for (size_t k = at / sizeof(T); k < samples; ++k)
        out[k] = sources[k % P][k];
}

} // namespace line_interleave
