/*
 * Checks how an event travels through handlers: from the newest to the oldest on one target, then
 * up from control to window to application, and from the dispatcher to the target it picks. The
 * handlers are small callbacks whose data pointer leads to a local of the test: Record logs a name
 * and answers as its Probe says, Count adds one, and RemoveBoth removes handlers in the middle of
 * a dispatch. A test installs them, sends an event synchronously and compares the log or counters
 * with the returned status.
 */
#include "EventTestFixture.h"

#include "platform/events/EventTargetInternal.h"

#include <string>
#include <vector>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace handler_chain_tests {

// Tells Record what to do and keeps what it saw. Probes of one test share a log, so its entries
// show the order across handlers. The tests fill this struct by position, so the order of the
// fields matters.
struct Probe {
    std::vector<std::string>* log;
    std::string name;
    OSStatus answer;
    bool callNext = false;
    OSStatus nextAnswer = 0;  // what CallNextEventHandler gave
};

// Logs the name on entry and again after the rest of the chain has run, so that nesting shows in
// the log. What the next handlers answered is only stored in nextAnswer; the returned status is
// the probe's own answer, whatever they said.
OSStatus Record(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* p = static_cast<Probe*>(data);
    p->log->push_back(p->name);
    if (p->callNext) {
        p->nextAnswer = CallNextEventHandler(call, event);
        p->log->push_back(p->name + " after next");
    }
    return p->answer;
}

const EventTypeSpec kPrivate{'lvCS', 'ShMg'};

using HandlerChain = EventTest;

TEST_F(HandlerChain, LastInstalledRunsFirstAndNotHandledPassesOn)
{
    std::vector<std::string> log;
    Probe first{&log, "first", noErr};
    Probe second{&log, "second", eventNotHandledErr};
    EventHandlerRef h1, h2;
    ASSERT_EQ(InstallApplicationEventHandler(Record, 1, &kPrivate, &first, &h1), noErr);
    ASSERT_EQ(InstallApplicationEventHandler(Record, 1, &kPrivate, &second, &h2), noErr);
    EventRef e = MakeEvent('lvCS', 'ShMg');
    // The newer handler declines with eventNotHandledErr, so the older one gets the event and its
    // noErr becomes the result.
    EXPECT_EQ(SendEventToEventTarget(e, GetApplicationEventTarget()), noErr);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));

    // A handler that answers is the last one to see the event.
    log.clear();
    // A status other than eventNotHandledErr ends the walk and is returned unchanged, even an
    // error such as 12. Record reads the probe at each call, so no new installation is needed.
    second.answer = 12;
    EXPECT_EQ(SendEventToEventTarget(e, GetApplicationEventTarget()), 12);
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));

    // Nobody left: not handled.
    RemoveEventHandler(h1);
    RemoveEventHandler(h2);
    EXPECT_EQ(SendEventToEventTarget(e, GetApplicationEventTarget()), eventNotHandledErr);
    // A reference that was already removed is refused with an error.
    EXPECT_EQ(RemoveEventHandler(h1), paramErr);
    ReleaseEvent(e);
}

TEST_F(HandlerChain, CallNextRunsTheRestOnceAndTheCallerDecides)
{
    std::vector<std::string> log;
    Probe bottom{&log, "bottom", 5};
    // The fourth value sets callNext, so this handler runs the rest of the chain before it gives
    // its own answer.
    Probe top{&log, "top", eventNotHandledErr, true};
    EventHandlerRef h1, h2;
    InstallApplicationEventHandler(Record, 1, &kPrivate, &bottom, &h1);
    InstallApplicationEventHandler(Record, 1, &kPrivate, &top, &h2);
    EventRef e = MakeEvent('lvCS', 'ShMg');
    // The top handler asked the rest first, then declined: the rest is not asked again.
    EXPECT_EQ(SendEventToEventTarget(e, GetApplicationEventTarget()), eventNotHandledErr);
    // The 5 from the bottom handler reaches only the caller of CallNextEventHandler; the sender
    // gets what the top handler returned.
    EXPECT_EQ(top.nextAnswer, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"top", "bottom", "top after next"}));
    RemoveEventHandler(h1);
    RemoveEventHandler(h2);
    ReleaseEvent(e);
}

TEST_F(HandlerChain, ControlThenWindowThenApplication)
{
    using namespace platform::events;
    int window = 0, control = 0;
    EventTargetRef windowTarget = NewEventTargetForObject(TargetKind::window, &window);
    // The third argument is the parent target. The window was made without one and gets the
    // application as its parent, as checked below.
    EventTargetRef controlTarget = NewEventTargetForObject(TargetKind::control, &control, windowTarget);
    EXPECT_EQ(GetEventTargetObject(controlTarget), &control);
    EXPECT_EQ(GetEventTargetParent(windowTarget), GetApplicationEventTarget());

    std::vector<std::string> log;
    Probe app{&log, "application", noErr};
    Probe win{&log, "window", eventNotHandledErr};
    Probe ctl{&log, "control", eventNotHandledErr, true};
    const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    EventHandlerRef h1, h2, h3;
    InstallApplicationEventHandler(Record, 1, &draw, &app, &h1);
    InstallEventHandler(windowTarget, Record, 1, &draw, &win, &h2);
    InstallEventHandler(controlTarget, Record, 1, &draw, &ctl, &h3);

    EventRef e = MakeEvent(kEventClassControl, kEventControlDraw);
    // The control's handler calls on: the window declines, the application answers noErr, and that
    // lands in nextAnswer. The control then declines, which is the final result, and its parents
    // are not asked a second time.
    EXPECT_EQ(SendEventToEventTarget(e, controlTarget), eventNotHandledErr);
    EXPECT_EQ(ctl.nextAnswer, noErr);
    EXPECT_EQ(log, (std::vector<std::string>{"control", "window", "application", "control after next"}));

    // A disposed target loses its handlers and refuses events.
    DisposeEventTargetForObject(controlTarget);
    EXPECT_EQ(SendEventToEventTarget(e, controlTarget), paramErr);
    // This handler went with its target, which is why only h1 and h2 are removed at the end.
    EXPECT_EQ(RemoveEventHandler(h3), paramErr);
    log.clear();
    // Disposing of the control leaves its parent working: the same event, sent straight to the
    // window, still climbs to the application.
    EXPECT_EQ(SendEventToEventTarget(e, windowTarget), noErr);
    EXPECT_EQ(log, (std::vector<std::string>{"window", "application"}));
    RemoveEventHandler(h1);
    RemoveEventHandler(h2);
    DisposeEventTargetForObject(windowTarget);
    ReleaseEvent(e);
}

// The install calls write both references into this struct after its address has been passed as
// handler data, so it must stay in place until the dispatch is over.
struct SelfRemover {
    EventHandlerRef self = nullptr;
    EventHandlerRef other = nullptr;
    int calls = 0;
};
// Removes the running handler and the one below it, then declines. The dispatch thus has to look
// for its next handler in a chain that has just changed under it.
OSStatus RemoveBoth(EventHandlerCallRef, EventRef, void* data)
{
    auto* s = static_cast<SelfRemover*>(data);
    ++s->calls;
    RemoveEventHandler(s->self);
    RemoveEventHandler(s->other);
    return eventNotHandledErr;
}
// The noErr answer ends the event's travel, so a counter further along the chain stays unchanged.
// The tests below rely on this to tell which target was reached.
OSStatus Count(EventHandlerCallRef, EventRef, void* data)
{
    ++*static_cast<int*>(data);
    return noErr;
}

TEST_F(HandlerChain, HandlerRemovedDuringDispatchIsSkipped)
{
    int below = 0;
    SelfRemover remover;
    // Installed first, so it sits below the remover and would be next in line after it.
    InstallApplicationEventHandler(Count, 1, &kPrivate, &below, &remover.other);
    InstallApplicationEventHandler(RemoveBoth, 1, &kPrivate, &remover, &remover.self);
    EventRef e = MakeEvent('lvCS', 'ShMg');
    // The remover runs once and declines; the handler below is already gone, so nobody answers and
    // below stays 0.
    EXPECT_EQ(SendEventToEventTarget(e, GetApplicationEventTarget()), eventNotHandledErr);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(below, 0);
    ReleaseEvent(e);
}

TEST_F(HandlerChain, DispatcherSendsToThePostTargetOrTheApplication)
{
    using namespace platform::events;
    int window = 0;
    EventTargetRef windowTarget = NewEventTargetForObject(TargetKind::window, &window);
    int atWindow = 0, atApp = 0, atDispatcher = 0;
    EventHandlerRef h1, h2, h3;
    InstallEventHandler(windowTarget, Count, 1, &kPrivate, &atWindow, &h1);
    InstallApplicationEventHandler(Count, 1, &kPrivate, &atApp, &h2);

    EventRef e = MakeEvent('lvCS', 'ShMg');
    EXPECT_EQ(SendEventToEventTarget(e, GetEventDispatcherTarget()), noErr);
    EXPECT_EQ(atApp, 1);
    // The parameter's bytes are the target reference itself, hence the size of the pointer
    // variable. It sends the event to the window instead of the application.
    SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof windowTarget, &windowTarget);
    EXPECT_EQ(SendEventToEventTarget(e, GetEventDispatcherTarget()), noErr);
    EXPECT_EQ(atWindow, 1);
    // Still 1 from the first send: the window's handler answered, so the event did not climb to
    // the application.
    EXPECT_EQ(atApp, 1);

    // A handler on the dispatcher itself sees the event first.
    InstallEventHandler(GetEventDispatcherTarget(), Count, 1, &kPrivate, &atDispatcher, &h3);
    EXPECT_EQ(SendEventToEventTarget(e, GetEventDispatcherTarget()), noErr);
    EXPECT_EQ(atDispatcher, 1);
    // The dispatcher's own handler answered noErr, so the event was not passed on and the window's
    // count stays at 1.
    EXPECT_EQ(atWindow, 1);
    RemoveEventHandler(h1);
    RemoveEventHandler(h2);
    RemoveEventHandler(h3);
    DisposeEventTargetForObject(windowTarget);
    ReleaseEvent(e);
}

// The resolver callback receives only the event, so the target it should give is handed over in
// this global.
EventTargetRef g_resolved = nullptr;
// Null for anything but mouse events means no opinion: the dispatcher then makes its own choice,
// which for keys is the focus.
EventTargetRef ResolveToWindow(EventRef event)
{
    return GetEventClass(event) == kEventClassMouse ? g_resolved : nullptr;
}

TEST_F(HandlerChain, DispatcherAsksTheResolverAndSendsKeysToTheFocus)
{
    using namespace platform::events;
    int window = 0, field = 0;
    EventTargetRef windowTarget = NewEventTargetForObject(TargetKind::window, &window);
    // The field's parent is the window, so a key the field declined would climb to the window and
    // then to the application.
    EventTargetRef fieldTarget = NewEventTargetForObject(TargetKind::control, &field, windowTarget);
    g_resolved = windowTarget;
    SetEventTargetResolver(ResolveToWindow);
    SetUserFocusEventTarget(fieldTarget);

    int clicks = 0, keys = 0, appKeys = 0;
    const EventTypeSpec click{kEventClassMouse, kEventMouseDown};
    const EventTypeSpec key{kEventClassKeyboard, kEventRawKeyDown};
    EventHandlerRef h1, h2, h3;
    InstallEventHandler(windowTarget, Count, 1, &click, &clicks, &h1);
    InstallEventHandler(fieldTarget, Count, 1, &key, &keys, &h2);
    InstallApplicationEventHandler(Count, 1, &key, &appKeys, &h3);

    EventRef down = MakeEvent(kEventClassMouse, kEventMouseDown);
    EventRef press = MakeEvent(kEventClassKeyboard, kEventRawKeyDown);
    // The click goes through the resolver to the window. For the key press the resolver gives
    // null, and it goes to the focused field.
    EXPECT_EQ(SendEventToEventTarget(down, GetEventDispatcherTarget()), noErr);
    EXPECT_EQ(SendEventToEventTarget(press, GetEventDispatcherTarget()), noErr);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keys, 1);
    // The field's handler answered, so the key did not climb to the application's handler.
    EXPECT_EQ(appKeys, 0);

    // The focus goes away with its target; keys then reach the application.
    DisposeEventTargetForObject(fieldTarget);
    EXPECT_EQ(GetUserFocusEventTarget(), GetApplicationEventTarget());
    EXPECT_EQ(SendEventToEventTarget(press, GetEventDispatcherTarget()), noErr);
    EXPECT_EQ(appKeys, 1);

    // The resolver still returns the window's target through g_resolved, so it is taken out before
    // that target is disposed of.
    SetEventTargetResolver(nullptr);
    RemoveEventHandler(h1);
    // h2 is missing here because it went with fieldTarget.
    RemoveEventHandler(h3);
    DisposeEventTargetForObject(windowTarget);
    ReleaseEvent(down);
    ReleaseEvent(press);
}

}  // namespace handler_chain_tests
