// The ways a task ends: it returns, it ends itself (MPExit or MPTerminateTask on its own id), it
// is stopped by another, or what it waits on is deleted under it. Each ending unwinds the task's
// stack and reports to the notify queue; the sanitizer run checks that nothing leaks.
#include "platform/mp/MacMultiprocessing.h"
#include "platform/mp/MPTestHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passed by address to the fixture's tasks. What a task reports back is atomic, because the test
// reads it from another thread. The plain ids are set by the test before it starts the task that
// uses them.
struct Shared {
    std::atomic<int> unwound{0};
    // Set by task code placed after a call that must not return, so true means that a stop was not
    // obeyed.
    std::atomic<bool> ranPastEnd{false};
    // Starts at 1, which is not the kMPDeletedErr expected later, so a wait that never returned to
    // the task's code can be told apart.
    std::atomic<OSStatus> waitResult{1};
    std::atomic<int> spins{0};
    MPEventID event = nullptr;
    MPSemaphoreID started = nullptr;
    MPCriticalRegionID region = nullptr;
};

// Lives on a task's stack and holds heap memory, so a stack that is not unwound leaks.
struct StackGuard {
    Shared& shared;
    // 2000 characters are too many to be stored inside the string object itself, so both the
    // object and its text are on the heap.
    std::unique_ptr<std::string> memory = std::make_unique<std::string>(2000, 'm');
    explicit StackGuard(Shared& s) : shared(s) {}
    // Runs on a plain return and on a forced unwinding alike, so the count tells whether the stack
    // was cleaned up in either case.
    ~StackGuard() { ++shared.unwound; }
};

// Returns once at least count threads are blocked on the object. Tests call it before deleting an
// object, so that the deletion meets a real waiter. If no waiter ever comes, it does not return.
void awaitWaiters(const void* object, ItemCount count)
{
    while (MPTestCountWaiters(object) < count)
        MPYield();
}

// The message a task's end sends to the notify queue: the two termination parameters given at
// creation, then the status.
struct Ending {
    void* param1;
    void* param2;
    OSStatus status;
};

// Gives each test a notify queue, an event that is never set and a semaphore for the task's start
// signal. start() attaches the queue to the task, and expectEnding() takes the message and checks
// it. Each test should take the message of every task it starts, both to know that the task has
// ended and to leave the queue empty for the next.
class MPTaskEnding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(MPCreateQueue(&queue), noErr);
        ASSERT_EQ(MPCreateEvent(&shared.event), noErr);
        // Starts empty with room for one signal. A test that waits on it brings it back to 0, so
        // the next case can use it again.
        ASSERT_EQ(MPCreateSemaphore(1, 0, &shared.started), noErr);
    }
    void TearDown() override
    {
        // Results are ignored, because a test may have deleted the event already and set its id to
        // null, which is answered with an error.
        MPDeleteSemaphore(shared.started);
        MPDeleteEvent(shared.event);
        MPDeleteQueue(queue);
    }
    MPTaskID start(TaskProc entry)
    {
        MPTaskID task = nullptr;
        // The addresses of shared and of the fixture are the termination parameters, so
        // expectEnding() can check that both come back unchanged. EXPECT is used because a fatal
        // ASSERT cannot stand in a function that returns a value; after a failure the caller gets
        // a null id.
        EXPECT_EQ(MPCreateTask(entry, &shared, 8192, queue, &shared, this, 0, &task), noErr);
        return task;
    }
    Ending awaitEnding()
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        void* p3 = nullptr;
        EXPECT_EQ(MPWaitOnQueue(queue, &p1, &p2, &p3, kDurationForever), noErr);
        // The status travels as a pointer-sized value. Going through intptr_t before narrowing to
        // OSStatus keeps negative values such as -7.
        return {p1, p2, OSStatus(reinterpret_cast<intptr_t>(p3))};
    }
    void expectEnding(OSStatus status)
    {
        Ending ending = awaitEnding();
        EXPECT_EQ(ending.param1, &shared);
        EXPECT_EQ(ending.param2, this);
        EXPECT_EQ(ending.status, status);
    }

    Shared shared;
    MPQueueID queue = nullptr;
};

TEST_F(MPTaskEnding, TaskThatEndsItselfUnwindsAndReports)
{
    struct Case {
        const char* name;
        TaskProc entry;
        OSStatus status;
    };
    const Case cases[] = {
        {"returns",
         [](void* p) -> OSStatus {
             // This case ends normally, which shows that a plain return reports through the same
             // message as the other two: its result 5 arrives as the status.
             StackGuard guard(*static_cast<Shared*>(p));
             return 5;
         },
         5},
        {"MPExit",
         [](void* p) -> OSStatus {
             auto& s = *static_cast<Shared*>(p);
             StackGuard guard(s);
             MPExit(-7);
             s.ranPastEnd = true;
             return 0;
         },
         -7},
        {"MPTerminateTask on itself",
         [](void* p) -> OSStatus {
             auto& s = *static_cast<Shared*>(p);
             StackGuard guard(s);
             MPTerminateTask(MPCurrentTaskID(), -9);
             s.ranPastEnd = true;
             return 0;
         },
         -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases of the loop, so the count starts over and must reach
        // exactly 1 each time.
        shared.unwound = 0;
        MPTaskID task = start(c.entry);
        // The message must be received before the checks below, since nothing else here makes the
        // test wait for the task to end.
        expectEnding(c.status);
        EXPECT_EQ(shared.unwound, 1);
        EXPECT_FALSE(shared.ranPastEnd);
        EXPECT_EQ(MPTerminateTask(task, 0), kMPInvalidIDErr);  // ended: the id has lapsed
        EXPECT_EQ(MPSetTaskWeight(task, 100), kMPInvalidIDErr);
    }
}

TEST_F(MPTaskEnding, ForcedStopIsObeyedAtTheNextCallAndJoined)
{
    struct Case {
        const char* name;
        TaskProc entry;
    };
    const Case cases[] = {
        {"waiting forever on an event",
         [](void* p) -> OSStatus {
             auto& s = *static_cast<Shared*>(p);
             StackGuard guard(s);
             MPSignalSemaphore(s.started);
             MPWaitForEvent(s.event, nullptr, kDurationForever);
             s.ranPastEnd = true;
             return 0;
         }},
        {"busy between calls",
         [](void* p) -> OSStatus {
             auto& s = *static_cast<Shared*>(p);
             StackGuard guard(s);
             MPSignalSemaphore(s.started);
             // The loop has no exit of its own. Only a stop obeyed inside MPYield can end it.
             for (;;) {
                 ++s.spins;
                 MPYield();
             }
         }},
        {"delaying far ahead",
         [](void* p) -> OSStatus {
             auto& s = *static_cast<Shared*>(p);
             StackGuard guard(s);
             MPSignalSemaphore(s.started);
             // All bits set gives a time so far off that the delay cannot end by itself during the
             // test.
             AbsoluteTime later = ~AbsoluteTime(0);
             MPDelayUntil(&later);
             s.ranPastEnd = true;
             return 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shared.unwound = 0;
        MPTaskID task = start(c.entry);
        // The signal comes after the guard is built. Without this wait the stop could reach the
        // task earlier, and the count of 1 below would not be assured. The task may still be short
        // of its long wait when it is stopped; the outcome is the same.
        ASSERT_EQ(MPWaitOnSemaphore(shared.started, kDurationForever), noErr);
        EXPECT_EQ(MPTerminateTask(task, -1), noErr);
        EXPECT_EQ(shared.unwound, 1);  // ended before MPTerminateTask returned
        EXPECT_FALSE(shared.ranPastEnd);
        // The stop status is reported like any other result. Taking the message here also keeps it
        // from being mistaken for the next case's.
        expectEnding(-1);
        EXPECT_EQ(MPTerminateTask(task, -1), kMPInvalidIDErr);
    }
}

TEST_F(MPTaskEnding, DeletedEventWakesItsWaiterWithAnError)
{
    MPTaskID task = start([](void* p) -> OSStatus {
        auto& s = *static_cast<Shared*>(p);
        StackGuard guard(s);
        MPSignalSemaphore(s.started);
        // Deleting the event is not a stop: the wait returns to the task's code with an error, and
        // the task goes on. It stores the error and returns it, so the same value reaches the test
        // by two ways.
        s.waitResult = MPWaitForEvent(s.event, nullptr, kDurationForever);
        return s.waitResult;
    });
    ASSERT_NE(task, nullptr);
    // The start signal would not be enough here, since it comes before the wait. An event deleted
    // in between would answer with an invalid id instead of kMPDeletedErr.
    awaitWaiters(shared.event, 1);
    EXPECT_EQ(MPDeleteEvent(shared.event), noErr);
    // TearDown then passes null instead of an id that is already dead.
    shared.event = nullptr;
    expectEnding(kMPDeletedErr);
    EXPECT_EQ(shared.waitResult, kMPDeletedErr);
    EXPECT_EQ(shared.unwound, 1);
}

TEST_F(MPTaskEnding, DeletedQueueAndSemaphoreWakeTheirWaiters)
{
    // Holds the objects the two tasks block on, apart from the fixture's queue, which only
    // receives their endings. It is a local of the test, so both endings must arrive before the
    // test returns.
    struct Waiters {
        MPQueueID queue = nullptr;
        MPSemaphoreID semaphore = nullptr;
        std::atomic<OSStatus> queueResult{1};
        std::atomic<OSStatus> semaphoreResult{1};
    } w;
    ASSERT_EQ(MPCreateQueue(&w.queue), noErr);
    ASSERT_EQ(MPCreateSemaphore(1, 0, &w.semaphore), noErr);
    MPTaskID a = nullptr;
    MPTaskID b = nullptr;
    ASSERT_EQ(MPCreateTask(
                  [](void* p) -> OSStatus {
                      auto& w = *static_cast<Waiters*>(p);
                      w.queueResult = MPWaitOnQueue(w.queue, nullptr, nullptr, nullptr,
                                                    kDurationForever);
                      return 0;
                  },
                  &w, 0, queue, nullptr, nullptr, 0, &a),
              noErr);
    ASSERT_EQ(MPCreateTask(
                  [](void* p) -> OSStatus {
                      auto& w = *static_cast<Waiters*>(p);
                      w.semaphoreResult = MPWaitOnSemaphore(w.semaphore, kDurationForever);
                      return 0;
                  },
                  &w, 0, queue, nullptr, nullptr, 0, &b),
              noErr);
    awaitWaiters(w.queue, 1);
    awaitWaiters(w.semaphore, 1);
    EXPECT_EQ(MPDeleteQueue(w.queue), noErr);
    EXPECT_EQ(MPDeleteSemaphore(w.semaphore), noErr);
    // The two tasks may end in either order, so the messages are only counted. After both, the
    // results can be read.
    awaitEnding();
    awaitEnding();
    EXPECT_EQ(w.queueResult, kMPDeletedErr);
    EXPECT_EQ(w.semaphoreResult, kMPDeletedErr);
    // A thread already waiting when the queue is deleted gets kMPDeletedErr, while a call made
    // afterwards gets kMPInvalidIDErr.
    EXPECT_EQ(MPWaitOnQueue(w.queue, nullptr, nullptr, nullptr, kDurationImmediate),
              kMPInvalidIDErr);
}

// Code that catches everything cannot keep a stopped task alive: its next call ends it again.
TEST_F(MPTaskEnding, SwallowedStopIsThrownAgainAtTheNextCall)
{
    MPTaskID task = start([](void* p) -> OSStatus {
        auto& s = *static_cast<Shared*>(p);
        StackGuard guard(s);
        try {
            MPSignalSemaphore(s.started);
            MPWaitForEvent(s.event, nullptr, kDurationForever);
        } catch (...) {
        }
        // The catch above swallows the stop, and the task goes on to this call, which is outside
        // the try block. The stop is thrown again here and leaves the entry, destroying the guard
        // once and keeping ranPastEnd false.
        MPYield();
        s.ranPastEnd = true;
        return 0;
    });
    ASSERT_EQ(MPWaitOnSemaphore(shared.started, kDurationForever), noErr);
    EXPECT_EQ(MPTerminateTask(task, -3), noErr);
    EXPECT_FALSE(shared.ranPastEnd);
    EXPECT_EQ(shared.unwound, 1);
    expectEnding(-3);
}

// A region still held by a task that is stopped is freed when the task ends.
TEST_F(MPTaskEnding, RegionHeldByAStoppedTaskIsFreed)
{
    ASSERT_EQ(MPCreateCriticalRegion(&shared.region), noErr);
    MPTaskID task = start([](void* p) -> OSStatus {
        auto& s = *static_cast<Shared*>(p);
        // Entered before the signal, so the test knows the region is held once the signal arrives.
        // Nothing in this entry leaves the region, so only the end of the task can free it.
        MPEnterCriticalRegion(s.region, kDurationForever);
        MPSignalSemaphore(s.started);
        MPWaitForEvent(s.event, nullptr, kDurationForever);
        return 0;
    });
    ASSERT_EQ(MPWaitOnSemaphore(shared.started, kDurationForever), noErr);
    // The time-out proves that the task really holds the region. Otherwise the successful enter
    // after the stop would show nothing.
    EXPECT_EQ(MPEnterCriticalRegion(shared.region, kDurationImmediate), kMPTimeoutErr);
    EXPECT_EQ(MPTerminateTask(task, -1), noErr);
    // An immediate try is enough, because the region is already free when MPTerminateTask returns.
    EXPECT_EQ(MPEnterCriticalRegion(shared.region, kDurationImmediate), noErr);
    EXPECT_EQ(MPExitCriticalRegion(shared.region), noErr);
    EXPECT_EQ(MPDeleteCriticalRegion(shared.region), noErr);
    expectEnding(-1);
}

TEST(MPTaskCalls, BadArgumentsAndForeignIdsAnswerErrors)
{
    MPTaskID task = nullptr;
    auto entry = [](void*) -> OSStatus { return 0; };
    EXPECT_EQ(MPCreateTask(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, &task), paramErr);
    EXPECT_EQ(MPCreateTask(entry, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr), paramErr);
    // Bit 8 is outside kMPCreateTaskValidOptionsMask, which holds only bits 1 and 2.
    EXPECT_EQ(MPCreateTask(entry, nullptr, 0, nullptr, nullptr, nullptr, 1u << 8, &task),
              paramErr);
    int foreign = 0;
    EXPECT_EQ(MPCreateTask(entry, nullptr, 0, reinterpret_cast<MPQueueID>(&foreign), nullptr,
                           nullptr, 0, &task),
              kMPInvalidIDErr);
    EXPECT_EQ(MPTerminateTask(reinterpret_cast<MPTaskID>(&foreign), 0), kMPInvalidIDErr);
    EXPECT_EQ(MPTerminateTask(nullptr, 0), kMPInvalidIDErr);
    // The test's thread has an id of its own that is known but is not a task, so the answer is
    // kMPPrivilegedErr and not kMPInvalidIDErr.
    EXPECT_EQ(MPTerminateTask(MPCurrentTaskID(), 0), kMPPrivilegedErr);  // not a task
    MPExit(0);  // outside a task: nothing happens
}

TEST(MPTaskCalls, WeightsAndPreemption)
{
    EXPECT_TRUE(MPLibraryIsLoaded());
    EXPECT_GE(MPProcessors(), 1u);
    EXPECT_GE(MPProcessorsScheduled(), 1u);
    EXPECT_FALSE(MPTaskIsPreemptive(nullptr));
    EXPECT_EQ(MPCurrentTaskID(), MPCurrentTaskID());

    struct Seen {
        std::atomic<bool> preemptive{false};
        std::atomic<MPTaskID> id{nullptr};
        // Keeps the task blocked, and so its id valid, until the test has tried all the weights.
        MPEventID go = nullptr;
    } seen;
    MPQueueID done = nullptr;
    ASSERT_EQ(MPCreateQueue(&done), noErr);
    ASSERT_EQ(MPCreateEvent(&seen.go), noErr);
    MPTaskID task = nullptr;
    ASSERT_EQ(MPCreateTask(
                  [](void* p) -> OSStatus {
                      auto& seen = *static_cast<Seen*>(p);
                      seen.preemptive = MPTaskIsPreemptive(nullptr);
                      seen.id = MPCurrentTaskID();
                      return MPWaitForEvent(seen.go, nullptr, kDurationForever);
                  },
                  &seen, 0, done, nullptr, nullptr, 0, &task),
              noErr);
    EXPECT_TRUE(MPTaskIsPreemptive(task));
    for (MPTaskWeight weight : {MPTaskWeight(1), MPTaskWeight(100), MPTaskWeight(10000)})
        EXPECT_EQ(MPSetTaskWeight(task, weight), noErr) << weight;
    // The values just outside 1 to 10000, and a negative one: the weight is an unsigned 32-bit
    // number, so -99 becomes 4294967197 and is refused as too large.
    for (MPTaskWeight weight : {MPTaskWeight(0), MPTaskWeight(10001), MPTaskWeight(-99)})
        EXPECT_EQ(MPSetTaskWeight(task, weight), paramErr) << weight;
    EXPECT_EQ(MPSetEvent(seen.go, 1), noErr);
    void* status = reinterpret_cast<void*>(1);
    // Waiting for the ending makes sure that the task has stored its answers and is done with the
    // event before the event is deleted. The null status is the noErr that its wait returned.
    EXPECT_EQ(MPWaitOnQueue(done, nullptr, nullptr, &status, kDurationForever), noErr);
    EXPECT_EQ(status, nullptr);
    EXPECT_TRUE(seen.preemptive);
    EXPECT_EQ(seen.id.load(), task);
    EXPECT_EQ(MPDeleteEvent(seen.go), noErr);
    EXPECT_EQ(MPDeleteQueue(done), noErr);
}

}  // namespace
