/*
 * Holds the process-wide registry and works out which task the calling thread is. A thread is
 * either a created task, marked through setCreatedCaller, or gets an adopted record when caller()
 * first needs one. A stop travels as a TaskEnd exception thrown by obeyStop or endCaller while the
 * registry mutex is held, so callers must hold it in a scoped lock that the unwinding releases.
 */
#include "platform/mp/MPRegistry.h"

#include <exception>

namespace mp {

namespace {

thread_local Task* tlsCreatedTask = nullptr;

// The id of a thread that is not a task; it lapses when the thread ends.
struct AdoptedTask {
    std::shared_ptr<Task> task;
    ~AdoptedTask()
    {
        if (!task)
            return;
        Registry& registry = Registry::instance();
        std::lock_guard<std::mutex> guard(registry.mutex);
        registry.tasks.remove(task->serial);
        registry.releaseRegionsOf(task->serial);
    }
};

thread_local AdoptedTask tlsAdoptedTask;

}  // namespace

Registry& Registry::instance()
{
    // Never destroyed: task threads and thread-exit hooks may use it while the process ends.
    static Registry* registry = new Registry;
    return *registry;
}

Task* Registry::createdCaller()
{
    return tlsCreatedTask;
}

void setCreatedCaller(Task* task)
{
    tlsCreatedTask = task;
}

Task& Registry::caller(Lock&)
{
    if (tlsCreatedTask)
        return *tlsCreatedTask;
    // The adopted record keeps created false, which is how MPTerminateTask tells it from a real
    // task.
    if (!tlsAdoptedTask.task) {
        auto task = std::make_shared<Task>();
        task->serial = newSerial();
        tasks.add(task->serial, task);
        tlsAdoptedTask.task = std::move(task);
    }
    return *tlsAdoptedTask.task;
}

void Registry::obeyStop()
{
    Task* self = tlsCreatedTask;
    if (!self)
        return;
    if (self->unwinding) {
        // Zero means the earlier TaskEnd was caught, so it is thrown again. Throwing while one is
        // still in flight could end the process through std::terminate.
        if (std::uncaught_exceptions() == 0)
            throw TaskEnd{self->endStatus};
        return;  // destructors of the unwinding task may still call in
    }
    if (self->stopRequested)
        endCaller(*self, self->stopStatus);
}

void Registry::endCaller(Task& self, OSStatus status)
{
    self.unwinding = true;
    self.endStatus = status;
    throw TaskEnd{status};
}

void Registry::releaseRegionsOf(uintptr_t serial)
{
    for (const auto& [id, region] : regions.items()) {
        if (region->owner == serial) {
            region->owner = 0;
            region->depth = 0;
            region->changed.notify_all();
        }
    }
}

// Positive values are milliseconds and negative ones microseconds: 5 gives 5 ms, -500 gives 500
// µs. Forever gives zero because wait() ignores the deadline then.
Clock::duration toChrono(Duration timeout)
{
    if (timeout == kDurationForever)
        return Clock::duration::zero();
    if (timeout >= 0)
        return std::chrono::milliseconds(timeout);
    return std::chrono::microseconds(-int64_t(timeout));
}

}  // namespace mp

#include "platform/mp/MPTestHooks.h"

ItemCount MPTestCountWaiters(const void* objectID)
{
    using namespace mp;
    Registry& registry = Registry::instance();
    std::lock_guard<std::mutex> guard(registry.mutex);
    const uintptr_t serial = reinterpret_cast<uintptr_t>(objectID);
    // All kinds share one serial counter, so at most one lookup finds an object and the sum is its
    // count.
    auto count = [&](const auto& table) -> ItemCount {
        auto object = table.find(serial);
        return object ? object->waiters : 0;
    };
    return count(registry.events) + count(registry.queues) + count(registry.semaphores) +
           count(registry.regions) + count(registry.tasks);
}
