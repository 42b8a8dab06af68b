// Whether the source's windows can show for --ui: a person needs a display to use them.
#pragma once

#include <string>

namespace twscan {

// False with the reason when the windows would only be drawn offscreen.
bool DesktopShowsWindows(std::string& why);

} // namespace twscan
