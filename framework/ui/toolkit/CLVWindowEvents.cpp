#include "framework/ui/toolkit/CLVWindow.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/events/CarbonEvents.h"

void CLVWindow::ProcessEvent()
{
    StCurResAndSetLVResFile driverResources;
    EventRef event = nullptr;
    if (ReceiveNextEvent(0, nullptr, kEventDurationMillisecond, true, &event) != noErr)
        return;
    SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
}
