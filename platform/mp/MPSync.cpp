// Events, queues, semaphores and critical regions. Waiters are woken with notify_all: a woken
// task may obey a stop instead of taking what it waited for, and must not swallow the wake-up.
#include "platform/mp/MPRegistry.h"

using namespace mp;

namespace {

// The table is chosen by a pointer to member, so one body serves the different kinds of object. A
// null id is refused before a serial is used up.
template <class T, class ID>
OSStatus createObject(Table<T> Registry::*table, ID* id, std::shared_ptr<T> object)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    registry.obeyStop();
    if (!id)
        return paramErr;
    uintptr_t serial = registry.newSerial();
    (registry.*table).add(serial, std::move(object));
    *id = idOf<ID>(serial);
    return noErr;
}

// Waiters on a deleted object wake with kMPDeletedErr; they keep the object alive until then.
template <class T, class ID>
OSStatus deleteObject(Table<T> Registry::*table, ID id)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    // Once it is out of the table, later calls with this id answer kMPInvalidIDErr. The local
    // pointer keeps the object valid for the wake-up below.
    std::shared_ptr<T> object = (registry.*table).remove(serialOf(id));
    if (object) {
        object->deleted = true;
        object->changed.notify_all();
    }
    // Comes after the deletion, so a stopped task still completes it before it unwinds.
    registry.obeyStop();
    return object ? OSStatus(noErr) : OSStatus(kMPInvalidIDErr);
}

// Runs change on the object under the lock, then lets a stopping task obey.
template <class T, class ID, class Change>
OSStatus release(Table<T> Registry::*table, ID id, Change change)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    std::shared_ptr<T> object = (registry.*table).find(serialOf(id));
    // The change is made before obeyStop, so a signal or message from a task that is being stopped
    // still reaches its waiters.
    OSStatus status = object ? change(registry, lock, *object) : kMPInvalidIDErr;
    registry.obeyStop();
    return status;
}

// Waits until ready(object), then runs take(object), all under the lock.
template <class T, class ID, class Ready, class Take>
OSStatus acquire(Table<T> Registry::*table, ID id, Duration timeout, Ready ready, Take take)
{
    Registry& registry = Registry::instance();
    Lock lock(registry.mutex);
    registry.obeyStop();
    // Holding a shared_ptr through the wait keeps the object alive if another thread deletes it
    // meanwhile.
    std::shared_ptr<T> object = (registry.*table).find(serialOf(id));
    if (!object)
        return kMPInvalidIDErr;
    // wait() gives the lock up while blocked and holds it again on return, so nobody can get in
    // between ready() turning true and take() below.
    OSStatus status = registry.wait(lock, *object, timeout, [&] { return ready(registry, lock, *object); });
    if (status == noErr)
        take(registry, lock, *object);
    return status;
}

}  // namespace

OSStatus MPCreateEvent(MPEventID* event)
{
    return createObject(&Registry::events, event, std::make_shared<Event>());
}

OSStatus MPDeleteEvent(MPEventID event)
{
    return deleteObject(&Registry::events, event);
}

OSStatus MPSetEvent(MPEventID event, MPEventFlags flags)
{
    return release(&Registry::events, event, [&](Registry&, Lock&, Event& e) {
        // Flags add up until someone waits: setting 1 and then 4 lets a single wait return 5.
        e.flags |= flags;
        e.changed.notify_all();
        return OSStatus(noErr);
    });
}

OSStatus MPWaitForEvent(MPEventID event, MPEventFlags* flags, Duration timeout)
{
    return acquire(
        &Registry::events, event, timeout,
        [](Registry&, Lock&, Event& e) { return e.flags != 0; },
        [&](Registry&, Lock&, Event& e) {
            if (flags)
                *flags = e.flags;
            // Taking the flags clears them all, so other waiters woken by the same set find 0 and
            // go back to waiting.
            e.flags = 0;
        });
}

OSStatus MPCreateQueue(MPQueueID* queue)
{
    return createObject(&Registry::queues, queue, std::make_shared<Queue>());
}

OSStatus MPDeleteQueue(MPQueueID queue)
{
    return deleteObject(&Registry::queues, queue);
}

OSStatus MPNotifyQueue(MPQueueID queue, void* param1, void* param2, void* param3)
{
    return release(&Registry::queues, queue, [&](Registry&, Lock&, Queue& q) {
        q.messages.push_back({param1, param2, param3});
        q.changed.notify_all();
        return OSStatus(noErr);
    });
}

OSStatus MPWaitOnQueue(MPQueueID queue, void** param1, void** param2, void** param3,
                       Duration timeout)
{
    return acquire(
        &Registry::queues, queue, timeout,
        [](Registry&, Lock&, Queue& q) { return !q.messages.empty(); },
        [&](Registry&, Lock&, Queue& q) {
            // This refers into the deque, so it must be read before pop_front. A null output
            // pointer skips that value, but the message is still consumed.
            const auto& message = q.messages.front();
            if (param1)
                *param1 = message[0];
            if (param2)
                *param2 = message[1];
            if (param3)
                *param3 = message[2];
            q.messages.pop_front();
        });
}

OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue,
                           MPSemaphoreID* semaphore)
{
    // Establishes the rule that value stays between 0 and maximum, which signalling and waiting
    // then keep.
    if (maximumValue == 0 || initialValue > maximumValue)
        return paramErr;
    auto object = std::make_shared<Semaphore>();
    object->maximum = maximumValue;
    object->value = initialValue;
    return createObject(&Registry::semaphores, semaphore, std::move(object));
}

OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore)
{
    return deleteObject(&Registry::semaphores, semaphore);
}

OSStatus MPSignalSemaphore(MPSemaphoreID semaphore)
{
    return release(&Registry::semaphores, semaphore, [](Registry&, Lock&, Semaphore& s) {
        // A full semaphore refuses the signal and wakes nobody. With a maximum of 1 and a value of
        // 0, the first signal gives 1 and the second answers kMPInsufficientResourcesErr.
        if (s.value >= s.maximum)
            return OSStatus(kMPInsufficientResourcesErr);
        ++s.value;
        s.changed.notify_all();
        return OSStatus(noErr);
    });
}

OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout)
{
    // The test and the decrement happen under the same lock, so two woken waiters cannot both take
    // the last count and value cannot drop below 0.
    return acquire(
        &Registry::semaphores, semaphore, timeout,
        [](Registry&, Lock&, Semaphore& s) { return s.value > 0; },
        [](Registry&, Lock&, Semaphore& s) { --s.value; });
}

OSStatus MPCreateCriticalRegion(MPCriticalRegionID* criticalRegion)
{
    return createObject(&Registry::regions, criticalRegion, std::make_shared<Region>());
}

OSStatus MPDeleteCriticalRegion(MPCriticalRegionID criticalRegion)
{
    return deleteObject(&Registry::regions, criticalRegion);
}

OSStatus MPEnterCriticalRegion(MPCriticalRegionID criticalRegion, Duration timeout)
{
    return acquire(
        &Registry::regions, criticalRegion, timeout,
        [](Registry& registry, Lock& lock, Region& r) {
            // The holder may enter again without blocking. A thread that is not a task is given a
            // serial by caller(), so it can own a region too.
            return r.owner == 0 || r.owner == registry.caller(lock).serial;
        },
        [](Registry& registry, Lock& lock, Region& r) {
            // For a nested entry this stores the same owner again and just the depth grows.
            r.owner = registry.caller(lock).serial;
            ++r.depth;
        });
}

OSStatus MPExitCriticalRegion(MPCriticalRegionID criticalRegion)
{
    return release(&Registry::regions, criticalRegion, [](Registry& registry, Lock& lock, Region& r) {
        if (r.owner == 0 || r.owner != registry.caller(lock).serial)
            return OSStatus(kMPInsufficientResourcesErr);  // not held by the caller
        // Exits must match entries: after two entries the first exit lowers depth from 2 to 1 and
        // keeps the region, and the second frees it and wakes the waiters. A task that ends while
        // holding it is handled by releaseRegionsOf.
        if (--r.depth == 0) {
            r.owner = 0;
            r.changed.notify_all();
        }
        return OSStatus(noErr);
    });
}
