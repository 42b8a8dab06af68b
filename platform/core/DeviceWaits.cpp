/*
 * Traces a wait and answers its factor, keeping a process-wide total of the time saved; the
 * waiting itself is the caller's.
 */
#include "platform/core/DeviceWaits.h"

#include "platform/core/Trace.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<double> gSpeedUp{1};
std::atomic<double> gSaved{0};
}

double StartDeviceWait(unsigned ms, const std::source_location& where)
{
    TraceDeviceWait(ms, where);
    const double factor = gSpeedUp.load();
    if (factor > 1) {
        // 100 ms at factor 4 lasts 25 ms, so 75 are saved.
        const double saved = ms - ms / factor;
        double before = gSaved.load();
        // A failed exchange reloads before, so additions from other threads are kept.
        while (!gSaved.compare_exchange_weak(before, before + saved)) {
        }
    }
    return factor;
}

void SetDeviceWaitSpeedUpForTests(double factor)
{
    gSpeedUp = std::max(factor, 1.0);
}

double DeviceWaitMsSaved()
{
    return gSaved.load();
}
