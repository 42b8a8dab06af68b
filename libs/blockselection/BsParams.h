#pragma once
// The library's process-wide parameters (KRT9b_setParameter).

#include <cstddef>
#include <cstdint>

namespace bs {

struct Parameters {
    bool blackIsOne = true;
    int32_t photoDensity = 128; // 1/256
    int32_t memoryLimitMiB = 512;

    size_t MemoryLimit() const { return size_t(memoryLimitMiB) << 20; }
};

// The values the next analysis uses.
const Parameters& CurrentParameters();

} // namespace bs
