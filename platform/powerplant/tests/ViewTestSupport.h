// Shared by the view tests: events handed to the class library's dispatcher the way an
// application's loop does, pixels of a window read back, and points of panes in global
// coordinates.
#pragma once

#include "PaneTestSupport.h"

#include "platform/powerplant/LEventDispatcher.h"

namespace viewtests {

using namespace panetests;

// A pixel of the window's port; {1, 2, 3} off it.
inline RGB PixelOf(LWindow* w, int h, int v)
{
    int width = 0, height = 0;
    auto rgb = qdtest::PortRGB(w->GetMacPort(), &width, &height);
    if (h < 0 || v < 0 || h >= width || v >= height)
        return RGB{1, 2, 3};
    const UInt8* p = &rgb[size_t((v * width + h) * 3)];
    return RGB{p[0], p[1], p[2]};
}

// The global point of a spot given in the pane's port coordinates offset from its frame.
inline Point GlobalOf(LPane* pane, int dh, int dv)
{
    Rect frame;
    pane->CalcPortFrameRect(frame);
    Point p{SInt16(frame.top + dv), SInt16(frame.left + dh)};
    pane->PortToGlobalPoint(p);
    return p;
}

// Every waiting event through the dispatcher.
inline void Dispatch(LEventDispatcher& dispatcher)
{
    EventRecord e;
    for (int i = 0; i < 200; ++i) {
        if (!WaitNextEvent(everyEvent, &e, 0, nullptr))
            break;
        if (e.what != nullEvent)
            dispatcher.DispatchEvent(e);
    }
}

inline void ClickAt(LEventDispatcher& dispatcher, Point global, UInt32 modifiers = 0)
{
    uitest::Click(global, modifiers);
    Dispatch(dispatcher);
}

inline void Key(LEventDispatcher& dispatcher, UInt8 ch, UInt32 modifiers = 0)
{
    uitest::PressKey(ch, uitest::KeyCodeFor(ch), modifiers);
    Dispatch(dispatcher);
}

// Draws what the window's update region holds.
inline void Update(LWindow* w)
{
    w->UpdatePort();
}

}  // namespace viewtests
