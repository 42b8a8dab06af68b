/*
 * Drives the main event queue from posting to receipt: priority order, filters, peeking,
 * time-outs, flushing, quitting and posts from other threads. PostTagged queues an event that
 * carries a number, and LogKind, installed as an application handler, appends the number to a
 * vector, so a test can compare the order of delivery. Events reach the handler either through
 * RunCurrentEventLoop or through a hand-written loop of ReceiveNextEvent and
 * SendEventToEventTarget. The handler runs on the thread that pumps, so the vector needs no lock
 * even while other threads post.
 */
#include "EventTestFixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const EventTypeSpec kPrivate{'lvCS', 'ShMg'};

// The tag starts at 0 and the status of the read is ignored, so an event without the parameter is
// logged as 0. The data pointer must lead to a vector that lives as long as the handler is
// installed.
OSStatus LogKind(EventHandlerCallRef, EventRef event, void* data)
{
    UInt32 tag = 0;
    GetEventParameter(event, kEventParamDirectObject, typeUInt32, nullptr, sizeof tag, nullptr, &tag);
    static_cast<std::vector<UInt32>*>(data)->push_back(tag);
    return noErr;
}

// The queue takes a reference of its own when the event is posted, so the release at the end
// leaves the queued event alive with a count of one. ASSERT_EQ needs a function returning void,
// and on failure it leaves only this helper: the calling test runs on.
void PostTagged(UInt32 tag, EventPriority priority)
{
    EventRef e = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, 'lvCS', 'ShMg', GetCurrentEventTime(), kEventAttributeNone, &e), noErr);
    SetEventParameter(e, kEventParamDirectObject, typeUInt32, sizeof tag, &tag);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), e, priority), noErr);
    ReleaseEvent(e);
}

}  // namespace

using EventQueue = EventTest;

TEST_F(EventQueue, PrivateEventsReachTheHandlerInPriorityOrder)
{
    std::vector<UInt32> seen;
    EventHandlerRef handler;
    InstallApplicationEventHandler(LogKind, 1, &kPrivate, &seen, &handler);
    PostTagged(1, kEventPriorityLow);
    PostTagged(2, kEventPriorityStandard);
    PostTagged(3, kEventPriorityHigh);
    PostTagged(4, kEventPriorityStandard);
    PostTagged(5, kEventPriorityHigh);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 5u);
    // With no waiting allowed, the loop handles what is queued and then times out, so
    // eventLoopTimedOutErr is the normal end here and not a failure.
    EXPECT_EQ(RunCurrentEventLoop(kEventDurationNoWait), eventLoopTimedOutErr);
    // High priority comes first (3, 5), then standard (2, 4), then low (1); within one priority
    // the order of posting is kept.
    EXPECT_EQ(seen, (std::vector<UInt32>{3, 5, 2, 4, 1}));
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);

    // The client's own pump: ReceiveNextEvent and the dispatcher, as the driver's ProcessEvent does.
    seen.clear();
    PostTagged(6, kEventPriorityStandard);
    // Priority 2 is kEventPriorityHigh as a plain number, so 7 overtakes 6 although it was posted
    // later.
    PostTagged(7, 2);
    EventRef e;
    // A count of 0 with a null list means no filter. Passing true takes the event out of the queue
    // and gives the caller a reference, which each round must release.
    while (ReceiveNextEvent(0, nullptr, kEventDurationMillisecond, true, &e) == noErr) {
        SendEventToEventTarget(e, GetEventDispatcherTarget());
        ReleaseEvent(e);
    }
    EXPECT_EQ(seen, (std::vector<UInt32>{7, 6}));
    // The handler holds a pointer to the local vector, so it has to come off before seen goes out
    // of scope.
    RemoveEventHandler(handler);
}

TEST_F(EventQueue, PostingTwiceAndBadPriorities)
{
    EventRef e = MakeEvent('lvCS', 'ShMg');
    // A priority of 3 is out of range, and the refusal leaves the event unposted: the next call
    // would otherwise answer eventAlreadyPostedErr.
    EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), e, 3), paramErr);
    EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityHigh), noErr);
    EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityLow), eventAlreadyPostedErr);
    EXPECT_TRUE(IsEventInQueue(GetMainEventQueue(), e));
    // One reference belongs to this test and one to the queue; removal drops the queue's, which
    // brings the count back to 1 below.
    EXPECT_EQ(GetEventRetainCount(e), 2u);
    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), e), noErr);
    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), e), eventNotInQueueErr);
    EXPECT_EQ(GetEventRetainCount(e), 1u);
    ReleaseEvent(e);
}

TEST_F(EventQueue, ReceiveNextEventFiltersPeeksAndTimesOut)
{
    PostTagged(1, kEventPriorityStandard);
    const EventTypeSpec other{kEventClassMouse, kEventMouseDown};
    EventRef e = nullptr;
    // The queue is not empty, but its only event has another type, so the filtered call times out
    // and leaves e null.
    EXPECT_EQ(ReceiveNextEvent(1, &other, kEventDurationNoWait, true, &e), eventLoopTimedOutErr);
    EXPECT_EQ(e, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReceiveNextEvent(1, &other, 0.05, true, &e), eventLoopTimedOutErr);
    // The limit is 45 ms for a 50 ms wait, which leaves 5 ms for rounding in timers and clocks.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

    // Leaving it in the queue: no reference for the caller.
    ASSERT_EQ(ReceiveNextEvent(1, &kPrivate, kEventDurationNoWait, false, &e), noErr);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
    ASSERT_EQ(ReceiveNextEvent(1, &kPrivate, kEventDurationNoWait, true, &e), noErr);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
    // The queue's reference has passed to the caller. PostTagged dropped its own long before, so
    // exactly one is left.
    EXPECT_EQ(GetEventRetainCount(e), 1u);
    ReleaseEvent(e);
}

TEST_F(EventQueue, FlushRemovesMatchingEvents)
{
    PostTagged(1, kEventPriorityStandard);
    events_test::PostMouseDown({1, 1});
    PostTagged(2, kEventPriorityLow);
    // Both tagged events match whatever their priority, so of three queued events only the mouse
    // click stays.
    EXPECT_EQ(FlushEventsMatchingListFromQueue(GetMainEventQueue(), 1, &kPrivate), noErr);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
    EXPECT_EQ(FlushEventQueue(GetMainEventQueue()), noErr);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}

TEST_F(EventQueue, QuitEndsTheInnermostLoop)
{
    // The quit request comes before any loop runs and must be remembered; if it were lost, the
    // next line would wait forever.
    EXPECT_EQ(QuitEventLoop(GetCurrentEventLoop()), noErr);
    EXPECT_EQ(RunCurrentEventLoop(kEventDurationForever), eventLoopQuitErr);
    // Consumed: the next loop runs to its time-out.
    EXPECT_EQ(RunCurrentEventLoop(0.01), eventLoopTimedOutErr);
}

TEST_F(EventQueue, PostsFromOtherThreadsWakeAWaitingLoop)
{
    std::thread poster([] {
        // The delay gives the main thread time to be waiting already when the post arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostTagged(99, kEventPriorityStandard);
    });
    EventRef e = nullptr;
    // Forever: only the post can end this wait.
    ASSERT_EQ(ReceiveNextEvent(1, &kPrivate, kEventDurationForever, true, &e), noErr);
    UInt32 tag = 0;
    GetEventParameter(e, kEventParamDirectObject, typeUInt32, nullptr, sizeof tag, nullptr, &tag);
    EXPECT_EQ(tag, 99u);
    ReleaseEvent(e);
    // A std::thread that is still joinable when destroyed ends the program, so the join must come
    // before the end of the test.
    poster.join();

    // Many posters at once: nothing lost, nothing doubled.
    std::vector<UInt32> seen;
    EventHandlerRef handler;
    InstallApplicationEventHandler(LogKind, 1, &kPrivate, &seen, &handler);
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Tags are distinct because each thread has its own thousand: thread 3 posts 3000 to
            // 3049. The remainder i % 3 spreads the posts over all three priorities.
            for (int i = 0; i < kEach; ++i)
                PostTagged(UInt32(t * 1000 + i), EventPriority(i % 3));
        });
    while (seen.size() < size_t(kThreads * kEach)) {
        // The limit of one second keeps a lost event from hanging the test: the loop breaks and
        // the size check below reports the shortfall.
        if (ReceiveNextEvent(0, nullptr, 1.0, true, &e) != noErr)
            break;
        SendEventToEventTarget(e, GetEventDispatcherTarget());
        ReleaseEvent(e);
    }
    for (auto& t : threads)
        t.join();
    std::sort(seen.begin(), seen.end());
    // Sorting puts equal tags side by side, so finding no adjacent pair means no event was
    // delivered twice. Together with the count of 4 * 50 = 200, this shows that none was lost
    // either.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
    RemoveEventHandler(handler);
}

TEST_F(EventQueue, FarOffAndNonsenseTimeOuts)
{
    EventRef e = nullptr;
    // Not a time: one look at the queue.
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, std::nan(""), true, &e), eventLoopTimedOutErr);
    // A wait of 1e300 seconds is far beyond what an integer clock can hold, yet it must still last
    // until this thread posts after 20 ms.
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostTagged(5, kEventPriorityLow);
    });
    ASSERT_EQ(ReceiveNextEvent(1, &kPrivate, 1e300, true, &e), noErr);
    ReleaseEvent(e);
    poster.join();
}
