// The colour-profile record (640 bytes) that the capabilities store and the scanner object keeps
// for the final image's colour matching.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>

struct SCMMProfInfo {
    UInt8 name[64];  // the profile file's name (length-prefixed), in the ColorSync profiles folder
    UInt8 unused64[192];
    UInt8 description[256];  // length-prefixed
    UInt8 header[128];  // the profile header as ColorSync reports it, host order
};
static_assert(sizeof(SCMMProfInfo) == 640);
static_assert(offsetof(SCMMProfInfo, description) == 256);
static_assert(offsetof(SCMMProfInfo, header) == 512);
