// Memory blocks of the operating-system layer: zero-filled, locked, released by kDisposePtr.
// A file of their own, so that a program linking the framework's blocks beside the chip
// driver's takes one pair of definitions, not both.
#include "devicemodule/chip/OSLayer.h"

#include "platform/core/MacMemory.h"

namespace {

// Above this much free temporary memory a block is taken from it first.
constexpr Size kTempMemoryFloor = 5242880;

}  // namespace

char* kNewPtr(SInt32 size)
{
    if (size < 0)
        return nullptr;
    if (TempFreeMem() > kTempMemoryFloor) {
        OSErr err = noErr;
        Handle h = TempNewHandle(size, &err);
        if (h && err == noErr && *h) {
            HLockHi(h);
            BlockZero(*h, size);
            return *h;
        }
        if (h)
            DisposeHandle(h);
    }
    Handle h = NewHandleClear(size);
    if (!h)
        return nullptr;
    if (!*h) {
        DisposeHandle(h);
        return nullptr;
    }
    HLock(h);
    return *h;
}

void kDisposePtr(char* p)
{
    if (!p)
        return;
    Handle h = RecoverHandle(p);
    if (!h)
        return;
    HUnlock(h);
    DisposeHandle(h);
}
