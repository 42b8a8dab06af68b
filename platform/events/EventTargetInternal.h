// The seam through which the window and control families attach their objects to the event
// system: each window and control owns an event target whose handlers run before those of its
// parent (a control's window, a window's application), and the dispatcher learns from them which
// target an event belongs to.
#pragma once

#include "platform/events/CarbonEvents.h"

namespace platform::events {

enum class TargetKind { application, dispatcher, window, control, menu, other };

// A new target for `object` (a WindowRef, ControlRef, ...). Unless given another parent, its
// parent is the application target. The owner disposes of it with the object; disposing removes
// its handlers, and a dispatch already running on it finishes safely.
EventTargetRef NewEventTargetForObject(TargetKind kind, void* object, EventTargetRef parent = nullptr);
void DisposeEventTargetForObject(EventTargetRef target);
OSStatus SetEventTargetParent(EventTargetRef target, EventTargetRef parent);
EventTargetRef GetEventTargetParent(EventTargetRef target);
TargetKind GetEventTargetKind(EventTargetRef target);
void* GetEventTargetObject(EventTargetRef target);
bool IsLiveEventTarget(EventTargetRef target);

// Keyboard events without a post target go to the focus target (the application when none).
void SetUserFocusEventTarget(EventTargetRef target);

// How the dispatcher finds the target of an event that names no kEventParamPostTarget: the
// window family installs a resolver (for instance by the event's window or mouse location).
// A resolver answering null leaves the event to the focus or application target.
using EventTargetResolver = EventTargetRef (*)(EventRef event);
void SetEventTargetResolver(EventTargetResolver resolver);

}  // namespace platform::events
