// Whether the source's windows can show for --ui: a person needs a display to use them.
#pragma once

#include <string>

namespace twscan {

// False with the reason when there is no display to show the windows on. With CARBON_HEADLESS
// set the windows are drawn offscreen by request (scripted runs), which is not refused.
bool DesktopShowsWindows(std::string& why);

} // namespace twscan
