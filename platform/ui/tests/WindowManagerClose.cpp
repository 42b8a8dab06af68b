// What a window manager sends when its close button is pressed, sent by hand (the virtual X
// server has no window manager). Apart from the Mac headers: X names the same things.
#include <X11/Xlib.h>

#include <string>

bool SendWindowManagerClose(const std::string& windowId)
{
    ::Display* x = XOpenDisplay(nullptr);
    if (!x)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = ::Window(std::stoul(windowId));
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(x, e.xclient.window, False, NoEventMask, &e) != 0;
    XCloseDisplay(x);
    return sent;
}
