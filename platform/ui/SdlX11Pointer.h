// The X server's pointer, for the SDL backend on X (false elsewhere: the caller asks SDL).
#pragma once

#include <SDL.h>

namespace ui::sdl {

// Display coordinates; the window names the connection (any of ours).
bool QueryX11Pointer(SDL_Window* anyWindow, int* x, int* y, bool* buttonDown);

}  // namespace ui::sdl
