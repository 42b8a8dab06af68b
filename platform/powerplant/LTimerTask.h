// A task run by an event-loop timer of the Carbon Event Manager, so it runs while the client
// pumps events. TTimerTask<T> calls a member function of an object with the task.
#pragma once

#include "platform/events/CarbonEvents.h"
#include "platform/powerplant/PPTypes.h"

class LTimerTask {
public:
    LTimerTask() = default;
    LTimerTask(const LTimerTask&) = delete;
    LTimerTask& operator=(const LTimerTask&) = delete;
    virtual ~LTimerTask();  // removes the timer

    // First run after inFireDelay seconds, then every inInterval (0: once). Installing again
    // replaces the timer.
    OSStatus Install(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                     EventTimerInterval inInterval);
    void Remove();
    Boolean IsInstalled() const { return m_timer != nullptr; }
    // A negative time (kEventDurationForever) parks the timer until it is set again.
    OSStatus SetNextFireTime(EventTimerInterval inNextFire);
    EventLoopTimerRef GetTimerRef() const { return m_timer; }

protected:
    virtual void DoTask() = 0;

private:
    static void TimerCallback(EventLoopTimerRef inTimer, void* inUserData);
    EventLoopTimerRef m_timer = nullptr;
};

template <class T> class TTimerTask : public LTimerTask {
public:
    using TaskFunc = void (T::*)(LTimerTask*);
    TTimerTask(T* inObject = nullptr, TaskFunc inFunc = nullptr) : m_object(inObject), m_func(inFunc) {}
    void SetTask(T* inObject, TaskFunc inFunc)
    {
        m_object = inObject;
        m_func = inFunc;
    }

protected:
    void DoTask() override
    {
        if (m_object && m_func)
            (m_object->*m_func)(this);
    }

private:
    T* m_object;
    TaskFunc m_func;
};
