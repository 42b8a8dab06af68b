// The three menus of the simple page: an image source offers its purposes, a purpose its
// output sizes. Every choice is handed to the advanced page's sections; setting a menu from
// here does not come back as a message, and the information window's rows wait until the end.
#include "framework/ui/pages/CPageSimple.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/resources/MacResources.h"

#include <cstring>

namespace {

constexpr SInt16 kCustomSizeTexts = 17083;

// The text of a menu item (empty for none).
void ItemText(LPopupButton* inPopup, long inIndex, Str255 outText)
{
    outText[0] = 0;
    MenuRef menu = inPopup ? inPopup->GetMacMenuH() : nullptr;
    // Menu positions count from 1, so position 0, the result for an id the purpose does not hold,
    // leaves the text empty.
    if (menu && inIndex >= 1 && inIndex <= CountMenuItems(menu))
        GetMenuItemText(menu, MenuItemIndex(inIndex), outText);
}

bool SameText(const unsigned char* inA, const unsigned char* inB)
{
    // The length byte is compared along with the text, so strings of different lengths already
    // differ at byte 0; for a two-letter text three bytes are compared.
    return std::memcmp(inA, inB, size_t(inA[0]) + 1) == 0;
}

}  // namespace

// Adds the custom-size entry below the purpose's own sizes, so it has to run after BuildMenu has
// filled the menu. A menu without entries stays empty.
void CPageSimple::AppendCustomMenuItem(MenuRef inMenu)
{
    if (!inMenu || CountMenuItems(inMenu) < 1)
        return;
    Str255 text = {0};
    {
        StCurResAndSetLVResFile driverResources;
        GetIndString(text, kCustomSizeTexts, 1);
    }
    // AppendMenu reads some characters in its text as item commands, while SetMenuItemText takes
    // them literally. The item is therefore added under a placeholder and named afterwards.
    static const unsigned char kPlaceholder[] = "\x01X";
    AppendMenu(inMenu, kPlaceholder);
    SetMenuItemText(inMenu, CountMenuItems(inMenu), text);
}

// Applies a source from the top down: first the advanced page's source, then this page's purpose
// menu, then OnPurposeItem, which goes on to OnOutputSizeItem. The filters and the colour mode of
// the source follow once the purpose is settled.
void CPageSimple::OnImageSource(long inIndex, unsigned char inForced, unsigned char inRefresh)
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    StStopListener quiet(this);
    CAdvMain* main = AdvMain();
    if (!mImageSourcePopup || !main || !ItemAt(mImageSourcePopup, inIndex))
        return;
    long wanted = 0;
    SimpleToAdvanceIndex(inIndex, wanted);
    // Both values are positions in the advanced page's source menu. The advanced page is asked to
    // switch only when they differ, and advancedChanged also steers the filter and colour-mode
    // calls at the end.
    const long shownBefore = AdvancedImageSourceValue();
    const bool advancedChanged = shownBefore != wanted;
    if (advancedChanged) {
        main->OnImageSource(wanted, inForced != 0, 1);
        // Refused (the user kept the preview): the menu goes back to the source in force.
        if (!inForced && AdvancedImageSourceValue() != wanted) {
            // mImageSourceID has not been touched yet, so it still names the source in force.
            mImageSourcePopup->SetValue(ImageSourcePosition(mImageSourceID));
            return;
        }
    }
    mImageSourcePopup->SetValue(SInt32(inIndex));
    auto* source = dynamic_cast<CImageSourceItem*>(CurrentItem(mImageSourcePopup));
    if (!source)
        return;
    // Fetched before the purpose menu is rebuilt, so that the same purpose can be looked up again
    // under the new source.
    UInt32 purposeID = 0;
    main->GetCurrentItemID(&purposeID, nullptr, nullptr);

    const UInt32 newClass = source->GetItemID() & kItemRegionMask;
    // The comparison needs the previous id, so mImageSourceID may be overwritten only after
    // classChanged and kindChanged are known.
    const bool classChanged = newClass != (mImageSourceID & kItemRegionMask);
    bool kindChanged = false;
    if (classChanged) {
        main->ChangeToAdaptationItem();
        if (sMainUI)
            sMainUI->ResetSavedScale();
        if (newClass == kItemOnGlass)
            simplecaps::Set(simplecaps::kFilmSize, 0);
    } else if (newClass == kItemOnFilm) {
        // The exclusive or keeps the bits in which the two ids differ; masked, it tells a move
        // between positive and other film, with both sources on film.
        kindChanged = ((source->GetItemID() ^ mImageSourceID) & kItemPositiveFilm) != 0;
    }
    mImageSourceID = source->GetItemID();

    bool purposeMissing = false;
    if (mPurposePopup) {
        source->BuildMenu(mPurposePopup->GetMacMenuH(), 0);
        mPurposePopup->SetMenuMinMax();
    }
    // Position 0 means the new source does not offer the purpose; its default purpose is taken
    // instead, and the output size then falls back to the default too.
    SInt32 purposeIndex = source->GetIndex(purposeID);
    if (purposeIndex == 0) {
        purposeIndex = source->GetIndex(kDefaultPurposeItemID);
        purposeMissing = true;
    }
    if (mPurposePopup)
        mPurposePopup->Refresh();
    // A change between glass and film passes 1, 0, 1, 1: crop reset, no free crop kept, default
    // size, menu redrawn. Within one class and with the purpose found it passes 0, 1, 0, and the
    // redraw depends on kindChanged or inRefresh.
    OnPurposeItem(purposeIndex, classChanged, !classChanged, purposeMissing || classChanged,
                  classChanged || kindChanged || inRefresh, 1);

    // The film frame tables leave no room for several photos on film.
    if (CScanner::GetDeviceType(kDeviceTypeFilmFrameTables) && source->IsFilm()) {
        UUI::Hide(this, 'Sepl');
        UUI::Hide(this, 'MuPh');
    } else {
        UUI::Show(this, 'Sepl');
        UUI::Show(this, 'MuPh');
    }

    if (CAdvImage* image = AdvImage()) {
        // The filter calls take a position in sOnOffItems, not the value, so 1 or 0 is turned into
        // its position first.
        image->OnFilterUnSharp(sOnOffItems.GetIndex(source->IsUSM() ? 1 : 0), 0, advancedChanged);
        image->OnFilterDescreen(sOnOffItems.GetIndex(source->IsDescreen() ? 1 : 0), 0);
    }
    const SInt32 mode = main->GetColorModeItems()->GetIndex(SourceColorMode(*source));
    // A colour mode the advanced list does not hold has position 0 and is skipped, as is one that
    // is already shown.
    if (mode > 0 && mode != AdvancedColorModeValue())
        main->OnColorMode(mode, !advancedChanged, 0);
    main->StatusColorMode();
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->UpdateInfo('iSrc');
}

// Makes the purpose current, sets its resolution, rebuilds the output-size menu and picks a size
// in it, then passes that to OnOutputSizeItem. inResetCrop is only the caller's wish: a new
// purpose or a fallback size turns it on, and a move between free sizes turns it off last.
void CPageSimple::OnPurposeItem(long inIndex, unsigned char inResetCrop, unsigned char inKeepFreeCrop,
                                unsigned char inUseDefaultOutput, unsigned char inRefresh, unsigned char inAppendCustom)
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    StStopListener quiet(this);
    CAdvMain* main = AdvMain();
    if (!mPurposePopup || !mOutputSizePopup || !main)
        return;
    mPurposePopup->SetValue(SInt32(inIndex));
    auto* purpose = dynamic_cast<CPurposeItem*>(CurrentItem(mPurposePopup));
    if (!purpose)
        return;
    UInt32 currentPurpose = 0, currentOutput = 0;
    main->GetCurrentItemID(&currentPurpose, &currentOutput, nullptr);
    // What the output-size menu shows, before it is rebuilt, at the current size's position.
    const SInt32 oldPosition = purpose->GetIndex(currentOutput);
    CSimItem* oldItem = ItemAt(mOutputSizePopup, oldPosition);
    Str255 oldText = {0};
    ItemText(mOutputSizePopup, oldPosition, oldText);

    if (purpose->GetItemID() != currentPurpose)
        inResetCrop = 1;
    main->SetCurrentPurposeItemID(purpose->GetItemID());

    const UInt32 resolution = purpose->GetResolution();
    SInt32 resolutionIndex = main->GetResolutionItems()->GetIndex(resolution);
    // A resolution missing from the list has no position to select, so it is written straight to
    // both axes and OnResolution gets 0.
    if (resolutionIndex < 1) {
        CCapMgr::SetCapValue(ICAP_XRESOLUTION, resolution, TWTY_UINT32);
        CCapMgr::SetCapValue(ICAP_YRESOLUTION, resolution, TWTY_UINT32);
        resolutionIndex = 0;
    }
    main->OnResolution(resolutionIndex, 1);

    if (inAppendCustom && sMainUI)
        sMainUI->AppendCustomOutputSizeItem(purpose);
    MenuRef menu = mOutputSizePopup->GetMacMenuH();
    purpose->BuildMenu(menu, 0);
    if (purpose->IsSupportCustomMenu())
        AppendCustomMenuItem(menu);
    mOutputSizePopup->SetMenuMinMax();

    main->GetCurrentItemID(nullptr, &currentOutput, nullptr);
    SInt32 position = 0;
    // Position stays 0 when the default is asked for or when this purpose lacks the current size.
    // The default size is then used and the saved crop dropped.
    if (!inUseDefaultOutput)
        if (auto* size = dynamic_cast<COutputSizeItem*>(purpose->FindSubItem(currentOutput)))
            position = purpose->GetIndex(size->GetItemID());
    if (position == 0) {
        position = purpose->GetIndex(kDefaultOutputSizeItemID);
        inResetCrop = 1;
        main->ResetSavedCrop();
    }
    auto* newItem = dynamic_cast<COutputSizeItem*>(ItemAt(mOutputSizePopup, position));
    Str255 newText = {0};
    ItemText(mOutputSizePopup, position, newText);
    // The menu is redrawn only when its visible text changes or the caller insists.
    if (!SameText(oldText, newText) || inRefresh)
        mOutputSizePopup->Refresh();

    // From one free size to another the crop stays.
    if (inKeepFreeCrop) {
        auto* oldSize = dynamic_cast<COutputSizeItem*>(oldItem);
        // With no item at the old position, the size counts as free if the default size's position
        // in this purpose equals the old one.
        const bool oldFree = oldItem ? (oldSize && oldSize->IsFreeCropItem())
                                     : purpose->GetIndex(kDefaultOutputSizeItemID) == oldPosition;
        if (oldFree && newItem && newItem->IsFreeCropItem())
            inResetCrop = 0;
    }
    OnOutputSizeItem(position, inResetCrop, inRefresh);
}

// The last step of every choice on this page. The saved crop is dropped before the advanced page
// applies the size, and both menus go along so that it can find the purpose and size items.
void CPageSimple::OnOutputSizeItem(long inIndex, unsigned char inResetCrop, unsigned char inRefresh)
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    StStopListener quiet(this);
    CAdvMain* main = AdvMain();
    if (!main)
        return;
    if (inResetCrop)
        main->ResetSavedCrop();
    main->OnCommonOutputSizeItem(inIndex, inResetCrop, inRefresh, mPurposePopup, mOutputSizePopup, 0, 0, 0);
}

void CPageSimple::OnSwapAspectRatio()
{
    if (CAdvMain* main = AdvMain())
        main->OutSizeProportion();
}

void CPageSimple::OnMultiplePhoto()
{
    if (sMainUI)
        sMainUI->DoMultiplePhoto();
}
