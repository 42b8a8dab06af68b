// What the main section's input operations share: the capabilities they read, the window's
// pieces they reach, the deferred messages they post and the popups they set without their
// message coming back.
#pragma once

#include "framework/engine/CMessageSender.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/twain/TWAIN.h"

namespace advmain {

inline constexpr UInt32 kCapColorMode = 0x8001;
inline constexpr UInt32 kCapColorSetting = 0x8013;
inline constexpr UInt32 kCapScale = 0x801C;
inline constexpr UInt32 kCapColorSettingColour = 0x8020;
inline constexpr UInt32 kCapUnits = 0x8023;
inline constexpr UInt32 kCapHighBit = 0x8025;
inline constexpr UInt32 kCapColorSettingGrey = 0x802F;
inline constexpr UInt32 kCapFilmType = 0x8067;
inline constexpr UInt32 kCapFilmSize = 0x8068;
inline constexpr UInt32 kCapAutoGain = 0x8069;
inline constexpr UInt32 kCapSavedAutoGain = 0x806A;
inline constexpr UInt32 kCapThumbnailMode = 0x806D;
inline constexpr UInt32 kCapFlatbedColorMode = 0x8075;
inline constexpr UInt32 kCapColourFilmColorMode = 0x8076;
inline constexpr UInt32 kCapMonoFilmColorMode = 0x8077;
inline constexpr UInt32 kCapGainRatio = 0x807C;

// Deferred messages of the section and the window.
inline constexpr int32_t kMsgLivePreview = 2000;
inline constexpr int32_t kMsgThumbnailCheck = 2100;
inline constexpr int32_t kMsgChangeFilmType = 2200;
inline constexpr int32_t kMsgDummyProcessing = 2201;
inline constexpr int32_t kMsgImageChanged = 1000;
inline constexpr int32_t kMsgScaleChanged = 1010;
inline constexpr int32_t kMsgToneChanged = 1103;
inline constexpr int32_t kMsgBackLight = 1104;

inline UInt32 Cap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }
inline void SetCap(UInt32 inID, UInt32 inValue) { CCapMgr::SetCapValue(inID, inValue, kCapNoType); }
inline UInt32 Resolution() { return UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32)); }
inline void SetResolution(UInt32 inValue)
{
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, inValue, TWTY_UINT32);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, inValue, TWTY_UINT32);
}
inline bool OnFilm() { return Cap(ICAP_LIGHTPATH) == 1; }
inline bool FilmThumbnailMode() { return OnFilm() && Cap(kCapThumbnailMode) != 0; }
inline bool IsNegativeFilm(UInt32 inFilmType) { return inFilmType == 0 || inFilmType == 2; }

// The source is enabled (alerts are shown only then).
inline bool SourceShown()
{
    CIop* iop = CIop::GetIop();
    return iop && iop->GetState() != 0;
}

inline CLumivastUI* Window() { return CAdvMain::sMainUI; }
inline CImageView* PreviewView() { return Window() ? Window()->GetPreviewView() : nullptr; }
inline CPageAdvanced* Page() { return CAdvMain::sPageAdvanced; }
inline LPane* PagePane(PaneIDT inID) { return Page() ? Page()->FindPaneByID(inID) : nullptr; }
inline LPane* WindowPane(PaneIDT inID) { return Window() ? Window()->FindPaneByID(inID) : nullptr; }

inline CAdvTone* Tone() { return Page() ? Page()->GetAdvTone() : nullptr; }

// The default threshold as a whole number (negative as 0).
inline UInt32 DefaultThreshold()
{
    const auto value = SInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, TWTY_INT32));
    return value > 0 ? UInt32(value) : 0;
}

// The window holds a preview: its image, or a zoomed preview while zoomed in.
inline bool HasPreview()
{
    CLumivastUI* window = Window();
    if (!window)
        return false;
    CImageView* view = window->GetPreviewView();
    return window->GetPreviewImage() || (window->IsZoomInMode() && view && view->GetImage());
}

// The popup shows the position without broadcasting it.
inline void SetPopupQuietly(PaneIDT inID, long inIndex)
{
    LPane* pane = PagePane(inID);
    if (!pane)
        return;
    StStopBroadcaster quiet(dynamic_cast<LBroadcaster*>(pane));
    pane->SetValue(SInt32(inIndex));
}

inline void UpdateInfo(UInt32 inRow)
{
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->UpdateInfo(inRow);
}

inline void RemoveMessage(int32_t inMessage)
{
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->RemoveMessage(inMessage, 1);
}
inline void PostMessage(CMessageHandler* inHandler, int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->PostMessage(inHandler, inMessage, inParam1, inParam2, 0);
}
inline void SendMessage(CMessageHandler* inHandler, int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->SendMessage(inHandler, inMessage, inParam1, inParam2);
}
// At most one back-light recalculation stays queued, for now. Before the window is shown there
// is nothing to recalculate: its start-up asks once itself.
inline void RepostBackLight()
{
    if (!SourceShown())
        return;
    RemoveMessage(kMsgBackLight);
    PostMessage(Window(), kMsgBackLight, 0, 0);
}

}  // namespace advmain
