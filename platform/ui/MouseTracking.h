// Tracking the mouse while its button is down: the moves queued before the release are taken
// in order, and the release ends the tracking. Headless, with the button down and no mouse
// event left to come, the mouse is taken as released where it is, so tracking always ends; with
// a live display the loop waits for the display's next mouse event (timers still fire).
#pragma once

#include "platform/core/MacTypes.h"

#include <functional>

namespace ui {

// Calls `moved` with each global mouse location while the button is held, then consumes the
// release and answers where it happened (global).
Point TrackMouse(const std::function<void(Point global)>& moved);

}  // namespace ui
