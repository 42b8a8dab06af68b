/*
 * Sorts 16-bit values in place by insertion passes over shrinking gaps, the last of them 1, which
 * completes the order; the two exported functions differ only in the comparison.
 */
#include "libs/gradation/Wexlow.h"

namespace {

// Gaps h = 3h + 1 from 13: the first not below the count, divided by 9, then each divided by 3.
uint32_t FirstGap(uint32_t count)
{
    // For 100 values h goes 13, 40, 121, so the gaps are 13, 4 and 1. The 64 bits keep 3h + 1 from
    // wrapping for counts near 2^32.
    uint64_t h = 13;
    while (h < count)
        h = 3 * h + 1;
    return static_cast<uint32_t>(h / 9);
}

template <typename Before>
void ShellSort(uint16_t* values, uint32_t count, Before before)
{
    if (values == nullptr)
        return;
    for (uint32_t h = FirstGap(count); h > 0; h /= 3) {
        for (uint32_t i = h; i < count; ++i) {
            const uint16_t v = values[i];
            uint32_t j = i;
            while (j >= h && before(v, values[j - h])) {
                values[j] = values[j - h];
                j -= h;
            }
            values[j] = v;
        }
    }
}

}  // namespace

void shellsort_min(uint16_t* values, uint32_t count)
{
    ShellSort(values, count, [](uint16_t a, uint16_t b) { return a < b; });
}

void shellsort_max(uint16_t* values, uint32_t count)
{
    ShellSort(values, count, [](uint16_t a, uint16_t b) { return a > b; });
}
