/*
 * Feeds the samples of a run of lines to the tail counts, whose two bounds per channel move toward
 * the extremes as samples gather beyond them. The vector scan works from its own copy of the
 * bounds, skips groups of 16 pixels that lie wholly between them, and reloads the copy when an
 * offer moves one. The plain scan offers what is left of each line sample by sample. Both add to
 * the same floor count.
 */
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
// A sample lies strictly between its channel's bounds when it less low + 1, wrapping, is below
// the count of levels between them: one subtraction and one unsigned comparison a vector.
struct Bounds32 {
    __m256i base[3], width[3], floor[3];

    __attribute__((target("avx2"))) void Set(const AgTailCounts& t)
    {
        uint16_t base16[3], width16[3];
        for (int c = 0; c < 3; ++c) {
            // With low 100 and high 200 the base is 101 and the width 99: samples 101 to 199
            // become 0 to 98, while 100 wraps to 65,535 and 200 gives 99, neither below the width.
            // Where no level lies between the bounds the width is 0 and every sample is offered.
            base16[c] = uint16_t(t.low[c] + 1);
            width16[c] = uint16_t(t.high[c] > t.low[c] + 1 ? t.high[c] - t.low[c] - 1 : 0);
        }
        AgSpreadLanes(base16, base);
        AgSpreadLanes(width16, width);
    }
};

// Compares 16 pixels at a time with the bounds and offers only the samples beyond them.
template <bool kFloor>
__attribute__((target("avx2"))) uint32_t CountWide(const uint8_t* p, uint32_t pixels,
                                                    AgTailCounts& t)
{
    Bounds32 b;
    b.Set(t);
    AgSpreadLanes(t.floor, b.floor);
    uint64_t aboveFloor = 0;
    uint32_t x = 0;
    for (; x + 16 <= pixels; x += 16, p += 96) {
        __m256i beyond[3], atOrAboveFloor[3];
        for (int j = 0; j < 3; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
            if (kFloor)
                atOrAboveFloor[j] = _mm256_cmpeq_epi16(_mm256_max_epu16(v, b.floor[j]), v);
            const __m256i from = _mm256_sub_epi16(v, b.base[j]);
            beyond[j] = _mm256_cmpeq_epi16(_mm256_max_epu16(from, b.width[j]), from);
        }
        if (kFloor)
            aboveFloor += AgPixelsAllSet(atOrAboveFloor);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(beyond[0], beyond[1]), beyond[2]);
        if (__builtin_expect(_mm256_testz_si256(any, any), 1))
            continue;
        bool moved = false;
        // The byte mask has two bits per sample and 0x55555555 keeps the lower one, so bit 10
        // stands for sample 5 of the vector.
        for (int j = 0; j < 3; ++j)
            for (uint32_t m = uint32_t(_mm256_movemask_epi8(beyond[j])) & 0x55555555u; m != 0; m &= m - 1) {
                const int s = 16 * j + (__builtin_ctz(m) >> 1);
                moved |= t.Offer(kAgChannelOf[s], AgArea::Sample(p + 2 * s));
            }
        // Until this reload the copy is merely looser, as bounds only move toward the extremes,
        // and Offer turns away what no longer counts.
        if (moved)
            b.Set(t);
    }
    t.atOrAboveFloor += aboveFloor;
    return x;
}

#endif

}  // namespace

void AgCountTails(const AgArea& area, uint32_t first, uint32_t end, AgTailCounts& tails, bool wide)
{
#if defined(__x86_64__)
    wide = wide && AgHaveAvx2();
#else
    wide = false;
#endif
    area.ForEachLine(first, end, [&](const uint8_t* p, uint32_t pixels) {
        uint32_t done = 0;
#if defined(__x86_64__)
        if (wide)
            done = tails.countFloor ? CountWide<true>(p, pixels, tails) : CountWide<false>(p, pixels, tails);
#endif
        CountPlain(p + uint64_t(done) * 6, pixels - done, tails);
    });
}
