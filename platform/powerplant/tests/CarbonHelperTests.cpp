// The Carbon helpers: timer tasks that run, park and go; event handlers that call their object
// and leave the target when they go; and the environment flags.
#include <gtest/gtest.h>

#include "platform/core/Gestalt.h"
#include "platform/powerplant/LEventHandler.h"
#include "platform/powerplant/LTimerTask.h"
#include "platform/powerplant/UEnvironment.h"
#include "platform/powerplant/UException.h"

namespace {

struct Source {
    void Idle(LTimerTask* task)
    {
        ++calls;
        lastTask = task;
    }
    OSStatus OnEvent(EventHandlerCallRef, EventRef)
    {
        ++events;
        // An answer of -1 is a signal to throw, not a status to return. It lets the test see what
        // the event handler makes of an exception.
        if (answer == -1)
            Throw_(memFullErr);
        return answer;
    }
    int calls = 0;
    int events = 0;
    LTimerTask* lastTask = nullptr;
    OSStatus answer = noErr;
};

TEST(TimerTask, RunsParksAndGoes)
{
    Source source;
    auto* task = new TTimerTask<Source>(&source, &Source::Idle);
    ASSERT_EQ(task->Install(GetCurrentEventLoop(), kEventDurationMillisecond,
                            kEventDurationMillisecond),
              noErr);
    EXPECT_EQ(source.calls, 0);  // only while the client pumps
    // Timers fire only while the loop runs, and not at an exact moment. So this pumps in steps of
    // 5 ms and stops at the first call, giving up after 400 steps, about 2 seconds.
    for (int i = 0; i < 400 && source.calls == 0; ++i)
        RunCurrentEventLoop(0.005);
    EXPECT_GT(source.calls, 0);
    EXPECT_EQ(source.lastTask, task);

    // A delay of forever parks the timer without removing it, so a later SetNextFireTime can start
    // the same task again.
    task->SetNextFireTime(kEventDurationForever);
    const int parked = source.calls;
    RunCurrentEventLoop(0.005);
    EXPECT_EQ(source.calls, parked);
    task->SetNextFireTime(kEventDurationMillisecond);
    for (int i = 0; i < 400 && source.calls == parked; ++i)
        RunCurrentEventLoop(0.005);
    EXPECT_GT(source.calls, parked);

    delete task;  // the timer goes with it
    const int after = source.calls;
    RunCurrentEventLoop(0.005);
    EXPECT_EQ(source.calls, after);

    TTimerTask<Source> idle;
    // This task was never installed and has no timer to set, so the call reports paramErr.
    EXPECT_EQ(idle.SetNextFireTime(0.001), paramErr);
}

TEST(EventHandler, CallsItsObjectUntilItGoes)
{
    Source source;
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, 'lvCS', 'ShMg', 0, 0, &event), noErr);
    {
        TEventHandler<Source> handler;
        ASSERT_EQ(handler.Install(GetApplicationEventTarget(), 'lvCS', 'ShMg', &source,
                                  &Source::OnEvent),
                  noErr);
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), noErr);
        EXPECT_EQ(source.events, 1);
        // The object's status goes back to the sender unchanged. A thrown error comes back as its
        // code too, so no exception crosses the event system.
        source.answer = eventNotHandledErr;
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), eventNotHandledErr);
        EXPECT_EQ(source.events, 2);
        source.answer = -1;  // the handler throws
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), memFullErr);
        EXPECT_EQ(source.events, 3);
    }
    // The handler left its target at the closing brace. The answer is still -1, so a handler left
    // behind would return memFullErr and raise the count to 4.
    EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), eventNotHandledErr);
    EXPECT_EQ(source.events, 3);
    ReleaseEvent(event);
}

TEST(Environment, FeaturesFollowTheSystem)
{
    UEnvironment::InitEnvironment();
    EXPECT_EQ(UEnvironment::GetOSVersion(), kGestaltSystemVersionValue);
    EXPECT_TRUE(UEnvironment::IsRunningOSX());
    for (EnvironmentFeature feature : {env_SupportsColor, env_HasAppearance, env_HasAppearance11,
                                       env_HasAquaTheme, env_HasThreadManager,
                                       env_HasCarbonEvents})
        EXPECT_TRUE(UEnvironment::HasFeature(feature)) << feature;
    UEnvironment::SetFeature(env_HasAquaTheme, false);
    EXPECT_FALSE(UEnvironment::HasFeature(env_HasAquaTheme));
    // A combined mask asks for all of its features at once. Color is still on, but one missing bit
    // makes the answer false.
    EXPECT_FALSE(UEnvironment::HasFeature(env_HasAquaTheme | env_SupportsColor));
    EXPECT_TRUE(UEnvironment::HasGestaltAttribute(gestaltSystemVersion, 0));  // 0x1049
    // The second argument is a bit number, not a mask. 0x1049 ends in binary 1001, so bit 0 is set
    // and bit 1 is clear.
    EXPECT_FALSE(UEnvironment::HasGestaltAttribute(gestaltSystemVersion, 1));
    // The flags are shared by the whole program. Setting them up again undoes the change above,
    // for this check and for tests that run later.
    UEnvironment::InitEnvironment();
    EXPECT_TRUE(UEnvironment::HasFeature(env_HasAquaTheme));
}

} // namespace
