// The main queue, the loop that waits on it, and the event-loop timers that fire while it waits.

#include "platform/events/EventInternals.h"
#include "platform/threads/ClientThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

// Keeps the one process-wide event queue and runs the waiting loop over it. Posting puts a
// retained event in a priority lane and wakes the loop; PumpUntil fires due timers, then lets its
// caller's step search the queue, and sleeps until a post, a timer, a quit or the deadline.
// ReceiveNextEvent and RunCurrentEventLoop are two such steps, one handing the event out and one
// dispatching it. Queue, timer table and quit flag share LoopMutex, which is not recursive, so
// timer callbacks, dispatch and event releases happen after it is let go.
struct OpaqueEventQueueRef {};
struct OpaqueEventLoopRef {};

// The Timers() table shares ownership with whoever is firing the timer, so a callback may remove
// its own timer. The mutable fields are guarded by LoopMutex.
struct OpaqueEventLoopTimerRef {
    EventLoopTimerUPP proc = nullptr;
    void* userData = nullptr;
    // Zero means one shot: after firing, the timer is parked but stays registered until it is
    // removed.
    EventTimerInterval interval = 0;
    EventTime nextFire = -1;  // negative: parked
    bool running = false;     // its callback runs: never fired again until it returns
    bool removed = false;
};

namespace platform::events {
namespace {

// The addresses of these two objects serve as the handles, and the calls below refuse a handle
// that does not equal them.
OpaqueEventQueueRef g_mainQueue;
OpaqueEventLoopRef g_mainLoop;
bool g_quitRequested = false;  // guarded by LoopMutex; consumed by the innermost running loop

using TimerPtr = std::shared_ptr<OpaqueEventLoopTimerRef>;
// Keyed by the raw handle, so an unknown or removed timer is detected by lookup without being
// dereferenced. Callers hold LoopMutex.
std::unordered_map<EventLoopTimerRef, TimerPtr>& Timers()
{
    // Allocated once and not deleted, so code that runs during static destruction can still use
    // it.
    static auto* timers = new std::unordered_map<EventLoopTimerRef, TimerPtr>;
    return *timers;
}

// The inverse of Now(): seconds since the steady clock's epoch become a time point. The value must
// fit the clock's integer duration, which is why PumpUntil caps it.
std::chrono::steady_clock::time_point ToClock(EventTime t)
{
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(t)));
}

// Fires each due timer at most once per pass, so a timer whose callback takes longer than its
// interval cannot keep the loop from looking at the queue.
void FireDueTimers()
{
    std::unordered_set<EventLoopTimerRef> fired;
    // The table is searched afresh for each firing, because a callback runs unlocked and may
    // install, move or remove timers.
    for (;;) {
        TimerPtr due;
        {
            std::lock_guard lock(LoopMutex());
            const EventTime now = Now();
            for (auto& [ref, timer] : Timers()) {
                if (timer->running || timer->removed || timer->nextFire < 0 || timer->nextFire > now ||
                    fired.count(ref))
                    continue;
                // Among the due timers the one that has waited longest goes first, whatever the
                // order of the hash map.
                if (!due || timer->nextFire < due->nextFire)
                    due = timer;
            }
            if (!due)
                return;
            fired.insert(due.get());
            // Set under the lock before the call, so a nested loop started by the callback skips
            // this timer while it can still fire the others.
            due->running = true;
            // The next time is set before the call, so the callback may override it.
            if (due->interval > 0) {
                // Skips the firings that were missed and keeps the original rhythm. With interval
                // 0.5, nextFire 10.0 and now 11.2, floor(2.4) + 1 gives 3, so the next time is
                // 11.5. A timer exactly on time gets 1, so the result lies after now.
                const double missed = std::floor((now - due->nextFire) / due->interval) + 1;
                due->nextFire += missed * due->interval;
            } else {
                due->nextFire = -1;
            }
        }
        // Called without the lock, as the callback may post events or change timers, which lock it
        // again.
        due->proc(due.get(), due->userData);
        {
            std::lock_guard lock(LoopMutex());
            due->running = false;
        }
        // NextTimerFire leaves running timers out, so a loop that worked out its sleep in the
        // meantime has to do so again.
        LoopWake().notify_all();
    }
}

// The earliest time a timer wants the loop; negative when none does.
EventTime NextTimerFire()
{
    EventTime next = -1;
    for (auto& [ref, timer] : Timers())
        if (!timer->running && !timer->removed && timer->nextFire >= 0 && (next < 0 || timer->nextFire < next))
            next = timer->nextFire;
    return next;
}

}  // namespace

std::mutex& LoopMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& LoopWake()
{
    static auto* wake = new std::condition_variable;
    return *wake;
}

QueueState& Queue()
{
    static auto* queue = new QueueState;
    return *queue;
}

// The caller holds LoopMutex, and visit must not change the lanes while they are being iterated.
// The answer carries no extra reference.
EventRef QueueState::Find(const std::function<bool(EventRef)>& visit) const
{
    for (int lane = kEventPriorityHigh; lane >= kEventPriorityLow; --lane)
        for (EventRef e : lanes[lane])
            if (visit(e))
                return e;
    return nullptr;
}

// The caller holds LoopMutex. Handles are compared as pointers, and the event is touched just
// after it is found, so a stale handle simply answers false.
bool QueueState::Remove(EventRef event)
{
    for (auto& lane : lanes) {
        auto it = std::find(lane.begin(), lane.end(), event);
        if (it != lane.end()) {
            lane.erase(it);
            event->queued = false;
            return true;
        }
    }
    return false;
}

EventTime Now()
{
    // The steady clock does not follow changes to the wall clock, so deadlines and timers are not
    // shifted by them.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

EventTime DeadlineFor(EventTimeout timeout)
{
    if (std::isnan(timeout))
        return Now();  // not a time: one pass, no wait
    // Every negative timeout becomes the one value PumpUntil reads as no deadline; zero becomes a
    // deadline that is already reached.
    if (timeout < 0)
        return -1;
    return Now() + timeout;
}

OSStatus PumpUntil(EventTime deadline, const std::function<bool(QueueState&)>& step, bool honourQuit)
{
    // Timers are the client's: a task or POSIX worker that pumps waits for events only.
    const bool firesTimers = threads::IsClientThread();
    for (;;) {
        // Must come before the lock is taken, since FireDueTimers takes the same mutex.
        if (firesTimers)
            FireDueTimers();
        std::unique_lock lock(LoopMutex());
        // Checked before the queue, so a pending quit wins over a matching event. With honourQuit
        // false the flag stays set for an outer loop.
        if (honourQuit && g_quitRequested) {
            g_quitRequested = false;
            return eventLoopQuitErr;
        }
        // Tried before the deadline, so a zero timeout still delivers an event that is already
        // queued.
        if (step(Queue()))
            return noErr;
        const EventTime now = Now();
        if (deadline >= 0 && now >= deadline)
            return eventLoopTimedOutErr;
        // Negative here means no timer to wait for. With a timer due in 2 seconds and a deadline
        // in 5, wake stays at the timer; without the timer it becomes the deadline.
        EventTime wake = firesTimers ? NextTimerFire() : -1;
        if (deadline >= 0 && (wake < 0 || deadline < wake))
            wake = deadline;
        // Long waits go in slices, so far-off times never overflow the clock's range.
        constexpr EventTime kLongestWait = 3600;
        // The lock is held from the check of queue and quit flag until the wait releases it, so a
        // post in between cannot be missed. Spurious wakeups just cause another pass. If wake is
        // not after now there is no wait, and the next pass fires the timer or times out.
        if (wake < 0)
            LoopWake().wait(lock);
        else if (wake > now)
            LoopWake().wait_until(lock, ToClock(std::min(wake, now + kLongestWait)));
    }
}

}  // namespace platform::events

using namespace platform::events;

EventTime GetCurrentEventTime() { return Now(); }

EventQueueRef GetMainEventQueue() { return &g_mainQueue; }
EventQueueRef GetCurrentEventQueue() { return &g_mainQueue; }
EventLoopRef GetMainEventLoop() { return &g_mainLoop; }
EventLoopRef GetCurrentEventLoop() { return &g_mainLoop; }

OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority)
{
    // The priority indexes the lanes array directly, so it must be in range before it is used.
    if (inQueue != &g_mainQueue || !IsLiveEvent(inEvent) || inPriority < kEventPriorityLow ||
        inPriority > kEventPriorityHigh)
        return paramErr;
    {
        std::lock_guard lock(LoopMutex());
        // An event can sit in one lane at most. Test and set share one locked section, so two
        // threads posting the same event cannot both succeed.
        if (inEvent->queued)
            return eventAlreadyPostedErr;
        inEvent->queued = true;
        // This is the queue's own reference; the poster keeps its own and may release it right
        // after posting.
        RetainEvent(inEvent);
        Queue().lanes[inPriority].push_back(inEvent);
    }
    LoopWake().notify_all();
    return noErr;
}

OSStatus RemoveEventFromQueue(EventQueueRef inQueue, EventRef inEvent)
{
    if (inQueue != &g_mainQueue || !inEvent)
        return paramErr;
    {
        std::lock_guard lock(LoopMutex());
        if (!Queue().Remove(inEvent))
            return eventNotInQueueErr;
    }
    // Gives up the reference the queue held, which Remove left to this function.
    ReleaseEvent(inEvent);
    return noErr;
}

Boolean IsEventInQueue(EventQueueRef inQueue, EventRef inEvent)
{
    if (inQueue != &g_mainQueue || !inEvent)
        return false;
    std::lock_guard lock(LoopMutex());
    return Queue().Find([&](EventRef e) { return e == inEvent; }) != nullptr;
}

ItemCount GetNumEventsInQueue(EventQueueRef inQueue)
{
    if (inQueue != &g_mainQueue)
        return 0;
    std::lock_guard lock(LoopMutex());
    return Queue().Count();
}

// The comparator runs with LoopMutex held, so it must not call back into functions that lock the
// queue.
OSStatus FlushSpecificEventsFromQueue(EventQueueRef inQueue, Boolean (*inComparator)(EventRef, void*),
                                      void* inCompareData)
{
    if (inQueue != &g_mainQueue || !inComparator)
        return paramErr;
    std::vector<EventRef> flushed;
    {
        std::lock_guard lock(LoopMutex());
        for (auto& lane : Queue().lanes) {
            for (auto it = lane.begin(); it != lane.end();) {
                if (inComparator(*it, inCompareData)) {
                    (*it)->queued = false;
                    // The queue's references are collected here and released after the lock is
                    // dropped.
                    flushed.push_back(*it);
                    it = lane.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (EventRef e : flushed)
        ReleaseEvent(e);
    return noErr;
}

OSStatus FlushEventQueue(EventQueueRef inQueue)
{
    return FlushSpecificEventsFromQueue(inQueue, [](EventRef, void*) -> Boolean { return true; }, nullptr);
}

OSStatus FlushEventsMatchingListFromQueue(EventQueueRef inQueue, ItemCount inNumTypes, const EventTypeSpec* inList)
{
    if (inNumTypes > 0 && !inList)
        return paramErr;
    // The comparator is a plain function pointer and cannot capture, so the list travels through
    // its data argument. The local struct suffices because the flush ends before this function
    // returns.
    struct Filter {
        ItemCount count;
        const EventTypeSpec* list;
    } filter{inNumTypes, inList};
    return FlushSpecificEventsFromQueue(
        inQueue,
        [](EventRef e, void* data) -> Boolean {
            auto* f = static_cast<Filter*>(data);
            // An empty list flushes nothing, whatever EventMatches answers for it.
            return f->count > 0 && EventMatches(e, f->count, f->list);
        },
        &filter);
}

// The event stays queued and the caller gets no reference of its own. The comparator runs under
// the lock, as in the flush.
EventRef FindSpecificEventInQueue(EventQueueRef inQueue, Boolean (*inComparator)(EventRef, void*),
                                  void* inCompareData)
{
    if (inQueue != &g_mainQueue || !inComparator)
        return nullptr;
    std::lock_guard lock(LoopMutex());
    return Queue().Find([&](EventRef e) { return inComparator(e, inCompareData) != 0; });
}

EventRef AcquireFirstMatchingEventInQueue(EventQueueRef inQueue, ItemCount inNumTypes,
                                          const EventTypeSpec* inList, OptionBits)
{
    if (inQueue != &g_mainQueue)
        return nullptr;
    std::lock_guard lock(LoopMutex());
    EventRef found = Queue().Find([&](EventRef e) { return EventMatches(e, inNumTypes, inList); });
    // Retained before the lock is released, so another thread cannot remove and free the event
    // first. The caller has to release it.
    return RetainEvent(found);
}

OSStatus ReceiveNextEvent(ItemCount inNumTypes, const EventTypeSpec* inList, EventTimeout inTimeout,
                          Boolean inPullEvent, EventRef* outEvent)
{
    if (!outEvent || (inNumTypes > 0 && !inList))
        return paramErr;
    *outEvent = nullptr;
    EventRef found = nullptr;
    OSStatus status = PumpUntil(DeadlineFor(inTimeout), [&](QueueState& queue) {
        found = queue.Find([&](EventRef e) { return EventMatches(e, inNumTypes, inList); });
        // Without inPullEvent the event stays queued and the caller gets a borrowed handle; with
        // it, the caller must release the event.
        if (found && inPullEvent)
            queue.Remove(found);  // the queue's reference becomes the caller's
        return found != nullptr;
    });
    if (status != noErr)
        return status;
    // An event merely looked at is not consumed, so the input state does not move until it is
    // pulled.
    if (inPullEvent)
        NoteEventConsumed(found);
    *outEvent = found;
    return noErr;
}

OSStatus RunCurrentEventLoop(EventTimeout inTimeout)
{
    const EventTime deadline = DeadlineFor(inTimeout);
    // Once the time is up, the events that were waiting at the start are still handled, but a
    // handler that keeps posting cannot hold the loop beyond them.
    const ItemCount waiting = GetNumEventsInQueue(&g_mainQueue);
    ItemCount handled = 0;
    for (;;) {
        EventRef event = nullptr;
        OSStatus status = PumpUntil(deadline, [&](QueueState& queue) {
            event = queue.Find([](EventRef) { return true; });
            if (event)
                queue.Remove(event);
            // Nothing queued means keep waiting, so the loop ends by deadline or quit.
            return event != nullptr;
        });
        if (status != noErr)
            return status;
        NoteEventConsumed(event);
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        // Drops the reference that Remove handed over, after dispatch has finished with the event.
        ReleaseEvent(event);
        // With a zero timeout and three events waiting, the first two passes go on and the third
        // ends the loop. A negative deadline never ends it here.
        if (++handled >= waiting && deadline >= 0 && Now() >= deadline)
            return eventLoopTimedOutErr;
    }
}

OSStatus QuitEventLoop(EventLoopRef inEventLoop)
{
    if (inEventLoop != &g_mainLoop)
        return paramErr;
    {
        std::lock_guard lock(LoopMutex());
        // The flag is kept even when no loop is running, so the next one that honours it returns
        // at once. Repeated calls before that count as one.
        g_quitRequested = true;
    }
    LoopWake().notify_all();
    return noErr;
}

OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc,
                               void* inTimerData, EventLoopTimerRef* outTimer)
{
    // A NaN delay would make nextFire NaN, which fails both the parked and the not-yet-due
    // comparison and would therefore fire at once.
    if (inEventLoop != &g_mainLoop || !inTimerProc || !outTimer || std::isnan(inFireDelay) ||
        std::isnan(inInterval))
        return paramErr;
    auto timer = std::make_shared<OpaqueEventLoopTimerRef>();
    timer->proc = inTimerProc;
    timer->userData = inTimerData;
    timer->interval = inInterval > 0 ? inInterval : 0;
    {
        std::lock_guard lock(LoopMutex());
        // A negative delay installs the timer parked, to be started by
        // SetEventLoopTimerNextFireTime; zero makes it due on the next pass.
        timer->nextFire = inFireDelay < 0 ? -1 : Now() + inFireDelay;
        Timers()[timer.get()] = timer;
    }
    *outTimer = timer.get();
    // A loop already asleep chose its wake time without this timer and must choose again.
    LoopWake().notify_all();
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire)
{
    if (std::isnan(inNextFire))
        return paramErr;
    {
        std::lock_guard lock(LoopMutex());
        auto it = Timers().find(inTimer);
        if (it == Timers().end())
            return paramErr;
        // The interval is left alone. Called from the timer's own callback, this replaces the time
        // FireDueTimers set beforehand, which also lets a one-shot timer rearm itself.
        it->second->nextFire = inNextFire < 0 ? -1 : Now() + inNextFire;
    }
    LoopWake().notify_all();
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer)
{
    TimerPtr timer;  // freed outside the lock, after a running callback has returned
    {
        std::lock_guard lock(LoopMutex());
        auto it = Timers().find(inTimer);
        // A handle that was already removed is no longer in the table, so a second removal is
        // refused.
        if (it == Timers().end())
            return paramErr;
        timer = it->second;
        timer->removed = true;
        Timers().erase(it);
    }
    return noErr;
}
