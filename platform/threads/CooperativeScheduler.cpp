#include "platform/threads/CooperativeScheduler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

namespace threads {

namespace {

// Thrown from the switch point of a disposed thread and caught at the base of its OS thread, so
// the thread's stack unwinds (destructors run, memory is freed) without running more of its code.
struct UnwindThread {};

thread_local CoopThread* tlsSelf = nullptr;

// At a switch point of a thread on its way out: while its stack unwinds (destructors running)
// the point does nothing; when code has caught the unwind and carried on, it is thrown again.
bool endingThread(const CoopThread* self)
{
    if (!self->unwinding)
        return false;
    if (std::uncaught_exceptions() == 0)
        throw UnwindThread{};
    return true;
}

// Stacks were sized for much smaller frames; C++ and the sanitizers need room.
constexpr size_t kMinimumStack = size_t(1) << 20;

std::terminate_handler gPreviousTerminate = nullptr;

bool handlingUnwind()
{
    try {
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
    } catch (const UnwindThread&) {
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

CooperativeScheduler& CooperativeScheduler::instance()
{
    // Never destroyed: parked OS threads may still wait on it while the process exits.
    static CooperativeScheduler* scheduler = [] {
        gPreviousTerminate = std::set_terminate(&CooperativeScheduler::terminateHandler);
        return new CooperativeScheduler;
    }();
    return *scheduler;
}

void CooperativeScheduler::terminateHandler()
{
    // The unwind of a disposed thread met a frame that may not throw (a destructor parked in a
    // yield): that thread cannot end, but the process need not end with it.
    if (CoopThread* self = tlsSelf; self && self->unwinding && handlingUnwind())
        instance().parkForever(self);
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

void CooperativeScheduler::parkForever(CoopThread* thread)
{
    Lock lock(m_mutex);
    std::fprintf(stderr,
                 "Thread Manager: thread %u was disposed of inside a frame that cannot unwind "
                 "(a destructor); it stays parked and never runs again\n",
                 unsigned(thread->id));
    retire(thread, m_parkedForever);
    for (;;)
        thread->turn.wait(lock);  // nobody signals it again
}

OSErr CooperativeScheduler::enter(Lock& lock, CoopThread*& self)
{
    self = tlsSelf;
    if (!self) {
        if (m_application)
            return threadProtocolErr;  // an OS thread this manager does not schedule
        auto application = std::make_unique<CoopThread>();
        application->id = kApplicationThreadID;
        application->state = kRunningThreadState;
        m_application = application.get();
        m_threads[kApplicationThreadID] = std::move(application);
        m_current = kApplicationThreadID;
        tlsSelf = self = m_application;
    }
    reapZombies();
    return noErr;
}

CoopThread* CooperativeScheduler::find(ThreadID id)
{
    auto it = m_threads.find(id);
    return it == m_threads.end() ? nullptr : it->second.get();
}

ThreadID CooperativeScheduler::resolve(ThreadID id, const CoopThread* self) const
{
    return id == kCurrentThreadID ? self->id : id;
}

CoopThread* CooperativeScheduler::pickNext(const CoopThread* from, ThreadID suggested,
                                           bool fallBackToApplication)
{
    if (suggested != kNoThreadID && suggested != from->id) {
        CoopThread* candidate = find(suggested);
        if (candidate && candidate->state == kReadyThreadState)
            return candidate;
    }
    // Round robin: the next ready thread after the caller in creation order, wrapping around.
    auto it = m_threads.upper_bound(from->id);
    for (size_t n = 0; n < m_threads.size(); ++n, ++it) {
        if (it == m_threads.end())
            it = m_threads.begin();
        CoopThread* candidate = it->second.get();
        if (candidate != from && candidate->state == kReadyThreadState)
            return candidate;
    }
    // A worker that stops or ends with nobody ready hands the baton to the application thread
    // even when that thread is stopped: otherwise no thread would ever run again.
    if (fallBackToApplication && from != m_application)
        return m_application;
    return nullptr;
}

void CooperativeScheduler::giveBaton(CoopThread* to)
{
    m_current = to->id;
    to->state = kRunningThreadState;
    to->turn.notify_one();
}

void CooperativeScheduler::handOff(Lock& lock, CoopThread* from, CoopThread* to)
{
    giveBaton(to);
    from->turn.wait(lock, [&] { return m_current == from->id; });
    if (from->unwindRequested && !from->unwinding) {
        from->unwinding = true;
        throw UnwindThread{};
    }
}

void CooperativeScheduler::unwindOther(Lock& lock, CoopThread* self, CoopThread* victim)
{
    victim->unwindRequested = true;
    victim->returnTo = self->id;
    self->awaitingDisposal = true;
    self->state = kReadyThreadState;
    giveBaton(victim);
    self->turn.wait(lock, [&] { return m_current == self->id; });
    self->awaitingDisposal = false;
    self->state = kRunningThreadState;
    reapZombies();
}

void CooperativeScheduler::reapZombies()
{
    // A zombie has released the mutex for good before anyone else can hold it; joining it here
    // only waits for its OS thread to return.
    for (auto& zombie : m_zombies)
        if (zombie->hasOsThread)
            pthread_join(zombie->os, nullptr);
    m_zombies.clear();
}

void* CooperativeScheduler::threadMain(void* arg)
{
    auto* thread = static_cast<CoopThread*>(arg);
    tlsSelf = thread;
    CooperativeScheduler& scheduler = instance();
    {
        Lock lock(scheduler.m_mutex);
        thread->turn.wait(lock, [&] { return scheduler.m_current == thread->id; });
        if (thread->unwindRequested)
            thread->unwinding = true;  // disposed before it ever ran
    }
    void* result = nullptr;
    bool unwound = thread->unwinding;
    if (!unwound) {
        try {
            result = thread->entry(thread->param);
        } catch (const UnwindThread&) {
        }
        unwound = thread->unwinding;
    }
    scheduler.threadEnded(thread, result, unwound);
    return nullptr;  // the record belongs to the zombie list now; do not touch it
}

void CooperativeScheduler::threadEnded(CoopThread* thread, void* result, bool unwound)
{
    Lock lock(m_mutex);
    if (!unwound && thread->resultSlot)
        *thread->resultSlot = result;  // a disposed thread got its result from DisposeThread
    retire(thread, m_zombies);
}

void CooperativeScheduler::retire(CoopThread* thread, std::vector<std::unique_ptr<CoopThread>>& into)
{
    CoopThread* next = thread->returnTo != kNoThreadID ? find(thread->returnTo) : nullptr;
    if (!next)
        next = pickNext(thread, kNoThreadID, true);
    auto it = m_threads.find(thread->id);
    into.push_back(std::move(it->second));
    m_threads.erase(it);
    giveBaton(next);
}

OSErr CooperativeScheduler::newThread(ThreadStyle style, ThreadEntryTPP entry, void* param,
                                      Size stackSize, ThreadOptions options, void** result,
                                      ThreadID* made)
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    if (style != kCooperativeThread || !entry || !made || stackSize < 0)
        return paramErr;

    ThreadID id = m_nextID;
    while (id <= kApplicationThreadID || m_threads.count(id))
        ++id;
    m_nextID = id + 1;

    auto thread = std::make_unique<CoopThread>();
    thread->id = id;
    thread->state = (options & kNewSuspend) ? kStoppedThreadState : kReadyThreadState;
    thread->entry = entry;
    thread->param = param;
    thread->resultSlot = result;

    size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_t stack = std::max(size_t(stackSize), kMinimumStack);
    stack = (stack + page - 1) / page * page;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack);
    int rc = pthread_create(&thread->os, &attributes, &CooperativeScheduler::threadMain,
                            thread.get());
    pthread_attr_destroy(&attributes);
    if (rc != 0)
        return rc == EAGAIN ? threadTooManyReqsErr : memFullErr;
    thread->hasOsThread = true;

    m_threads[id] = std::move(thread);
    *made = id;
    return noErr;
}

OSErr CooperativeScheduler::disposeThread(ThreadID id, void* result)
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    ThreadID target = resolve(id, self);
    if (target == kApplicationThreadID)
        return threadProtocolErr;
    CoopThread* victim = find(target);
    if (!victim)
        return threadNotFoundErr;
    if (victim == self && endingThread(self))
        return noErr;
    if (victim->unwinding || victim->unwindRequested)
        return noErr;  // already on its way out
    if (victim->awaitingDisposal)
        return threadProtocolErr;
    if (victim->resultSlot)
        *victim->resultSlot = result;
    if (victim == self) {
        self->unwindRequested = self->unwinding = true;
        lock.unlock();
        throw UnwindThread{};
    }
    unwindOther(lock, self, victim);
    return noErr;
}

OSErr CooperativeScheduler::yieldTo(ThreadID suggested)
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    ThreadID target = resolve(suggested, self);
    if (target != kNoThreadID && !find(target))
        return threadNotFoundErr;
    if (endingThread(self))
        return noErr;
    CoopThread* next = pickNext(self, target, false);
    if (!next)
        return noErr;
    self->state = kReadyThreadState;
    handOff(lock, self, next);
    return noErr;
}

OSErr CooperativeScheduler::currentThread(ThreadID* id)
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    if (!id)
        return paramErr;
    *id = self->id;
    return noErr;
}

OSErr CooperativeScheduler::threadState(ThreadID id, ThreadState* state)
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    if (!state)
        return paramErr;
    CoopThread* thread = find(resolve(id, self));
    if (!thread)
        return threadNotFoundErr;
    *state = thread == self ? ThreadState(kRunningThreadState) : thread->state;
    return noErr;
}

OSErr CooperativeScheduler::setThreadState(ThreadID id, ThreadState state, ThreadID suggested,
                                           bool endCritical)
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    if (state > kRunningThreadState)
        return paramErr;
    CoopThread* thread = find(resolve(id, self));
    if (!thread)
        return threadNotFoundErr;
    ThreadID hint = resolve(suggested, self);
    if (hint != kNoThreadID && !find(hint))
        return threadNotFoundErr;
    if (endCritical) {
        if (m_criticalDepth == 0)
            return threadProtocolErr;
        --m_criticalDepth;
    }

    if (thread == self) {
        if (state == kRunningThreadState || endingThread(self))
            return noErr;
        CoopThread* next = pickNext(self, hint, state == kStoppedThreadState);
        if (!next)  // the application thread alone cannot stop: nobody could wake it
            return state == kStoppedThreadState ? OSErr(threadProtocolErr) : OSErr(noErr);
        self->state = state;
        handOff(lock, self, next);
        return noErr;
    }
    if (state == kRunningThreadState && !endingThread(self)) {
        self->state = kReadyThreadState;
        handOff(lock, self, thread);
        return noErr;
    }
    // Resuming or stopping another thread only marks it; the caller keeps the baton.
    thread->state = state == kRunningThreadState ? ThreadState(kReadyThreadState) : state;
    return noErr;
}

OSErr CooperativeScheduler::beginCritical()
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    ++m_criticalDepth;
    return noErr;
}

OSErr CooperativeScheduler::endCritical()
{
    Lock lock(m_mutex);
    CoopThread* self;
    if (OSErr err = enter(lock, self))
        return err;
    if (m_criticalDepth == 0)
        return threadProtocolErr;
    --m_criticalDepth;
    return noErr;
}

bool CooperativeScheduler::isClientThread()
{
    if (tlsSelf)
        return true;
    Lock lock(m_mutex);
    return !m_application && gettid() == getpid();
}

void CooperativeScheduler::shutdown()
{
    Lock lock(m_mutex);
    reapZombies();
}

}  // namespace threads
