#include "platform/ui/MouseTracking.h"

#include "platform/events/CarbonEvents.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/events/MacEvents.h"

namespace ui {
namespace {

Boolean IsMouseEvent(EventRef e, void*)
{
    return GetEventClass(e) == kEventClassMouse;
}

}  // namespace

Point TrackMouse(const std::function<void(Point global)>& moved)
{
    Point where{};
    GetGlobalMouse(&where);
    while (Button()) {
        EventRef next = FindSpecificEventInQueue(GetMainEventQueue(), IsMouseEvent, nullptr);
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
