// Has the class library's pane draw the system control it owns, in place of the Control
// Manager's drawing; a tab control being tracked is left to the system unless its window asks
// for pane drawing (a non-zero user constant).
#pragma once

#include "platform/powerplant/LEventHandler.h"
#include "platform/ui/Controls.h"

class LPane;

class CLVControlHandler {
public:
    CLVControlHandler(LPane* inPane, ControlRef inControl);
    CLVControlHandler(const CLVControlHandler&) = delete;
    CLVControlHandler& operator=(const CLVControlHandler&) = delete;
    ~CLVControlHandler() = default;  // the handlers remove themselves

    LPane* GetPane() const { return mPane; }
    bool IsTracking() const { return mInTrack; }

protected:
    OSStatus ControlDraw(EventHandlerCallRef inCallRef, EventRef inEvent);
    OSStatus HandleTrackTabs(EventHandlerCallRef inCallRef, EventRef inEvent);

private:
    LPane* mPane;
    bool mInDraw = false;
    bool mInTrack = false;
    TEventHandler<CLVControlHandler> mDrawHandler;
    TEventHandler<CLVControlHandler> mTrackHandler;
};
