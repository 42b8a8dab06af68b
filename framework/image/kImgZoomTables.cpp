// The resampler's weight tables and memory blocks.
#include "framework/image/kImgZoom.h"

#include <cstdlib>

void CalcReduceParam(uint32_t* table, uint32_t dst, uint32_t src)
{
    // Destination unit i covers [i S, (i + 1) S) in units of 1/D of a source unit; products are
    // 64-bit so that any pair of 32-bit sizes is exact.
    const uint64_t D = dst, S = src;
    for (uint64_t i = 0; i < D; ++i) {
        const uint64_t a = i * S;
        const uint32_t first = uint32_t(D - a % D);
        const uint32_t last = uint32_t((a + S) % D);
        table[4 * i] = uint32_t(a / D);
        table[4 * i + 1] = first;
        table[4 * i + 2] = uint32_t((S - first - last) / D);
        table[4 * i + 3] = last;
    }
    for (int k = 0; k < 4; ++k)
        table[4 * D + k] = 0;
}

int32_t CalcExpandParam(uint32_t* table, uint32_t dst, uint32_t src, uint32_t scale)
{
    if (!(dst > src && src > 0))
        return kZoomOutOfTurn;
    uint32_t* out = table;
    if (src == 1) {
        // A single source unit: every destination unit is that unit, taken as the newest of the
        // pair so that a vertical pass reads the line just sent.
        *out++ = dst;
        for (uint32_t i = 0; i < dst; ++i) {
            *out++ = 0;
            *out++ = scale;
        }
        return kZoomNoError;
    }
    *out++ = 0;                  // group 0 is empty
    uint32_t* count = out++;     // group 1: between source 0 and 1
    uint64_t left = 0;           // the current group's left source unit
    *count = 1;
    *out++ = scale;
    *out++ = 0;
    const uint64_t span = uint64_t(dst) - 1;
    for (uint64_t i = 1; i < dst; ++i) {
        const uint64_t t = i * (uint64_t(src) - 1);
        const uint64_t q = t / span, r = t % span;
        if (r != 0) {
            if (q > left) {
                count = out++;
                *count = 0;
                left = q;
            }
            const uint32_t w = uint32_t(r * scale / span);
            *out++ = scale - w;
            *out++ = w;
        } else {
            *out++ = 0;
            *out++ = scale;
        }
        ++*count;
    }
    // The counts of the groups add up to the destination size.
    uint64_t total = 0;
    const uint32_t* p = table;
    for (uint32_t s = 0; s < src && p < out; ++s) {
        total += *p;
        p += 1 + 2 * uint64_t(*p);
    }
    return total == dst ? kZoomNoError : kZoomOutOfTurn;
}

int32_t kMem_NewMemory(void*, uint64_t size, void** block)
{
    *block = size ? std::calloc(1, size) : nullptr;
    return *block ? kZoomNoError : kZoomOutOfTurn;
}

int32_t kMem_DisMemory(void*, void** block)
{
    std::free(*block);
    *block = nullptr;
    return kZoomNoError;
}
