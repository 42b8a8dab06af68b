// Input from a device: a display backend posts what the user does as the events the
// application reads, in the main queue, from any thread. While a device feeds the queue
// ("live" input), tracking loops wait for its next mouse event instead of taking an empty
// queue as the release.
#pragma once

#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"

namespace platform::events {

// kind: kEventMouseDown, ...Up, ...Moved or ...Dragged.
void PostUserMouse(UInt32 kind, Point where, UInt32 modifiers, UInt32 clickCount,
                   EventMouseButton button = kEventMouseButtonPrimary);
// kind: kEventRawKeyDown, ...Repeat or ...Up; charCode in Mac Roman, keyCode a Mac virtual key.
void PostUserKey(UInt32 kind, UInt8 charCode, UInt32 keyCode, UInt32 modifiers);
void PostUserModifiersChanged(UInt32 modifiers);
// The application gains (resume) or loses (suspend) the user's focus.
void PostApplicationActivation(bool activated);

// The device's mouse as it is now (global position, button); null ends live input. While it
// is set, GetMouse and GetGlobalMouse read it.
using DeviceMouseProc = bool (*)(Point* global, bool* buttonDown);
void SetDeviceMouse(DeviceMouseProc proc);
bool LiveInput();
// The device's button now; false when there is no device or it cannot tell.
bool DeviceButtonDown();

// Called at the start of every pass of the event loop on the client's threads (where timers
// fire; null removes it): the display shows what was drawn since the last pass.
using EventLoopPassHook = void (*)();
void SetEventLoopPassHook(EventLoopPassHook hook);

}  // namespace platform::events
