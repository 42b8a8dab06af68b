// State shared by the implementation files of the Event Manager (not part of its interface).
#pragma once

#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

struct OpaqueEventRef {
    struct Param {
        EventParamName name;
        EventParamType type;
        std::vector<UInt8> data;
    };

    std::atomic<ItemCount> refs{1};
    UInt32 eventClass = 0;
    UInt32 kind = 0;
    EventTime when = 0;
    EventAttributes attributes = 0;
    std::mutex paramLock;  // a posting thread may still be reading while the loop reads
    std::vector<Param> params;
    // Guarded by the loop lock.
    bool queued = false;
};

namespace platform::events {

// The one queue: three lanes, high priority first, FIFO within a lane.
struct QueueState {
    std::deque<EventRef> lanes[3];

    ItemCount Count() const { return lanes[0].size() + lanes[1].size() + lanes[2].size(); }
    // Visits queued events in delivery order until visit answers true; answers that event.
    EventRef Find(const std::function<bool(EventRef)>& visit) const;
    // Takes the event out of its lane (the queue's reference passes to the caller).
    bool Remove(EventRef event);
};

std::mutex& LoopMutex();
std::condition_variable& LoopWake();
QueueState& Queue();  // guarded by LoopMutex

EventTime Now();
bool IsLiveEvent(EventRef event);  // for handles that come from outside
bool EventMatches(EventRef event, ItemCount numTypes, const EventTypeSpec* list);

// Runs the loop until `step` (called with the loop lock held) answers true, the deadline passes
// or (when honourQuit) a quit is requested. Timers fire on the way. deadline < 0 waits forever.
OSStatus PumpUntil(EventTime deadline, const std::function<bool(QueueState&)>& step, bool honourQuit = true);
EventTime DeadlineFor(EventTimeout timeout);

// Scripted input: the queue's consumer tells it which events left the queue, so that the
// mouse and keyboard state follow what the application has seen.
void NoteEventConsumed(EventRef event);
// The classic form of an event; mouse-moved events have one only when asked for.
bool ToEventRecord(EventRef event, EventRecord* record, bool withMouseMoved);
UInt32 CurrentTicks();
// The display's hook at the start of every pass of the loop (UserInput.h).
void RunEventLoopPassHook();
// An event the dispatcher target was sent and no handler took: offered to the classic handler
// (ClassicDispatch.h) unless WaitNextEvent is the sender; answers the dispatch's result.
OSStatus OfferToClassicHandler(EventRef event);

}  // namespace platform::events
