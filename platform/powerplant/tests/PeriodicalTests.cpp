// Periodicals: idlers and repeaters in the order they joined, objects that start, stop or go
// while a queue runs, and the 1 ms idle timer driven by the client's event loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/UException.h"

namespace {

// Holds one entry per turn a task gets, in the order the turns came, so comparing the whole vector
// checks both order and count. It is shared by the whole file: the fixture clears it before each
// test, and a test that looks at several passes clears it between them.
std::vector<std::string> gRan;

class Task : public LPeriodical {
public:
    explicit Task(std::string name) : m_name(std::move(name)) {}
    void SpendTime(const EventRecord& event) override
    {
        // The name and the event are stored before the callback runs, because onTime may delete
        // this very task. Nothing may touch a member after that call.
        gRan.push_back(m_name);
        lastEvent = event;
        if (onTime)
            onTime();
    }
    std::function<void()> onTime;
    EventRecord lastEvent{};

private:
    std::string m_name;
};

class PeriodicalTest : public ::testing::Test {
protected:
    PeriodicalTest() { gRan.clear(); }
    // The timer and the queues are static and would outlast the test. The timer goes first, so it
    // is no longer installed when the queues are dropped.
    ~PeriodicalTest() override
    {
        LPeriodical::RemoveIdleTimer();
        LPeriodical::DeleteIdlerAndRepeaterQueues();
    }
    // Pumps the client's loop until the condition holds (or a generous bound passes).
    static void PumpUntil(const std::function<bool()>& done)
    {
        // The condition is tested before each round, so one that already holds pumps nothing. The
        // bound is 400 rounds of 5 ms, about two seconds; running out is not reported, so callers
        // check the result themselves.
        for (int i = 0; i < 400 && !done(); ++i)
            RunCurrentEventLoop(0.005);
    }
    static void Pass()
    {
        EventRecord event{};
        LPeriodical::DevoteTimeToRepeaters(event);
    }
};

TEST_F(PeriodicalTest, QueuesAreSeparateAndOrdered)
{
    Task a("a"), b("b"), c("c");
    // b joins before a, so the expected {"b", "a"} can only come from the order of joining, not
    // from construction or names.
    b.StartRepeating();
    a.StartRepeating();
    c.StartIdling();
    a.StartRepeating();  // once only
    EXPECT_TRUE(a.IsRepeating());
    EXPECT_FALSE(a.IsIdling());
    Pass();
    EXPECT_EQ(gRan, (std::vector<std::string>{"b", "a"}));
    gRan.clear();
    EventRecord event{};
    LPeriodical::DevoteTimeToIdlers(event);
    EXPECT_EQ(gRan, (std::vector<std::string>{"c"}));
}

TEST_F(PeriodicalTest, ChangesWhileAPassRuns)
{
    struct Case {
        const char* what;
        // The pointers come by reference so that a case that deletes a task can also null it; the
        // deletes at the end of the loop then do nothing for that task.
        std::function<void(Task*&, Task*&, Task*&, Task&)> onFirst;  // run during a's turn
        // What the running pass still visits: a task removed before its turn is skipped, while a
        // newcomer has to wait for the second pass.
        std::vector<std::string> firstPass;
        std::vector<std::string> secondPass;
    } cases[] = {
        {"a stops itself", [](Task*& a, Task*&, Task*&, Task&) { a->StopRepeating(); },
         {"a", "b", "c"}, {"b", "c"}},
        {"a stops b", [](Task*&, Task*& b, Task*&, Task&) { b->StopRepeating(); },
         {"a", "c"}, {"a", "c"}},
        {"a deletes b", [](Task*&, Task*& b, Task*&, Task&) { delete b; b = nullptr; },
         {"a", "c"}, {"a", "c"}},
        {"a deletes itself", [](Task*& a, Task*&, Task*&, Task&) { delete a; a = nullptr; },
         {"a", "b", "c"}, {"b", "c"}},
        {"a starts a newcomer", [](Task*&, Task*&, Task*&, Task& late) { late.StartRepeating(); },
         {"a", "b", "c"}, {"a", "b", "c", "late"}},
        {"a stops everything", [](Task*& a, Task*& b, Task*& c, Task&) {
             a->StopRepeating(); b->StopRepeating(); c->StopRepeating(); },
         {"a"}, {}},
        {"a drops the queues", [](Task*&, Task*&, Task*&, Task&) {
             LPeriodical::DeleteIdlerAndRepeaterQueues(); },
         {"a"}, {}},
    };
    for (const Case& c : cases) {
        gRan.clear();
        Task late("late");
        Task* a = new Task("a");
        Task* b = new Task("b");
        Task* t3 = new Task("c");
        a->StartRepeating();
        b->StartRepeating();
        t3->StartRepeating();
        // Limits the change to a's first turn, so the second pass shows the queue as that one
        // change left it.
        bool done = false;
        a->onTime = [&] {
            if (!done) {
                done = true;
                c.onFirst(a, b, t3, late);
            }
        };
        Pass();
        EXPECT_EQ(gRan, c.firstPass) << c.what;
        gRan.clear();
        Pass();
        EXPECT_EQ(gRan, c.secondPass) << c.what;
        delete a;
        delete b;
        delete t3;
        // In the newcomer case late is still queued here, so the queues are dropped to let the
        // next case start empty.
        LPeriodical::DeleteIdlerAndRepeaterQueues();
    }
}

TEST_F(PeriodicalTest, StartingAfterTheQueuesWereDropped)
{
    Task a("a");
    a.StartIdling();
    LPeriodical::DeleteIdlerAndRepeaterQueues();
    EXPECT_FALSE(a.IsIdling());
    a.StopIdling();  // harmless with no queue
    // Starting again has to build a new queue, since the old one is gone.
    a.StartIdling();
    EventRecord event{};
    LPeriodical::DevoteTimeToIdlers(event);
    EXPECT_EQ(gRan, (std::vector<std::string>{"a"}));
}

TEST_F(PeriodicalTest, IdleTimerRunsWhileTheClientPumps)
{
    Task idler("idler"), repeater("repeater");
    idler.StartIdling();
    repeater.StartRepeating();
    // Point lists v before h, so this is v 40 and h 30, as the event is expected to report below.
    events_test::SetMouseLocation(Point{40, 30});
    ASSERT_EQ(LPeriodical::InstallIdleTimer(), noErr);
    ASSERT_EQ(LPeriodical::InstallIdleTimer(), noErr);  // still one timer
    EXPECT_TRUE(gRan.empty());  // nothing runs until the client pumps
    // Two tasks per timer turn make four entries after two turns. The condition is looked at
    // between loop runs, not in the middle of a turn, so the two counts can be compared.
    PumpUntil([] { return gRan.size() >= 4; });
    ASSERT_FALSE(gRan.empty());
    const auto idles = std::count(gRan.begin(), gRan.end(), "idler");
    const auto repeats = std::count(gRan.begin(), gRan.end(), "repeater");
    EXPECT_GT(repeats, 0);
    EXPECT_EQ(idles, repeats);  // the queue stayed empty, so idlers ran every time
    EXPECT_EQ(repeater.lastEvent.what, nullEvent);
    EXPECT_EQ(repeater.lastEvent.where.h, 30);
    EXPECT_EQ(repeater.lastEvent.where.v, 40);

    LPeriodical::RemoveIdleTimer();
    gRan.clear();
    RunCurrentEventLoop(0.005);
    EXPECT_TRUE(gRan.empty());
}

TEST_F(PeriodicalTest, AThrowingTaskDoesNotStopTheTimer)
{
    Task thrower("thrower");
    // SpendTime logs the name before it calls this, so a turn that throws is still counted.
    thrower.onTime = [] { Throw_(ioErr); };
    thrower.StartRepeating();
    ASSERT_EQ(LPeriodical::InstallIdleTimer(), noErr);
    testing::internal::CaptureStderr();
    PumpUntil([] { return gRan.size() >= 2; });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GT(gRan.size(), 1u) << log;  // it fired again after the first throw
}

TEST_F(PeriodicalTest, IdlersWaitWhileEventsAreQueued)
{
    Task idler("idler"), repeater("repeater");
    idler.StartIdling();
    repeater.StartRepeating();
    events_test::PostKeyDown('a', 0);
    ASSERT_EQ(LPeriodical::InstallIdleTimer(), noErr);
    // Fetch nothing: only the timer runs, with the key still queued.
    EventTypeSpec none = {'none', 0};
    EventRef event = nullptr;
    // No event matches the requested type, so the call waits out its 10 ms, long enough for a 1 ms
    // timer to fire. The false argument asks for events to be left in the queue.
    ReceiveNextEvent(1, &none, 0.01, false, &event);
    EXPECT_GT(std::count(gRan.begin(), gRan.end(), "repeater"), 0);
    EXPECT_EQ(std::count(gRan.begin(), gRan.end(), "idler"), 0);
    // Removes the key, which would otherwise hold back the idlers of a later test.
    FlushEvents(everyEvent, 0);
}

} // namespace
