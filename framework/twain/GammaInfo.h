// The gamma description of a scan without the user interface: the tone curves of the three
// channels, the automatic-tone curves, the monitor gamma and a flag. Made by
// MakeUIOffGammaInfo and read by SetDownloadGammaAndMasking.
#pragma once

#include "platform/core/MacTypes.h"

struct GammaInfo {
    UInt16* firstGamma[3] = {};   // red, green, blue
    UInt16* secondGamma[3] = {};  // red, green, blue
    double monitorGamma[4] = {};
    UInt8 flag = 0;
};
