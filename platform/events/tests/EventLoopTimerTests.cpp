/*
 * Checks when event loop timers fire: from inside the client's event calls, on its own and its
 * cooperative threads, and not while parked or removed. Callbacks count their runs in a log on the
 * test's stack, and the tests pump the loop for a while and compare counts. Since timing varies
 * with load, repeating timers are checked against lower bounds, while exact counts are kept for
 * one-shot, parked and removed timers. A timer must be removed before its log goes out of scope.
 */
#include "EventTestFixture.h"

#include "platform/threads/MacThreads.h"

#include <algorithm>
#include <thread>

namespace {

// depth is the number of Tick calls now running for this log and maxDepth its peak; a peak above 1
// would mean the timer re-entered itself.
struct TimerLog {
    int fires = 0;
    int depth = 0;
    int maxDepth = 0;
    bool pump = false;
    int nestedFiresOfOther = 0;
    TimerLog* other = nullptr;
};

void Tick(EventLoopTimerRef, void* data)
{
    auto* log = static_cast<TimerLog*>(data);
    ++log->fires;
    ++log->depth;
    log->maxDepth = std::max(log->maxDepth, log->depth);
    if (log->pump) {
        // The difference taken after the loop counts just those runs of the other timer that
        // happened inside this callback.
        const int otherBefore = log->other ? log->other->fires : 0;
        // The driver's long waits pump events from inside its idle timer.
        for (int i = 0; i < 5; ++i) {
            EventRef e;
            if (ReceiveNextEvent(0, nullptr, 0.005, true, &e) == noErr)
                ReleaseEvent(e);
        }
        if (log->other)
            log->nestedFiresOfOther += log->other->fires - otherBefore;
    }
    --log->depth;
}

// Pumps like a client with nothing to do: ReceiveNextEvent with a short time-out.
void PumpFor(EventTime seconds)
{
    const EventTime end = GetCurrentEventTime() + seconds;
    // An event that arrives early ends one receive but not the loop, so timers get the whole
    // period.
    while (GetCurrentEventTime() < end) {
        EventRef e;
        if (ReceiveNextEvent(0, nullptr, 0.01, true, &e) == noErr)
            ReleaseEvent(e);
    }
}

}  // namespace

using EventLoopTimers = EventTest;

TEST_F(EventLoopTimers, OneMillisecondTimerFiresWhileTheClientReceives)
{
    TimerLog log;
    EventLoopTimerRef timer;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0.001, NewEventLoopTimerUPP(Tick), &log, &timer), noErr);
    EXPECT_EQ(log.fires, 0);  // nothing runs outside the client's calls
    EventRef e;
    // A firing timer does not end the wait: the call still runs to its 0.1 s time-out while Tick
    // is called.
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, 0.1, true, &e), eventLoopTimedOutErr);
    EXPECT_GE(log.fires, 2);
    const int fired = log.fires;
    EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
    PumpFor(0.02);
    EXPECT_EQ(log.fires, fired);
    // A removed timer is recognised as such, so a second removal reports an error.
    EXPECT_EQ(RemoveEventLoopTimer(timer), paramErr);
}

TEST_F(EventLoopTimers, ParkedTimerDoesNotFireUntilResumed)
{
    TimerLog log;
    EventLoopTimerRef timer;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0.001, Tick, &log, &timer), noErr);
    // A negative time parks the timer just as kEventDurationForever does further down.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, -1.0), noErr);
    PumpFor(0.05);
    EXPECT_EQ(log.fires, 0);
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, 0.001), noErr);
    PumpFor(0.05);
    // Two or more runs show that the 1 ms interval survived the parking; the new fire time alone
    // would give one.
    EXPECT_GE(log.fires, 2);
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, kEventDurationForever), noErr);
    const int fired = log.fires;
    PumpFor(0.03);
    EXPECT_EQ(log.fires, fired);
    RemoveEventLoopTimer(timer);

    // Installed parked.
    TimerLog parked;
    // The interval does not start a timer whose first fire time is forever.
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), kEventDurationForever, 0.001, Tick, &parked, &timer), noErr);
    PumpFor(0.02);
    EXPECT_EQ(parked.fires, 0);
    RemoveEventLoopTimer(timer);
}

TEST_F(EventLoopTimers, TimerIsNotReenteredWhenItsCallbackPumps)
{
    TimerLog pumping;
    pumping.pump = true;
    TimerLog other;
    pumping.other = &other;
    EventLoopTimerRef t1, t2;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0.001, Tick, &pumping, &t1);
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0.001, Tick, &other, &t2);
    // One pumping callback waits up to 5 times 5 ms, about 25 ms, so 0.15 s leaves room for
    // several runs.
    PumpFor(0.15);
    EXPECT_GE(pumping.fires, 2);
    EXPECT_EQ(pumping.maxDepth, 1);
    // Other timers still fire inside the pumping callback.
    EXPECT_GT(pumping.nestedFiresOfOther, 0);
    RemoveEventLoopTimer(t1);
    RemoveEventLoopTimer(t2);
}

namespace {
struct OneShot {
    int fires = 0;
    EventLoopTimerRef self = nullptr;
    bool removeSelf = false;
};
// Removes the timer from within its own callback when asked to, so the loop must cope with it
// disappearing during the call.
void OneShotTick(EventLoopTimerRef timer, void* data)
{
    auto* s = static_cast<OneShot*>(data);
    ++s->fires;
    if (s->removeSelf)
        RemoveEventLoopTimer(timer);
}
}  // namespace

TEST_F(EventLoopTimers, OneShotTimersAndRemovalInsideTheCallback)
{
    OneShot once;
    EventLoopTimerRef timer;
    // An interval of 0 makes the timer fire once.
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0, OneShotTick, &once, &timer);
    PumpFor(0.03);
    EXPECT_EQ(once.fires, 1);
    // Still installed and can be given a new time.
    EXPECT_EQ(SetEventLoopTimerNextFireTime(timer, 0.001), noErr);
    PumpFor(0.03);
    EXPECT_EQ(once.fires, 2);
    RemoveEventLoopTimer(timer);

    OneShot removing;
    removing.removeSelf = true;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0.001, OneShotTick, &removing, &timer);
    PumpFor(0.03);
    EXPECT_EQ(removing.fires, 1);
    // Unlike the one-shot timer above, which stays installed after firing, this one is gone and
    // cannot be given a new time.
    EXPECT_EQ(SetEventLoopTimerNextFireTime(timer, 0.001), paramErr);
}

TEST_F(EventLoopTimers, TimersFireInsideWaitNextEventAndRunCurrentEventLoop)
{
    TimerLog log;
    EventLoopTimerRef timer;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0.001, Tick, &log, &timer);
    EventRecord record;
    // 3 ticks are about 50 ms, long enough for a 1 ms timer to fire.
    EXPECT_FALSE(WaitNextEvent(everyEvent, &record, 3, nullptr));
    EXPECT_EQ(record.what, nullEvent);
    const int afterWait = log.fires;
    EXPECT_GE(afterWait, 1);
    EXPECT_EQ(RunCurrentEventLoop(0.03), eventLoopTimedOutErr);
    EXPECT_GT(log.fires, afterWait);
    RemoveEventLoopTimer(timer);
}

// Timers are the client's: they fire on its thread and its cooperative threads, never on another
// OS thread that happens to pump the loop (a 1 ms timer once fired hundreds of times there).
TEST_F(EventLoopTimers, FireOnlyOnTheClientsThreadAndItsCooperativeThreads)
{
    TimerLog log;
    EventLoopTimerRef timer;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.001, 0.001, Tick, &log, &timer), noErr);

    std::thread worker([] { EXPECT_EQ(RunCurrentEventLoop(0.05), eventLoopTimedOutErr); });
    // Joined before the count is read, so the check sees the worker's whole run and does not race
    // with it.
    worker.join();
    EXPECT_EQ(log.fires, 0);

    ThreadID cooperative = kNoThreadID;
    ASSERT_EQ(NewThread(kCooperativeThread,
                        [](void*) -> void* {
                            PumpFor(0.03);
                            return nullptr;
                        },
                        nullptr, 0, kCreateIfNeeded, nullptr, &cooperative),
              noErr);
    // Hands control to the cooperative thread, whose PumpFor gives the timer its chance to fire
    // there.
    ASSERT_EQ(YieldToThread(cooperative), noErr);
    const int onCooperativeThread = log.fires;
    EXPECT_GE(onCooperativeThread, 1);

    PumpFor(0.03);
    // Back on the client's own thread, the same timer goes on firing.
    EXPECT_GT(log.fires, onCooperativeThread);
    RemoveEventLoopTimer(timer);
}
