// The pointer as the X server has it now. SDL's own global mouse state is a cache that the
// pointer's moves refresh only now and then, and while a button is held the window under the
// pointer may be moving with it, so the place inside the window is no help either. Apart from
// the other display sources: the X headers name things the Mac headers name too.
#include "platform/ui/SdlX11Pointer.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace ui::sdl {

bool QueryX11Pointer(SDL_Window* anyWindow, int* x, int* y, bool* buttonDown)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!anyWindow || !SDL_GetWindowWMInfo(anyWindow, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    ::Display* display = info.info.x11.display;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return false;
    *x = rootX;
    *y = rootY;
    *buttonDown = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
    return true;
}

}  // namespace ui::sdl
