// Reads every byte of a block a parser handed out, so that the sanitizers see a block that is
// shorter than it claims.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void ReadThrough(const void* block, size_t size)
{
    static volatile uint32_t sink;
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += static_cast<const uint8_t*>(block)[i];
    sink = sink + sum;
}

} // namespace fuzz
