// The rows of a band in parts over the cores (libs/parallel). The image routines work each row
// on its own, so the parts give what the whole band would, on any number of threads.
#pragma once

#include "libs/parallel/ParallelFor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace imagerows {

// A part gets rows of at least this many bytes: below, the hand-over to a worker costs more
// than the rows take.
inline constexpr size_t kPartBytes = size_t(1) << 16;

// work(top, bottom) for parts of [0, height), rows of rowBytes each.
template <class Work>
void ForRowParts(uint32_t height, size_t rowBytes, Work&& work)
{
    const size_t grain = std::max<size_t>(1, kPartBytes / std::max<size_t>(1, rowBytes));
    parallel::Split(height, grain).Run([&](size_t, size_t top, size_t bottom) {
        work(uint32_t(top), uint32_t(bottom));
    });
}

} // namespace imagerows
