#pragma once
// 16 pixels of 16-bit RGB in three AVX2 vectors of 16 samples: sample s is channel s % 3.

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

inline constexpr uint8_t kAgChannelOf[48] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                                             1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1,
                                             2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};

// Each channel's value in its lanes of the three vectors: the three broadcast and blended by
// which lanes are whose.
template <typename T>
__attribute__((target("avx2"))) inline void AgSpreadLanes(const T (&value)[3], __m256i (&out)[3])
{
    // Vector j's lanes of channel 0 and of channel 1 (all ones), the rest channel 2's.
    alignas(32) static constexpr int16_t kOf[2][48] = {
        {-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0,
         -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0},
        {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0,
         0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0}};
    const __m256i v0 = _mm256_set1_epi16(int16_t(value[0]));
    const __m256i v1 = _mm256_set1_epi16(int16_t(value[1]));
    const __m256i v2 = _mm256_set1_epi16(int16_t(value[2]));
    for (int j = 0; j < 3; ++j) {
        const __m256i of0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kOf[0] + 16 * j));
        const __m256i of1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kOf[1] + 16 * j));
        out[j] = _mm256_blendv_epi8(_mm256_blendv_epi8(v2, v1, of1), v0, of0);
    }
}

// How many of the 16 pixels have all three samples set in `in` (lanes all ones or zero).
__attribute__((target("avx2"))) inline uint64_t AgPixelsAllSet(const __m256i (&in)[3])
{
    constexpr uint64_t kFirstOfEachPixel = 0x249249249249ull;  // bits 0, 3, ..., 45
    // Samples 0-31 and 32-47 as bytes in order (the packs work per 128-bit half).
    const __m256i first = _mm256_permute4x64_epi64(_mm256_packs_epi16(in[0], in[1]), 0xD8);
    const __m256i last = _mm256_permute4x64_epi64(_mm256_packs_epi16(in[2], in[2]), 0xD8);
    const uint64_t bits = uint64_t(uint32_t(_mm256_movemask_epi8(first))) |
                          uint64_t(uint32_t(_mm256_movemask_epi8(last)) & 0xFFFFu) << 32;
    return uint64_t(__builtin_popcountll(bits & bits >> 1 & bits >> 2 & kFirstOfEachPixel));
}

inline bool AgHaveAvx2()
{
    return __builtin_cpu_supports("avx2");
}
#endif
