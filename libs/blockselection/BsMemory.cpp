/*
 * Counts the bytes taken from malloc against a per-call limit; Begin has to run before a call's
 * first allocation, because it clears the counts.
 */
#include "libs/blockselection/BsMemory.h"

#include <algorithm>
#include <cstdlib>

namespace bs {

namespace {
size_t sLimit = 0;
size_t sHeld = 0;
size_t sPeak = 0;
} // namespace

void MemoryBudget::Begin(size_t limit)
{
    sLimit = limit;
    sHeld = 0;
    sPeak = 0;
}

void* MemoryBudget::Allocate(size_t bytes)
{
    // Subtracting avoids an overflowing sum: limit 100, held 70, request 40 throws, as 70 > 60.
    if (bytes > sLimit || sHeld > sLimit - bytes)
        throw std::bad_alloc();
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        throw std::bad_alloc();
    sHeld += bytes;
    sPeak = std::max(sPeak, sHeld);
    return block;
}

void MemoryBudget::Release(void* block, size_t bytes)
{
    if (!block)
        return;
    std::free(block);
    sHeld -= std::min(sHeld, bytes);
}

size_t MemoryBudget::Peak()
{
    return sPeak;
}

} // namespace bs
