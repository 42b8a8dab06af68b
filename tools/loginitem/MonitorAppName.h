// Which items of the shared-libraries folder are the maker's scanner-button monitor application.
#pragma once

#include "platform/core/MacTypes.h"

namespace loginitem {

// The ending every copy of the monitor application carries in its name (length-prefixed).
extern const unsigned char kMonitorAppNameEnding[];

// True when the name (length-prefixed) ends with kMonitorAppNameEnding and has at least one
// character before it, as "Velmora_Quillorantine.app" does.
bool FitsMonitorAppName(ConstStr255Param name);

} // namespace loginitem
