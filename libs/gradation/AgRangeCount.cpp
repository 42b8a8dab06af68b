#include "libs/gradation/AgRangeCount.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint64_t CountPlain(const uint8_t* p, uint32_t pixels, const uint16_t (&from)[3], const uint16_t (&to)[3])
{
    uint64_t n = 0;
    for (uint32_t x = 0; x < pixels; ++x, p += 6) {
        bool inside = true;
        for (int c = 0; c < 3; ++c) {
            const uint16_t v = AgArea::Sample(p + 2 * c);
            inside = inside && v >= from[c] && v <= to[c];
        }
        n += inside;
    }
    return n;
}

#if defined(__x86_64__)
// Lanes of three vectors of 16 samples (16 pixels), sample s being channel s % 3.
__attribute__((target("avx2"))) void Spread(const uint16_t (&bound)[3], __m256i (&out)[3])
{
    alignas(32) uint16_t lanes[48];
    for (int s = 0; s < 48; ++s)
        lanes[s] = bound[s % 3];
    for (int j = 0; j < 3; ++j)
        out[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + 16 * j));
}

// 16 pixels at a time: a bit per sample in range, then a pixel counts where its three are set.
__attribute__((target("avx2"))) uint32_t CountWide(const uint8_t* p, uint32_t pixels,
                                                    const uint16_t (&from)[3],
                                                    const uint16_t (&to)[3], uint64_t& n)
{
    __m256i lo[3], hi[3];
    Spread(from, lo);
    Spread(to, hi);
    constexpr uint64_t kFirstOfEachPixel = 0x249249249249ull;  // bits 0, 3, ..., 45
    uint64_t total = 0;
    uint32_t x = 0;
    for (; x + 16 <= pixels; x += 16, p += 96) {
        __m256i in[3];
        for (int j = 0; j < 3; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
            in[j] = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_max_epu16(v, lo[j]), v),
                                     _mm256_cmpeq_epi16(_mm256_min_epu16(v, hi[j]), v));
        }
        // Samples 0-31 and 32-47 as bytes in order (the packs work per 128-bit half).
        const __m256i first = _mm256_permute4x64_epi64(_mm256_packs_epi16(in[0], in[1]), 0xD8);
        const __m256i last = _mm256_permute4x64_epi64(_mm256_packs_epi16(in[2], in[2]), 0xD8);
        const uint64_t bits = uint64_t(uint32_t(_mm256_movemask_epi8(first))) |
                              uint64_t(uint32_t(_mm256_movemask_epi8(last)) & 0xFFFFu) << 32;
        total += uint64_t(__builtin_popcountll(bits & bits >> 1 & bits >> 2 & kFirstOfEachPixel));
    }
    n += total;
    return x;
}

bool HaveAvx2()
{
    return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

uint64_t AgCountInRanges(const AgArea& area, uint32_t first, uint32_t end, const uint16_t (&from)[3],
                         const uint16_t (&to)[3], bool wide)
{
    const uint32_t pixels = area.right - area.left;
#if defined(__x86_64__)
    wide = wide && HaveAvx2();
#else
    wide = false;
#endif
    uint64_t n = 0;
    for (uint32_t y = area.top + first; y < area.top + end; ++y) {
        const uint8_t* p = area.image + y * area.bytesPerLine + uint64_t(area.left) * 6;
        uint32_t done = 0;
#if defined(__x86_64__)
        if (wide)
            done = CountWide(p, pixels, from, to, n);
#endif
        n += CountPlain(p + uint64_t(done) * 6, pixels - done, from, to);
    }
    return n;
}
