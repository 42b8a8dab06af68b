// Objects that get time: idlers when the event queue has nothing to do, repeaters on every pass.
// Each queue runs in the order objects joined it. An object may start or stop (itself or
// others), or be deleted, while a queue runs: stopped ones are not called again, ones that
// join wait for the next pass. The client's loop gives the time (DevoteTimeTo...), or the idle
// timer does: an event-loop timer firing every millisecond while the client pumps events.
#pragma once

#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/TArray.h"

class LPeriodical {
public:
    LPeriodical();
    LPeriodical(const LPeriodical&);  // a copy is neither idling nor repeating
    LPeriodical& operator=(const LPeriodical&) { return *this; }
    virtual ~LPeriodical();

    virtual void StartIdling();
    // Idle time no more often than every inInterval seconds (a caret's blink): passes that
    // come sooner go by it.
    virtual void StartIdling(EventTimerInterval inInterval);
    virtual void StopIdling();
    Boolean IsIdling() const;
    virtual void StartRepeating();
    virtual void StopRepeating();
    Boolean IsRepeating() const;

    virtual void SpendTime(const EventRecord& inMacEvent) = 0;

    static void DevoteTimeToIdlers(const EventRecord& inMacEvent);
    static void DevoteTimeToRepeaters(const EventRecord& inMacEvent);
    // Drops both queues (objects in them stop idling and repeating).
    static void DeleteIdlerAndRepeaterQueues();

    // The 1 ms timer on the current event loop: each firing gives time to the repeaters, and to
    // the idlers when the event queue is empty, with a null event of the current mouse position
    // and modifiers. Installing twice keeps one timer. An exception out of a SpendTime is
    // logged and ends that firing; it does not leave the timer.
    static OSStatus InstallIdleTimer();
    static void RemoveIdleTimer();
    static Boolean IsIdleTimerInstalled();
    // A null event with the current mouse position, modifiers and time.
    static void MakeNullEvent(EventRecord& outEvent);

private:
    friend struct LPeriodicalPass;
    EventTimerInterval m_idleInterval = 0;
    EventTime m_nextIdle = 0;
};
