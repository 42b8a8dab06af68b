// Tasks: creation, the task's base, the three ways a task ends, weights, yields and delays.
#include "platform/mp/MPRegistry.h"

#include "platform/core/MacTime.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

using namespace mp;

namespace {

// Weights are shares: 100 is the normal share, 1 the smallest. Below 100 the task's OS thread
// gets a higher nice value (raising priority above normal needs privileges the driver lacks).
int niceForWeight(MPTaskWeight weight)
{
    // Weights above the normal share get no boost; they run at nice 0 like the default.
    if (weight >= kMPDefaultTaskWeight)
        return 0;
    // The scale is logarithmic: weight 100 gives 0, 50 gives 19 × 0.15, rounded to 3, and 1 gives
    // 19, the weakest nice value. Weight must not be 0 here, which MPSetTaskWeight ensures by
    // refusing it.
    double fraction = std::log(double(kMPDefaultTaskWeight) / weight) /
                      std::log(double(kMPDefaultTaskWeight));
    return int(std::lround(19.0 * fraction));
}

// The tid is 0 until the thread has started. A weight set before that is just stored, and runTask
// applies it. Linux takes a thread id here, so other threads keep their priority.
void applyWeight(const Task& task)
{
    if (task.created && task.tid != 0)
        setpriority(PRIO_PROCESS, id_t(task.tid), niceForWeight(task.weight));  // best effort
}

// Call without the registry mutex: join blocks until the thread is completely gone, and its
// thread-exit hooks may need that mutex.
void joinAll(std::vector<std::shared_ptr<Task>>& tasks)
{
    for (auto& task : tasks)
        if (task->thread.joinable())
            task->thread.join();
    tasks.clear();
}

// Ended tasks are joined outside the lock by whoever runs next.
std::vector<std::shared_ptr<Task>> takeEnded(Registry& registry)
{
    // The caller must hold the mutex. Swapping the list out hands a task to one joiner, so no
    // thread is joined twice.
    std::vector<std::shared_ptr<Task>> ended;
    ended.swap(registry.ended);
    return ended;
}

// Everything here happens under one lock, so whoever receives the termination message finds the id
// already invalid and the task's regions free.
void finishTask(const std::shared_ptr<Task>& task, OSStatus status)
{
    Registry& registry = Registry::instance();
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.tasks.remove(task->serial);
    registry.releaseRegionsOf(task->serial);
    // Finds nothing when no queue was given, as 0 is never a serial, or when the queue has since
    // been deleted; the task then ends without a message.
    if (auto queue = registry.queues.find(task->notifyQueue)) {
        queue->messages.push_back({task->terminationParameter1, task->terminationParameter2,
                                   reinterpret_cast<void*>(intptr_t(status))});
        queue->changed.notify_all();
    }
    task->ended = true;
    task->changed.notify_all();
    // Keeps the record, and with it the std::thread, until someone joins it.
    registry.ended.push_back(task);
}

void runTask(std::shared_ptr<Task> task)
{
    setCreatedCaller(task.get());
    Registry& registry = Registry::instance();
    bool stoppedEarly;
    {
        // MPCreateTask starts the thread while holding this mutex, so the task waits here until it
        // is in the table and its id has been stored for the creator.
        std::lock_guard<std::mutex> guard(registry.mutex);
        task->tid = pid_t(syscall(SYS_gettid));
        applyWeight(*task);
        stoppedEarly = task->stopRequested;
    }
    OSStatus status = task->stopStatus;
    // A task stopped before it got this far never runs its entry and ends with the status of the
    // stop.
    if (!stoppedEarly) {
        try {
            status = task->entry(task->parameter);
        } catch (const TaskEnd&) {
        }
        // Covers a TaskEnd caught just above and also task code that swallowed it and returned
        // normally: the status given when the ending began wins over the return value.
        if (task->unwinding)
            status = task->endStatus;
    }
    finishTask(task, status);
    setCreatedCaller(nullptr);
}

// At process exit every task still running is asked to stop and given a moment to obey; one
// stuck outside Multiprocessing calls is left behind rather than hanging the exit.
struct StopTasksAtExit {
    ~StopTasksAtExit()
    {
        Registry& registry = Registry::instance();
        std::vector<std::shared_ptr<Task>> running;
        Lock lock(registry.mutex);
        for (const auto& [serial, task] : registry.tasks.items()) {
            if (!task->created)
                continue;
            task->stopRequested = true;
            task->stopStatus = kMPTaskAbortedErr;
            if (task->waitingOn)
                task->waitingOn->notify_all();
            running.push_back(task);
        }
        // One deadline is shared by all tasks, so the exit waits about two seconds in total, not
        // per task.
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        for (auto& task : running)
            if (!task->changed.wait_until(lock, deadline, [&] { return task->ended; }))
                task->thread.detach();
        // Also picks up tasks that ended earlier and that nobody had joined.
        auto ended = takeEnded(registry);
        lock.unlock();
        joinAll(ended);
    }
} gStopTasksAtExit;

}  // namespace

Boolean MPLibraryIsLoaded()
{
    return kMacTrue;
}

ItemCount MPProcessors()
{
    unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when the number is unknown; at least one processor is
    // reported.
    return count ? ItemCount(count) : 1;
}

ItemCount MPProcessorsScheduled()
{
    // Counts the processors this thread may run on, which can be fewer than the machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return ItemCount(CPU_COUNT(&set));
    return MPProcessors();
}

OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount /*stackSize*/,
                      MPQueueID notifyQueue, void* terminationParameter1,
                      void* terminationParameter2, MPTaskOptions options, MPTaskID* task)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    registry.obeyStop();
    // Taken before the arguments are checked, so a failing call still joins threads that have
    // ended.
    auto ended = takeEnded(registry);
    OSStatus result = noErr;
    if (!entryPoint || !task || (options & ~kMPCreateTaskValidOptionsMask)) {
        result = paramErr;
    } else if (notifyQueue && !registry.queues.find(serialOf(notifyQueue))) {
        result = kMPInvalidIDErr;
    } else {
        auto record = std::make_shared<Task>();
        record->serial = registry.newSerial();
        record->created = true;
        record->entry = entryPoint;
        record->parameter = parameter;
        record->notifyQueue = serialOf(notifyQueue);
        record->terminationParameter1 = terminationParameter1;
        record->terminationParameter2 = terminationParameter2;
        try {
            // The new thread cannot get past its first lock until this function unlocks. If the
            // thread cannot be started, the exception skips the table entry, so no id is left
            // without a thread.
            record->thread = std::thread(runTask, record);
            registry.tasks.add(record->serial, record);
            *task = idOf<MPTaskID>(record->serial);
        } catch (const std::system_error&) {
            result = kMPInsufficientResourcesErr;
        }
    }
    lock.unlock();
    joinAll(ended);
    return result;
}

OSStatus MPTerminateTask(MPTaskID taskID, OSStatus terminationStatus)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    registry.obeyStop();
    std::shared_ptr<Task> task = registry.tasks.find(serialOf(taskID));
    if (!task)
        return kMPInvalidIDErr;
    if (!task->created)
        return kMPPrivilegedErr;
    Task* self = Registry::createdCaller();
    // A task ending itself does not return from here; waiting for its own end would block forever.
    if (task.get() == self) {
        if (self->unwinding)
            return noErr;  // already ending
        Registry::endCaller(*self, terminationStatus);  // someone else joins this thread
    }
    // The first request sets the status. Later callers leave it alone and just wait for the end.
    if (!task->stopRequested) {
        task->stopRequested = true;
        task->stopStatus = terminationStatus;
    }
    // Wakes the task if it is blocked in a Multiprocessing wait. Otherwise it notices the request
    // at its next call that checks for a stop.
    if (task->waitingOn)
        task->waitingOn->notify_all();
    {
        WaitingOn mark(self, *task);
        // Also gives up when the caller itself is asked to stop; without that, two tasks
        // terminating each other would wait forever. The obeyStop below then unwinds the caller.
        task->changed.wait(lock, [&] {
            return task->ended || (self && self->stopRequested && !self->unwinding);
        });
    }
    registry.obeyStop();
    auto ended = takeEnded(registry);
    lock.unlock();
    joinAll(ended);
    return noErr;
}

OSStatus MPSetTaskWeight(MPTaskID taskID, MPTaskWeight weight)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    registry.obeyStop();
    std::shared_ptr<Task> task = registry.tasks.find(serialOf(taskID));
    if (!task)
        return kMPInvalidIDErr;
    if (weight == 0 || weight > kMPMaximumTaskWeight)
        return paramErr;
    task->weight = weight;
    applyWeight(*task);
    return noErr;
}

Boolean MPTaskIsPreemptive(MPTaskID taskID)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    // A null id asks about the calling thread, which counts as preemptive when it is a created
    // task.
    if (!taskID)
        return Registry::createdCaller() ? kMacTrue : kMacFalse;
    std::shared_ptr<Task> task = registry.tasks.find(serialOf(taskID));
    return task && task->created ? kMacTrue : kMacFalse;
}

void MPExit(OSStatus status)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    registry.obeyStop();
    Task* self = Registry::createdCaller();
    // Does nothing on a thread that is not a created task, or on one already ending.
    if (!self || self->unwinding)
        return;
    Registry::endCaller(*self, status);
}

void MPYield()
{
    Registry& registry = Registry::instance();
    {
        // The lock is scoped so that it is free again before the processor is given up.
        Lock lock(registry.mutex);
        registry.obeyStop();
    }
    std::this_thread::yield();
}

MPTaskID MPCurrentTaskID()
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    // Gives a thread that is not a task an id on first use, which it keeps until it ends.
    return idOf<MPTaskID>(registry.caller(lock).serial);
}

OSStatus MPDelayUntil(AbsoluteTime* expirationTime)
{
    if (!expirationTime)
        return paramErr;
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    // A time already past gives 0 and not a wrapped-around difference, so the call returns at
    // once.
    const AbsoluteTime now = UpTime();
    // Capped at about 146 years, so the deadline cannot overflow.
    const AbsoluteTime remaining =
        std::min<AbsoluteTime>(*expirationTime > now ? *expirationTime - now : 0, 1ull << 62);
    const auto deadline = Clock::now() + std::chrono::nanoseconds(int64_t(remaining));
    // A private condition: only a stop request signals it.
    Task* self = Registry::createdCaller();
    Waitable timer;
    for (;;) {
        registry.obeyStop();
        // Checked on each pass because a wait may wake before its time.
        if (Clock::now() >= deadline || (self && self->unwinding))
            return noErr;
        // Destroyed at the end of each pass, so the task never keeps a pointer to timer after this
        // function has returned or thrown.
        WaitingOn mark(self, timer);
        timer.changed.wait_until(lock, deadline);
    }
}
