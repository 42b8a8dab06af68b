// What the multi-scan object's files share: the capabilities it reads and writes, the codes
// of its runs and the source controller it works through.
#pragma once

#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/CIop.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"

namespace multicaps {

enum : UInt32 {
    kColorMode = kCapColorModeId,  // 0x8001
    kMirror = 0x8002,
    kUIOff = kCapUIOff,            // 0x800A
    kRemoveDust = kCapRemoveDust,  // 0x8012 (3 = off)
    kColorSetting = kCapColorSetting,
    kNegaPosi = 0x8014,
    kSingleScan = kCapSingleScan,
    kFrameTop = kCapFrameTop,
    kFrameLeft = kCapFrameLeft,
    kFrameBottom = kCapFrameBottom,
    kFrameRight = kCapFrameRight,
    kStadProcessing = 0x801A,
    kScale = 0x801C,
    kWhiteFrame = 0x801E,
    kMultiResolution = 0x8021,
    kMultiDescreen = 0x8022,
    kInputResolution = 0x8084,
    kMultiScanMode = kCapMultiScan,  // 0x8414
    kFilterDescreen = 0x8417,
    kFilterUnsharp = 0x8418,
    kDeroD = 0x841D,
    kVuvuR = 0x841E,
    kBackLight = 0x8424,
};

inline bool Film() { return caps::U32(ICAP_LIGHTPATH) != TWLP_REFLECTIVE; }
inline bool UIOff() { return caps::U32(kUIOff) != 0; }
inline bool MultiOn() { return caps::U32(kMultiScanMode) != 0; }
inline void SetMultiOn(bool on) { caps::SetRaw(kMultiScanMode, on ? 1 : 0); }
inline EColorMode ColorMode() { return EColorMode(caps::U32(kColorMode)); }
inline SInt16 XferCount() { return SInt16(CCapMgr::GetCapValue(CAP_XFERCOUNT, TWTY_INT16)); }
inline void SetXferCount(SInt32 count) { CCapMgr::SetCapValue(CAP_XFERCOUNT, CapValue(UInt32(count)), TWTY_INT16); }

// The default of ICAP_THRESHOLD as an unsigned integer (negative values 0).
UInt32 ThresholdDefault();

// The code a memory transfer answers for a cancel, and the driver's codes of a run.
inline constexpr SInt16 kXferCancelled = TWRC_CANCEL;
inline constexpr SInt16 kNothingUsable = -20005;
inline constexpr SInt16 kImageMemory = -20013;
inline constexpr SInt16 kNothingFound = -20015;

// The Memory Manager's error of a failed allocation, -108 when it names none.
inline SInt16 MemoryError()
{
    const OSErr err = MemError();
    return err != noErr ? err : SInt16(memFullErr);
}

} // namespace multicaps
