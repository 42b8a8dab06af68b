/*
 * Turns a Carbon mouse-moved event into a classic EventRecord, so that the current event
 * dispatcher can adjust the cursor from it.
 */
#include "platform/powerplant/UCarbonEvents.h"

#include "platform/events/MacEvents.h"
#include "platform/powerplant/LEventDispatcher.h"

OSStatus UCarbonEvents::DoMouseMoved(EventHandlerCallRef, EventRef inEvent, void*)
{
    LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher();
    if (!dispatcher || !inEvent)
        return eventNotHandledErr;
    EventRecord macEvent{};
    ConvertEventRefToEventRecord(inEvent, &macEvent);
    // The record of a mouse-moved event carries its position whatever its kind.
    Point where{};
    // If the parameter can't be read, the position that ConvertEventRefToEventRecord gave stays in
    // the record.
    if (GetEventParameter(inEvent, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) ==
        noErr)
        macEvent.where = where;
    dispatcher->AdjustCursor(macEvent);
    return eventNotHandledErr;
}
