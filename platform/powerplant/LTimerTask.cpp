/*
 * Owns at most one event-loop timer, whose callback receives the object as user data and runs its
 * DoTask.
 */
#include "platform/powerplant/LTimerTask.h"

#include "platform/powerplant/UException.h"

LTimerTask::~LTimerTask()
{
    // The timer holds a bare pointer to this object and must not fire after it is gone.
    Remove();
}

OSStatus LTimerTask::Install(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                             EventTimerInterval inInterval)
{
    // The old timer goes even when the new one then fails to install, which leaves the task not
    // installed.
    Remove();
    EventLoopTimerRef timer = nullptr;
    const OSStatus status = InstallEventLoopTimer(inEventLoop, inFireDelay, inInterval,
                                                  &LTimerTask::TimerCallback, this, &timer);
    if (status == noErr)
        m_timer = timer;
    return status;
}

void LTimerTask::Remove()
{
    if (m_timer) {
        RemoveEventLoopTimer(m_timer);
        m_timer = nullptr;
    }
}

OSStatus LTimerTask::SetNextFireTime(EventTimerInterval inNextFire)
{
    return m_timer ? SetEventLoopTimerNextFireTime(m_timer, inNextFire) : OSStatus(paramErr);
}

void LTimerTask::TimerCallback(EventLoopTimerRef, void* inUserData)
{
    // Exceptions do not cross into the Event Manager's loop.
    try {
        static_cast<LTimerTask*>(inUserData)->DoTask();
    } catch (...) {
        SignalStringLiteral_("exception in a timer task");
    }
}
