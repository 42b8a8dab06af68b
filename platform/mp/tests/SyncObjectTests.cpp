// Events, queues, semaphores, critical regions and delays, and the checks on their ids.
#include "platform/core/MacTime.h"
#include "platform/mp/MacMultiprocessing.h"
#include "platform/mp/MPTestHooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// No flag is set on this event, so all three waits must run out. The cases cover the forms of a
// Duration: 0 gives up at once, 15 means 15 ms, and -20000 means 20000 microseconds, or 20 ms.
TEST(MPEvents, WaitsTimeOutAfterAtLeastTheirDuration)
{
    MPEventID event = nullptr;
    ASSERT_EQ(MPCreateEvent(&event), noErr);
    struct Case {
        Duration timeout;
        std::chrono::microseconds atLeast;
    };
    for (const Case& c : {Case{kDurationImmediate, std::chrono::microseconds(0)},
                          Case{15 * kDurationMillisecond, std::chrono::milliseconds(15)},
                          Case{-20000, std::chrono::microseconds(20000)}}) {
        SCOPED_TRACE(c.timeout);
        MPEventFlags flags = 0xDEAD;
        auto before = Clock::now();
        EXPECT_EQ(MPWaitForEvent(event, &flags, c.timeout), kMPTimeoutErr);
        // Only the lower bound is checked, because a busy machine may wake the thread later. The
        // clock is steady, so a change of the system time cannot spoil the measurement.
        EXPECT_GE(Clock::now() - before, c.atLeast);
        EXPECT_EQ(flags, 0xDEADu);  // untouched on a time-out
    }
    EXPECT_EQ(kMPTimeoutErr, -29296);
    EXPECT_EQ(MPDeleteEvent(event), noErr);
}

TEST(MPEvents, FlagsAccumulateAndAWaitConsumesThem)
{
    MPEventID event = nullptr;
    ASSERT_EQ(MPCreateEvent(&event), noErr);
    // Flags are combined bit by bit: 1 and then 4 leave 5 pending. One wait takes both bits, so
    // the immediate wait after it finds nothing and times out.
    EXPECT_EQ(MPSetEvent(event, 1), noErr);
    EXPECT_EQ(MPSetEvent(event, 4), noErr);
    MPEventFlags flags = 0;
    EXPECT_EQ(MPWaitForEvent(event, &flags, kDurationForever), noErr);
    EXPECT_EQ(flags, 5u);
    EXPECT_EQ(MPWaitForEvent(event, &flags, kDurationImmediate), kMPTimeoutErr);
    EXPECT_EQ(MPSetEvent(event, 2), noErr);
    // A null flags pointer is accepted when the caller only needs to know that the event was set.
    EXPECT_EQ(MPWaitForEvent(event, nullptr, kDurationImmediate), noErr);
    EXPECT_EQ(MPDeleteEvent(event), noErr);
}

TEST(MPEvents, SetFromAnotherTaskWakesTheWaiter)
{
    MPEventID event = nullptr;
    ASSERT_EQ(MPCreateEvent(&event), noErr);
    MPTaskID task = nullptr;
    ASSERT_EQ(MPCreateTask(
                  [](void* p) -> OSStatus {
                      auto event = static_cast<MPEventID>(p);
                      // The flag is set only once the test thread is counted as blocked on the
                      // event. Without this loop the flag could be set first, and the wait would
                      // return without ever having to be woken.
                      while (MPTestCountWaiters(event) == 0)
                          MPYield();
                      return MPSetEvent(event, 8);
                  },
                  event, 0, nullptr, nullptr, nullptr, 0, &task),
              noErr);
    MPEventFlags flags = 0;
    EXPECT_EQ(MPWaitForEvent(event, &flags, kDurationForever), noErr);
    EXPECT_EQ(flags, 8u);
    EXPECT_EQ(MPDeleteEvent(event), noErr);
}

TEST(MPQueues, MessagesKeepTheirThreeParametersInOrder)
{
    MPQueueID queue = nullptr;
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(MPNotifyQueue(queue, &a, &b, &c), noErr);
    // The queue carries pointer-sized values and nothing here dereferences them, so an integer can
    // travel as a parameter. It is read back through intptr_t below.
    EXPECT_EQ(MPNotifyQueue(queue, &c, nullptr, reinterpret_cast<void*>(intptr_t(-5))), noErr);

    void* p1 = nullptr;
    void* p2 = nullptr;
    void* p3 = nullptr;
    EXPECT_EQ(MPWaitOnQueue(queue, &p1, &p2, &p3, kDurationImmediate), noErr);
    EXPECT_EQ(p1, &a);
    EXPECT_EQ(p2, &b);
    EXPECT_EQ(p3, &c);
    // A null output pointer drops that parameter. The wait still succeeds, takes the message and
    // delivers the other two.
    EXPECT_EQ(MPWaitOnQueue(queue, &p1, nullptr, &p3, kDurationImmediate), noErr);
    EXPECT_EQ(p1, &c);
    EXPECT_EQ(intptr_t(p3), -5);
    // Both messages have been taken by now, so this 5 ms wait has nothing to return.
    EXPECT_EQ(MPWaitOnQueue(queue, &p1, &p2, &p3, 5), kMPTimeoutErr);
    EXPECT_EQ(MPDeleteQueue(queue), noErr);
}

TEST(MPQueues, TaskReceivesWhatTheClientNotifies)
{
    // One queue for each direction keeps the test from receiving its own message. The task gets
    // the address of this local, so the test must wait for the reply before the struct goes out of
    // scope.
    struct Pipe {
        MPQueueID in = nullptr;
        MPQueueID out = nullptr;
    } pipe;
    ASSERT_EQ(MPCreateQueue(&pipe.in), noErr);
    ASSERT_EQ(MPCreateQueue(&pipe.out), noErr);
    MPTaskID task = nullptr;
    ASSERT_EQ(MPCreateTask(
                  [](void* p) -> OSStatus {
                      auto& pipe = *static_cast<Pipe*>(p);
                      void* m[3];
                      OSStatus status = MPWaitOnQueue(pipe.in, &m[0], &m[1], &m[2],
                                                      kDurationForever);
                      if (status == noErr)
                          status = MPNotifyQueue(pipe.out, m[2], m[1], m[0]);  // reversed
                      return status;
                  },
                  &pipe, 0, nullptr, nullptr, nullptr, 0, &task),
              noErr);
    int x = 0, y = 0, z = 0;
    EXPECT_EQ(MPNotifyQueue(pipe.in, &x, &y, &z), noErr);
    void* m[3] = {};
    EXPECT_EQ(MPWaitOnQueue(pipe.out, &m[0], &m[1], &m[2], kDurationForever), noErr);
    EXPECT_EQ(m[0], &z);
    EXPECT_EQ(m[1], &y);
    EXPECT_EQ(m[2], &x);
    EXPECT_EQ(MPDeleteQueue(pipe.in), noErr);
    EXPECT_EQ(MPDeleteQueue(pipe.out), noErr);
}

TEST(MPSemaphores, CountWithinTheirBounds)
{
    MPSemaphoreID semaphore = nullptr;
    // Creation refuses a maximum of 0, an initial value of 3 above a maximum of 2, and a null
    // place for the id.
    EXPECT_EQ(MPCreateSemaphore(0, 0, &semaphore), paramErr);
    EXPECT_EQ(MPCreateSemaphore(2, 3, &semaphore), paramErr);
    EXPECT_EQ(MPCreateSemaphore(1, 0, nullptr), paramErr);
    ASSERT_EQ(MPCreateSemaphore(2, 1, &semaphore), noErr);
    // The count starts at 1 of 2. This signal makes it 2 and the next is refused, leaving it at 2.
    // Two immediate waits bring it down to 0, so the third wait runs out after its 1000
    // microseconds.
    EXPECT_EQ(MPSignalSemaphore(semaphore), noErr);
    EXPECT_EQ(MPSignalSemaphore(semaphore), kMPInsufficientResourcesErr);  // at its maximum
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationImmediate), noErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationImmediate), noErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, -1000), kMPTimeoutErr);
    EXPECT_EQ(MPDeleteSemaphore(semaphore), noErr);
}

struct RegionUse {
    MPCriticalRegionID region = nullptr;
    long counter = 0;  // guarded by the region only
    OSStatus status = noErr;
};

// Runs on the test's own thread and as the entry of a task at the same time. The counter is read,
// held in a local and written back in separate steps, so if the region let both sides in,
// increments would be lost and the total would fall short.
OSStatus countInRegion(void* p)
{
    auto& use = *static_cast<RegionUse*>(p);
    for (int i = 0; i < 20000; ++i) {
        // A failed enter returns without an exit, because the region is not held then.
        if (OSStatus status = MPEnterCriticalRegion(use.region, kDurationForever))
            return status;
        long value = use.counter;
        // True for i = 0, 64, 128 and so on up to 19968, which is 313 of the 20000 passes.
        // Yielding between the read and the write makes an overlap likely to show.
        if (i % 64 == 0)
            MPYield();  // invite the other side in while the region is held
        use.counter = value + 1;
        MPExitCriticalRegion(use.region);
    }
    return noErr;
}

TEST(MPCriticalRegions, ExcludeOtherTasks)
{
    RegionUse use;
    ASSERT_EQ(MPCreateCriticalRegion(&use.region), noErr);
    MPQueueID done = nullptr;
    ASSERT_EQ(MPCreateQueue(&done), noErr);
    MPTaskID task = nullptr;
    ASSERT_EQ(MPCreateTask(countInRegion, &use, 0, done, nullptr, nullptr, 0, &task), noErr);
    EXPECT_EQ(countInRegion(&use), noErr);
    // Starts as a non-null value, so the null found below proves that the task's noErr was really
    // delivered. Receiving it also means the task has finished with the counter and the region.
    void* status = reinterpret_cast<void*>(1);
    EXPECT_EQ(MPWaitOnQueue(done, nullptr, nullptr, &status, kDurationForever), noErr);
    EXPECT_EQ(status, nullptr);
    // Two sides add 20000 each.
    EXPECT_EQ(use.counter, 40000);
    EXPECT_EQ(MPDeleteCriticalRegion(use.region), noErr);
    EXPECT_EQ(MPDeleteQueue(done), noErr);
}

TEST(MPCriticalRegions, HolderMayReenterAndOthersWaitUntilTheLastExit)
{
    MPCriticalRegionID region = nullptr;
    ASSERT_EQ(MPCreateCriticalRegion(&region), noErr);
    // A region belongs to the task or thread that entered it, so contention needs a second thread.
    // That thread leaves the region again if it gets in, and the join makes its status ready to
    // read.
    auto tryFromAnotherThread = [&](Duration timeout) {
        OSStatus status = noErr;
        std::thread other([&] {
            status = MPEnterCriticalRegion(region, timeout);
            if (status == noErr)
                MPExitCriticalRegion(region);
        });
        other.join();
        return status;
    };
    // The holder enters twice, so two exits are needed. After the first exit one hold remains and
    // the other thread still times out; after the second it gets in at once.
    EXPECT_EQ(MPEnterCriticalRegion(region, kDurationForever), noErr);
    EXPECT_EQ(MPEnterCriticalRegion(region, kDurationImmediate), noErr);  // same holder
    EXPECT_EQ(tryFromAnotherThread(kDurationImmediate), kMPTimeoutErr);
    EXPECT_EQ(tryFromAnotherThread(10), kMPTimeoutErr);
    EXPECT_EQ(MPExitCriticalRegion(region), noErr);
    EXPECT_EQ(tryFromAnotherThread(kDurationImmediate), kMPTimeoutErr);  // still held once
    EXPECT_EQ(MPExitCriticalRegion(region), noErr);
    EXPECT_EQ(tryFromAnotherThread(kDurationImmediate), noErr);
    EXPECT_EQ(MPExitCriticalRegion(region), kMPInsufficientResourcesErr);  // not held

    EXPECT_EQ(MPEnterCriticalRegion(region, kDurationForever), noErr);
    OSStatus exitByOther = noErr;
    // An exit by a thread that does not hold the region is refused and changes nothing: the
    // holder's own exit still succeeds afterwards.
    std::thread([&] { exitByOther = MPExitCriticalRegion(region); }).join();
    EXPECT_EQ(exitByOther, kMPInsufficientResourcesErr);
    EXPECT_EQ(MPExitCriticalRegion(region), noErr);
    EXPECT_EQ(MPDeleteCriticalRegion(region), noErr);
}

TEST(MPIds, DeletedForeignAndMismatchedIdsAreRefused)
{
    MPEventID event = nullptr;
    MPQueueID queue = nullptr;
    ASSERT_EQ(MPCreateEvent(&event), noErr);
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    EXPECT_EQ(MPDeleteEvent(event), noErr);
    int foreign = 0;
    // Four ways to be wrong: an id already deleted, null, the address of an unrelated int, and the
    // live id of a queue. Each must be refused by set, wait and delete alike.
    const MPEventID badEvents[] = {event, nullptr, reinterpret_cast<MPEventID>(&foreign),
                                   reinterpret_cast<MPEventID>(queue)};
    for (MPEventID bad : badEvents) {
        EXPECT_EQ(MPSetEvent(bad, 1), kMPInvalidIDErr);
        EXPECT_EQ(MPWaitForEvent(bad, nullptr, kDurationImmediate), kMPInvalidIDErr);
        EXPECT_EQ(MPDeleteEvent(bad), kMPInvalidIDErr);
    }
    // This id is alive but names a queue, so these calls must check the kind of object as well as
    // whether the id exists.
    auto queueAsRegion = reinterpret_cast<MPCriticalRegionID>(queue);
    EXPECT_EQ(MPEnterCriticalRegion(queueAsRegion, kDurationImmediate), kMPInvalidIDErr);
    EXPECT_EQ(MPExitCriticalRegion(queueAsRegion), kMPInvalidIDErr);
    EXPECT_EQ(MPDeleteCriticalRegion(queueAsRegion), kMPInvalidIDErr);
    EXPECT_EQ(MPSignalSemaphore(reinterpret_cast<MPSemaphoreID>(queue)), kMPInvalidIDErr);
    EXPECT_EQ(MPNotifyQueue(reinterpret_cast<MPQueueID>(&foreign), nullptr, nullptr, nullptr),
              kMPInvalidIDErr);
    EXPECT_EQ(MPCreateEvent(nullptr), paramErr);
    // The deletion succeeds, which shows that the refused calls above left the queue alive.
    EXPECT_EQ(MPDeleteQueue(queue), noErr);
    EXPECT_EQ(MPDeleteQueue(queue), kMPInvalidIDErr);
}

TEST(MPDelays, DelayUntilWaitsForTheUpTime)
{
    // UpTime() counts nanoseconds here, so 10,000,000 units make 10 ms. A time already past, such
    // as 0 below, is not an error.
    AbsoluteTime until = UpTime() + 10'000'000;  // 10 ms ahead
    EXPECT_EQ(MPDelayUntil(&until), noErr);
    EXPECT_GE(UpTime(), until);
    AbsoluteTime past = 0;
    EXPECT_EQ(MPDelayUntil(&past), noErr);
    EXPECT_EQ(MPDelayUntil(nullptr), paramErr);
}

}  // namespace
