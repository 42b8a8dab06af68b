// A histogram allocator that fails once on demand.

#include "libs/restoration/tests/FailingAlloc.h"

#include <cstdlib>

#include "libs/restoration/DerodSteps.h"

namespace {
// Cleared by the allocation that fails, so one request costs exactly one histogram.
bool gFailNext = false;
}

void FailNextHistogram()
{
    gFailNext = true;
}

uint32_t* DerodAllocHistogram()
{
    if (gFailNext) {
        gFailNext = false;
        return nullptr;
    }
    // Counting needs bins that start at zero, with one for each 16-bit level.
    return static_cast<uint32_t*>(std::calloc(65536, sizeof(uint32_t)));
}

void DerodFreeHistogram(uint32_t* histogram)
{
    std::free(histogram);
}
