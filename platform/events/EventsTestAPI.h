// Scripted input for tests: mouse and key events go into the main queue as a device would put
// them there; the mouse position and button follow the events as the application consumes them,
// and can also be set directly.
#pragma once

#include "platform/events/MacEvents.h"

namespace events_test {

void PostMouseDown(Point where, UInt32 modifiers = 0, UInt32 clickCount = 1);
void PostMouseUp(Point where, UInt32 modifiers = 0);
void PostMouseMoved(Point where, UInt32 modifiers = 0);
void PostKeyDown(UInt8 charCode, UInt32 keyCode, UInt32 modifiers = 0);
void PostKeyRepeat(UInt8 charCode, UInt32 keyCode, UInt32 modifiers = 0);
void PostKeyUp(UInt8 charCode, UInt32 keyCode, UInt32 modifiers = 0);
void PostApplicationActivated(bool activated);

void SetMouseLocation(Point where);
void SetButtonDown(bool down);
void SetModifiers(UInt32 modifiers);
void SetKeyDown(UInt16 keyCode, bool down);
void SetDoubleClickTime(UInt32 ticks);
void SetCaretTime(UInt32 ticks);

// Empties the queue and returns the input state to its defaults (mouse at 0,0, button up, no
// keys, double-click time 30 ticks, caret time 32 ticks). Handlers and timers are left alone.
void Reset();

}  // namespace events_test
