// Waits, byte swapping and trace of the operating-system layer.
#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/OSLayerTestHooks.h"

#include "platform/core/DeviceWaits.h"
#include "platform/core/MacMemory.h"
#include "platform/core/Trace.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<UInt32> gYields{0};
std::atomic<TraceSink> gTraceSink{nullptr};

void Yield()
{
    ++gYields;
    MPYield();
}

}  // namespace

UInt32 OSLayerTestYieldCount()
{
    return gYields.load();
}

// On the chip clock, so that a test's clock shortens the driver's waits as it does its bounds
// (a test of the whole process shortens the waits alone).
void delay_mini_second(int ms, const std::source_location& where)
{
    const unsigned asked = unsigned(std::max(ms, 0));
    const double wallMs = asked / StartDeviceWait(asked, where);
    const UInt32 start = ChipTicks();
    for (;;) {
        Yield();
        if (ChipElapsedMs(start) >= wallMs)
            return;
        // The clock moves a tick (16.66 ms) at a time; between looks the processor is left
        // to others rather than spun on.
        ChipPause();
    }
}

void SwapWordBufferBigToHost(UInt16* words, UInt32 bytes)
{
    auto* raw = reinterpret_cast<UInt8*>(words);
    for (UInt32 i = 0; i + 1 < bytes; i += 2) {
        UInt16 value = UInt16(raw[i] | (raw[i + 1] << 8));
        __builtin_memcpy(raw + i, &value, 2);
    }
}

// Trace lines are written nowhere unless a test has installed a sink.
void TRACE(const char* format, ...)
{
    TraceSink sink = gTraceSink.load();
    if (!sink)
        return;
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    sink(line);
}

void SetTraceSinkForTests(TraceSink sink)
{
    gTraceSink.store(sink);
}
