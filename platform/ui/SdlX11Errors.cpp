// Apart from the other display sources: the X headers name things the Mac headers name too.
#include "platform/ui/SdlX11Errors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstring>

namespace ui::sdl {

namespace {

XErrorHandler sNextHandler = nullptr;

int IgnoreWakeupToAGoneWindow(::Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return sNextHandler ? sNextHandler(display, error) : 0;
}

}  // namespace

void TolerateStaleWakeups()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0 || sNextHandler)
        return;
    sNextHandler = XSetErrorHandler(IgnoreWakeupToAGoneWindow);
}

}  // namespace ui::sdl
