// What the control state and the modes ask of the window at one moment: the light path and
// colour mode, the image of the tools, the preview's kind (multi-crop, zoomed, restored, film
// thumbnails) and the capabilities they read.
#pragma once

#include "framework/engine/CMessageSender.h"
#include "framework/engine/ColorModes.h"
#include "framework/twain/CCapMgr.h"
#include "platform/twain/TWAIN.h"

class CAdvMain;
class CImage;
class CLumivastUI;
class CPageAdvanced;

inline constexpr unsigned char kEmptyText[1] = {0};

// The advanced page's main section, null without the page.
CAdvMain* MainSectionOf(CPageAdvanced* inPage);

inline constexpr UInt32 kCapColorMode = 0x8001;
inline constexpr UInt32 kCapMirror = 0x8002;
inline constexpr UInt32 kCapNegaPosi = 0x8014;
inline constexpr UInt32 kCapPreviewCropType = 0x8032;  // 2: the crop keeps the item's ratio
inline constexpr UInt32 kCapRemoveDust = 0x8012;
inline constexpr UInt32 kCapColorSetting = 0x8013;
inline constexpr UInt32 kCapCalibrateEveryScan = 0x801B;
inline constexpr UInt32 kCapScalePercent = 0x801C;
inline constexpr UInt32 kCapHighQuality = 0x801F;
inline constexpr UInt32 kCapFilmType = 0x8067;
inline constexpr UInt32 kCapFilmAutoGradation = 0x8069;
inline constexpr UInt32 kCapFilmStored = 0x806A;
inline constexpr UInt32 kCapThumbnails = 0x806D;
inline constexpr UInt32 kCapDescreen = 0x8417;
inline constexpr UInt32 kCapUnsharp = 0x8418;
inline constexpr UInt32 kCapDeroD = 0x841D;
inline constexpr UInt32 kCapVuvuR = 0x841E;
inline constexpr UInt32 kCapBackLight = 0x8424;

inline UInt32 Cap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }

// A message delivered at once to every handler (nothing without a message queue).
inline void SendToAll(int32_t inMessage, uintptr_t inParam1 = 0, uintptr_t inParam2 = 0)
{
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->SendMessage(nullptr, inMessage, inParam1, inParam2);
}

struct SWindowState {
    bool film = false;        // the light path is the film unit
    bool thumbnails = false;  // film with one image view per frame
    bool stored = false;      // film with stored automatic-gradation data
    bool restored = false;    // a preview came back from the cache
    bool zoomed = false;
    bool multiCrop = false;
    bool emptyCrop = true;    // the preview view's crop
    EColorMode colorMode = kColorModeBlackWhite;
    CImage* image = nullptr;  // the image the tools act on
};

// inApplying: the applying pass counts multi-crop on the glass only.
SWindowState CurrentState(CLumivastUI& inWindow, bool inApplying);
