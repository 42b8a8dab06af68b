// The library's allocator for the memory tests: fails the n-th allocation when told to.

#include "FailingAlloc.h"

#include <cstdlib>

#include "libs/gradation/AgAlloc.h"

namespace {
int sCountdown = -1;
int sOutstanding = 0;
}  // namespace

void FailAllocation(int n)
{
    sCountdown = n;
}

int OutstandingBlocks()
{
    return sOutstanding;
}

void* AgAllocate(size_t bytes)
{
    if (sCountdown > 0 && --sCountdown == 0) {
        sCountdown = -1;
        return nullptr;
    }
    void* block = std::malloc(bytes);
    if (block != nullptr)
        ++sOutstanding;
    return block;
}

void AgRelease(void* block)
{
    if (block != nullptr)
        --sOutstanding;
    std::free(block);
}
