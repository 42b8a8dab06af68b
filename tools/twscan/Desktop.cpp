#include "Desktop.h"

#include "platform/ui/DisplayBackend.h"

#include <cstdlib>

namespace twscan {

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool DesktopShowsWindows(std::string& why)
{
    // Asked for by name, the offscreen windows are what the caller wants (scripted runs).
    if (Set("CARBON_HEADLESS"))
        return true;
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else if (!ui::Display())
        why = "the display named by DISPLAY or WAYLAND_DISPLAY could not be opened";
    else
        return true;
    return false;
}

} // namespace twscan
