// The baton behind the Thread Manager: one record per thread, one mutex, and the rule that only
// the thread named by current_ runs. Every other managed thread waits on its own condition.
#pragma once

#include "platform/threads/MacThreads.h"

#include <pthread.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace threads {

struct CoopThread {
    ThreadID id = kNoThreadID;
    ThreadState state = kReadyThreadState;
    ThreadEntryTPP entry = nullptr;
    void* param = nullptr;
    void** resultSlot = nullptr;
    std::condition_variable turn;  // signalled when this thread gets the baton
    pthread_t os{};
    bool hasOsThread = false;
    bool unwindRequested = false;  // disposed: end at the next switch point
    bool unwinding = false;        // on its way out: switch points no longer park it
    bool awaitingDisposal = false; // lent the baton to a thread it disposes of
    ThreadID returnTo = kNoThreadID;  // who gets the baton back when this thread has unwound
};

class CooperativeScheduler {
public:
    static CooperativeScheduler& instance();

    OSErr newThread(ThreadStyle style, ThreadEntryTPP entry, void* param, Size stackSize,
                    ThreadOptions options, void** result, ThreadID* made);
    OSErr disposeThread(ThreadID id, void* result);
    OSErr yieldTo(ThreadID suggested);
    OSErr currentThread(ThreadID* id);
    OSErr threadState(ThreadID id, ThreadState* state);
    OSErr setThreadState(ThreadID id, ThreadState state, ThreadID suggested, bool endCritical);
    OSErr beginCritical();
    OSErr endCritical();

    // The application thread or a cooperative thread is calling (see ClientThread.h).
    bool isClientThread();

    // At process exit: joins the OS threads of ended threads. Threads still parked stay parked:
    // they never run again, and unwinding them now could touch libraries already torn down.
    void shutdown();

private:
    using Lock = std::unique_lock<std::mutex>;

    OSErr enter(Lock& lock, CoopThread*& self);
    CoopThread* find(ThreadID id);
    ThreadID resolve(ThreadID id, const CoopThread* self) const;
    CoopThread* pickNext(const CoopThread* from, ThreadID suggested, bool fallBackToApplication);
    void handOff(Lock& lock, CoopThread* from, CoopThread* to);
    void giveBaton(CoopThread* to);
    void unwindOther(Lock& lock, CoopThread* self, CoopThread* victim);
    void threadEnded(CoopThread* thread, void* result, bool unwound);
    // Takes a thread that will never run again off the schedule, into the given list, and passes
    // the baton on (to the thread it should return to, else the next ready one).
    void retire(CoopThread* thread, std::vector<std::unique_ptr<CoopThread>>& into);
    void reapZombies();
    static void* threadMain(void* arg);
    static void terminateHandler();
    [[noreturn]] void parkForever(CoopThread* thread);

    std::mutex m_mutex;
    std::map<ThreadID, std::unique_ptr<CoopThread>> m_threads;  // creation order; application first
    std::vector<std::unique_ptr<CoopThread>> m_zombies;          // ended, OS thread not yet joined
    std::vector<std::unique_ptr<CoopThread>> m_parkedForever;    // disposed but could not unwind
    CoopThread* m_application = nullptr;
    ThreadID m_current = kNoThreadID;
    ThreadID m_nextID = kApplicationThreadID + 1;
    int m_criticalDepth = 0;
};

}  // namespace threads
