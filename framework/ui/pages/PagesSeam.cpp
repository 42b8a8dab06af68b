// The advanced page's sections' operations until they are built. What the page and the simple
// page ask of them writes the capabilities those operations write, with none of their other
// work:
// - the output-size and purpose operations (W08, issue 71) select the menu position and keep
//   the ids; crops, units and the advanced output-size menu stay as they are;
// - the crop fitted to the resolution, the crop size drawn and an item's scale corrected (W08,
//   issue 71) leave the crop and the fields as they are; the scale field shows while the
//   output size is the free size;
// - the live preview of other film frames and multiple crop (W13, issue 76) do nothing;
// - the descreen and unsharp-mask switches and the other corrections (W09, issue 72) set their
//   capabilities; the automatic gain's saved data and switch stay;
// - size fields and proportions (W08, issue 71) do nothing and refuse no value, but a crop
//   placed for an output size lands on the view as it is.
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

constexpr UInt32 kCapRemoveDust = 0x8012;
constexpr UInt32 kCapDescreen = 0x8417;
constexpr UInt32 kCapUnsharp = 0x8418;
constexpr UInt32 kCapDeroD = 0x841D;
constexpr UInt32 kCapVuvuR = 0x841E;
constexpr UInt32 kCapBackLight = 0x8424;

template <class T> void SetFromList(const TItem<T>& inList, long inIndex, UInt32 inCapability)
{
    if (inList.HasPosition(SInt32(inIndex)))
        CCapMgr::SetCapValue(inCapability, UInt32(inList.GetValue(SInt32(inIndex))), kCapNoType);
}

}  // namespace

// ---- Live preview of the other film frames (W13, issue 76).
void CAdvMain::ApplyLivePreviewOtherImage(unsigned char, unsigned char) {}

// ---- Crop geometry (W08, issue 71).
void CAdvMain::ResetSavedCrop() {}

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
void CAdvImage::OnRemoveDust(long inIndex, unsigned char) { SetFromList(sRemoveDustItems, inIndex, kCapRemoveDust); }
void CAdvImage::OnDeroD(long inIndex, unsigned char) { SetFromList(sDeroDTableItems, inIndex, kCapDeroD); }
void CAdvImage::OnVuvuR(long inIndex, unsigned char) { SetFromList(sVuvuRTableItems, inIndex, kCapVuvuR); }
void CAdvImage::OnBackLight(long inIndex, unsigned char) { SetFromList(sBackLightTableItems, inIndex, kCapBackLight); }
void CAdvImage::OnSaveAGData(unsigned char, unsigned char) {}
void CAdvImage::OnAutoGain(long, void*, unsigned char, unsigned char) {}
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

void CAdvMain::DoLivePreview(CImageView*, unsigned char, unsigned char) {}
void CAdvMain::ExecuteReleaseCrop(CImageView*) {}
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
void CAdvMain::GetPurposeItemIDAndUnits(UInt32*, UInt32* outUnits, CImage* inImage, unsigned char)
{
    if (outUnits && inImage)
        *outUnits = inImage->GetUnits();
}
bool CAdvMain::OnImageSizeEdit(PaneIDT, unsigned char) { return false; }

// ---- Crop geometry and size fields (W08, issue 71).
void CAdvMain::CorrectScale(COutputSizeItem*, CImageView*) {}
void CAdvMain::KeepProportions(unsigned char, CImageView*, long) {}
bool CAdvMain::IsDrawScaleMode()
{
    const COutputSizeItem* item = ReturnAdvOutputSizeItem();
    return !item || item->IsFreeCropItem();
}
