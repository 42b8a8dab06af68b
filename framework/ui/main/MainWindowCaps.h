// What the scanning window's files share: the private capabilities it reads and writes by
// their role here (the handlers' own in framework/twain/CapHandlers.h), its numbered deferred
// messages, and the raw read of the capability store.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "platform/twain/TWAIN.h"

#include <cstdint>

namespace mainwindow {

enum : UInt32 {
    kCapColorMode = 0x8001,
    kCapMirror = 0x8002,
    kCapPreviewType = 0x800F,  // what the window does with the preview when it opens
    kCapAutoTone = 0x8010,
    kCapNegaPosi = 0x8014,
    kCapStadInForce = 0x801A,
    kCapCalibrateEveryScan = 0x801B,
    kCapScale = 0x801C,
    kCapHighQuality = 0x801F,
    kCapUnits = 0x8023,
    kCapSoundFile = 0x8026,
    kCapEndSound = 0x8027,
    kCapPreviewCropType = 0x8032,  // 2: the crop keeps the item's ratio
    kCapFilmAG = 0x8069,
    kCapFilmAGStored = 0x806A,
    kCapThumbnails = 0x806D,
    kCapOutputResolution = 0x8084,
    kCapDescreen = 0x8417,
    kCapUnsharp = 0x8418,
    kCapDeroD = 0x841D,
    kCapVuvuR = 0x841E,
    kCapBackLight = 0x8424,
};

enum : int32_t {
    kMsgImageChanged = 1000,
    kMsgPreviewAgain = 1001,
    kMsgImageChangedQuiet = 1103,
    kMsgCheckBackLight = 1104,
    kMsgBackLightChanged = 1105,
    kMsgRedrawToolbar = 1600,
    kMsgAdvancedUpdate = 2000,
    kMsgThumbnailCheck = 2100,
    kMsgMultiCropScan = 3102,
    kMsgMultiCropWait = 3103,
    kMsgWindowShown = 4001,
    kMsgCloseProgress = 11000,
};

// A capability's stored word (item type -1).
inline UInt32 Cap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }
inline EColorMode ColorMode() { return EColorMode(Cap(kCapColorModeId)); }
inline bool Film() { return Cap(ICAP_LIGHTPATH) == 1; }
inline bool ThumbnailMode() { return Film() && Cap(kCapThumbnails) != 0; }
// The source controller's program state is past its start (the limits and checks apply).
inline bool ProgramStarted()
{
    const CIop* iop = CIop::GetIop();
    return iop && iop->GetState() != kProgramStart;
}

}  // namespace mainwindow
