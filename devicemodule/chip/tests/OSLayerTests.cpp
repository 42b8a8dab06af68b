#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/OSLayerTestHooks.h"

#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Every test leaves the module without a task or event.
class ChipOSLayer : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(StopThread(nullptr, 5000), noErr);
        TerminateThread(nullptr, 0);
        EXPECT_EQ(WaitForSingleObject(nullptr, 0), 0) << "an event was left behind";
    }
};

TEST_F(ChipOSLayer, WaitWithoutEventAnswersAtOnceAndWithEventTimesOut)
{
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(nullptr, 10000), 0);
    EXPECT_LT(ElapsedMs(start), 5000);

    ASSERT_NE(MCreateEvent(nullptr, false, false, nullptr), nullptr);
    start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(nullptr, 30), -29296);
    EXPECT_GE(ElapsedMs(start), 30);

    // A set event is consumed by one wait; a reset one is clear.
    EXPECT_TRUE(SetEvent(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), 0);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), -29296);
    SetEvent(nullptr);
    EXPECT_TRUE(ResetEvent(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), -29296);
    TerminateThread(nullptr, 0);  // deletes the event though no task runs
}

TEST_F(ChipOSLayer, CountersChangeUnderTheirLocks)
{
    SInt32 value = 12;
    EXPECT_EQ(exhangeaddmac(&value, -5), 12);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(exhangemac(&value, 40), 1);
    EXPECT_EQ(value, 40);
    incmac(&value);
    EXPECT_EQ(value, 41);
    decmac(&value);
    EXPECT_EQ(value, 40);
    SInt32 zero = 0;
    decmac(&zero);
    EXPECT_EQ(zero, 0);

    // Additions from several threads at once lose nothing.
    SInt32 shared = 0;
    std::vector<std::thread> adders;
    for (int t = 0; t < 4; ++t)
        adders.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
                exhangeaddmac(&shared, 3);
        });
    for (auto& adder : adders)
        adder.join();
    EXPECT_EQ(shared, 4 * 5000 * 3);
}

TEST_F(ChipOSLayer, DelayYieldsOnceForZeroAndWaitsAtLeastItsTime)
{
    UInt32 before = OSLayerTestYieldCount();
    delay_mini_second(0);
    EXPECT_EQ(OSLayerTestYieldCount() - before, 1u);

    auto start = Clock::now();
    delay_mini_second(40);
    EXPECT_GE(ElapsedMs(start), 40 - 17);  // the tick clock has a 16.66 ms step
}

TEST_F(ChipOSLayer, MemoryBlocksAreZeroedLockedAndFreed)
{
    char* block = kNewPtr(1000);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[i], 0);
    Handle h = RecoverHandle(block);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(HGetState(h) & (1 << kHandleLockedBit));
    EXPECT_EQ(GetHandleSize(h), 1000);
    kDisposePtr(block);
    EXPECT_FALSE(IsValidHandle(h));
    kDisposePtr(nullptr);

    // Little temporary memory free: the ordinary heap serves, still zeroed and locked.
    MemTestSetFreeMem(4 << 20);
    block = kNewPtr(256);
    MemTestSetFreeMem(-1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(HGetState(RecoverHandle(block)) & (1 << kHandleLockedBit));
    kDisposePtr(block);

    // Neither kind available.
    MemTestSetAllocationLimit(1024);
    EXPECT_EQ(kNewPtr(1 << 20), nullptr);
    MemTestSetAllocationLimit(0);
    EXPECT_EQ(kNewPtr(-1), nullptr);
}

TEST(ChipOSSwap, DeviceWordsBecomeHostWords)
{
    UInt8 bytes[] = {0x34, 0x12, 0xCD, 0xAB, 0x77};
    SwapWordBufferBigToHost(reinterpret_cast<UInt16*>(bytes), sizeof bytes);
    UInt16 words[2];
    std::memcpy(words, bytes, 4);
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0xABCD);
    EXPECT_EQ(bytes[4], 0x77);  // an odd byte is no word
}

// A worker in the manner of the scan pump: waits for its wake-up and counts, until asked to stop.
struct Worker {
    std::atomic<int> wakes{0};
    std::atomic<bool> running{false};
    std::atomic<int> param{0};
};

OSStatus WorkerBody(void* param)
{
    auto* worker = static_cast<Worker*>(param);
    worker->running = true;
    while (!ThreadStopRequested()) {
        if (WaitForSingleObject(nullptr, 3) == 0)
            ++worker->wakes;
    }
    return 1;
}

TEST_F(ChipOSLayer, TaskIsWokenByItsEventAndStoppedByAskingAndJoining)
{
    Worker worker;
    MPTaskID task = CreateThread(nullptr, 8192, WorkerBody, &worker, 0, nullptr);
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(SetThreadPriority(task, 100));
    EXPECT_FALSE(SetThreadPriority(task, -99));  // refused: the task keeps its weight
    while (!worker.running)
        std::this_thread::yield();
    int before = worker.wakes;
    SetEvent(nullptr);
    while (worker.wakes == before)
        std::this_thread::yield();

    EXPECT_EQ(StopThread(task, 5000), noErr);
    EXPECT_FALSE(ThreadStopRequested() == false) << "the request stays visible";
    int wakes = worker.wakes;
    // The task has ended: no event is left to wait on and nothing counts any more.
    EXPECT_EQ(WaitForSingleObject(nullptr, 1000), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(worker.wakes, wakes);
    EXPECT_EQ(StopThread(task, 0), noErr);  // nothing left to stop
}

OSStatus EndsItself(void* param)
{
    auto* worker = static_cast<Worker*>(param);
    worker->running = true;
    while (worker->param.load() == 0)
        WaitForSingleObject(nullptr, 3);
    TerminateThread(nullptr, 0);
    worker->param = 99;  // never reached: the task has ended
    return 1;
}

TEST_F(ChipOSLayer, TaskEndingItselfDeletesTheEventTheStopperPolls)
{
    Worker worker;
    ASSERT_NE(CreateThread(nullptr, 8192, EndsItself, &worker, 0, nullptr), nullptr);
    while (!worker.running)
        std::this_thread::yield();
    EXPECT_EQ(WaitForSingleObject(nullptr, 1), -29296);  // still running
    worker.param = 1;
    // The stopper of old polls with 1 ms waits until the event is gone.
    int polls = 0;
    while (WaitForSingleObject(nullptr, 1) != 0 && polls < 20000)
        ++polls;
    EXPECT_LT(polls, 20000);
    EXPECT_EQ(StopThread(nullptr, 5000), noErr);  // joins the ended task
    EXPECT_EQ(worker.param, 1);
    TerminateThread(nullptr, 0);  // twice in a row: nothing left
    TerminateThread(nullptr, 0);
}

OSStatus IgnoresStop(void* param)
{
    auto* worker = static_cast<Worker*>(param);
    worker->running = true;
    while (worker->param.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

TEST_F(ChipOSLayer, StopTimesOutOnATaskThatDoesNotListenAndJoinsItLater)
{
    Worker worker;
    ASSERT_NE(CreateThread(nullptr, 8192, IgnoresStop, &worker, 0, nullptr), nullptr);
    EXPECT_EQ(StopThread(nullptr, 20), kMPTimeoutErr);
    worker.param = 1;
    EXPECT_EQ(StopThread(nullptr, 5000), noErr);
}

TEST_F(ChipOSLayer, TerminateFromOutsideStopsATaskAtItsNextWait)
{
    Worker worker;
    ASSERT_NE(CreateThread(nullptr, 8192, EndsItself, &worker, 0, nullptr), nullptr);
    while (!worker.running)
        std::this_thread::yield();
    TerminateThread(nullptr, -1);  // answers once the task has ended
    EXPECT_EQ(worker.param, 0);
    EXPECT_EQ(WaitForSingleObject(nullptr, 1000), 0);
}

TEST_F(ChipOSLayer, NewTaskReplacesALeftoverOneAfterStoppingIt)
{
    Worker first, second;
    ASSERT_NE(CreateThread(nullptr, 8192, WorkerBody, &first, 0, nullptr), nullptr);
    while (!first.running)
        std::this_thread::yield();
    ASSERT_NE(CreateThread(nullptr, 8192, WorkerBody, &second, 0, nullptr), nullptr);
    while (!second.running)
        std::this_thread::yield();
    EXPECT_FALSE(ThreadStopRequested());
    int wakes = second.wakes;
    SetEvent(nullptr);
    while (second.wakes == wakes)
        std::this_thread::yield();
}

} // namespace
