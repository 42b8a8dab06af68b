/*
 * Counts the pixels of a run of lines whose three samples all lie in their channels' inclusive
 * ranges. Each line goes first through the vector count, where asked for and available, which adds
 * whole groups of 16 pixels to the total and returns how many pixels it took. The plain count then
 * finishes the line from there, or does all of it, so both must apply the same test.
 */
#include "libs/gradation/AgRangeCount.h"

#include "libs/gradation/AgWideLanes.h"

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
// 16 pixels at a time: a bit per sample in range, then a pixel counts where its three are set.
__attribute__((target("avx2"))) uint32_t CountWide(const uint8_t* p, uint32_t pixels,
                                                    const uint16_t (&from)[3],
                                                    const uint16_t (&to)[3], uint64_t& n)
{
    __m256i lo[3], hi[3];
    AgSpreadLanes(from, lo);
    AgSpreadLanes(to, hi);
    uint64_t total = 0;
    uint32_t x = 0;
    for (; x + 16 <= pixels; x += 16, p += 96) {
        __m256i in[3];
        for (int j = 0; j < 3; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
            // Unsigned v >= from holds just when max(v, from) is v, and v <= to when min(v, to) is
            // v; AVX2's own 16-bit greater-than is signed and would take 40,000 for a negative
            // number.
            in[j] = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_max_epu16(v, lo[j]), v),
                                     _mm256_cmpeq_epi16(_mm256_min_epu16(v, hi[j]), v));
        }
        total += AgPixelsAllSet(in);
    }
    n += total;
    return x;
}

#endif

}  // namespace

uint64_t AgCountInRanges(const AgArea& area, uint32_t first, uint32_t end, const uint16_t (&from)[3],
                         const uint16_t (&to)[3], bool wide)
{
#if defined(__x86_64__)
    wide = wide && AgHaveAvx2();
#else
    wide = false;
#endif
    uint64_t n = 0;
    area.ForEachLine(first, end, [&](const uint8_t* p, uint32_t pixels) {
        uint32_t done = 0;
#if defined(__x86_64__)
        if (wide)
            done = CountWide(p, pixels, from, to, n);
#endif
        // Of 100 pixels the vector count takes 96, and this starts at byte 576 for the last 4.
        n += CountPlain(p + uint64_t(done) * 6, pixels - done, from, to);
    });
    return n;
}
