#include "platform/ui/MouseTracking.h"

#include "platform/events/CarbonEvents.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/events/MacEvents.h"
#include "platform/events/UserInput.h"

namespace ui {
namespace {

Boolean IsMouseEvent(EventRef e, void*)
{
    return GetEventClass(e) == kEventClassMouse;
}

// The next mouse event, left in the queue. Scripted input has posted all it will, so an empty
// queue means the release; a live device is waited for, and asked for its button when it has
// been quiet a while (a release it never reported ends the tracking too).
EventRef NextMouseEvent()
{
    EventRef next = FindSpecificEventInQueue(GetMainEventQueue(), IsMouseEvent, nullptr);
    if (next || !platform::events::LiveInput())
        return next;
    static const EventTypeSpec kMouse[] = {{kEventClassMouse, kEventMouseDown},
                                           {kEventClassMouse, kEventMouseUp},
                                           {kEventClassMouse, kEventMouseMoved},
                                           {kEventClassMouse, kEventMouseDragged}};
    constexpr EventTimeout kQuiet = 0.25, kLastWait = 0.1;
    for (;;) {
        if (ReceiveNextEvent(4, kMouse, kQuiet, false, &next) == noErr)
            return next;
        if (!platform::events::DeviceButtonDown()) {
            ReceiveNextEvent(4, kMouse, kLastWait, false, &next);
            return next;
        }
    }
}

}  // namespace

Point TrackMouse(const std::function<void(Point global)>& moved)
{
    Point where{};
    GetGlobalMouse(&where);
    while (Button()) {
        EventRef next = NextMouseEvent();
        if (!next)
            break;  // nothing more will come: released here
        UInt32 kind = GetEventKind(next);
        if (kind != kEventMouseMoved && kind != kEventMouseDragged)
            break;  // the release (or another click) ends the tracking
        Point p = where;
        GetEventParameter(next, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof p, nullptr, &p);
        RemoveEventFromQueue(GetMainEventQueue(), next);
        where = p;
        events_test::SetMouseLocation(where);
        if (moved)
            moved(where);
    }
    EventRef next = FindSpecificEventInQueue(GetMainEventQueue(), IsMouseEvent, nullptr);
    if (next && GetEventKind(next) == kEventMouseUp) {
        Point p = where;
        GetEventParameter(next, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof p, nullptr, &p);
        where = p;
        WaitMouseUp();  // consumes the release
    }
    events_test::SetMouseLocation(where);
    events_test::SetButtonDown(false);
    if (moved)
        moved(where);
    return where;
}

}  // namespace ui
