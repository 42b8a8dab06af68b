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
    if (Set("CARBON_HEADLESS"))
        why = "CARBON_HEADLESS is set";
    else if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else if (!ui::Display())
        why = "the display named by DISPLAY or WAYLAND_DISPLAY could not be opened";
    else
        return true;
    return false;
}

} // namespace twscan
