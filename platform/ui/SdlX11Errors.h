// The X errors the SDL backend lives through on X (nothing elsewhere).
#pragma once

namespace ui::sdl {

// Called once SDL's video is open: SDL wakes the display thread by an event sent to one of its
// windows over a second connection, and that window may be gone by the time the server reads
// the request. The BadWindow this answers is harmless, but Xlib's default handler ends the
// process on it. Every other error goes on to the handler that was in place.
void TolerateStaleWakeups();

}  // namespace ui::sdl
