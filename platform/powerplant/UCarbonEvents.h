// Carbon event handlers of the class library that plain-function handler tables install.
#pragma once

#include "platform/events/CarbonEvents.h"

class UCarbonEvents {
public:
    // A mouse-moved handler: the current event dispatcher adjusts the cursor for the event's
    // position. The event goes on to the next handler (eventNotHandledErr).
    static OSStatus DoMouseMoved(EventHandlerCallRef inCallRef, EventRef inEvent, void* inUserData);
};
