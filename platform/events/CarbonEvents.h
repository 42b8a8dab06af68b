// Carbon Event Manager: events with typed parameters, handler stacks on event targets, the
// main event queue, event-loop timers. Nothing runs a loop of its own: events are handled and
// timers fire only while the client pumps (ReceiveNextEvent, RunCurrentEventLoop, WaitNextEvent).
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"
#include "platform/events/DescriptorTypes.h"

// Only a pointer to the allocator is needed, so a forward declaration spares clients the
// CoreFoundation headers.
struct __CFAllocator;
using CFAllocatorRef = const struct __CFAllocator*;

// Time in seconds since start-up, monotonic.
using EventTime = double;
using EventTimeout = EventTime;
using EventTimerInterval = EventTime;

// The unit is the second, so durations are built by multiplying: 20 * kEventDurationMillisecond is
// 0.02.
constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = kEventDurationSecond / 1000;
constexpr EventTime kEventDurationMicrosecond = kEventDurationSecond / 1000000;
constexpr EventTime kEventDurationNanosecond = kEventDurationSecond / 1000000000;
constexpr EventTime kEventDurationMinute = kEventDurationSecond * 60;
constexpr EventTime kEventDurationNoWait = 0.0;
// A marker, not a length of time. Test for a negative value before adding a time-out to the
// current time, or "forever" turns into a deadline one second in the past.
constexpr EventTime kEventDurationForever = -1.0;

// A tick is a sixtieth of a second: 90 ticks are 1.5 seconds.
constexpr EventTime TicksToEventTime(UInt32 ticks) { return EventTime(ticks) / 60.0; }
// Fractions of a tick are dropped, so 1.99 seconds give 119 ticks. Zero and negative times,
// kEventDurationForever among them, give 0, since converting a negative double to unsigned is
// undefined. The result must fit in 32 bits, which holds for about 828 days of seconds.
constexpr UInt32 EventTimeToTicks(EventTime t) { return t <= 0 ? 0 : UInt32(t * 60.0); }

// Each reference points to its own incomplete struct, so the compiler rejects a timer passed where
// a handler is expected, and clients cannot look inside or create one themselves.
struct OpaqueEventRef;
struct OpaqueEventTargetRef;
struct OpaqueEventHandlerRef;
struct OpaqueEventHandlerCallRef;
struct OpaqueEventQueueRef;
struct OpaqueEventLoopRef;
struct OpaqueEventLoopTimerRef;
using EventRef = OpaqueEventRef*;
using EventTargetRef = OpaqueEventTargetRef*;
using EventHandlerRef = OpaqueEventHandlerRef*;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
using EventQueueRef = OpaqueEventQueueRef*;
using EventLoopRef = OpaqueEventLoopRef*;
using EventLoopTimerRef = OpaqueEventLoopTimerRef*;

using EventParamName = OSType;
using EventParamType = OSType;
using EventAttributes = UInt32;
using EventPriority = SInt16;

// Attributes are bits to be combined and tested with a mask.
enum : EventAttributes { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 << 0 };
// Priorities are ordered by value, so a new level would have to keep that order.
enum : EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

// Only the pair names an event. Kinds are numbered afresh within a class: 1 is kEventMouseDown,
// kEventRawKeyDown and kEventWindowUpdate alike, so a handler that serves several classes must
// check the class before the kind.
struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

// Event classes.
enum : UInt32 {
    // Four-character codes are multi-character literals, whose value C++ leaves to the compiler.
    // The usual compilers put the first character in the high byte, making 'mous' 0x6D6F7573.
    kEventClassMouse = 'mous',
    kEventClassKeyboard = 'keyb',
    kEventClassTextInput = 'text',
    kEventClassApplication = 'appl',
    kEventClassAppleEvent = 'eppc',
    kEventClassMenu = 'menu',
    kEventClassWindow = 'wind',
    kEventClassControl = 'cntl',
    kEventClassCommand = 'cmds',
    kEventClassTablet = 'tblt',
    // The trailing space belongs to the code; without it the literal has three characters and
    // another value.
    kEventClassVolume = 'vol ',
    kEventClassAppearance = 'appm',
    kEventClassService = 'serv',
};

// Mouse events.
enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    // The jump from 2 to 5 is part of Carbon's numbering. Kinds are matched by value, so gaps here
    // and in the lists below must not be closed up.
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseEntered = 8,
    kEventMouseExited = 9,
    kEventMouseWheelMoved = 10,
};

// Keyboard events.
enum : UInt32 {
    kEventRawKeyDown = 1,
    // Auto-repeat has its own kind, so a handler registered only for kEventRawKeyDown sees the
    // first press and not the repeats.
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,
    kEventHotKeyPressed = 5,
    kEventHotKeyReleased = 6,
};

// Application events.
enum : UInt32 {
    kEventAppActivated = 1,
    kEventAppDeactivated = 2,
    kEventAppQuit = 3,
    kEventAppLaunchNotification = 4,
    kEventAppLaunched = 5,
    kEventAppTerminated = 6,
    kEventAppFrontSwitched = 7,
    kEventAppHidden = 107,
    kEventAppShown = 108,
};

// One kind serves all Apple events; their own class and ID travel as the parameters
// kEventParamAEEventClass and kEventParamAEEventID.
enum : UInt32 { kEventAppleEvent = 1 };

// Window events.
enum : UInt32 {
    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowGetClickActivation = 7,
    kEventWindowShowing = 22,
    kEventWindowHiding = 23,
    kEventWindowShown = 24,
    kEventWindowHidden = 25,
    kEventWindowBoundsChanging = 26,
    kEventWindowBoundsChanged = 27,
    kEventWindowResizeStarted = 28,
    kEventWindowResizeCompleted = 29,
    kEventWindowDragStarted = 30,
    kEventWindowDragCompleted = 31,
    kEventWindowClickDragRgn = 32,
    kEventWindowClickResizeRgn = 33,
    kEventWindowClickCollapseRgn = 34,
    kEventWindowClickCloseRgn = 35,
    kEventWindowClickZoomRgn = 36,
    kEventWindowClickContentRgn = 37,
    kEventWindowClickProxyIconRgn = 38,
    kEventWindowCursorChange = 40,
    kEventWindowClickToolbarButtonRgn = 41,
    kEventWindowClickStructureRgn = 42,
    kEventWindowCollapse = 66,
    kEventWindowCollapsed = 67,
    kEventWindowExpand = 69,
    kEventWindowExpanded = 70,
    // Close and Closed are separate kinds, as are the Collapse, Expand and Zoom pairs. A handler
    // gets only the kinds it is registered for, so one that needs both the request and the outcome
    // must list both.
    kEventWindowClose = 72,
    kEventWindowClosed = 73,
    kEventWindowZoom = 75,
    kEventWindowZoomed = 76,
    kEventWindowGetIdealSize = 80,
    kEventWindowGetMinimumSize = 81,
    kEventWindowGetMaximumSize = 82,
    kEventWindowHandleContentClick = 85,
    kEventWindowFocusAcquired = 200,
    kEventWindowFocusRelinquish = 201,
    // The kinds from 1000 up are the work of a window definition: drawing the frame, reporting
    // regions, hit testing, setting up and tearing down.
    kEventWindowDrawFrame = 1000,
    kEventWindowDrawPart = 1001,
    kEventWindowGetRegion = 1002,
    kEventWindowHitTest = 1003,
    kEventWindowInit = 1004,
    kEventWindowDispose = 1005,
};

// Control events.
enum : UInt32 {
    kEventControlHit = 1,
    kEventControlSimulateHit = 2,
    kEventControlHitTest = 3,
    kEventControlDraw = 4,
    kEventControlApplyBackground = 5,
    kEventControlApplyTextColor = 6,
    kEventControlSetFocusPart = 7,
    kEventControlGetFocusPart = 8,
    kEventControlActivate = 9,
    kEventControlDeactivate = 10,
    kEventControlSetCursor = 11,
    kEventControlContextualMenuClick = 12,
    kEventControlClick = 13,
    kEventControlTrack = 51,
    kEventControlGetScrollToHereStartPoint = 52,
    kEventControlGetIndicatorDragConstraint = 53,
    kEventControlIndicatorMoved = 54,
    kEventControlGhostingFinished = 55,
    kEventControlGetActionProcPart = 56,
    kEventControlGetPartRegion = 101,
    kEventControlGetPartBounds = 102,
    kEventControlSetData = 103,
    kEventControlGetData = 104,
    kEventControlValueFieldChanged = 151,
    kEventControlBoundsChanged = 154,
    kEventControlOwningWindowChanged = 159,
    kEventControlArbitraryMessage = 201,
    // As with windows, the kinds from 1000 up include the start and end of a control's life.
    kEventControlInitialize = 1000,
    kEventControlDispose = 1001,
    kEventControlGetOptimalBounds = 1003,
};

// In Carbon both kinds carry an HICommand as their direct object, so a handler reads
// kEventParamDirectObject as typeHICommand and looks at commandID.
enum : UInt32 { kEventCommandProcess = 1, kEventCommandUpdateStatus = 2 };

enum : UInt32 {
    kEventMenuBeginTracking = 1,
    kEventMenuEndTracking = 2,
    kEventMenuOpening = 5,
    kEventMenuClosed = 6,
    kEventMenuTargetItem = 7,
    kEventMenuMatchKey = 8,
    kEventMenuEnableItems = 9,
};

// Event parameter names.
enum : EventParamName {
    // The same code as the direct object of an Apple event. What it holds depends on the event's
    // class and kind, so check those before reading it.
    kEventParamDirectObject = '----',
    kEventParamPostTarget = 'ptrg',
    // Names, types and classes are separate sets that may share a code: 'wind' is this name,
    // typeWindowRef and kEventClassWindow. EventParamName and EventParamType are both aliases of
    // OSType, so the compiler does not notice when the two are swapped in a call.
    kEventParamWindowRef = 'wind',
    kEventParamControlRef = 'ctrl',
    kEventParamMenuRef = 'menu',
    kEventParamControlPart = 'cprt',
    kEventParamControlAction = 'caup',
    kEventParamWindowPartCode = 'wpar',
    kEventParamMouseLocation = 'mloc',
    kEventParamWindowMouseLocation = 'wmou',
    kEventParamMouseButton = 'mbtn',
    kEventParamClickCount = 'ccnt',
    kEventParamMouseWheelAxis = 'mwax',
    kEventParamMouseWheelDelta = 'mwdl',
    kEventParamMouseDelta = 'mdta',
    kEventParamMouseChord = 'chor',
    kEventParamKeyCode = 'kcod',
    kEventParamKeyMacCharCodes = 'kchr',
    kEventParamKeyModifiers = 'kmod',
    kEventParamKeyUnicodes = 'kuni',
    kEventParamKeyboardType = 'kbdt',
    kEventParamEventRef = 'evnt',
    kEventParamAEEventClass = 'evcl',
    kEventParamAEEventID = 'evid',
    kEventParamCurrentBounds = 'crct',
    kEventParamOriginalBounds = 'orct',
    kEventParamPreviousBounds = 'prct',
    kEventParamAttributes = 'attr',
    kEventParamRgnHandle = 'rgnh',
    kEventParamGrafPort = 'graf',
    kEventParamEnabled = 'enab',
    // Padded with a space to four characters, like 'vol '.
    kEventParamProcessID = 'psn ',
};

// Event parameter types beyond the descriptor types.
enum : EventParamType {
    // The type tells a reader how to interpret the stored bytes, so it has to match the size and
    // layout of the data handed to SetEventParameter.
    typeMouseButton = 'mbtn',
    typeMouseWheelAxis = 'mwax',
    typeEventRef = 'evrf',
    typeEventTargetRef = 'etrg',
    typeWindowRef = 'wind',
    typeControlRef = 'ctrl',
    typeMenuRef = 'menu',
    typeControlPartCode = 'cprt',
    typeControlActionUPP = 'caup',
    typeWindowPartCode = 'wpar',
    typeWindowRegionCode = 'wshp',
    typeHICommand = 'hcmd',
    typeGrafPtr = 'graf',
    typeQDRgnHandle = 'rgnh',
    typeEventHotKeyID = 'hkid',
    typeCGContextRef = 'cntx',
};

using EventMouseButton = UInt16;
// Buttons count from 1, which leaves 0 free to mean none. The value is a UInt16, so parameters
// pass sizeof(EventMouseButton), two bytes, not the size of an int.
enum : EventMouseButton { kEventMouseButtonPrimary = 1, kEventMouseButtonSecondary = 2, kEventMouseButtonTertiary = 3 };

// Passed as the raw bytes of a parameter, so sender and receiver must agree on the layout. With
// 64-bit pointers menuRef sits at offset 8 and the whole takes 24 bytes, the last of them padding.
struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        void* menuRef;
        UInt16 menuItemIndex;
    } menu;
};

// Handlers and timers. A UPP is the procedure itself here.
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                         void* inUserData);
using EventHandlerUPP = EventHandlerProcPtr;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef inTimer, void* inUserData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;

// Hands back the procedure pointer itself. Nothing is allocated, which is why the matching Dispose
// call has nothing to do; the pair lets Carbon sources build as they are.
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}
// The UPP comes last here, after the arguments it receives. It is called without a null check, so
// the caller must pass a real procedure; its status is returned as is.
inline OSStatus InvokeEventHandlerUPP(EventHandlerCallRef callRef, EventRef event, void* userData,
                                      EventHandlerUPP upp)
{
    return upp(callRef, event, userData);
}
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}
// A timer procedure returns nothing, so it has no way to report an error through this call.
inline void InvokeEventLoopTimerUPP(EventLoopTimerRef timer, void* userData, EventLoopTimerUPP upp)
{
    upp(timer, userData);
}

// Events.
OSStatus CreateEvent(CFAllocatorRef inAllocator, UInt32 inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef* outEvent);
// Follows the usual Carbon ownership rule: an event that was created, copied or retained is
// released once by whoever did so.
EventRef CopyEvent(EventRef inOther);
EventRef RetainEvent(EventRef inEvent);
// Gives up one reference; the event must not be used afterwards unless another reference is known
// to be held.
void ReleaseEvent(EventRef inEvent);
ItemCount GetEventRetainCount(EventRef inEvent);
UInt32 GetEventClass(EventRef inEvent);
UInt32 GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);
OSStatus SetEventTime(EventRef inEvent, EventTime inTime);
EventAttributes GetEventAttributes(EventRef inEvent);
// inDataPtr points at the value and inSize counts its bytes. A window reference is thus passed as
// the address of the variable that holds it, with the size of a pointer.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void* inDataPtr);
// Wildcard desiredType answers the stored type; another type is coerced between the basic
// scalar types. outData may be null to ask for type and size only; a short buffer gets the
// leading bytes and outActualSize the full size.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outData);
OSStatus RemoveEventParameter(EventRef inEvent, EventParamName inName);
Boolean IsUserCancelEventRef(EventRef event);

// Time.
EventTime GetCurrentEventTime();
EventTime GetLastUserEventTime();

// Targets and handlers.
EventTargetRef GetApplicationEventTarget();
// The usual destination in a client's own loop: an event pulled with ReceiveNextEvent is sent
// here, and from here it is routed to the target it belongs to.
EventTargetRef GetEventDispatcherTarget();
EventTargetRef GetUserFocusEventTarget();
// Handlers on a target form a stack, and the one installed last is asked first. By Carbon
// convention a handler answers eventNotHandledErr to let the event go on, and another result ends
// the search.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
// Differs from InstallEventHandler only in that the application target is filled in; the status
// and outRef come straight from that call.
inline OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, ItemCount numTypes,
                                               const EventTypeSpec* list, void* userData,
                                               EventHandlerRef* outRef)
{
    return InstallEventHandler(GetApplicationEventTarget(), handler, numTypes, list, userData, outRef);
}
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
// Changes the events an installed handler listens to without reinstalling it, so its place in the
// stack need not change.
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec* inList);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                     const EventTypeSpec* inList);
// For use inside a handler, with the call reference it was given. It runs the handlers further
// down and returns their status, so a handler can act before or after the standard behaviour. The
// reference is meaningless once the handler has returned.
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
// Runs the target's handlers directly and returns their result, whereas PostEventToQueue leaves
// the event for a later pass of the loop.
OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);

// Queue. There is one queue, the main queue; GetCurrentEventQueue answers it on every thread.
// Any thread may post; a post wakes a loop that waits.
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
// The queue keeps its own hold on the event, so the poster still releases the reference it got
// from CreateEvent.
OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority);
OSStatus RemoveEventFromQueue(EventQueueRef inQueue, EventRef inEvent);
Boolean IsEventInQueue(EventQueueRef inQueue, EventRef inEvent);
ItemCount GetNumEventsInQueue(EventQueueRef inQueue);
OSStatus FlushEventQueue(EventQueueRef inQueue);
OSStatus FlushEventsMatchingListFromQueue(EventQueueRef inQueue, ItemCount inNumTypes, const EventTypeSpec* inList);
// The comparator sees each candidate event along with inCompareData and answers true for those to
// be flushed.
OSStatus FlushSpecificEventsFromQueue(EventQueueRef inQueue, Boolean (*inComparator)(EventRef, void*),
                                      void* inCompareData);
// The event found stays in the queue and is not the caller's to release; retain it if it must
// outlive its place there.
EventRef FindSpecificEventInQueue(EventQueueRef inQueue, Boolean (*inComparator)(EventRef, void*),
                                  void* inCompareData);
// Unlike the Find call, this one retains the event for the caller, who must release it. The event
// also stays queued, so taking it out needs RemoveEventFromQueue as well.
EventRef AcquireFirstMatchingEventInQueue(EventQueueRef inQueue, ItemCount inNumTypes,
                                          const EventTypeSpec* inList, OptionBits inOptions);
Boolean CheckEventQueueForUserCancel();

// Loops. Timers fire, and a quit is seen, only inside ReceiveNextEvent, RunCurrentEventLoop and
// the classic WaitNextEvent/GetNextEvent.
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
// Waits for an event of one of the types (any event when inNumTypes is 0). A pulled event is
// the caller's to release; one left in the queue is not. eventLoopTimedOutErr, eventLoopQuitErr.
OSStatus ReceiveNextEvent(ItemCount inNumTypes, const EventTypeSpec* inList, EventTimeout inTimeout,
                          Boolean inPullEvent, EventRef* outEvent);
// Dispatches events and fires timers until the time-out (eventLoopTimedOutErr) or a quit
// (eventLoopQuitErr).
OSStatus RunCurrentEventLoop(EventTimeout inTimeout);
OSStatus QuitEventLoop(EventLoopRef inEventLoop);

// Timers. A fire delay or next fire time of kEventDurationForever (any negative value) parks
// the timer until it is given a time again; an interval of 0 makes a one-shot timer.
OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc,
                               void* inTimerData, EventLoopTimerRef* outTimer);
// inNextFire is a delay counted from now, not a point on the GetCurrentEventTime clock: 0.5 means
// half a second from this call.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);
// A one-shot timer that has fired still exists and can be given a new time, so it too needs this
// call when it is finished with.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
