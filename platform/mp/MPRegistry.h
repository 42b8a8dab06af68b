// The state behind Multiprocessing Services: one mutex, one table per kind of object keyed by
// serial number (the ids handed out are these serials, never pointers), and the wait loop that
// every blocking call shares.
#pragma once

#include "platform/mp/MacMultiprocessing.h"

#include <sys/types.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mp {

using Lock = std::unique_lock<std::mutex>;
using Clock = std::chrono::steady_clock;

struct Waitable {
    bool deleted = false;
    ItemCount waiters = 0;
    std::condition_variable changed;
};

struct Event : Waitable {
    MPEventFlags flags = 0;
};

struct Queue : Waitable {
    std::deque<std::array<void*, 3>> messages;
};

struct Semaphore : Waitable {
    MPSemaphoreCount maximum = 0;
    MPSemaphoreCount value = 0;
};

struct Region : Waitable {
    uintptr_t owner = 0;  // serial of the holding task, 0 when free
    UInt32 depth = 0;
};

struct Task : Waitable {
    uintptr_t serial = 0;
    bool created = false;  // false: an id given to a thread that is not a task
    TaskProc entry = nullptr;
    void* parameter = nullptr;
    uintptr_t notifyQueue = 0;
    void* terminationParameter1 = nullptr;
    void* terminationParameter2 = nullptr;
    std::thread thread;
    std::condition_variable* waitingOn = nullptr;  // what to signal when a stop is asked
    bool stopRequested = false;
    OSStatus stopStatus = noErr;
    bool unwinding = false;  // ending: its stack is unwinding towards the base
    OSStatus endStatus = noErr;
    bool ended = false;  // `changed` is signalled when this becomes true
    MPTaskWeight weight = kMPDefaultTaskWeight;
    pid_t tid = 0;
};

// Thrown inside a task that ends itself or obeys a stop; caught at the base of its thread.
struct TaskEnd {
    OSStatus status;
};

template <class T>
class Table {
public:
    void add(uintptr_t serial, std::shared_ptr<T> item) { m_items[serial] = std::move(item); }
    std::shared_ptr<T> find(uintptr_t serial) const
    {
        auto it = m_items.find(serial);
        return it == m_items.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> remove(uintptr_t serial)
    {
        auto it = m_items.find(serial);
        if (it == m_items.end())
            return nullptr;
        auto item = std::move(it->second);
        m_items.erase(it);
        return item;
    }
    const std::map<uintptr_t, std::shared_ptr<T>>& items() const { return m_items; }

private:
    std::map<uintptr_t, std::shared_ptr<T>> m_items;
};

template <class ID>
uintptr_t serialOf(ID id)
{
    return reinterpret_cast<uintptr_t>(id);
}

template <class ID>
ID idOf(uintptr_t serial)
{
    return reinterpret_cast<ID>(serial);
}

class Registry {
public:
    static Registry& instance();

    std::mutex mutex;
    Table<Event> events;
    Table<Queue> queues;
    Table<Semaphore> semaphores;
    Table<Region> regions;
    Table<Task> tasks;
    std::vector<std::shared_ptr<Task>> ended;  // ended tasks whose thread is not joined yet

    uintptr_t newSerial() { return m_nextSerial += 8; }

    // The caller's task record: its own for a task, else one made for this thread on first use.
    Task& caller(Lock& lock);
    // The calling task when it is a created task, else null.
    static Task* createdCaller();
    // Unwinds the calling task when a stop was asked of it, or again when its code caught the
    // unwind and carried on.
    void obeyStop();
    // Starts unwinding the calling task with this termination status.
    [[noreturn]] static void endCaller(Task& self, OSStatus status);
    // Frees every region the task holds.
    void releaseRegionsOf(uintptr_t serial);

    // Waits on object until ready() holds; answers noErr, kMPTimeoutErr or kMPDeletedErr.
    template <class Ready>
    OSStatus wait(Lock& lock, Waitable& object, Duration timeout, Ready ready);

private:
    uintptr_t m_nextSerial = 0x10000;
};

// Makes the calling thread known as the given created task.
void setCreatedCaller(Task* task);

Clock::duration toChrono(Duration timeout);

// Counts a waiter on an object for as long as it waits, and marks the calling task as waiting
// on it, so a stop request can wake it.
class WaitingOn {
public:
    WaitingOn(Task* task, Waitable& object) : m_task(task), m_object(object)
    {
        ++m_object.waiters;
        if (m_task)
            m_task->waitingOn = &m_object.changed;
    }
    ~WaitingOn()
    {
        --m_object.waiters;
        if (m_task)
            m_task->waitingOn = nullptr;
    }
    WaitingOn(const WaitingOn&) = delete;
    WaitingOn& operator=(const WaitingOn&) = delete;

private:
    Task* m_task;
    Waitable& m_object;
};

template <class Ready>
OSStatus Registry::wait(Lock& lock, Waitable& object, Duration timeout, Ready ready)
{
    Task* self = createdCaller();
    const bool forever = timeout == kDurationForever;
    const Clock::time_point deadline = Clock::now() + toChrono(timeout);
    for (;;) {
        obeyStop();
        if (object.deleted)
            return kMPDeletedErr;
        if (ready())
            return noErr;
        if (self && self->unwinding)
            return kMPTaskAbortedErr;  // a task on its way out does not block again
        if (timeout == kDurationImmediate || (!forever && Clock::now() >= deadline))
            return kMPTimeoutErr;
        WaitingOn mark(self, object);
        if (forever)
            object.changed.wait(lock);
        else
            object.changed.wait_until(lock, deadline);
    }
}

}  // namespace mp
