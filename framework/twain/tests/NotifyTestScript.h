// What the notification tests hand the test double of the source controller: an event of the
// script kind whose message points at one of these makes the double raise that notification
// while it processes the event, and write the TWAIN state afterwards.
#pragma once

#include "platform/events/MacEvents.h"

#include <cstdint>

struct NotifyTestScript {
    static constexpr EventKind kEventKind = 14; // claimed by the double as the driver's own
    uint32_t code = 0;
    void* data = nullptr;
    int32_t stateAfter = -1;
};

inline EventRecord ScriptEvent(NotifyTestScript& script)
{
    EventRecord event{};
    event.what = NotifyTestScript::kEventKind;
    event.message = reinterpret_cast<uintptr_t>(&script);
    return event;
}
