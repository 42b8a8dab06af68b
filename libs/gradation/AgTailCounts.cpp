#include "libs/gradation/AgTailCounts.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void CountPlain(const uint8_t* p, uint32_t pixels, AgTailCounts& t)
{
    for (uint32_t x = 0; x < pixels; ++x, p += 6)
        for (int c = 0; c < 3; ++c)
            t.Offer(c, AgArea::Sample(p + 2 * c));
}

#if defined(__x86_64__)
// 16 pixels are 48 samples in three vectors; sample s of them is channel s % 3.
constexpr uint8_t kChannelOf[48] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                                    1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1,
                                    2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};

struct Bounds32 {
    __m256i low[3], high[3];
};

__attribute__((target("avx2"))) void Spread(const uint32_t (&bound)[3], __m256i (&out)[3])
{
    alignas(32) uint16_t lanes[48];
    for (int s = 0; s < 48; ++s)
        lanes[s] = uint16_t(bound[kChannelOf[s]]);
    for (int j = 0; j < 3; ++j)
        out[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + 16 * j));
}

// Compares 16 pixels at a time with the bounds and offers only the samples beyond them.
__attribute__((target("avx2"))) uint32_t CountWide(const uint8_t* p, uint32_t pixels,
                                                    AgTailCounts& t)
{
    Bounds32 b;
    Spread(t.low, b.low);
    Spread(t.high, b.high);
    uint32_t x = 0;
    for (; x + 16 <= pixels; x += 16, p += 96) {
        uint32_t beyond[3];
        uint32_t any = 0;
        for (int j = 0; j < 3; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
            const __m256i atOrBelow = _mm256_cmpeq_epi16(_mm256_min_epu16(v, b.low[j]), v);
            const __m256i atOrAbove = _mm256_cmpeq_epi16(_mm256_max_epu16(v, b.high[j]), v);
            beyond[j] = uint32_t(_mm256_movemask_epi8(_mm256_or_si256(atOrBelow, atOrAbove)));
            any |= beyond[j];
        }
        if (__builtin_expect(any == 0, 1))
            continue;
        for (int j = 0; j < 3; ++j)
            for (uint32_t m = beyond[j] & 0x55555555u; m != 0; m &= m - 1) {
                const int s = 16 * j + (__builtin_ctz(m) >> 1);
                t.Offer(kChannelOf[s], AgArea::Sample(p + 2 * s));
            }
        Spread(t.low, b.low);
        Spread(t.high, b.high);
    }
    return x;
}

bool HaveAvx2()
{
    return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

void AgCountTails(const AgArea& area, uint32_t first, uint32_t end, AgTailCounts& tails, bool wide)
{
    const uint32_t pixels = area.right - area.left;
#if defined(__x86_64__)
    wide = wide && HaveAvx2();
#else
    wide = false;
#endif
    for (uint32_t y = area.top + first; y < area.top + end; ++y) {
        const uint8_t* p = area.image + y * area.bytesPerLine + uint64_t(area.left) * 6;
        uint32_t done = 0;
#if defined(__x86_64__)
        if (wide)
            done = CountWide(p, pixels, tails);
#endif
        CountPlain(p + uint64_t(done) * 6, pixels - done, tails);
    }
}
