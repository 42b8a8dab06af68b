// The one worker task and its wake-up event. The ids live in atomics: the creating thread, the
// task ending itself and a stopper read and clear them, and Multiprocessing Services checks
// every id, so a call with an id that another thread just deleted answers an error, never
// touches freed memory.
#include "devicemodule/chip/OSLayer.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<MPTaskID> mytask{nullptr};
std::atomic<MPQueueID> my_ID{nullptr};
std::atomic<MPEventID> myevent{nullptr};
std::atomic<UInt32> cpu{0};
std::atomic<bool> gStopRequested{false};

// How long a new task waits for a leftover one to obey its stop request.
constexpr Duration kReplaceWaitMs = 20000;

// Creation, joins and terminations of the task are one at a time.
std::mutex& TaskLock()
{
    static std::mutex lock;
    return lock;
}

void DeleteEvent()
{
    if (MPEventID event = myevent.exchange(nullptr))
        MPDeleteEvent(event);
}

void DeleteQueue()
{
    if (MPQueueID queue = my_ID.exchange(nullptr))
        MPDeleteQueue(queue);
}

// The task reports its end on its queue; once it has, the task, event and queue are cleared.
bool JoinEndedTask(Duration timeout)
{
    MPQueueID queue = my_ID.load();
    if (!queue) {
        mytask = nullptr;
        DeleteEvent();
        return true;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    void* p3 = nullptr;
    OSStatus status = MPWaitOnQueue(queue, &p1, &p2, &p3, timeout);
    if (status == kMPTimeoutErr)
        return false;
    mytask = nullptr;
    DeleteEvent();
    DeleteQueue();
    return true;
}

bool CalledByTask()
{
    MPTaskID task = mytask.load();
    return task && MPTaskIsPreemptive(nullptr) && MPCurrentTaskID() == task;
}

}  // namespace

MPTaskID CreateThread(void* /*attributes*/, UInt32 stackSize, ThreadEntry entry, void* param,
                      UInt32 /*flags*/, UInt32* /*id*/)
{
    if (!entry || !MPLibraryIsLoaded())
        return nullptr;
    std::lock_guard<std::mutex> guard(TaskLock());
    // One task at a time: a task that ended by itself is reaped here, and one still running
    // (left over from an earlier scan) is asked to stop and joined first.
    if (my_ID.load() && !JoinEndedTask(kDurationImmediate)) {
        gStopRequested = true;
        if (MPEventID old = myevent.load())
            MPSetEvent(old, 1);
        if (!JoinEndedTask(kReplaceWaitMs))
            return nullptr;
    }
    cpu = UInt32(MPProcessorsScheduled());
    MPEventID event = nullptr;
    MPQueueID queue = nullptr;
    MPTaskID task = nullptr;
    if (MPCreateEvent(&event) != noErr)
        return nullptr;
    if (MPCreateQueue(&queue) != noErr) {
        MPDeleteEvent(event);
        return nullptr;
    }
    gStopRequested = false;
    myevent = event;
    my_ID = queue;
    if (MPCreateTask(entry, param, stackSize, queue, nullptr, nullptr, 0, &task) != noErr) {
        myevent = nullptr;
        my_ID = nullptr;
        MPDeleteQueue(queue);
        MPDeleteEvent(event);
        return nullptr;
    }
    mytask = task;
    return task;
}

void TerminateThread(MPTaskID /*handle*/, SInt32 code)
{
    if (CalledByTask()) {
        // The queue stays until someone joins: the task's end arrives there.
        DeleteEvent();
        MPExit(code);
        return;
    }
    std::lock_guard<std::mutex> guard(TaskLock());
    DeleteEvent();
    // mytask stays set while the task ends, so that a TerminateThread of its own is seen as one.
    if (MPTaskID task = mytask.load())
        MPTerminateTask(task, code);  // answers once the task has ended
    mytask = nullptr;
    DeleteQueue();
}

OSStatus StopThread(MPTaskID /*handle*/, UInt32 ms)
{
    if (CalledByTask())
        return paramErr;  // a task cannot wait for its own end
    std::lock_guard<std::mutex> guard(TaskLock());
    if (!mytask.load() && !my_ID.load())
        return noErr;
    gStopRequested = true;
    if (MPEventID event = myevent.load())
        MPSetEvent(event, 1);
    Duration timeout = ms >= UInt32(kDurationForever) ? kDurationForever : Duration(ms);
    return JoinEndedTask(timeout) ? OSStatus(noErr) : OSStatus(kMPTimeoutErr);
}

bool ThreadStopRequested()
{
    return gStopRequested.load();
}

Boolean SetThreadPriority(MPTaskID /*handle*/, SInt32 weight)
{
    MPTaskID task = mytask.load();
    if (!task || weight <= 0)
        return false;
    return MPSetTaskWeight(task, MPTaskWeight(weight)) == noErr;
}

void* MCreateEvent(void*, Boolean, Boolean, const char*)
{
    if (!myevent.load()) {
        MPEventID event = nullptr;
        if (MPCreateEvent(&event) != noErr)
            return nullptr;
        MPEventID expected = nullptr;
        if (!myevent.compare_exchange_strong(expected, event))
            MPDeleteEvent(event);
    }
    return &myevent;
}

Boolean SetEvent(void* /*handle*/)
{
    if (MPEventID event = myevent.load())
        MPSetEvent(event, 1);
    return true;
}

Boolean ResetEvent(void* /*handle*/)
{
    if (MPEventID event = myevent.load())
        MPWaitForEvent(event, nullptr, kDurationImmediate);  // takes any flags still set
    return true;
}

SInt32 WaitForSingleObject(void* /*handle*/, UInt32 ms)
{
    MPEventID event = myevent.load();
    if (!event) {
        // Still a Multiprocessing call: a task told to stop while its event is being torn
        // down obeys here instead of spinning past its stop request.
        MPYield();
        return 0;
    }
    Duration timeout = ms >= UInt32(kDurationForever) ? kDurationForever : Duration(ms);
    // A deleted event (the task ended meanwhile) counts as no event.
    return MPWaitForEvent(event, nullptr, timeout) == kMPTimeoutErr ? kMPTimeoutErr : 0;
}
