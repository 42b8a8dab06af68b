// The capability handlers the capability table attaches to its rows, and the scan-area
// functions several of them share. A handler sees the operation's TW_CAPABILITY record and the
// row's container around every client negotiation of its capability; it refuses a value by
// throwing a CTwException.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/twain/CCapability.h"
#include "framework/ui/toolkit/TRect.h"

#define KORVEX_CAP_HANDLER(name) bool name(EMsg phase, TW_CAPABILITY* cap, CCapability* capability)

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

// The largest scannable area at the current resolutions, in pixels from 0, 0.
void GetMaxScanArea(TRect<double>& area);
// The scan area (0x8016 to 0x8019) becomes the whole maximum area.
void SetDefaultScanArea();
// After the colour mode (0x8001) changed from previous: keeps the colour setting (0x8013) per
// colour class in 0x8020 (colour) and 0x802F (grey).
void UpdateColorSettingMode(EColorMode previous);

// The private capabilities the handlers keep in step.
enum : UInt32 {
    kCapColorModeId = 0x8001,
    kCapUIOff = 0x800A,
    kCapRemoveDust = 0x8012,
    kCapColorSetting = 0x8013,
    kCapSingleScan = 0x8015,
    kCapFrameTop = 0x8016,
    kCapFrameLeft = 0x8017,
    kCapFrameBottom = 0x8018,
    kCapFrameRight = 0x8019,
    kCapCalibEveryScan = 0x801B,
    kCapColorSettingColor = 0x8020,
    kCapColorSettingGray = 0x802F,
    kCapInputProfile = 0x802D,
    kCapOutputProfile = 0x802E,
    kCapFilmType = 0x8067,
    kCapFAUScanFrame = 0x8080,
    kCapNegaProfile = 0x8081,
    kCapPosiProfile = 0x8082,
    kCapMultiScan = 0x8414,
    kCapVora1 = 0x8415,
    kCapVora2 = 0x8416,
    kCapFilmModeId = 0x841A,
    kCapDoCalibration = 0x841B,
    kCapHighSpeedIf = 0x8421,
};
