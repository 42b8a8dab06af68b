// Only the name's ending counts: letters of the ending spread through a longer name
// ("a_bQuillorantine.app") are another item, and launching it for every user would let anyone
// who can name a file there run it at each login.
#include "tools/loginitem/MonitorAppName.h"

#include <cstring>

namespace loginitem {

const unsigned char kMonitorAppNameEnding[] = "\x12_Quillorantine.app";
static_assert(sizeof kMonitorAppNameEnding == 18 + 2, "length byte, 18 characters, NUL");

bool FitsMonitorAppName(ConstStr255Param name)
{
    if (!name)
        return false;
    const size_t length = name[0];
    const size_t ending = kMonitorAppNameEnding[0];
    if (length <= ending)
        return false;
    return std::memcmp(name + 1 + (length - ending), kMonitorAppNameEnding + 1, ending) == 0;
}

} // namespace loginitem
