#include "framework/ui/toolkit/CLVWindow.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LEventDispatcher.h"

void CLVWindow::ProcessEvent()
{
    StCurResAndSetLVResFile driverResources;
    EventRef event = nullptr;
    if (ReceiveNextEvent(0, nullptr, kEventDurationMillisecond, true, &event) != noErr)
        return;
    const OSStatus status = SendEventToEventTarget(event, GetEventDispatcherTarget());
    // A click that no handler took (a window of plain panes, like a progress window and its
    // Cancel, has none of its own) goes to the windows as the driver's dispatcher hands clicks.
    if (status == eventNotHandledErr && GetEventClass(event) == kEventClassMouse && GetEventKind(event) == kEventMouseDown)
        if (LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher()) {
            EventRecord record{};
            if (ConvertEventRefToEventRecord(event, &record))
                dispatcher->DispatchEvent(record);
        }
    ReleaseEvent(event);
}
