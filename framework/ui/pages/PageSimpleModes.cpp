// Entering and leaving the simple mode: the advanced mode's switches, colour mode and light
// path are remembered on the way in and given back on the way out. Also the image source the
// advanced settings stand for, the multiple-photo wizard's result, and a colour mode set from
// outside.
#include "framework/ui/pages/CPageSimple.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "platform/powerplant/LPopupButton.h"

namespace {

// Without a CIop the program counts as not started, so callers need no null check of their own
// before they leave.
bool ProgramStateIsZero()
{
    CIop* iop = CIop::GetIop();
    return !iop || iop->GetState() == kProgramStart;
}

}  // namespace

// Black and white is tested before grey, and a source that is neither is 24-bit colour.
EColorMode CPageSimple::SourceColorMode(const CImageSourceItem& inSource)
{
    if (inSource.IsBW())
        return kColorModeBlackWhite;
    return inSource.IsGray() ? kColorModeGray8 : kColorModeColor24;
}

UInt32 CPageSimple::GetDefaultPurposeItemID() { return kDefaultPurposeItemID; }

UInt32 CPageSimple::GetDefaultOutputSizeItemID() { return kDefaultOutputSizeItemID; }

// Translates the capabilities into a source id. The film kind is consulted only on light path 1;
// every other light path gives the photo source, whatever the colour mode.
UInt32 CPageSimple::GetSourceItemFromAdvToSim()
{
    if (simplecaps::Get(simplecaps::kLightPath) == 1)
        return simplecaps::Get(simplecaps::kNegativeFilm) != 0 ? kImageSourceNegative : kImageSourcePositive;
    return kImageSourcePhoto;
}

// The advanced menu lists the film kinds as consecutive entries from the film position on, so the
// two positions are added less 1. With film at position 2 and the wanted kind at 2, the result is
// 3; on glass kind is 1 and the source position stands. An item that does not exist leaves 0.
void CPageSimple::SimpleToAdvanceIndex(long inIndex, long& outAdvancedIndex) const
{
    outAdvancedIndex = 0;
    const CSimItem* item = ItemAt(mImageSourcePopup, inIndex);
    if (!item)
        return;
    const UInt32 id = item->GetItemID();
    const bool film = (id & kItemRegionMask) == kItemOnFilm;
    const bool positive = (id & kItemFilmKindMask) == kItemPositiveFilm;
    const SInt32 source = sImageSourceItems.GetIndex(film ? 1 : 0);
    const SInt32 kind = film ? sFilmTypeItems.GetIndex(positive ? 1 : 0) : 1;
    outAdvancedIndex = source + kind - 1;
}

// With inFromAdvanced set, the advanced settings are saved and the source is derived from them;
// otherwise the fields and mImageSourceID stay as they were. A nonzero inIndex overrides the
// remembered source.
void CPageSimple::EnterSimpleMode(unsigned char inFromAdvanced, UInt32 inIndex)
{
    if (ProgramStateIsZero())
        return;
    if (inFromAdvanced) {
        if (CScanner::GetDeviceType(kDeviceTypeFilmUnit)) {
            CIop* iop = CIop::GetIop();
            CScanner* scanner = iop ? iop->GetScanner() : nullptr;
            // The lamp has to suit the light path and film type before anything is saved. A
            // missing scanner counts as success; any other nonzero result is shown and ends the
            // entry with the saved fields unchanged.
            const SInt16 result =
                scanner ? scanner->ChangeTheLamp(simplecaps::Get(simplecaps::kLightPath) != 0,
                                                 simplecaps::Get(simplecaps::kFilmType), 1)
                        : SInt16(0);
            if (result != 0) {
                ShowMessage(result, nullptr, false, true);
                CIop::SetExitDriverFlag(0);
                return;
            }
        }
        // These must be read before OnImageSource below, which sets descreen, unsharp and colour
        // mode to the values of the simple source.
        mDescreen = UInt8(simplecaps::Get(simplecaps::kDescreen));
        mUnsharp = UInt8(simplecaps::Get(simplecaps::kUnsharp));
        mColorMode = simplecaps::Get(simplecaps::kColorMode);
        mLightPath = simplecaps::Get(simplecaps::kLightPath);
        mImageSourceID = GetSourceItemFromAdvToSim();
    }
    if (mImageSourceID == 0)
        mImageSourceID = kImageSourcePhoto;
    SInt32 index = SInt32(inIndex) != 0 ? SInt32(inIndex) : ImageSourcePosition(mImageSourceID);
    // A film source the film unit cannot serve has no menu item: the glass.
    if (index == 0)
        index = ImageSourcePosition(kImageSourcePhoto);
    CAdvMain* main = AdvMain();
    // Not forced, so the advanced page may refuse the source; OnImageSource then puts the menu
    // back itself.
    OnImageSource(index, 0, 0);
    if (!main)
        return;
    main->CheckAndApplyOtherImage();
    // The size is asked for only now, since OnImageSource has just rebuilt the menus.
    if (const COutputSizeItem* size = ReturnSimOutputSizeItem(); size && size->IsFreeCropItem())
        main->ScaleAdjust(nullptr, 1);
    main->ApplyLivePreviewOtherImage(0, 1);
    main->ApplyUnitsOtherImage();
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->UpdateInfo('iSrc');
}

// Puts back what EnterSimpleMode saved, through the advanced sections where they exist. It returns
// 1 on every path, also when there was nothing to restore.
UInt8 CPageSimple::LeaveSimpleMode()
{
    if (ProgramStateIsZero())
        return 1;
    const UInt32 lightPath = simplecaps::Get(simplecaps::kLightPath);
    // Entered on glass and left on film: the remembered colour mode goes to the flatbed's own
    // capability, because the mode chosen below applies to film.
    if (lightPath == 1 && mLightPath == 0)
        simplecaps::Set(simplecaps::kFlatbedColorMode, mColorMode);
    // A switch the advanced mode never gave (a record written there, or a damaged one) has no
    // position: the setting in force stays.
    if (CAdvImage* image = AdvImage()) {
        if (const SInt32 descreen = sOnOffItems.GetIndex(mDescreen); descreen > 0)
            image->OnFilterDescreen(descreen, 0);
        if (const SInt32 unsharp = sOnOffItems.GetIndex(mUnsharp); unsharp > 0)
            image->OnFilterUnSharp(unsharp, 0, 0);
    }
    if (sMainUI) {
        sMainUI->GetSavedSwapMode();
        sMainUI->SetSavedScale(UInt16(simplecaps::Get(simplecaps::kScale)));
    }
    CAdvMain* main = AdvMain();
    if (!main)
        return 1;
    // The remembered mode counts only if it is kColorModeColor8Extra and the light path is 0; in
    // all other cases 24-bit colour is selected.
    const EColorMode mode =
        lightPath == 0 && mColorMode == kColorModeColor8Extra ? kColorModeColor8Extra : kColorModeColor24;
    SInt32 index = main->GetColorModeItems()->GetIndex(mode);
    // A list without that mode gives position 0, and its first entry is used.
    if (index < 1)
        index = 1;
    main->OnColorMode(index, 0, 0);
    main->BuildPurposeItem(0, 1, 0, 0, 0);
    main->ApplyUnitsOtherImage();
    return 1;
}

// Maps the wizard's light path, film type and colour mode to a source id. On light path 1 the
// colour mode is ignored. A combination that matches nothing leaves id 0, and EnterSimpleMode then
// falls back to the remembered source.
void CPageSimple::DoApplyMultiSetting(const SMultiParam& inParam)
{
    UInt32 id = 0;
    if (inParam.lightPath == 1) {
        if (inParam.filmType == 0)
            id = kImageSourceNegative;
        else if (inParam.filmType == 1)
            id = kImageSourcePositive;
    } else if (inParam.colorMode == kColorModeGray8) {
        id = kImageSourceGray;
    } else if (inParam.colorMode == kColorModeColor24) {
        id = kImageSourcePhoto;
    } else if (inParam.colorMode == kColorModeBlackWhite) {
        id = kImageSourceBlackWhite;
    }
    StDisableErr quiet;
    EnterSimpleMode(0, id ? UInt32(ImageSourcePosition(id)) : 0);
}

// Reapplies the remembered source after matching it to the advanced colour mode. The source is
// forced here, so OnImageSource skips its check for a refusal.
void CPageSimple::InitializeSetting()
{
    if (!sMainUI || !sMainUI->IsSimpleMode())
        return;
    auto* item = dynamic_cast<CImageSourceItem*>(ItemAt(mImageSourcePopup, ImageSourcePosition(mImageSourceID)));
    UInt32 id = mImageSourceID;
    AdjustItemAplAppoint(item, id);
    SInt32 index = ImageSourcePosition(id);
    if (index == 0)
        index = ImageSourcePosition(kImageSourcePhoto);
    OnImageSource(index, 1, 0);
}

// Leaves ioID alone while the source's colour mode is the one shown. Otherwise a source on glass
// is swapped for the one with the shown mode; for example, a photo source with 8-bit grey shown
// becomes kImageSourceGray.
void CPageSimple::AdjustItemAplAppoint(CImageSourceItem* inItem, UInt32& ioID) const
{
    if (!inItem) {
        ioID = kImageSourcePhoto;
        return;
    }
    CAdvMain* main = AdvMain();
    const TItem<EColorMode>& modes = main ? *main->GetColorModeItems() : sColorModeItems;
    const long shown = AdvancedColorModeValue();
    if (modes.GetIndex(SourceColorMode(*inItem)) == shown)
        return;
    if ((ioID & kItemRegionMask) != kItemOnFilm) {
        // shown can be 0 or lie outside the list, and GetValue is called only with a position the
        // list has.
        if (!modes.HasPosition(SInt32(shown)))
            return;
        switch (modes.GetValue(SInt32(shown))) {
        case kColorModeGray8:
            ioID = kImageSourceGray;
            break;
        case kColorModeColor24:
            ioID = kImageSourcePhoto;
            break;
        case kColorModeBlackWhite:
            ioID = kImageSourceBlackWhite;
            break;
        // Modes without a simple source of their own keep the id that came in.
        default:
            break;
        }
    } else if (simplecaps::Get(simplecaps::kColorMode) == kColorModeGray8) {
        ioID = kImageSourceGray;
    }
}

// Gives a position in the colour-mode list, not a mode, so callers compare it with GetIndex
// results.
long CPageSimple::AdvancedColorModeValue()
{
    CPageAdvanced* page = sMainUI ? sMainUI->GetPageAdvanced() : nullptr;
    if (page && page->FindPaneByID('aCMd'))
        return UUI::GetValue(page, 'aCMd');
    // Until the advanced page has its menu: the entry of the colour mode in force.
    CAdvMain* main = AdvMain();
    const TItem<EColorMode>& modes = main ? *main->GetColorModeItems() : sColorModeItems;
    return modes.GetIndex(EColorMode(simplecaps::Get(simplecaps::kColorMode)));
}
