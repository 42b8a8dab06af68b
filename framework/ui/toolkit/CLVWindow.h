// The base class of the driver's windows. Until the window class itself is built, this holds
// its static event pump, which long operations on the main thread call so that windows redraw
// and cancel buttons work.
#pragma once

class CLVWindow {
public:
    // With the driver's resource file current, takes at most one pending Carbon event (waiting
    // at most a millisecond) and sends it to the event dispatcher target.
    static void ProcessEvent();
};
