// An ICC profile's bytes from its description in a profile source, made with LittleCMS: a
// matrix and tone-curve profile for RGB, a table profile of a plain ink model for CMYK. The
// class, version and date are the source's (LittleCMS alone would write a version 4 display
// profile dated now), so a build makes the same bytes every time.
#pragma once

#include "tools/iccbuild/ProfileSource.h"

#include <vector>

namespace iccbuild {

// Throws std::runtime_error when LittleCMS cannot make or write the profile.
std::vector<uint8_t> BuildProfile(const ProfileSpec& spec);

} // namespace iccbuild
