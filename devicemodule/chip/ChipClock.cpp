#include "devicemodule/chip/ChipClock.h"

#include "platform/core/MacTime.h"

#include <atomic>

namespace {
std::atomic<ChipTickSource> gSource{nullptr};
}

UInt32 ChipTicks()
{
    ChipTickSource source = gSource.load();
    return source ? source() : TickCount();
}

void SetChipTickSource(ChipTickSource source)
{
    gSource = source;
}
