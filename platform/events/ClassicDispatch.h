// Input the event dispatcher target is sent outside WaitNextEvent (a long operation letting one
// event through) that no handler takes: WaitNextEvent would have handed it back as a classic
// record, so the application's classic event handling gets it instead (the class library's
// dispatcher registers itself here). Mouse, key, update and activate events only.
#pragma once

#include "platform/events/MacEvents.h"

namespace platform::events {

// Answers whether the record was handled; null removes the handler.
using ClassicInputProc = bool (*)(const EventRecord& record);
void SetClassicInputHandler(ClassicInputProc proc);

}  // namespace platform::events
