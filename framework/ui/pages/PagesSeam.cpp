// The advanced page's sections' operations until they are built. What the page and the simple
// page ask of them writes the capabilities those operations write, with none of their other
// work:
// - image source, colour mode and resolution (W07, issue 70) set the light path, film type and
//   negative switch, the colour mode, the resolution, and show the choice on the section's
//   popup; the scale and other frames' units stay;
// - the output-size and purpose operations (W08, issue 71) select the menu position and keep
//   the ids; crops, units and the advanced output-size menu stay as they are;
// - the live preview of other film frames (W13, issue 76) does nothing;
// - the descreen and unsharp-mask switches (W09, issue 72) set their capabilities;
// - units, film and paper size and scale (W07, issue 70) set their capabilities;
// - crop geometry, multiple crop, size fields and proportions (W08, issue 71; W12, issue 75)
//   do nothing and refuse no value, but a crop placed for an output size lands on the view as
//   it is;
// - automatic tone (W07, issue 70) is not run.
// The ones marked weak are replaced by the real definitions as soon as those are linked.
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/BuiltInItems.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/twain/TWAIN.h"

#include <utility>

namespace {

constexpr UInt32 kCapColorMode = 0x8001;
constexpr UInt32 kCapFilmType = 0x8067;
constexpr UInt32 kCapDescreen = 0x8417;
constexpr UInt32 kCapUnsharp = 0x8418;
constexpr UInt32 kCapUnits = 0x8023;
constexpr UInt32 kCapScale = 0x801C;
constexpr UInt32 kCapFilmSize = 0x8068;

// The section's popup shows the position, without its message coming back.
void ShowPosition(PaneIDT inPaneID, long inIndex)
{
    LView* page = CAdvMain::sPageAdvanced;
    LPane* popup = page ? page->FindPaneByID(inPaneID) : nullptr;
    if (!popup)
        return;
    StStopBroadcaster quiet(dynamic_cast<LBroadcaster*>(popup));
    popup->SetValue(SInt32(inIndex));
}

}  // namespace

// ---- Image source, colour mode, resolution, units and scale (W07, issue 70).
void CAdvMain::OnImageSource(long inIndex, bool, unsigned char)
{
    if (!sImageSourceItems.HasPosition(SInt32(inIndex)))
        return;
    const UInt32 lightPath = sImageSourceItems.GetValue(SInt32(inIndex));
    ShowPosition('aIms', inIndex);
    CCapMgr::SetCapValue(ICAP_LIGHTPATH, lightPath, kCapNoType);
    if (lightPath == 1 && sFilmTypeItems.HasPosition(SInt32(inIndex - 1))) {
        const UInt32 filmType = sFilmTypeItems.GetValue(SInt32(inIndex - 1));
        CCapMgr::SetCapValue(kCapFilmType, filmType, kCapNoType);
        CCapMgr::SetCapValue(ICAP_AUTOBRIGHT, IsNegativeFilm(filmType) ? 1 : 0, kCapNoType);
    }
}
void CAdvMain::OnColorMode(long inIndex, unsigned char, unsigned char)
{
    if (!mColorModeItems->HasPosition(SInt32(inIndex)))
        return;
    ShowPosition('aCMd', inIndex);
    CCapMgr::SetCapValue(kCapColorMode, CapValue(mColorModeItems->GetValue(SInt32(inIndex))), kCapNoType);
}
void CAdvMain::StatusColorMode() {}
void CAdvMain::OnResolution(long inIndex, unsigned char)
{
    if (!mResolutionItems->HasPosition(SInt32(inIndex)))
        return;
    const UInt32 resolution = mResolutionItems->GetValue(SInt32(inIndex));
    ShowPosition('aRes', inIndex);
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, resolution, TWTY_UINT32);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, resolution, TWTY_UINT32);
}
void CAdvMain::ScaleAdjust(CImage*, unsigned char) {}
void CAdvMain::ApplyUnitsOtherImage() {}

// ---- Live preview of the other film frames (W13, issue 76).
void CAdvMain::ApplyLivePreviewOtherImage(unsigned char, unsigned char) {}

// ---- Crop geometry (W08, issue 71).
void CAdvMain::ResetSavedCrop() {}
void CAdvMain::SettingKeepProIcon(unsigned char) {}
void CAdvMain::ResetAGSetting(unsigned char, unsigned char) {}

// ---- Output-size and purpose items, proportions (W08, issue 71).
void CAdvMain::OnCommonOutputSizeItem(long inIndex, unsigned char, unsigned char, LPopupButton* inPurposeMenu,
                                      LPopupButton* inOutputMenu, unsigned char, unsigned char, unsigned char)
{
    CSimItem* purpose = mAdvPurposeItem;
    if (inPurposeMenu)
        purpose = CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(inPurposeMenu, inPurposeMenu->GetValue()));
    LPopupButton* outputMenu = inOutputMenu ? inOutputMenu : mOutputSizePopup;
    if (!outputMenu)
        return;
    if (inIndex == -1)
        inIndex = purpose ? purpose->GetIndex(kDefaultOutputSizeItemID) : 1;
    {
        StStopBroadcaster quiet(outputMenu);
        outputMenu->SetValue(SInt32(inIndex));
    }
    if (CSimItem* item = CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(outputMenu, SInt32(inIndex))))
        SetCurrentItemID(purpose ? purpose->GetItemID() : 0, item->GetItemID(), nullptr);
}
void CAdvMain::BuildPurposeItem(unsigned char, unsigned char, unsigned char, unsigned char, unsigned char) {}
void CAdvMain::SetCurrentItemID(UInt32 inPurposeID, UInt32 inOutputID, CImage* inImage)
{
    if (inPurposeID) {
        if (inImage)
            inImage->SetPurItemID(inPurposeID);
        mPurposeItemIDs[0] = inPurposeID;
    }
    if (inOutputID) {
        if (inImage)
            inImage->SetOutItemID(inOutputID, 0);
        mOutputSizeItemIDs[0] = inOutputID;
    }
}
void CAdvMain::GetCurrentItemID(UInt32* outPurposeID, UInt32* outOutputID, CImage* inImage)
{
    if (outPurposeID)
        *outPurposeID = inImage ? inImage->GetPurItemID() : mPurposeItemIDs[0];
    if (outOutputID)
        *outOutputID = inImage ? inImage->GetOutItemID() : mOutputSizeItemIDs[0];
}
void CAdvMain::ChangeToAdaptationItem()
{
    std::swap(mPurposeItemIDs[0], mPurposeItemIDs[1]);
    std::swap(mOutputSizeItemIDs[0], mOutputSizeItemIDs[1]);
}
void CAdvMain::CheckAndApplyOtherImage() {}
void CAdvMain::ApplyOtherImageforCustom() {}
void CAdvMain::OutSizeProportion() {}

// ---- The image-correction section (W09, issue 72).
CAdvImage::CAdvImage(CPageAdvanced*) {}
CAdvImage::~CAdvImage()
{
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->RemoveInfoProvider(this);
}
void CAdvImage::ListenToMessage(MessageT, void*) {}
void CAdvImage::HandleMessage(int32_t, uintptr_t, uintptr_t) {}
void CAdvImage::OnFilterDescreen(long inIndex, unsigned char)
{
    if (sOnOffItems.HasPosition(SInt32(inIndex)))
        CCapMgr::SetCapValue(kCapDescreen, sOnOffItems.GetValue(SInt32(inIndex)), kCapNoType);
}
void CAdvImage::OnFilterUnSharp(long inIndex, unsigned char, unsigned char)
{
    if (sOnOffItems.HasPosition(SInt32(inIndex)))
        CCapMgr::SetCapValue(kCapUnsharp, sOnOffItems.GetValue(SInt32(inIndex)), kCapNoType);
}

void CAdvMain::OnUnits(long inIndex)
{
    if (!sUnitsItems.HasPosition(SInt32(inIndex)))
        return;
    ShowPosition('aUnt', inIndex);
    CCapMgr::SetCapValue(kCapUnits, sUnitsItems.GetValue(SInt32(inIndex)), kCapNoType);
}
void CAdvMain::OnScaleArrow(long inScale, unsigned char, unsigned char)
{
    if (inScale > 0)
        CCapMgr::SetCapValue(kCapScale, UInt32(inScale), kCapNoType);
}
void CAdvMain::OnFilmSize(long inIndex, unsigned char)
{
    if (!sSupportedFilmSizeItems.HasPosition(SInt32(inIndex)))
        return;
    ShowPosition('aFSz', inIndex);
    CCapMgr::SetCapValue(kCapFilmSize, sSupportedFilmSizeItems.GetValue(SInt32(inIndex)), kCapNoType);
}
void CAdvMain::OnPaperSize(long inIndex, unsigned char, unsigned char, unsigned char, unsigned char)
{
    if (!mSupportedSizeItems->HasPosition(SInt32(inIndex)))
        return;
    ShowPosition('aPSz', inIndex);
    CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, mSupportedSizeItems->GetValue(SInt32(inIndex)), kCapNoType);
}
void CAdvMain::UpdateScaleValue(unsigned char) {}
bool CAdvMain::GetCurrentSwapMode(CImage*, short)
{
    const COutputSizeItem* item = ReturnAdvOutputSizeItem();
    return item && item->GetSwapMode();
}
void CAdvMain::DoLivePreview(CImageView*, unsigned char, unsigned char) {}
void CAdvMain::ExecuteReleaseCrop(CImageView*) {}
void CAdvMain::HandleFilmViewModeChanged() {}
void CAdvMain::HandleChangeFilmType(unsigned char, unsigned char) {}
void CAdvMain::HandleDummyImageProcessing() {}
void CAdvMain::OnMultipleCrop() {}
void CAdvMain::OnResetMultipleCrop() {}
void CAdvMain::OnEndMultiCrop() {}
void CAdvMain::OnAllCheck() {}
void CAdvMain::OnResetCheckAll() {}
void CAdvMain::OnSelectFocus() {}
void CAdvMain::OnAdvOutputSizeItem(long inIndex, unsigned char)
{
    OnCommonOutputSizeItem(inIndex, 1, 1, nullptr, mOutputSizePopup, 1, 0, 0);
}
void CAdvMain::OnKeepProportions(long, unsigned char, CImageView*) {}
void CAdvMain::OnRebuildOutputSizeMenu(void*) {}
void CAdvMain::OnMakeCustomOutputSizeItem() {}
void CAdvMain::OnCropChanging(const TRect<double>*) {}
void CAdvMain::ApplyKeepAspectImage() {}
__attribute__((weak)) void CAdvMain::SetCrop(COutputSizeItem*, const TRect<double>& inCrop, unsigned char inDraw,
                                             CImageView* inView, unsigned char)
{
    CImageView* view = inView ? inView : sMainUI ? sMainUI->GetPreviewView() : nullptr;
    if (view && sMainUI->IsAvailableCropMode())
        view->SetCropRect(inCrop, inDraw != 0);
}
__attribute__((weak)) void CAdvMain::ApplyStadProcessing(unsigned char, CImageView*, unsigned char, unsigned char) {}
void CAdvMain::GetPurposeItemIDAndUnits(UInt32*, UInt32* outUnits, CImage* inImage, unsigned char)
{
    if (outUnits && inImage)
        *outUnits = inImage->GetUnits();
}
bool CAdvMain::OnResolutionEdit(unsigned char) { return false; }
bool CAdvMain::OnScaleEdit(unsigned char, unsigned char) { return false; }
bool CAdvMain::OnPrintSizeEdit(PaneIDT, unsigned char) { return false; }
bool CAdvMain::OnImageSizeEdit(PaneIDT, unsigned char) { return false; }
