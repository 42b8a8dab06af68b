/*
 * Supplies the driver's ticks from a replaceable source, or from the system counter while none is
 * set, and sleeps between polls only in the latter case.
 */
#include "devicemodule/chip/ChipClock.h"

#include "platform/core/MacTime.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<ChipTickSource> gSource{nullptr};
}

UInt32 ChipTicks()
{
    // Loaded once, so the test and the call use the same pointer even if another thread changes
    // the source.
    ChipTickSource source = gSource.load();
    return source ? source() : TickCount();
}

void SetChipTickSource(ChipTickSource source)
{
    gSource = source;
}

void ChipPause()
{
    if (!gSource.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
