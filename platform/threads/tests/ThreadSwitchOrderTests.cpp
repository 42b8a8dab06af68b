// The application thread and two cooperative threads share an unsynchronised step list; the exact
// order of the steps shows that the baton passes only at the switch points.
#include "platform/threads/MacThreads.h"

#include <gtest/gtest.h>

#include <vector>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace thread_switch_order_tests {

struct Shared {
    std::vector<int> steps;
    ThreadID a = kNoThreadID;
    ThreadID b = kNoThreadID;
    ThreadID seenByA = kNoThreadID;
};

ThreadID make(ThreadEntryProcPtr entry, Shared& shared, ThreadOptions options,
              void** result = nullptr)
{
    ThreadID id = kNoThreadID;
    EXPECT_EQ(NewThread(kCooperativeThread, NewThreadEntryUPP(entry), &shared, 262144, options,
                        result, &id),
              noErr);
    return id;
}

constexpr ThreadOptions kSuspended = kNewSuspend | kCreateIfNeeded;

TEST(ThreadSwitchOrder, StepsInterleaveOnlyAtSwitchPoints)
{
    Shared s;
    void* resultA = nullptr;
    void* resultB = nullptr;
    s.a = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            GetCurrentThread(&s.seenByA);
            s.steps.push_back(10);
            YieldToAnyThread();
            s.steps.push_back(11);
            SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);  // suspend self
            s.steps.push_back(12);
            return reinterpret_cast<void*>(0xA);
        },
        s, kSuspended, &resultA);
    s.b = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            s.steps.push_back(20);
            YieldToAnyThread();
            s.steps.push_back(21);
            return reinterpret_cast<void*>(0xB);
        },
        s, kSuspended, &resultB);

    s.steps.push_back(1);
    EXPECT_EQ(YieldToAnyThread(), noErr);  // everyone stopped: no switch
    s.steps.push_back(2);
    EXPECT_EQ(YieldToThread(s.a), noErr);  // a stopped thread does not run
    s.steps.push_back(3);
    EXPECT_EQ(SetThreadState(s.a, kReadyThreadState, kNoThreadID), noErr);  // resuming: no switch
    s.steps.push_back(4);
    EXPECT_EQ(SetThreadState(s.b, kReadyThreadState, kNoThreadID), noErr);
    s.steps.push_back(5);
    YieldToAnyThread();  // a, then b, then back here
    s.steps.push_back(6);
    YieldToAnyThread();  // a suspends itself, b ends, back here
    s.steps.push_back(7);

    EXPECT_EQ(s.steps, (std::vector<int>{1, 2, 3, 4, 5, 10, 20, 6, 11, 21, 7}));
    EXPECT_EQ(s.seenByA, s.a);
    ThreadState state = kReadyThreadState;
    EXPECT_EQ(GetThreadState(s.a, &state), noErr);
    EXPECT_EQ(state, kStoppedThreadState);
    EXPECT_EQ(GetThreadState(s.b, &state), threadNotFoundErr);  // ended
    EXPECT_EQ(resultB, reinterpret_cast<void*>(0xB));
    EXPECT_EQ(GetThreadState(kCurrentThreadID, &state), noErr);
    EXPECT_EQ(state, kRunningThreadState);

    SetThreadState(s.a, kReadyThreadState, kNoThreadID);
    YieldToThread(s.a);
    s.steps.push_back(8);
    EXPECT_EQ(s.steps.back(), 8);
    EXPECT_EQ(s.steps[s.steps.size() - 2], 12);
    EXPECT_EQ(resultA, reinterpret_cast<void*>(0xA));
    EXPECT_EQ(GetThreadState(s.a, &state), threadNotFoundErr);
}

// A worker stops the application thread around its work; while it is stopped, yields pass the
// baton between workers only.
TEST(ThreadSwitchOrder, StoppedApplicationThreadDoesNotRunUntilRestored)
{
    Shared s;
    s.a = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            SetThreadState(kApplicationThreadID, kStoppedThreadState, kNoThreadID);
            s.steps.push_back(10);
            YieldToAnyThread();
            s.steps.push_back(11);
            SetThreadState(kApplicationThreadID, kReadyThreadState, kNoThreadID);
            s.steps.push_back(12);
            YieldToThread(kApplicationThreadID);
            s.steps.push_back(13);
            return nullptr;
        },
        s, kCreateIfNeeded);
    s.b = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            s.steps.push_back(20);
            YieldToThread(kApplicationThreadID);  // stopped: the baton goes to a instead
            s.steps.push_back(21);
            return nullptr;
        },
        s, kCreateIfNeeded);

    s.steps.push_back(1);
    YieldToAnyThread();
    s.steps.push_back(2);
    YieldToAnyThread();
    s.steps.push_back(3);
    EXPECT_EQ(s.steps, (std::vector<int>{1, 10, 20, 11, 12, 2, 13, 21, 3}));
}

TEST(ThreadSwitchOrder, SettingAnotherThreadRunningSwitchesAtOnce)
{
    Shared s;
    s.a = make(
        [](void* p) -> void* {
            static_cast<Shared*>(p)->steps.push_back(10);
            return nullptr;
        },
        s, kSuspended);
    s.steps.push_back(1);
    EXPECT_EQ(SetThreadState(s.a, kRunningThreadState, kNoThreadID), noErr);
    s.steps.push_back(2);
    EXPECT_EQ(s.steps, (std::vector<int>{1, 10, 2}));
}

TEST(ThreadSwitchOrder, SuggestedThreadGoesFirst)
{
    Shared s;
    auto entry = [](void* p) -> void* {
        auto& s = *static_cast<Shared*>(p);
        ThreadID me = kNoThreadID;
        GetCurrentThread(&me);
        s.steps.push_back(me == s.a ? 10 : 20);
        return nullptr;
    };
    s.a = make(entry, s, kCreateIfNeeded);
    s.b = make(entry, s, kCreateIfNeeded);
    YieldToThread(s.b);  // b first; round robin after b wraps to this thread before a
    EXPECT_EQ(s.steps, (std::vector<int>{20}));
    YieldToAnyThread();
    EXPECT_EQ(s.steps, (std::vector<int>{20, 10}));
}

// With nobody ready, a worker that stops itself hands the baton to the application thread even
// though that thread was stopped: otherwise nothing could ever run again.
TEST(ThreadSwitchOrder, LastWorkerStoppingFallsBackToApplicationThread)
{
    Shared s;
    s.a = make(
        [](void* p) -> void* {
            auto& s = *static_cast<Shared*>(p);
            SetThreadState(kApplicationThreadID, kStoppedThreadState, kNoThreadID);
            s.steps.push_back(10);
            SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
            s.steps.push_back(11);
            return nullptr;
        },
        s, kCreateIfNeeded);
    YieldToAnyThread();
    s.steps.push_back(1);
    EXPECT_EQ(s.steps, (std::vector<int>{10, 1}));
    EXPECT_EQ(DisposeThread(s.a, nullptr, false), noErr);
    EXPECT_EQ(s.steps, (std::vector<int>{10, 1}));
}

TEST(ThreadSwitchOrder, ApplicationThreadCannotStopItselfWhenNobodyCouldWakeIt)
{
    EXPECT_EQ(SetThreadState(kApplicationThreadID, kStoppedThreadState, kNoThreadID),
              threadProtocolErr);
    ThreadState state = kStoppedThreadState;
    EXPECT_EQ(GetThreadState(kApplicationThreadID, &state), noErr);
    EXPECT_EQ(state, kRunningThreadState);
}

}  // namespace thread_switch_order_tests
