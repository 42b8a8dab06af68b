// errno values as File Manager result codes.
#pragma once

#include "platform/core/MacTypes.h"

namespace platform::files {

OSErr OSErrFromErrno(int error);

} // namespace platform::files
