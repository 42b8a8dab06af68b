/*
 * Hands out locked, zeroed handle blocks as plain pointers, taking temporary memory first and
 * NewHandleClear otherwise; kDisposePtr recovers the handle from the pointer, so no list of blocks
 * is kept.
 */
#include "framework/engine/MemoryBlocks.h"

#include <cstring>

#include "platform/core/MacMemory.h"

namespace {
// Temporary memory is only worth trying while plenty of it is free.
constexpr Size kTempMemoryFloor = 0x500000;
}

char* kNewPtr(SInt32 size)
{
    Handle block = nullptr;
    if (TempFreeMem() > kTempMemoryFloor) {
        OSErr err = noErr;
        Handle temp = TempNewHandle(size, &err);
        if (temp && err != noErr)
            return nullptr;
        if (temp) {
            HLockHi(temp);
            // Temporary handles come uncleared, unlike those of NewHandleClear.
            std::memset(*temp, 0, size_t(size));
            block = temp;
        }
    }
    if (!block) {
        block = NewHandleClear(size);
        if (!block)
            return nullptr;
        HLockHi(block);
    }
    return *block;
}

void kDisposePtr(char* p)
{
    if (!p)
        return;
    Handle block = RecoverHandle(p);
    if (!block)
        return;
    HUnlock(block);
    DisposeHandle(block);
}
