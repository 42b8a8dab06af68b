// A shared object of its own that splits work over threads, for the test that such an object
// can be unloaded once its calls are done (its pool of workers goes with it).
#include <cstddef>
#include <cstdint>

#include "libs/parallel/ParallelFor.h"

extern "C" __attribute__((visibility("default"))) size_t SumWithThreads(const uint8_t* values,
                                                                        size_t count)
{
    const parallel::Split split(count, 16);
    size_t sums[256] = {};
    split.Run([&](size_t part, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            sums[part] += values[i];
    });
    size_t total = 0;
    for (size_t p = 0; p < split.parts(); ++p)
        total += sums[p];
    return total;
}
