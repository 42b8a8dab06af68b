// The multi-crop detector's settings: its parameter file (item 6 of STR# 16200 in the driver's
// Preferences folder, made when missing), read before every search and cut, as the user may
// have changed it.
#pragma once

#include "platform/core/MacTypes.h"

namespace multicrop {

// 0 when read; -43 when the file is missing or cannot be opened; the folder's error.
SInt16 ReadDetectorSettings();

} // namespace multicrop
