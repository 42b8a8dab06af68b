// The black and white analyses' level histogram, one per analysis.

#include <cstdlib>

#include "libs/restoration/DerodSteps.h"

uint32_t* DerodAllocHistogram()
{
    return static_cast<uint32_t*>(std::calloc(65536, sizeof(uint32_t)));
}

void DerodFreeHistogram(uint32_t* histogram)
{
    std::free(histogram);
}
