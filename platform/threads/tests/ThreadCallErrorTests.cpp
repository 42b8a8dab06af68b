// Bad arguments and calls from OS threads the manager does not schedule answer errors.
#include "platform/threads/MacThreads.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks which error code each bad thread call answers, and that a refused call leaves the target
// thread as it was. The threads made here are cooperative, start suspended and have an entry that
// returns at once. Each is disposed of or run to its end within its own test, so none is left over
// for the next.
void* idle(void*) { return nullptr; }

TEST(ThreadCallErrors, BadArgumentsAnswerErrors)
{
    ThreadID id = kNoThreadID;
    ThreadState state;
    EXPECT_EQ(NewThread(kPreemptiveThread, idle, nullptr, 0, 0, nullptr, &id), paramErr);
    EXPECT_EQ(NewThread(kCooperativeThread, nullptr, nullptr, 0, 0, nullptr, &id), paramErr);
    EXPECT_EQ(NewThread(kCooperativeThread, idle, nullptr, 0, 0, nullptr, nullptr), paramErr);
    EXPECT_EQ(NewThread(kCooperativeThread, idle, nullptr, -1, 0, nullptr, &id), paramErr);
    EXPECT_EQ(GetThreadState(999999, &state), threadNotFoundErr);
    EXPECT_EQ(GetThreadState(kApplicationThreadID, nullptr), paramErr);
    EXPECT_EQ(GetCurrentThread(nullptr), paramErr);
    EXPECT_EQ(SetThreadState(999999, kReadyThreadState, kNoThreadID), threadNotFoundErr);
    EXPECT_EQ(YieldToThread(999999), threadNotFoundErr);
    EXPECT_EQ(DisposeThread(999999, nullptr, false), threadNotFoundErr);

    ASSERT_EQ(NewThread(kCooperativeThread, idle, nullptr, 0, kNewSuspend, nullptr, &id), noErr);
    EXPECT_EQ(SetThreadState(id, 7, kNoThreadID), paramErr);
    // Target and state are valid and only the suggested thread is unknown; the thread must still
    // be stopped afterwards, so the call may not fail halfway.
    EXPECT_EQ(SetThreadState(id, kReadyThreadState, 999999), threadNotFoundErr);
    EXPECT_EQ(GetThreadState(id, &state), noErr);
    EXPECT_EQ(state, kStoppedThreadState);
    EXPECT_EQ(DisposeThread(id, nullptr, false), noErr);
}

TEST(ThreadCallErrors, ApplicationThreadIsTheFirstCaller)
{
    ThreadID id = kNoThreadID;
    ASSERT_EQ(GetCurrentThread(&id), noErr);
    EXPECT_EQ(id, kApplicationThreadID);

    OSErr fromOther = noErr;
    std::thread foreign([&] {
        ThreadID other;
        fromOther = GetCurrentThread(&other);
        // The second call runs only if the first gave the expected error, so the one check after
        // the join covers both.
        if (fromOther == threadProtocolErr)
            fromOther = YieldToAnyThread();
    });
    foreign.join();
    EXPECT_EQ(fromOther, threadProtocolErr);
}

TEST(ThreadCallErrors, CriticalSectionsNest)
{
    EXPECT_EQ(ThreadBeginCritical(), noErr);
    EXPECT_EQ(ThreadBeginCritical(), noErr);
    EXPECT_EQ(ThreadEndCritical(), noErr);
    ThreadID id = kNoThreadID;
    ASSERT_EQ(NewThread(kCooperativeThread, idle, nullptr, 0, kNewSuspend, nullptr, &id), noErr);
    // Two begins and one end leave one level open; this call closes it, so both calls below find
    // nothing to end.
    EXPECT_EQ(SetThreadStateEndCritical(id, kReadyThreadState, kNoThreadID), noErr);
    EXPECT_EQ(ThreadEndCritical(), threadProtocolErr);
    EXPECT_EQ(SetThreadStateEndCritical(id, kReadyThreadState, kNoThreadID), threadProtocolErr);
    YieldToThread(id);  // ready since the first call: it runs and ends
    ThreadState state;
    EXPECT_EQ(GetThreadState(id, &state), threadNotFoundErr);
}

}  // namespace
