// The desktop display over SDL2: each visible window a borderless desktop window of its own,
// placed at its global position on the display's work area and stacked in the window list's
// order. Every SDL call runs on one thread of the display's own; callers hand it their work.
#pragma once

#include "platform/ui/DisplayBackend.h"

#include <memory>
#include <string>

namespace ui {

// Null, with the reason, when no display can be opened.
std::unique_ptr<DisplayBackend> OpenSdlDisplay(std::string* why);

}  // namespace ui
