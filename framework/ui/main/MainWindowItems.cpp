// The purpose and output-size items of the page shown: its two menus, the items an image
// has, a menu item found by its item's id, the output-size choice applied again, and the page
// told when the custom sizes were edited.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CMessageSender.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/SCustomItemData.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/twain/TWAIN.h"

namespace {

// Each lookup answers for the mode in force: simple mode asks the simple page, advanced mode the
// main section of the advanced page, and a missing page gives null. GetOutputSizeItem builds on
// GetPurposeItem, and ResetOutputSizeItem uses both, comparing the size item before and after it
// applies a choice. DistinguishPurpose packs the outcome of an edit into one flags word and hands
// it to the page of the current mode.
constexpr int32_t kMessageSimpleCustomSizes = 3104;
constexpr int32_t kMessageAdvancedCustomSizes = 3105;

CAdvMain* AdvMainOf(CPageAdvanced* inPage) { return inPage ? inPage->GetAdvMain() : nullptr; }

}  // namespace

LPopupButton* CLumivastUI::GetPurposePopupMenuControl() const
{
    if (IsSimpleMode())
        return mPageSimple ? mPageSimple->GetSimPurposeMenuPtr() : nullptr;
    CAdvMain* main = AdvMainOf(mPageAdvanced);
    return main ? main->GetAdvPurposeMenuPtr() : nullptr;
}

LPopupButton* CLumivastUI::GetOutputSizePopupMenuControl() const
{
    if (IsSimpleMode())
        return mPageSimple ? mPageSimple->GetSimOutputSizeMenuPtr() : nullptr;
    CAdvMain* main = AdvMainOf(mPageAdvanced);
    return main ? main->GetAdvOutputSizeMenuPtr() : nullptr;
}

// Only the simple page is given the image; the advanced main section is asked without it. A
// nonzero inWithCustom passes a purpose that was found through AppendCustomOutputSizeItem before
// it is returned.
CPurposeItem* CLumivastUI::GetPurposeItem(CImage* inImage, unsigned char inWithCustom)
{
    CPurposeItem* purpose = nullptr;
    if (IsAdvancedMode()) {
        if (CAdvMain* main = AdvMainOf(mPageAdvanced))
            purpose = main->ReturnAdvPurposeSizeItem();
    } else if (mPageSimple) {
        purpose = mPageSimple->ReturnSimPurposeSizeItem(inImage);
    }
    if (purpose && inWithCustom)
        AppendCustomOutputSizeItem(purpose);
    return purpose;
}

// With an image, its own size id is looked up in the purpose, and an id that is not there gives
// null rather than the page's item. Without an image or a purpose the page's size item is the
// answer, so passing two nulls asks for what the page holds now.
COutputSizeItem* CLumivastUI::GetOutputSizeItem(CImage* inImage, CPurposeItem* inPurpose)
{
    CPurposeItem* purpose = inPurpose ? inPurpose : GetPurposeItem(inImage, 0);
    if (inImage && purpose) {
        const UInt32 id = inImage->GetOutItemID();
        // Id 0 is the menu's separators, never an image's size.
        if (id == 0)
            return nullptr;
        // Sub-items count from 1, and the cast passes over entries that are not output sizes.
        for (UInt32 i = 1; i <= purpose->GetSubItemCount(); ++i)
            if (auto* size = dynamic_cast<COutputSizeItem*>((*purpose->GetSubItems())[ArrayIndexT(i)]))
                if (size->GetItemID() == id)
                    return size;
        return nullptr;
    }
    if (IsSimpleMode())
        return mPageSimple ? mPageSimple->ReturnSimOutputSizeItem() : nullptr;
    CAdvMain* main = AdvMainOf(mPageAdvanced);
    return main ? main->ReturnAdvOutputSizeItem() : nullptr;
}

// Returns the 1-based position of the item with this id, or 0 when there is no popup, no menu or
// an empty one.
SInt32 CLumivastUI::FindItemFromSimID(LPane* inPopup, UInt32 inItemID)
{
    auto* popup = dynamic_cast<LPopupButton*>(inPopup);
    MenuRef menu = popup ? popup->GetMacMenuH() : nullptr;
    const SInt32 count = menu ? SInt32(CountMenuItems(menu)) : 0;
    if (count == 0)
        return 0;
    for (SInt32 i = 1; i <= count; ++i) {
        URefCon refCon = 0;
        ::GetMenuItemRefCon(menu, MenuItemIndex(i), &refCon);
        if (CSimItem* item = CSimItem::FromMenuRefCon(refCon); item && item->GetItemID() == inItemID)
            return i;
    }
    // With no match the last entry decides: in a menu of 5 the result is 6 if entry 5 carries a
    // reference value, and 0 if it carries none.
    URefCon last = 0;
    ::GetMenuItemRefCon(menu, MenuItemIndex(count), &last);
    return last ? count + 1 : 0;
}

SInt32 CLumivastUI::FindItemFromSimID(LView* inView, PaneIDT inPaneID, UInt32 inItemID)
{
    return FindItemFromSimID(inView ? inView->FindPaneByID(inPaneID) : nullptr, inItemID);
}

void CLumivastUI::ResetOutputSizeItem(unsigned char inToDefault, unsigned char inResetCrop,
                                      unsigned char inResolutionFlag, unsigned char inKeepResolution)
{
    LPopupButton* outputMenu = GetOutputSizePopupMenuControl();
    // The choice is applied through the advanced main section in either mode, so that section must
    // exist even while the simple page is shown.
    CAdvMain* main = AdvMainOf(mPageAdvanced);
    if (!outputMenu || outputMenu->GetValue() < 1 || !main)
        return;
    CPurposeItem* purpose = GetPurposeItem(nullptr, 0);
    // Resolution and pour type are read before the choice is applied, since they are needed
    // afterwards to see what it changed and to put the resolution back.
    const auto resolution = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    const COutputSizeItem* before = GetOutputSizeItem(nullptr, nullptr);
    const UInt32 pourBefore = before ? before->GetPourType() : 0;
    long position = outputMenu->GetValue();
    if (inToDefault)
        position = purpose ? purpose->GetIndex(kDefaultOutputSizeItemID) : 1;
    if (inToDefault || inResetCrop)
        ResetSavedSwapMode();
    main->OnCommonOutputSizeItem(position, inResetCrop, 0, GetPurposePopupMenuControl(), outputMenu, 1,
                                 inResolutionFlag, 0);
    const COutputSizeItem* after = GetOutputSizeItem(nullptr, nullptr);
    const UInt32 pourAfter = after ? after->GetPourType() : 0;
    // The earlier resolution returns only on request, in advanced mode, with the ratio not fixed,
    // and when the new size pours differently from the old one.
    if (inKeepResolution && !IsRatioFixedMode() && pourAfter != pourBefore && IsAdvancedMode()) {
        SetUpItemResolution(resolution);
        BuildItemResolution(0, nullptr);
    }
}

void CLumivastUI::DistinguishPurpose(const SCustomItemData* inData)
{
    // The low half: a size was saved and is current (its crop is placed anew); the high half:
    // something was saved (the purpose takes its custom sizes again).
    const bool saved = inData && inData->saved;
    // A saved size that is current gives 0x10001, a save with no current size 0x10000, and no data
    // or nothing saved 0. The message goes out even with 0.
    const uintptr_t flags = uintptr_t(saved && inData->currentItemID ? 1 : 0) + (uintptr_t(saved ? 1 : 0) << 16);
    CMessageHandler* handler = nullptr;
    int32_t message = kMessageAdvancedCustomSizes;
    if (IsSimpleMode()) {
        handler = mPageSimple;
        message = kMessageSimpleCustomSizes;
    } else {
        handler = AdvMainOf(mPageAdvanced);
    }
    if (!handler)
        return;
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->SendMessage(handler, message, flags, 0);
    else
        handler->HandleMessage(message, flags, 0);
}
