// The capability handlers the capability table attaches to its rows. They live with the
// handler code; until a handler is linked in, its row's pointer is null and the capability
// answers from its container alone.
#pragma once

#include "framework/twain/CCapability.h"

#define KORVEX_CAP_HANDLER(name) \
    bool name(EMsg phase, TW_CAPABILITY* cap, CCapability* capability) \
        __attribute__((weak, visibility("hidden")))

KORVEX_CAP_HANDLER(HandleXferCount);
KORVEX_CAP_HANDLER(HandleBitDepth);
KORVEX_CAP_HANDLER(HandlePixelType);
KORVEX_CAP_HANDLER(HandleFrames);
KORVEX_CAP_HANDLER(HandleLightPath);
KORVEX_CAP_HANDLER(HandlePhysicalWidth);
KORVEX_CAP_HANDLER(HandlePhysicalHeight);
KORVEX_CAP_HANDLER(HandleResolution);
KORVEX_CAP_HANDLER(HandleDoseNotSupport);
KORVEX_CAP_HANDLER(HandleColorMatching);
KORVEX_CAP_HANDLER(HandleVora1);
KORVEX_CAP_HANDLER(HandleVora2);
KORVEX_CAP_HANDLER(HandleCMProfileFileName);
KORVEX_CAP_HANDLER(HandleFilmMode);
KORVEX_CAP_HANDLER(HandleDoCalibration);
KORVEX_CAP_HANDLER(HandleHighSpeedIf);
KORVEX_CAP_HANDLER(HandleCalibrationLess);

#undef KORVEX_CAP_HANDLER
