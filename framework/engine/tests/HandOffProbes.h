// What would reach the device while a calibration has it: a worker thread that asks the device
// whenever it gets a turn, and an idle task that, from the main thread's event pump, gives the
// workers time and asks the device itself.
#pragma once

#include "devicemodule/api/DeviceStatus.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DeviceCalls.h"
#include "platform/events/CarbonEvents.h"

namespace handoff {

class DeviceWorker : public CThread {
public:
    DeviceWorker() : CThread(kDriverThreadOptions, kDriverThreadStack) {}
    int turns = 0;

protected:
    void* Run() override
    {
        for (;;) {
            ++turns;
            unsigned char status = 0;
            exec_GetCalibrationStatus(&status);
            Yield(nullptr);
        }
    }
};

struct PumpRecord {
    int fired = 0;
    int refused = 0;  // device calls of the main thread answered busy without the module
};

inline void IdleTask(EventLoopTimerRef, void* data)
{
    auto* record = static_cast<PumpRecord*>(data);
    ++record->fired;
    CThread::Yield(nullptr);
    tagTPUParameter light{};
    if (exec_GetTPUMode(&light) == kDeviceMotorMoving)
        ++record->refused;
}

// The idle task on a timer of the main event loop for its scope.
class StIdleTimer {
public:
    StIdleTimer(double interval, PumpRecord* record)
    {
        InstallEventLoopTimer(GetMainEventLoop(), interval, interval, NewEventLoopTimerUPP(IdleTask), record, &m_timer);
    }
    ~StIdleTimer()
    {
        if (m_timer)
            RemoveEventLoopTimer(m_timer);
    }
    StIdleTimer(const StIdleTimer&) = delete;
    StIdleTimer& operator=(const StIdleTimer&) = delete;

private:
    EventLoopTimerRef m_timer = nullptr;
};

} // namespace handoff
