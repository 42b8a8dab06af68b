// What the window asks the simple page about items: the menus brought to an image's purpose
// and output size, and the items and resolution an image has here.
#include "framework/ui/pages/CPageSimple.h"

#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LPopupButton.h"

namespace {

// A pop-up set from code: hidden while it changes, and silent.
void SelectQuietly(LPopupButton* inPopup, SInt32 inPosition)
{
    StHideItem hidden(inPopup);
    StStopBroadcaster quiet(inPopup);
    inPopup->SetValue(inPosition);
}

}  // namespace

// Gives the purpose to the image of every view that has one, then brings the menu into line with
// the first image. Without a first image nothing is changed.
void CPageSimple::ResetSimplePurposeItem(UInt32 inPurposeID)
{
    if (!sMainUI || !CurrentItem(mPurposePopup))
        return;
    CImageView* firstView = sMainUI->GetIndImageView(1);
    CImage* first = firstView ? firstView->GetImage() : nullptr;
    if (!first)
        return;
    for (SInt32 i = 1; i <= sMainUI->GetImageViewCount(); ++i)
        if (CImageView* view = sMainUI->GetIndImageView(i); view && view->GetImage())
            view->GetImage()->SetPurItemID(inPurposeID);
    {
        // The inner block ends these guards before UpdateControls and UpdatePort run below; inside
        // it those calls would come while updates are still held.
        StDisableUpdateControls noControls(sMainUI);
        StDisableUpdate noUpdates(sMainUI);
        if (CurrentItem(mPurposePopup)->GetItemID() != first->GetPurItemID()) {
            const SInt32 position = CLumivastUI::FindItemFromSimID(mPurposePopup, first->GetPurItemID());
            SelectQuietly(mPurposePopup, position);
            // SelectQuietly sends no message, so the work of a purpose choice is started by hand.
            // The flags keep the current size if the purpose offers it, let a free crop survive,
            // and force a redraw.
            OnPurposeItem(position, 0, 1, 0, 1, 1);
        }
    }
    sMainUI->UpdateControls();
    UUI::UpdatePort(this);
}

// Brings both menus to the image's stored ids. The purpose goes first because OnPurposeItem
// rebuilds the output-size menu in which the size is then looked up.
void CPageSimple::RefrectOutputSize(CImage* inImage)
{
    if (!sMainUI || !inImage || !CurrentItem(mPurposePopup))
        return;
    {
        StDisableUpdateControls noControls(sMainUI);
        StDisableUpdate noUpdates(sMainUI);
        bool purposeDiffered = false;
        if (CurrentItem(mPurposePopup)->GetItemID() != inImage->GetPurItemID()) {
            const SInt32 position = CLumivastUI::FindItemFromSimID(mPurposePopup, inImage->GetPurItemID());
            SelectQuietly(mPurposePopup, position);
            OnPurposeItem(position, 0, 1, 0, 1, 1);
            purposeDiffered = true;
        }
        if (CSimItem* size = CurrentItem(mOutputSizePopup); size && size->GetItemID() != inImage->GetOutItemID()) {
            const SInt32 position = CLumivastUI::FindItemFromSimID(mOutputSizePopup, inImage->GetOutItemID());
            SelectQuietly(mOutputSizePopup, position);
            // The size is applied only when the purpose changed as well; otherwise just the menu's
            // value moves and the crop and scale are not touched from here.
            if (purposeDiffered)
                OnOutputSizeItem(position, 0, 1);
        }
    }
    sMainUI->UpdateControls();
    UUI::UpdatePort(this);
}

// The image's own purpose is searched among the current source's items, which need not be the one
// the menu shows. Without an image or a match, the menu's purpose is the answer.
CPurposeItem* CPageSimple::ReturnSimPurposeSizeItem(CImage* inImage) const
{
    if (inImage)
        if (CSimItem* source = CurrentItem(mImageSourcePopup))
            if (auto* purpose = dynamic_cast<CPurposeItem*>(source->FindSubItem(inImage->GetPurItemID())))
                return purpose;
    return dynamic_cast<CPurposeItem*>(CurrentItem(mPurposePopup));
}

COutputSizeItem* CPageSimple::ReturnSimOutputSizeItem() const
{
    return dynamic_cast<COutputSizeItem*>(CurrentItem(mOutputSizePopup));
}

bool CPageSimple::UseFreeCropItem() const
{
    const COutputSizeItem* size = ReturnSimOutputSizeItem();
    return size && size->IsFreeCropItem();
}

// Tries the image's purpose, then the menu's current purpose, and gives the resolution capability
// only when neither yields a purpose item.
UInt32 CPageSimple::GetSimItemResolution(CImage* inImage) const
{
    const auto resolution = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    CSimItem* item = nullptr;
    if (inImage)
        item = ItemAt(mPurposePopup, CLumivastUI::FindItemFromSimID(mPurposePopup, inImage->GetPurItemID()));
    if (!item)
        item = CurrentItem(mPurposePopup);
    const auto* purpose = dynamic_cast<const CPurposeItem*>(item);
    return purpose ? purpose->GetResolution() : resolution;
}
