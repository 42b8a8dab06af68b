/*
 * Checks the classic event calls from end to end: scripted input enters the main queue as Carbon
 * events, passes any installed handlers and comes out of WaitNextEvent as an EventRecord. The
 * tests follow what is taken, what is handed back and what stays queued, and how Button, GetMouse
 * and GetKeys change as events are consumed. Order matters throughout, since state moves when an
 * event is taken and not when it is posted. Handlers and the classic input handler are removed at
 * the end of the tests that install them, because they point at locals or shared data.
 */
#include "EventTestFixture.h"

#include "platform/events/ClassicDispatch.h"

#include <vector>

namespace {

// Records the character before deciding, so a tab shows up in the string and is still returned as
// not handled.
OSStatus TakeKeys(EventHandlerCallRef, EventRef event, void* data)
{
    UInt8 charCode = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &charCode);
    static_cast<std::string*>(data)->push_back(char(charCode));
    // Tab is left to the application, like the driver's key handler does.
    return charCode == '\t' ? eventNotHandledErr : OSStatus(noErr);
}

}  // namespace

using ClassicEvents = EventTest;

TEST_F(ClassicEvents, ScriptedClickAndKeysComeThroughWaitNextEvent)
{
    // Point lists v before h, so {10, 20} is v = 10 and h = 20.
    events_test::PostMouseDown({10, 20}, shiftKey);
    events_test::PostMouseUp({11, 21});
    events_test::PostKeyDown('a', 0x00, cmdKey);
    events_test::PostKeyRepeat('a', 0x00, cmdKey);

    EventRecord r;
    // 0xFBFF is everyEvent without highLevelEventMask (0xFFFF - 0x0400). A sleep of 0 returns at
    // once when nothing fits.
    ASSERT_TRUE(WaitNextEvent(0xFBFF, &r, 0, nullptr));
    EXPECT_EQ(r.what, mouseDown);
    EXPECT_EQ(r.where.v, 10);
    EXPECT_EQ(r.where.h, 20);
    EXPECT_EQ(r.modifiers & (shiftKey | btnState), shiftKey);  // btnState clear: the button is down
    // Button follows the consumed mouse-down, while the mouse-up is still queued; the two checks
    // here therefore differ.
    EXPECT_TRUE(Button());
    // The click is over as soon as its mouse-up waits in the queue.
    EXPECT_FALSE(StillDown());

    ASSERT_TRUE(WaitNextEvent(0xFBFF, &r, 0, nullptr));
    EXPECT_EQ(r.what, mouseUp);
    EXPECT_TRUE(r.modifiers & btnState);
    EXPECT_FALSE(Button());
    Point p;
    // Taking the mouse-up moved the stored position from {10, 20} to {11, 21}.
    GetMouse(&p);
    EXPECT_EQ(p.v, 11);
    EXPECT_EQ(p.h, 21);

    ASSERT_TRUE(WaitNextEvent(0xFBFF, &r, 0, nullptr));
    EXPECT_EQ(r.what, keyDown);
    EXPECT_EQ(r.message & charCodeMask, uintptr_t('a'));
    EXPECT_EQ(r.modifiers & cmdKey, cmdKey);
    ASSERT_TRUE(WaitNextEvent(0xFBFF, &r, 0, nullptr));
    EXPECT_EQ(r.what, autoKey);
    KeyMap keys;
    GetKeys(keys);
    // Key code 0 is bit 0 of byte 0. No key-up was posted, so the bit stays set after the repeat.
    EXPECT_TRUE(reinterpret_cast<const UInt8*>(keys)[0] & 1);  // key code 0 held

    EXPECT_FALSE(WaitNextEvent(0xFBFF, &r, 0, nullptr));
    EXPECT_EQ(r.what, nullEvent);
}

TEST_F(ClassicEvents, HandledEventsDoNotComeBackAndTheMaskLeavesEventsQueued)
{
    std::string taken;
    const EventTypeSpec keyDownSpec{kEventClassKeyboard, kEventRawKeyDown};
    EventHandlerRef handler;
    // Registered for raw key-downs alone, so the click below never reaches TakeKeys.
    InstallApplicationEventHandler(TakeKeys, 1, &keyDownSpec, &taken, &handler);
    events_test::PostKeyDown('x', 7);
    events_test::PostKeyDown('\t', 48);
    events_test::PostMouseDown({1, 1});

    EventRecord r;
    // Only key events wanted: the handler takes 'x', the tab comes back, the click waits.
    ASSERT_TRUE(WaitNextEvent(keyDownMask, &r, 0, nullptr));
    EXPECT_EQ(r.what, keyDown);
    // The key code sits in bits 8 to 15 above the character: 48 << 8 is 0x3000, and with the tab
    // (9) the message is 0x3009.
    EXPECT_EQ(r.message, (uintptr_t(48) << 8) | '\t');
    EXPECT_EQ(taken, "x\t");
    EXPECT_FALSE(WaitNextEvent(keyDownMask, &r, 0, nullptr));
    EXPECT_TRUE(EventAvail(mDownMask, &r));
    EXPECT_EQ(r.what, mouseDown);
    // Still one event: the key mask passed over the click, and EventAvail looked at it without
    // removing it.
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
    RemoveEventHandler(handler);
}

namespace {
// At namespace scope because NoteClassic is a plain function with no data pointer; each phase of
// the test clears it first.
std::vector<EventKind> sClassicTaken;
// The return value says whether the application took the event. False for a key-up makes the send
// report eventNotHandledErr.
bool NoteClassic(const EventRecord& r)
{
    sClassicTaken.push_back(r.what);
    return r.what != keyUp;  // a key-up the application leaves
}
}  // namespace

// Input a long operation lets through to the dispatcher target, and no handler takes, goes to
// the application's classic handling; WaitNextEvent hands back what its own dispatch leaves.
TEST_F(ClassicEvents, UnhandledInputSentToTheDispatcherGoesToTheClassicHandler)
{
    sClassicTaken.clear();
    platform::events::SetClassicInputHandler(NoteClassic);
    std::string taken;
    const EventTypeSpec keyDownSpec{kEventClassKeyboard, kEventRawKeyDown};
    EventHandlerRef handler;
    InstallApplicationEventHandler(TakeKeys, 1, &keyDownSpec, &taken, &handler);
    events_test::PostKeyDown('x', 7);   // a handler takes it
    events_test::PostMouseDown({1, 1});
    events_test::PostKeyUp('x', 7);
    EventRef e = MakeEvent('lvCS', 'ShMg');  // no classic form
    // Low priority keeps it behind the standard-priority input, so its result comes last in the
    // list below.
    PostEventToQueue(GetMainEventQueue(), e, kEventPriorityLow);
    ReleaseEvent(e);
    std::vector<OSStatus> results;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &e) == noErr) {
        results.push_back(SendEventToEventTarget(e, GetEventDispatcherTarget()));
        ReleaseEvent(e);
    }
    EXPECT_EQ(taken, "x");
    EXPECT_EQ(sClassicTaken, (std::vector<EventKind>{mouseDown, keyUp}));
    // In order: 'x' taken by TakeKeys, the click taken by NoteClassic, the key-up refused by
    // NoteClassic, and the private event, which was never offered to it.
    EXPECT_EQ(results, (std::vector<OSStatus>{noErr, noErr, eventNotHandledErr, eventNotHandledErr}));

    sClassicTaken.clear();
    events_test::PostMouseDown({1, 1});
    EventRecord r;
    ASSERT_TRUE(WaitNextEvent(0xFBFF, &r, 0, nullptr));
    EXPECT_EQ(r.what, mouseDown);
    // The event came back to the caller, so passing it to the classic handler as well would have
    // handled it twice.
    EXPECT_TRUE(sClassicTaken.empty());
    platform::events::SetClassicInputHandler(nullptr);
    RemoveEventHandler(handler);
}

namespace {
OSStatus CountPrivate(EventHandlerCallRef, EventRef, void* data)
{
    ++*static_cast<int*>(data);
    return noErr;
}
}  // namespace

TEST_F(ClassicEvents, EventsWithoutClassicFormAreDispatchedByWaitNextEvent)
{
    int shown = 0;
    const EventTypeSpec spec{'lvCS', 'ShMg'};
    EventHandlerRef handler;
    InstallApplicationEventHandler(CountPrivate, 1, &spec, &shown, &handler);
    EventRef e = MakeEvent('lvCS', 'ShMg');
    PostEventToQueue(GetMainEventQueue(), e, kEventPriorityHigh);
    ReleaseEvent(e);
    EventRecord r;
    // False although an event was processed: the handler took it, and it has no classic form to
    // return.
    EXPECT_FALSE(WaitNextEvent(0xFBFF, &r, 0, nullptr));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
    RemoveEventHandler(handler);
}

TEST_F(ClassicEvents, FlushEventsStopsAtTheStopMask)
{
    events_test::PostMouseDown({1, 1});
    events_test::PostKeyDown('a', 0);
    events_test::PostMouseDown({2, 2});
    events_test::PostKeyUp('a', 0);
    events_test::PostMouseDown({3, 3});
    // The queue holds down, key-down, down, key-up, down. The first two mouse-downs go, the
    // key-down stays because it is not in whichMask, and the key-up ends the scan before the click
    // at {3, 3}.
    FlushEvents(mDownMask, keyUpMask);
    EventRecord r;
    ASSERT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_EQ(r.what, keyDown);
    ASSERT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_EQ(r.what, keyUp);
    ASSERT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_EQ(r.what, mouseDown);
    EXPECT_EQ(r.where.v, 3);
    // A stop mask of 0 matches no event, so the whole queue is emptied.
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}

TEST_F(ClassicEvents, ConversionOfCarbonEvents)
{
    EventRecord r;
    struct Case {
        UInt32 cls, kind;
        EventKind what;
        uintptr_t message;
    };
    // The top byte of an osEvt message tells the kinds apart: resume is 0x01000001, suspend
    // 0x01000000 and mouse-moved 0xFA000000. The last row expects a null event and a false result.
    const Case cases[] = {
        {kEventClassApplication, kEventAppActivated, osEvt, (uintptr_t(suspendResumeMessage) << 24) | resumeFlag},
        {kEventClassApplication, kEventAppDeactivated, osEvt, uintptr_t(suspendResumeMessage) << 24},
        {kEventClassMouse, kEventMouseMoved, osEvt, uintptr_t(mouseMovedMessage) << 24},
        {'lvCS', 'ShMg', nullEvent, 0},
    };
    for (const Case& c : cases) {
        EventRef e = MakeEvent(c.cls, c.kind);
        EXPECT_EQ(ConvertEventRefToEventRecord(e, &r), c.what != nullEvent);
        EXPECT_EQ(r.what, c.what);
        EXPECT_EQ(r.message, c.message);
        ReleaseEvent(e);
    }
    int window = 0;
    // Any address will do as the window, since the check compares the pointer value alone.
    void* windowRef = &window;
    EventRef update = MakeEvent(kEventClassWindow, kEventWindowUpdate);
    SetEventParameter(update, kEventParamDirectObject, typeWindowRef, sizeof windowRef, &windowRef);
    EXPECT_TRUE(ConvertEventRefToEventRecord(update, &r));
    EXPECT_EQ(r.what, updateEvt);
    EXPECT_EQ(r.message, uintptr_t(windowRef));
    ReleaseEvent(update);
}

TEST_F(ClassicEvents, MouseButtonAndTimesFollowTheScript)
{
    EXPECT_EQ(GetDblTime(), 30u);
    EXPECT_EQ(GetCaretTime(), 32u);
    events_test::SetDoubleClickTime(20);
    EXPECT_EQ(GetDblTime(), 20u);
    events_test::SetButtonDown(true);
    events_test::SetMouseLocation({50, 60});
    // The button is set directly and no mouse-up is queued, which is what StillDown and
    // WaitMouseUp look for.
    EXPECT_TRUE(StillDown());
    EXPECT_TRUE(WaitMouseUp());
    events_test::PostMouseUp({51, 61});
    EXPECT_FALSE(StillDown());
    EXPECT_FALSE(WaitMouseUp());  // takes the mouse-up
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
    // Taking the mouse-up cleared the button that SetButtonDown had set.
    EXPECT_FALSE(Button());
    events_test::SetModifiers(optionKey);
    EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(optionKey));
    EventRecord r;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &r, 0, nullptr));
    EXPECT_EQ(r.where.v, 51);
    // A null event still carries the current state: the position of the consumed mouse-up, and
    // optionKey with btnState (0x880) because the button is up.
    EXPECT_EQ(r.modifiers, optionKey | btnState);
}

TEST_F(ClassicEvents, UserCancelKeys)
{
    EXPECT_FALSE(CheckEventQueueForUserCancel());
    events_test::PostKeyDown('.', 47, cmdKey);
    EXPECT_TRUE(CheckEventQueueForUserCancel());
    // Clears the queue and the modifiers, so the command key of the first case cannot leak into
    // the plain period that follows.
    events_test::Reset();
    events_test::PostKeyDown('.', 47);
    EXPECT_FALSE(CheckEventQueueForUserCancel());
    events_test::PostKeyDown(kEscapeCharCode, 53);
    EXPECT_TRUE(CheckEventQueueForUserCancel());
}
