// The base class of the driver's windows. Until the window class itself is built, this holds
// its class-wide services: the event pump that long operations on the main thread call so that
// windows redraw and cancel buttons work, and the window groups of an enabled source.
#pragma once

class CLVWindow {
public:
    // With the driver's resource file current, takes at most one pending Carbon event (waiting
    // at most a millisecond) and sends it to the event dispatcher target.
    static void ProcessEvent();
    // Creates the driver's main and floating window groups (the source's enable).
    static void Initialize();
    // Clears the click-in-content flag (the source's disable).
    static void Terminate();
    // True while a click in a driver window's content is offered to the top commander's
    // attachments.
    static bool IsClickContent();
};
