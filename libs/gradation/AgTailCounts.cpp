#include "libs/gradation/AgTailCounts.h"

#include "libs/gradation/AgWideLanes.h"

namespace {

void CountPlain(const uint8_t* p, uint32_t pixels, AgTailCounts& t)
{
    for (uint32_t x = 0; x < pixels; ++x, p += 6) {
        bool above = true;
        for (int c = 0; c < 3; ++c) {
            const uint16_t v = AgArea::Sample(p + 2 * c);
            t.Offer(c, v);
            above = above && v >= t.floor[c];
        }
        t.atOrAboveFloor += t.countFloor && above;
    }
}

#if defined(__x86_64__)
struct Bounds32 {
    __m256i low[3], high[3], floor[3];
};

// Compares 16 pixels at a time with the bounds and offers only the samples beyond them.
template <bool kFloor>
__attribute__((target("avx2"))) uint32_t CountWide(const uint8_t* p, uint32_t pixels,
                                                    AgTailCounts& t)
{
    Bounds32 b;
    AgSpreadLanes(t.low, b.low);
    AgSpreadLanes(t.high, b.high);
    AgSpreadLanes(t.floor, b.floor);
    uint64_t aboveFloor = 0;
    uint32_t x = 0;
    for (; x + 16 <= pixels; x += 16, p += 96) {
        uint32_t beyond[3];
        uint32_t any = 0;
        __m256i atOrAboveFloor[3];
        for (int j = 0; j < 3; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
            if (kFloor)
                atOrAboveFloor[j] = _mm256_cmpeq_epi16(_mm256_max_epu16(v, b.floor[j]), v);
            const __m256i atOrBelow = _mm256_cmpeq_epi16(_mm256_min_epu16(v, b.low[j]), v);
            const __m256i atOrAbove = _mm256_cmpeq_epi16(_mm256_max_epu16(v, b.high[j]), v);
            beyond[j] = uint32_t(_mm256_movemask_epi8(_mm256_or_si256(atOrBelow, atOrAbove)));
            any |= beyond[j];
        }
        if (kFloor)
            aboveFloor += AgPixelsAllSet(atOrAboveFloor);
        if (__builtin_expect(any == 0, 1))
            continue;
        for (int j = 0; j < 3; ++j)
            for (uint32_t m = beyond[j] & 0x55555555u; m != 0; m &= m - 1) {
                const int s = 16 * j + (__builtin_ctz(m) >> 1);
                t.Offer(kAgChannelOf[s], AgArea::Sample(p + 2 * s));
            }
        AgSpreadLanes(t.low, b.low);
        AgSpreadLanes(t.high, b.high);
    }
    t.atOrAboveFloor += aboveFloor;
    return x;
}

#endif

}  // namespace

void AgCountTails(const AgArea& area, uint32_t first, uint32_t end, AgTailCounts& tails, bool wide)
{
    const uint32_t pixels = area.right - area.left;
#if defined(__x86_64__)
    wide = wide && AgHaveAvx2();
#else
    wide = false;
#endif
    for (uint32_t y = area.top + first; y < area.top + end; ++y) {
        const uint8_t* p = area.image + y * area.bytesPerLine + uint64_t(area.left) * 6;
        uint32_t done = 0;
#if defined(__x86_64__)
        if (wide)
            done = tails.countFloor ? CountWide<true>(p, pixels, tails) : CountWide<false>(p, pixels, tails);
#endif
        CountPlain(p + uint64_t(done) * 6, pixels - done, tails);
    }
}
