// Disposing of threads ends them cleanly: parked threads unwind their stacks (destructors run,
// heap memory is freed; the sanitizer run checks for leaks) without running more of their code.
#include "platform/threads/MacThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Needs no lock, since one managed thread runs at a time. It must outlive the threads that log to
// it, as they hold its address.
struct Shared {
    std::vector<std::string> log;
    ThreadID other = kNoThreadID;
};

// Lives on a thread's stack and holds heap memory, so a stack that is not unwound leaks.
struct StackGuard {
    Shared& shared;
    std::unique_ptr<std::vector<char>> memory = std::make_unique<std::vector<char>>(4096);
    explicit StackGuard(Shared& s) : shared(s) {}
    ~StackGuard() { shared.log.push_back("unwound"); }
};

// The new thread does not run inside this call; its entry waits for a first turn. If creation
// fails the expectation is recorded and kNoThreadID comes back.
ThreadID make(ThreadEntryProcPtr entry, Shared& shared, ThreadOptions options,
              void** result = nullptr)
{
    ThreadID id = kNoThreadID;
    EXPECT_EQ(NewThread(kCooperativeThread, entry, &shared, 0, options, result, &id), noErr);
    return id;
}

void* parkInSuspend(void* p)
{
    auto& s = *static_cast<Shared*>(p);
    StackGuard guard(s);
    // Too long for a string's internal buffer in the usual libraries, so this is a second heap
    // block that the unwind must free.
    std::string text(1000, 'x');
    s.log.push_back("parked");
    SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
    // Reached only if the thread is made ready again, so this entry in the log would show that
    // disposal let the code run on.
    s.log.push_back("resumed");
    return nullptr;
}

// The loop has no exit of its own: the thread ends when the yield it is parked in throws the
// unwind.
void* parkInYield(void* p)
{
    auto& s = *static_cast<Shared*>(p);
    StackGuard guard(s);
    s.log.push_back("parked");
    for (;;)
        YieldToAnyThread();
}

void* neverRuns(void* p)
{
    static_cast<Shared*>(p)->log.push_back("ran");
    return nullptr;
}

TEST(DisposeThread, ParkedThreadsUnwindWithoutRunningOn)
{
    struct Case {
        const char* name;
        ThreadEntryProcPtr entry;
    };
    for (const Case& c : {Case{"own suspend", parkInSuspend}, Case{"yield", parkInYield}}) {
        SCOPED_TRACE(c.name);
        Shared s;
        void* result = nullptr;
        ThreadID id = make(c.entry, s, kCreateIfNeeded, &result);
        // Comes back once the entry has parked itself, because the application thread is then the
        // ready one.
        YieldToThread(id);
        ASSERT_EQ(s.log, (std::vector<std::string>{"parked"}));

        // The value is stored in result before the victim unwinds, and the ending thread then
        // leaves it alone, so 0x77 must survive.
        EXPECT_EQ(DisposeThread(id, reinterpret_cast<void*>(0x77), false), noErr);
        EXPECT_EQ(s.log, (std::vector<std::string>{"parked", "unwound"}));
        EXPECT_EQ(result, reinterpret_cast<void*>(0x77));
        ThreadState state;
        // The record leaves the schedule before the baton returns here, so the ID is already
        // unknown.
        EXPECT_EQ(GetThreadState(id, &state), threadNotFoundErr);
        EXPECT_EQ(DisposeThread(id, nullptr, false), threadNotFoundErr);
    }
}

TEST(DisposeThread, ThreadThatNeverRanEndsWithoutRunning)
{
    // Covers a thread that starts stopped and one that starts ready. Disposal hands the baton to
    // either, and its OS thread sees the request before calling the entry.
    for (ThreadOptions options : {ThreadOptions(kNewSuspend | kCreateIfNeeded),
                                  ThreadOptions(kCreateIfNeeded)}) {
        Shared s;
        ThreadID id = make(neverRuns, s, options);
        EXPECT_EQ(DisposeThread(id, nullptr, true), noErr);
        // Gives a thread wrongly left on the schedule the chance to run and log "ran".
        YieldToAnyThread();
        EXPECT_TRUE(s.log.empty());
    }
}

TEST(DisposeThread, DisposingItselfNeverReturnsAndPassesTheBaton)
{
    Shared s;
    void* result = nullptr;
    ThreadID id = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            StackGuard guard(s);
            // Throws from inside the call, so the guard logs "unwound" and the next line is not
            // reached. The application thread, ready since its yield, then gets the baton.
            DisposeThread(kCurrentThreadID, reinterpret_cast<void*>(0x55), false);
            s.log.push_back("returned");
            return nullptr;
        },
        s, kCreateIfNeeded, &result);
    YieldToThread(id);
    s.log.push_back("main");
    EXPECT_EQ(s.log, (std::vector<std::string>{"unwound", "main"}));
    EXPECT_EQ(result, reinterpret_cast<void*>(0x55));
}

// What unwinds may call the manager again (a guard restoring the application thread's state):
// such calls work, but none of them parks or switches the dying thread.
TEST(DisposeThread, CallsFromUnwindingCodeDoNotSwitch)
{
    struct RestoreApplication {
        Shared& s;
        ~RestoreApplication()
        {
            // Marking another thread ready switches nothing, so this still works during an unwind.
            s.log.push_back(SetThreadState(kApplicationThreadID, kReadyThreadState,
                                           kNoThreadID) == noErr ? "restored" : "failed");
            // Both this yield and the stop below return at once, because an exception is in flight
            // on this thread. Parking here would leave the disposer waiting for its baton.
            YieldToAnyThread();
            SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
            s.log.push_back("still unwinding");
        }
    };
    Shared s;
    ThreadID id = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            RestoreApplication restore{s};
            SetThreadState(kApplicationThreadID, kStoppedThreadState, kNoThreadID);
            s.log.push_back("parked");
            SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
            return nullptr;
        },
        s, kCreateIfNeeded);
    YieldToThread(id);  // id stops the application thread, then itself: the baton falls back here
    // Made after the yield above on purpose: had it been ready earlier, the stopping thread would
    // have passed the baton to it instead of falling back to the application thread. A stray
    // switch would now add "ran" to the log.
    ThreadID ready = make(neverRuns, s, kCreateIfNeeded);  // must not get a turn from the unwinding
    // The baton returns straight to the disposing thread, not to the next ready one, so the thread
    // just made still has not run.
    EXPECT_EQ(DisposeThread(id, nullptr, false), noErr);
    EXPECT_EQ(s.log, (std::vector<std::string>{"parked", "restored", "still unwinding"}));
    EXPECT_EQ(DisposeThread(ready, nullptr, false), noErr);
}

TEST(DisposeThread, ThreadCanDisposeOfAnother)
{
    Shared s;
    s.other = make(parkInSuspend, s, kCreateIfNeeded);
    YieldToThread(s.other);
    ThreadID disposer = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            // The disposer lends its baton to the victim and waits until that has unwound, so
            // "unwound" is logged before "disposed".
            s.log.push_back(DisposeThread(s.other, nullptr, false) == noErr ? "disposed" : "error");
            return nullptr;
        },
        s, kCreateIfNeeded);
    YieldToThread(disposer);
    EXPECT_EQ(s.log, (std::vector<std::string>{"parked", "unwound", "disposed"}));
}

// Code that catches everything cannot keep a disposed thread alive: its next switch point
// throws the unwind again.
TEST(DisposeThread, SwallowedUnwindIsThrownAgainAtTheNextSwitchPoint)
{
    Shared s;
    ThreadID id = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            StackGuard guard(s);
            try {
                s.log.push_back("parked");
                // Disposal wakes the thread here with the unwind exception, which the catch-all
                // below swallows.
                YieldToAnyThread();
            } catch (...) {
                s.log.push_back("caught");
            }
            // No exception is in flight any more, but the thread is still marked as unwinding, so
            // this yield throws again. Being outside the try block, it reaches the base of the
            // thread and the guard logs "unwound" on the way.
            YieldToAnyThread();
            s.log.push_back("ran on");
            return nullptr;
        },
        s, kCreateIfNeeded);
    YieldToThread(id);
    EXPECT_EQ(DisposeThread(id, nullptr, false), noErr);
    EXPECT_EQ(s.log, (std::vector<std::string>{"parked", "caught", "unwound"}));
}

// A destructor cannot unwind (it is noexcept): a thread disposed of while parked in one, or
// disposing of itself from one, stays parked for good, says so, and the process goes on.
struct YieldsWhenDestroyed {
    Shared& shared;
    ~YieldsWhenDestroyed()
    {
        shared.log.push_back("in destructor");
        // The first turn parks here normally. Disposal later throws at this point, the noexcept
        // destructor turns that into a terminate, and the scheduler's terminate handler parks the
        // thread for good.
        YieldToAnyThread();
        shared.log.push_back("destructor ran on");
    }
};

struct DisposesItselfWhenDestroyed {
    Shared& shared;
    ~DisposesItselfWhenDestroyed()
    {
        shared.log.push_back("in destructor");
        // Takes the same route to the terminate handler, but within the thread's first turn,
        // without waiting for a disposer.
        DisposeThread(kCurrentThreadID, nullptr, false);
        shared.log.push_back("destructor ran on");
    }
};

// Destroyed is built and destroyed in an inner block, so its destructor starts with no exception
// in flight; "ran on" would show that the thread got past it.
template <typename Destroyed>
void* destroyOnTheWayOut(void* p)
{
    auto& s = *static_cast<Shared*>(p);
    { Destroyed destroyed{s}; }
    s.log.push_back("ran on");
    return nullptr;
}

TEST(DisposeThread, ThreadThatCannotUnwindInADestructorStaysParked)
{
    struct Case {
        const char* name;
        ThreadEntryProcPtr entry;
        bool disposedByApplication;
    };
    for (const Case& c : {Case{"parked in a yield", destroyOnTheWayOut<YieldsWhenDestroyed>, true},
                          Case{"disposing of itself",
                               destroyOnTheWayOut<DisposesItselfWhenDestroyed>, false}}) {
        SCOPED_TRACE(c.name);
        Shared s;
        ThreadID id = make(c.entry, s, kCreateIfNeeded);
        // Capture starts before the yield because the thread that disposes of itself prints its
        // message during that first turn.
        testing::internal::CaptureStderr();
        EXPECT_EQ(YieldToThread(id), noErr);
        // In the other case the thread has already disposed of itself, and a second DisposeThread
        // would answer threadNotFoundErr.
        if (c.disposedByApplication) {
            EXPECT_EQ(s.log, (std::vector<std::string>{"in destructor"}));
            EXPECT_EQ(DisposeThread(id, nullptr, false), noErr);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("thread " + std::to_string(id)), std::string::npos) << said;
        EXPECT_NE(said.find("stays parked"), std::string::npos) << said;
        EXPECT_EQ(s.log, (std::vector<std::string>{"in destructor"}));
        ThreadState state;
        // A thread parked for good has left the schedule too, so its ID is as unknown as that of
        // one that ended.
        EXPECT_EQ(GetThreadState(id, &state), threadNotFoundErr);

        // The other threads go on as before.
        Shared next;
        // The new thread must get its turn, end, and return the baton, which shows that the parked
        // one does not hold it.
        EXPECT_EQ(YieldToThread(make(neverRuns, next, kCreateIfNeeded)), noErr);
        EXPECT_EQ(next.log, (std::vector<std::string>{"ran"}));
    }
}

TEST(DisposeThread, ApplicationThreadCannotBeDisposed)
{
    // Refused by ID before any state is touched; the application thread is also the last resort
    // for the baton when no other thread is ready.
    EXPECT_EQ(DisposeThread(kApplicationThreadID, nullptr, false), threadProtocolErr);
}

}  // namespace
