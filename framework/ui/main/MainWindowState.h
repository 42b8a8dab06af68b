// What the control state and the modes ask of the window at one moment: the light path and
// colour mode, the image of the tools, the preview's kind (multi-crop, zoomed, restored, film
// thumbnails) and the capabilities they read.
#pragma once

#include "framework/engine/CMessageSender.h"
#include "framework/engine/ColorModes.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/ui/main/MainWindowCaps.h"
#include "platform/twain/TWAIN.h"

class CAdvMain;
class CImage;
class CLumivastUI;
class CPageAdvanced;

inline constexpr unsigned char kEmptyText[1] = {0};

// The advanced page's main section, null without the page.
CAdvMain* MainSectionOf(CPageAdvanced* inPage);

// The capabilities and their raw read are the window's (MainWindowCaps.h).
using mainwindow::Cap;
using mainwindow::kCapBackLight;
using mainwindow::kCapCalibrateEveryScan;
using mainwindow::kCapColorMode;
using mainwindow::kCapDeroD;
using mainwindow::kCapDescreen;
using mainwindow::kCapFilmAG;
using mainwindow::kCapFilmAGStored;
using mainwindow::kCapHighQuality;
using mainwindow::kCapMirror;
using mainwindow::kCapNegaPosi;
using mainwindow::kCapPreviewCropType;
using mainwindow::kCapScale;
using mainwindow::kCapThumbnails;
using mainwindow::kCapUnsharp;
using mainwindow::kCapVuvuR;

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
