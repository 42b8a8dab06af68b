/*
 * Forwards block requests to malloc and free, adding no state.
 */
#include "libs/gradation/AgAlloc.h"

#include <cstdlib>

void* AgAllocate(size_t bytes)
{
    return std::malloc(bytes);
}

void AgRelease(void* block)
{
    std::free(block);
}
