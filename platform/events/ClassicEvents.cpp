// WaitNextEvent and its relatives over the Carbon queue.

#include "platform/events/ClassicDispatch.h"
#include "platform/events/EventInternals.h"

#include "platform/core/MacTime.h"

#include <chrono>

namespace platform::events {
namespace {

template <typename T>
bool Param(EventRef e, EventParamName name, EventParamType type, T& value)
{
    // The buffer size is exactly sizeof(T), and a parameter that is absent or cannot be coerced
    // leaves value untouched, so callers preload a default and may ignore the result.
    return GetEventParameter(e, name, type, nullptr, sizeof(T), nullptr, &value) == noErr;
}

// Kinds below 16 use the mask bit of their own number, so kind 1 tests bit 1 (value 2). The
// high-level kind has a mask bit that does not follow from its number and is tested separately;
// other kinds from 16 up match no mask.
bool InMask(EventMask mask, EventKind what)
{
    if (what == kHighLevelEvent)
        return (mask & highLevelEventMask) != 0;
    return what < 16 && (mask & (1u << what)) != 0;
}

// Classic records use btnState the inverted way: the bit is set while the button is up. Whatever
// the incoming modifiers say about it is dropped first.
EventModifiers ModifiersWithButton(UInt32 keyModifiers, bool buttonDown)
{
    return EventModifiers((keyModifiers & ~UInt32(btnState)) | (buttonDown ? 0 : btnState));
}

void NullEvent(EventRecord* record)
{
    record->what = nullEvent;
    record->message = 0;
    record->when = CurrentTicks();
    GetGlobalMouse(&record->where);
    record->modifiers = ModifiersWithButton(GetCurrentKeyModifiers(), Button());
}

bool IsMouseClick(EventRef e)
{
    return e->eventClass == kEventClassMouse && (e->kind == kEventMouseDown || e->kind == kEventMouseUp);
}

}  // namespace

UInt32 CurrentTicks() { return TickCount(); }

namespace {
// An event time in ticks of TickCount, which counts from the start of the process.
UInt32 TicksAt(EventTime when)
{
    // The two clocks have different origins, so the event's age is what gets converted. With 60
    // ticks a second, an event half a second old at tick 600 yields 570. A time in the future
    // gives the present tick, and one from before the process started gives 0 instead of wrapping
    // around.
    const UInt32 now = TickCount();
    const EventTime age = Now() - when;
    if (age <= 0)
        return now;
    const double ago = age * kTicksPerSecond;
    return ago >= now ? 0 : now - UInt32(ago);
}
}  // namespace

// Fills the record from a null event upward, so a field that a case does not set keeps the present
// mouse position, modifiers or zero. When the event has no classic form the answer is false and
// the record is a null event. The event itself is neither changed nor consumed, which lets the
// queue searches below call this as a test.
bool ToEventRecord(EventRef e, EventRecord* r, bool withMouseMoved)
{
    NullEvent(r);
    r->when = TicksAt(e->when);
    // The live modifier keys are only the fallback: if the event carries its own, they replace
    // these, so a key held when the event occurred still counts after a delay in the queue.
    UInt32 modifiers = GetCurrentKeyModifiers();
    Param(e, kEventParamKeyModifiers, typeUInt32, modifiers);
    switch (e->eventClass) {
    case kEventClassMouse: {
        Point where;
        if (Param(e, kEventParamMouseLocation, typeQDPoint, where))
            r->where = where;
        if (e->kind == kEventMouseDown || e->kind == kEventMouseUp) {
            r->what = e->kind == kEventMouseDown ? mouseDown : mouseUp;
            r->modifiers = ModifiersWithButton(modifiers, e->kind == kEventMouseDown);
            return true;
        }
        // Without withMouseMoved a move or drag has no classic form at all, so callers treat it
        // like any other event that only handlers understand.
        if ((e->kind == kEventMouseMoved || e->kind == kEventMouseDragged) && withMouseMoved) {
            r->what = osEvt;
            // Operating system events share one kind and are told apart by the top byte of the
            // message.
            r->message = uintptr_t(mouseMovedMessage) << 24;
            r->modifiers = ModifiersWithButton(modifiers, e->kind == kEventMouseDragged);
            return true;
        }
        break;
    }
    case kEventClassKeyboard: {
        if (e->kind != kEventRawKeyDown && e->kind != kEventRawKeyRepeat && e->kind != kEventRawKeyUp)
            break;
        UInt8 charCode = 0;
        UInt32 keyCode = 0;
        Param(e, kEventParamKeyMacCharCodes, typeChar, charCode);
        Param(e, kEventParamKeyCode, typeUInt32, keyCode);
        r->what = e->kind == kEventRawKeyDown ? keyDown : e->kind == kEventRawKeyRepeat ? autoKey : keyUp;
        // Key code in bits 8 to 15, character in bits 0 to 7: key code 0x35 with character 0x1B
        // gives 0x351B. A missing parameter counts as 0.
        r->message = ((keyCode & 0xFF) << 8) | charCode;
        r->modifiers = ModifiersWithButton(modifiers, Button());
        return true;
    }
    case kEventClassApplication:
        if (e->kind != kEventAppActivated && e->kind != kEventAppDeactivated)
            break;
        r->what = osEvt;
        r->message = (uintptr_t(suspendResumeMessage) << 24) | (e->kind == kEventAppActivated ? uintptr_t(resumeFlag) : 0u);
        return true;
    case kEventClassWindow: {
        // A click in a window part is the mouse-down it came from.
        if (e->kind >= kEventWindowClickDragRgn && e->kind <= kEventWindowClickStructureRgn) {
            Point where;
            if (!Param(e, kEventParamMouseLocation, typeQDPoint, where))
                break;
            r->what = mouseDown;
            r->where = where;
            r->modifiers = ModifiersWithButton(modifiers, true);
            return true;
        }
        void* window = nullptr;
        if (!Param(e, kEventParamDirectObject, typeWindowRef, window))
            break;
        if (e->kind == kEventWindowUpdate) {
            r->what = updateEvt;
            r->message = uintptr_t(window);
            return true;
        }
        if (e->kind == kEventWindowActivated || e->kind == kEventWindowDeactivated) {
            r->what = activateEvt;
            r->message = uintptr_t(window);
            // The same kind reports both directions, so activeFlag alone tells activation from
            // deactivation. It must be cleared before it is set conditionally.
            r->modifiers = EventModifiers((r->modifiers & ~UInt32(activeFlag)) | (e->kind == kEventWindowActivated ? UInt32(activeFlag) : 0u));
            return true;
        }
        break;
    }
    case kEventClassAppleEvent: {
        UInt32 aeClass = 0, aeID = 0;
        if (e->kind != kEventAppleEvent || !Param(e, kEventParamAEEventClass, typeType, aeClass))
            break;
        Param(e, kEventParamAEEventID, typeType, aeID);
        r->what = kHighLevelEvent;
        r->message = aeClass;
        // A high-level event carries its class in message and its ID split across the point, high
        // half in v and low half in h. An ID of 0x6F617070 becomes v 0x6F61 and h 0x7070, and a
        // receiver joins them again.
        r->where.v = SInt16(aeID >> 16);
        r->where.h = SInt16(aeID & 0xFFFF);
        return true;
    }
    default:
        break;
    }
    // Events that get here may have had their time changed to the event's own, so the record is
    // reset to a plain null event.
    NullEvent(r);
    return false;
}

}  // namespace platform::events

namespace platform::events {
namespace {

ClassicInputProc g_classicInput = nullptr;
// WaitNextEvent's own dispatches in progress: what they leave unhandled it returns itself.
int g_waitNextEventDispatches = 0;

bool IsClassicInput(EventKind what)
{
    switch (what) {
    case mouseDown: case mouseUp: case keyDown: case autoKey: case keyUp: case updateEvt: case activateEvt:
        return true;
    default:
        return false;
    }
}

}  // namespace

void SetClassicInputHandler(ClassicInputProc proc) { g_classicInput = proc; }

// Declines while WaitNextEvent is dispatching, because that call returns the unhandled record
// itself and the application would otherwise see the same event twice. The conversion runs before
// the kind test, which keeps operating system and high-level events away from the handler.
OSStatus OfferToClassicHandler(EventRef event)
{
    EventRecord record;
    if (!g_classicInput || g_waitNextEventDispatches > 0 || !ToEventRecord(event, &record, false) ||
        !IsClassicInput(record.what))
        return eventNotHandledErr;
    return g_classicInput(record) ? noErr : eventNotHandledErr;
}

}  // namespace platform::events

using namespace platform::events;

Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent)
{
    if (!outEvent)
        return false;
    if (!inEvent) {
        NullEvent(outEvent);
        return false;
    }
    return ToEventRecord(inEvent, outEvent, true);
}

// Takes events off the queue one at a time and offers each to the Carbon handlers first; only an
// event they leave unhandled, and that has a classic form, is returned. Handled events do not
// extend the wait, since the deadline is fixed at entry. When the pump ends without an event, the
// caller gets false and a null event. Of mouseRgn only its presence counts here: it turns on
// mouse-moved records.
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle mouseRgn)
{
    if (!theEvent)
        return false;
    const EventTime deadline = Now() + TicksToEventTime(sleep);
    const bool withMouseMoved = mouseRgn != nullptr;
    for (;;) {
        EventRef event = nullptr;
        OSStatus status = PumpUntil(
            deadline,
            [&](QueueState& queue) {
                event = queue.Find([&](EventRef e) {
                    // An event with a classic form that the mask excludes stays queued for a later
                    // call with a wider mask.
                    EventRecord r;
                    // Events without a classic form only go to their handlers.
                    return !ToEventRecord(e, &r, withMouseMoved) || InMask(eventMask, r.what);
                });
                if (event)
                    queue.Remove(event);
                return event != nullptr;
            },
            false);
        if (status != noErr)
            break;
        NoteEventConsumed(event);
        EventRecord record;
        // The record is made before dispatch because the event is released before the record is
        // used.
        const bool classic = ToEventRecord(event, &record, withMouseMoved);
        ++g_waitNextEventDispatches;
        const OSStatus handled = SendEventToEventTarget(event, GetEventDispatcherTarget());
        --g_waitNextEventDispatches;
        ReleaseEvent(event);
        if (classic && handled == eventNotHandledErr) {
            *theEvent = record;
            return true;
        }
    }
    NullEvent(theEvent);
    return false;
}

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent)
{
    return WaitNextEvent(eventMask, theEvent, 0, nullptr);
}

// Looks without removing or dispatching anything. Unlike WaitNextEvent it passes over events that
// have no classic form, and the search itself fills the record for the match.
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent)
{
    if (!theEvent)
        return false;
    std::lock_guard lock(LoopMutex());
    EventRecord record;
    EventRef found = Queue().Find(
        [&](EventRef e) { return ToEventRecord(e, &record, false) && InMask(eventMask, record.what); });
    if (found) {
        *theEvent = record;
        return true;
    }
    NullEvent(theEvent);
    return false;
}

// Walks the lanes from high to low priority. The stop mask is tested before the flush mask, so an
// event in both stays queued and ends the flush for all remaining lanes. Events without a classic
// form are skipped and remain.
void FlushEvents(EventMask whichMask, EventMask stopMask)
{
    std::vector<EventRef> flushed;
    {
        std::lock_guard lock(LoopMutex());
        bool stopped = false;
        for (int lane = kEventPriorityHigh; lane >= kEventPriorityLow && !stopped; --lane) {
            auto& events = Queue().lanes[lane];
            for (auto it = events.begin(); it != events.end();) {
                EventRecord r;
                if (!ToEventRecord(*it, &r, false)) {
                    ++it;
                    continue;
                }
                if (InMask(stopMask, r.what)) {
                    stopped = true;
                    break;
                }
                if (InMask(whichMask, r.what)) {
                    (*it)->queued = false;
                    flushed.push_back(*it);
                    it = events.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    // The references the queue held are dropped only after the loop mutex has been released.
    for (EventRef e : flushed)
        ReleaseEvent(e);
}

// A pressed button is not enough: a queued click means the button has changed since the press
// being tracked, so the present press may be a new one.
Boolean StillDown()
{
    if (!Button())
        return false;
    std::lock_guard lock(LoopMutex());
    return Queue().Find(IsMouseClick) == nullptr;
}

// When the press is over, the first queued mouse-up is also consumed so that it does not surface
// later as an event of its own. The answer is false even if none is queued.
Boolean WaitMouseUp()
{
    if (StillDown())
        return true;
    EventRef up = nullptr;
    {
        std::lock_guard lock(LoopMutex());
        up = Queue().Find([](EventRef e) { return e->eventClass == kEventClassMouse && e->kind == kEventMouseUp; });
        if (up)
            Queue().Remove(up);
    }
    if (up) {
        NoteEventConsumed(up);
        ReleaseEvent(up);
    }
    return false;
}

// Accepts Escape, or a period with the command key, on key-down and repeat but not on key-up.
// Missing parameters count as 0 and so never cancel.
Boolean IsUserCancelEventRef(EventRef event)
{
    if (!event || event->eventClass != kEventClassKeyboard ||
        (event->kind != kEventRawKeyDown && event->kind != kEventRawKeyRepeat))
        return false;
    UInt8 charCode = 0;
    UInt32 modifiers = 0;
    Param(event, kEventParamKeyMacCharCodes, typeChar, charCode);
    Param(event, kEventParamKeyModifiers, typeUInt32, modifiers);
    return charCode == kEscapeCharCode || (charCode == '.' && (modifiers & cmdKey));
}

// The cancelling key stays in the queue, so repeated calls keep answering true until something
// else removes it.
Boolean CheckEventQueueForUserCancel()
{
    std::lock_guard lock(LoopMutex());
    return Queue().Find([](EventRef e) { return IsUserCancelEventRef(e) != 0; }) != nullptr;
}
