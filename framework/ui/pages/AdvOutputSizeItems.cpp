// The output-size choice: the advanced page's menu built in three groups with separators and
// the custom-size entry, a chosen size applied to one view or to every film frame (ids,
// units, crop, resolution, scale), refused when its smallest crop cannot lie in the preview
// area, the current and previous ids, and the custom sizes the editor hands back.
#include "framework/ui/pages/AdvCropSupport.h"

#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/engine/ValueUtils.h"
#include "platform/resources/MacResources.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CCustomItemWindow.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/InterfaceLanguage.h"
#include "framework/ui/pages/SCustomItemData.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/powerplant/LMenuController.h"

#include <algorithm>
#include <cstring>

namespace ac = advcrop;
namespace am = advmain;

namespace {

// The refused-size alert and the editor message are both raised from OnCommonOutputSizeItem. The
// message is posted to this section itself.
constexpr short kMsgSizeTooLarge = -20064;
constexpr int32_t kMsgOpenCustomSizes = 3100;
constexpr SInt16 kCustomSizeTexts = 17083;
// Values of mUnitsFlags, which tell GetPurposeItemIDAndUnits where the units come from. These two
// are ordinary and may be replaced by a later choice.
constexpr UInt32 kUnitsFromImage = 1, kUnitsFromItem = 2;
// A top byte of 0xFF marks a flag that an ordinary one must not replace. The bits overlap:
// kUnitsDefaultFallback holds every bit of kUnitsFilmView, so it has to be tested first.
constexpr UInt32 kUnitsDefaultFallback = 0xFF000006, kUnitsRefused = 0xFF000008, kUnitsFilmView = 0xFF000004;

// Menu positions count from 1, so 0 means no selection and gives null. Null also comes back for an
// entry whose reference leads to no output size, which callers use to recognise the custom-size
// entry.
COutputSizeItem* ItemAt(LPopupButton* inMenu, SInt32 inIndex)
{
    if (!inMenu || inIndex < 1)
        return nullptr;
    return dynamic_cast<COutputSizeItem*>(CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(inMenu, inIndex)));
}

CPurposeItem* PurposeOf(LPopupButton* inMenu)
{
    if (!inMenu)
        return nullptr;
    return dynamic_cast<CPurposeItem*>(CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(inMenu, inMenu->GetValue())));
}

COutputSizeItem* SubItem(CSimItem* inPurpose, UInt32 inID)
{
    return inPurpose ? dynamic_cast<COutputSizeItem*>(inPurpose->FindSubItem(inID)) : nullptr;
}

// Moves the popup without its broadcast, so that correcting the shown position does not start
// another choice.
void SetMenuQuietly(LPopupButton* inMenu, SInt32 inIndex)
{
    if (!inMenu)
        return;
    StStopBroadcaster quiet(inMenu);
    inMenu->SetValue(inIndex);
}

UInt32 LanguageUnits() { return IsEnglishInterface() ? CImageValue::kInches : CImageValue::kCentimeters; }

}  // namespace

// ---- Ids.

void CAdvMain::SetCurrentItemID(UInt32 inPurposeID, UInt32 inOutputID, CImage* inImage)
{
    // While the lock count is above 0 the whole call does nothing: the thumbnail list, the image
    // and the section all keep their ids.
    if (mItemIDLock.Get() > 0)
        return;
    if (am::FilmThumbnailMode() && inImage)
        CThumbnailListView::SetCurrentItemID(inPurposeID, inOutputID, inImage);
    CLumivastUI* window = am::Window();
    // No image means the section's own current ids. A film frame other than the window's image
    // keeps its ids to itself, so handling it leaves slot 0 alone.
    const bool current = !inImage || (window && inImage == window->GetImage(0));
    // An id of 0 means "leave this one as it is". SetCurrentItemID(pid, 0, image) therefore
    // changes the purpose and keeps the output size.
    if (inPurposeID) {
        if (inImage)
            inImage->SetPurItemID(inPurposeID);
        if (current)
            mPurposeItemIDs[0] = inPurposeID;
    }
    if (inOutputID) {
        if (inImage)
            inImage->SetOutItemID(inOutputID, 0);
        if (current)
            mOutputSizeItemIDs[0] = inOutputID;
    }
}

void CAdvMain::GetCurrentItemID(UInt32* outPurposeID, UInt32* outOutputID, CImage* inImage)
{
    // In film thumbnail mode the list answers first. If it has no answer the image's own ids are
    // used, and without an image the section's slot 0 is.
    if (am::FilmThumbnailMode() && inImage) {
        UInt32 purpose = 0, output = 0;
        if (CThumbnailListView::GetCurrentItemID(&purpose, &output, inImage)) {
            if (outPurposeID)
                *outPurposeID = purpose;
            if (outOutputID)
                *outOutputID = output;
            return;
        }
    }
    if (outPurposeID)
        *outPurposeID = inImage ? inImage->GetPurItemID() : mPurposeItemIDs[0];
    if (outOutputID)
        *outOutputID = inImage ? inImage->GetOutItemID() : mOutputSizeItemIDs[0];
}

void CAdvMain::ChangeToAdaptationItem()
{
    // Slot 0 is the current pair and slot 1 the set-aside pair. This is an exchange, so a second
    // call restores the first state, and both arrays must be swapped together.
    std::swap(mPurposeItemIDs[0], mPurposeItemIDs[1]);
    std::swap(mOutputSizeItemIDs[0], mOutputSizeItemIDs[1]);
}

void CAdvMain::SetBeforeItemID(const COutputSizeItem* inItem)
{
    mPreviousItemID = inItem ? inItem->GetItemID() : kDefaultOutputSizeItemID;
}

SInt32 CAdvMain::GetOutPutItemIndex(UInt32 inID) const
{
    return mAdvPurposeItem ? mAdvPurposeItem->GetIndex(inID) : 1;
}

// ---- The menu.

void CAdvMain::ExtractOutputSizeItems(const TArray<CSimItem*>& inItems, UInt32 inPourType, TArray<CSimItem*>& outItems)
{
    // Id 0 marks a separator and is skipped, so separators from an earlier sort are not carried
    // over. Matching sizes are appended in the order they already had.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(inItems.GetCount()); ++i)
        if (auto* size = dynamic_cast<COutputSizeItem*>(inItems[i]))
            if (size->GetItemID() != 0 && size->GetPourType() == inPourType)
                outItems.AddItem(size);
}

void CAdvMain::AppendSeparatorItem(TArray<CSimItem*>& ioItems)
{
    SSimItemDesc desc;
    // A Pascal string: length 2, then "(-", which the Menu Manager turns into a disabled dividing
    // line. No id is set here, and the sort recognises separators by id 0.
    const UInt8 line[] = {2, '(', '-'};
    desc.SetName(line);
    // Made unregistered: the section owns its separators as it owns the free sizes.
    const COutputSizeItem registered(desc);
    auto separator = std::make_unique<COutputSizeItem>(registered);
    // The list gets the bare pointer while the section keeps ownership. Moving the unique_ptr
    // afterwards does not move the object, so the pointer in the list stays valid.
    ioItems.AddItem(separator.get());
    mFreeSizeCopies.push_back(std::move(separator));
}

// Rebuilds the purpose's list as three groups, each followed by a separator even when the group is
// empty. With 2, 3 and 1 sizes the separators land at positions 3, 7 and 9. A size must carry one
// of the three pour types to stay in the list.
void CAdvMain::SortAdvOutputSize(CPurposeItem* inPurpose)
{
    if (!inPurpose || !inPurpose->GetSubItems())
        return;
    TArray<CSimItem*>& items = *inPurpose->GetSubItems();
    TArray<CSimItem*> sorted;
    for (UInt32 pourType : {kPourTypeNone, kPourTypePrint, kPourTypeScreen}) {
        ExtractOutputSizeItems(items, pourType, sorted);
        AppendSeparatorItem(sorted);
    }
    // The separators of an earlier sort go.
    std::vector<CSimItem*> dropped;
    // The old separators are noted before the list is emptied, since afterwards nothing would tell
    // them from the new ones that already wait in mFreeSizeCopies.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(items.GetCount()); ++i)
        if (items[i] && items[i]->GetItemID() == 0)
            dropped.push_back(items[i]);
    items.RemoveAllItems();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(sorted.GetCount()); ++i)
        items.AddItem(sorted[i]);
    // Freed only once the list has been refilled, so it never points at a deleted separator.
    // Copies that are not in dropped stay owned.
    std::erase_if(mFreeSizeCopies, [&](const std::unique_ptr<COutputSizeItem>& inCopy) {
        return std::find(dropped.begin(), dropped.end(), inCopy.get()) != dropped.end();
    });
}

// Refills the popup from the purpose and then applies the current size through
// OnCommonOutputSizeItem, as if it had been chosen. Without a purpose or a popup nothing happens.
void CAdvMain::BuildPurposeItem(unsigned char inUseDefault, unsigned char inDraw, unsigned char inResetCrop,
                                unsigned char inResolutionFlag, unsigned char inAppendCustom)
{
    CPurposeItem* purpose = mAdvPurposeItem;
    CLumivastUI* window = am::Window();
    if (!purpose || !mOutputSizePopup)
        return;
    // Custom sizes go in before the sort, which then places them in their groups.
    if (inAppendCustom && window)
        window->AppendCustomOutputSizeItem(purpose);
    SortAdvOutputSize(purpose);
    MenuRef menu = mOutputSizePopup->GetMacMenuH();
    {
        StStopBroadcaster quiet(mOutputSizePopup);
        purpose->BuildMenu(menu, 0);
        if (purpose->IsSupportCustomMenu() && CountMenuItems(menu) > 0) {
            // AppendMenu gives some characters a special meaning, while SetMenuItemText takes its
            // text literally. So a one-letter placeholder is appended first and the real text is
            // set afterwards.
            Str255 entry = {1, 'X'};
            AppendMenu(menu, entry);
            const MenuItemIndex last = MenuItemIndex(CountMenuItems(menu));
            StCurResAndSetLVResFile driverResources;
            // Read while the resource guard above is in force. A missing string leaves entry
            // empty, and the placeholder then stays.
            GetIndString(entry, kCustomSizeTexts, 1);
            if (entry[0])
                SetMenuItemText(menu, last, entry);
            // With a reference of 0 the entry has no size behind it. OnCommonOutputSizeItem relies
            // on that, and on the entry being last, to open the editor.
            SetMenuItemRefCon(menu, last, 0);
        }
    }
    {
        StStopListener quiet(this);
        // A new range may move the popup's value, so the section does not listen while the limits
        // are set.
        mOutputSizePopup->SetMinValue(1);
        mOutputSizePopup->SetMaxValue(SInt32(CountMenuItems(menu)));
    }
    UInt32 output = 0;
    GetCurrentItemID(nullptr, &output, nullptr);
    unsigned char resetCrop = inResetCrop;
    // A current id the purpose does not contain is handled like a request for the default: the
    // crop is reset, the saved crop is dropped and the units follow the default item.
    if (inUseDefault || purpose->GetIndex(output) < 1) {
        output = kDefaultOutputSizeItemID;
        resetCrop = true;
        ResetSavedCrop();
        mUnitsFlags = kUnitsDefaultFallback;
    }
    SetCurrentItemID(0, output, nullptr);
    // The index is held at 0 or above because OnCommonOutputSizeItem reads -1 as "find the default
    // size".
    OnCommonOutputSizeItem(std::max<SInt32>(purpose->GetIndex(output), 0), resetCrop, inDraw, nullptr,
                           mOutputSizePopup, false, inResolutionFlag, inUseDefault);
    mOutputSizePopup->Refresh();
    // A flag with the 0xFF byte would survive keepFlags and decide the units of the next choice
    // too, so it ends with this build.
    mUnitsFlags = 0;
}

// ---- A choice.

void CAdvMain::OnAdvOutputSizeItem(long inIndex, unsigned char inResetCrop)
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    // SetSimpleDefaultCrop computes a crop from the item only when the saved crop is empty. A
    // leftover one would make it keep the old crop instead of resetting it.
    if (inResetCrop)
        ResetSavedCrop();
    OnCommonOutputSizeItem(inIndex, inResetCrop, true, nullptr, mOutputSizePopup, false, false, false);
}

// Tells whether the item's shape, shrunk to the smallest allowed crop, still fails to fit the
// preview area. A missing item is invalid, while a free-crop item has no fixed shape and always
// passes.
bool CAdvMain::IsInvalidOutputSizeItem(COutputSizeItem* inItem, unsigned char inSwap, CImageView* inView)
{
    if (!inItem)
        return true;
    if (inItem->IsFreeCropItem())
        return false;
    CImageView* view = inView ? inView : ac::CurrentView();
    double iw = inItem->GetWidth(), ih = inItem->GetHeight();
    // The sides are exchanged before anything is measured, so the test sees the shape as it would
    // lie in this view.
    if (GetCurrentSwapMode(view ? view->GetImage() : nullptr, inSwap))
        std::swap(iw, ih);
    const double p = am::Window() ? double(am::Window()->GetPreviewDPI()) : 0;
    const double from =
        double(CScanner::GetDPI(inItem->GetUnits() == ac::kUnitsPixels ? ac::kPixelItemDPI : ac::kPaperDPI, 0));
    iw = ac::Convert(iw, from, p);
    ih = ac::Convert(ih, from, p);
    // A size with a side of 0 (a damaged custom record) has no shape that could fit.
    if (!(iw > 0) || !(ih > 0))
        return true;
    double minW = 0, minH = 0;
    ac::MinCropSize(p, minW, minH);
    double w = 0, h = 0;
    // The shorter side is set to its minimum and the longer one follows the ratio. With minimums
    // of 20, a 4 by 6 item becomes 20 by 6 * 20 / 4 = 30, and a 6 by 4 item becomes 30 by 20.
    if (iw <= ih) {
        w = minW;
        h = ih * minW / iw;
    } else {
        h = minH;
        w = iw * minH / ih;
    }
    TRect<double> area = GetPreviewArea(view);
    // The area is moved to the origin because only its size matters here, not where it lies in the
    // view.
    area.OffsetRect(-area.left, -area.top);
    return !ac::IsInside(TRect<double>(0, 0, w, h), area);
}

bool CAdvMain::CheckOutputSizeItem(CPurposeItem* inPurpose, COutputSizeItem** ioItem, unsigned char, LPopupButton*,
                                   LPopupButton*, CImageView* inView)
{
    // Returns true when the size may be used, the opposite sense of IsInvalidOutputSizeItem. With
    // nothing to check it also returns true, so callers need their own null test. The item pointer
    // is only read.
    if (!inPurpose || !ioItem || !*ioItem)
        return true;
    return !IsInvalidOutputSizeItem(*ioItem, GetCurrentSwapMode(inView ? inView->GetImage() : nullptr, -1), inView);
}

// Sets the view's crop for a size. An empty mSavedCrop means "compute a crop from the item"; a
// filled one means "keep the crop the view has". False means no crop was set, because the item,
// view or window is missing or the size does not fit; mSavedCrop is then left as it was.
bool CAdvMain::SetSimpleDefaultCrop(unsigned char inDraw, CPurposeItem* inPurpose, COutputSizeItem* inItem,
                                    LPopupButton* inPurposeMenu, LPopupButton* inOutputMenu, CImageView* inView)
{
    CLumivastUI* window = am::Window();
    CImageView* view = inView ? inView : ac::CurrentView();
    COutputSizeItem* item = inItem ? inItem : ItemAt(inOutputMenu, inOutputMenu ? inOutputMenu->GetValue() : 0);
    CPurposeItem* purpose = inPurpose ? inPurpose : inPurposeMenu ? PurposeOf(inPurposeMenu) : mAdvPurposeItem;
    if (!item || !view || !window)
        return false;
    if (!CheckOutputSizeItem(purpose, &item, inDraw, inPurposeMenu, inOutputMenu, view))
        return false;
    CImage* image = view->GetImage();
    const bool savedEmpty = mSavedCrop.IsEmpty();
    TRect<double> crop;
    if (savedEmpty) {
        // Swapped sides are cleared on the item, the image and the window before the item's width
        // and height are read for the new crop.
        item->ResetSwapWH();
        if (image)
            image->ResetOutputItemWH();
        window->ResetSavedSwapMode();
        TRect<double> defaultCrop;
        window->GetNormalDefaultCrop(defaultCrop);
        const double p = double(window->GetPreviewDPI());
        if (item->IsFreeCropItem()) {
            crop = defaultCrop;
        } else if (am::OnFilm() && !am::FilmThumbnailMode() && !ac::ZoomedIn()) {
            // In a single film view that is not zoomed, the default crop is kept as the base and
            // only adjusted to the item's ratio, instead of taking the item's real size.
            crop = defaultCrop;
            CropAfterAdjustingRatio(crop, 1, item, false);
        } else {
            // The condition reads as (zoomed in or pixel units) ? zoom resolution : paper
            // resolution. The result is the resolution the item's sides are converted from.
            const EDefaultResMode from = ac::ZoomedIn() || item->GetUnits() == ac::kUnitsPixels ? ac::kZoomItemDPI
                                                                                                 : ac::kPaperDPI;
            const double dpi = double(CScanner::GetDPI(from, 0));
            crop = TRect<double>(defaultCrop.left, defaultCrop.top,
                                 defaultCrop.left + ac::Convert(item->GetWidth(), dpi, p),
                                 defaultCrop.top + ac::Convert(item->GetHeight(), dpi, p));
        }
    } else {
        TRect<double> current;
        view->GetCropRect(current);
        // The crop now in the view wins over the saved one. The saved rectangle itself is used
        // only when the view's crop is empty.
        if (!current.IsEmpty() && current != mSavedCrop)
            mSavedCrop = current;
        crop = mSavedCrop;
    }
    // Without crop mode no crop is set, but the saved crop is still cleared and the call still
    // succeeds.
    if (window->IsAvailableCropMode()) {
        TRect<double> r = crop;
        bool centre = false;
        // Only a newly computed crop is moved into place. A kept crop came from the view and
        // already has its position.
        if (savedEmpty && !r.IsEmpty()) {
            if (!ac::ZoomedIn() || am::FilmThumbnailMode()) {
                const TRect<double> area = GetPreviewArea(view);
                r.OffsetRect(area.left, area.top);
            }
            if (am::FilmThumbnailMode() && image) {
                centre = true;
                if (image->GetDefaultRotate() == 3) {
                    const TRect<double> area = GetPreviewArea(view);
                    // The sides are exchanged and the crop is laid against the area's right edge.
                    // With area.right at 300, a crop of (0, 10, 60, 50), 60 wide and 40 high,
                    // becomes (260, 10, 300, 70), 40 wide and 60 high.
                    r = TRect<double>(area.right - r.Height(), r.top, area.right, r.top + r.Width());
                }
            }
        }
        SetCrop(item, r, inDraw, view, centre);
    }
    // A saved crop serves one application; the next choice starts from the item again unless a new
    // one is saved.
    ResetSavedCrop();
    return true;
}

// Applies a menu position. It finds the item, then either resets the crop of one or all views or,
// when no crop has to change, only records ids, units, scale and resolution. An index of -1 stands
// for the default size. Without an output menu, or for an entry with no item, it returns early.
void CAdvMain::OnCommonOutputSizeItem(long inIndex, unsigned char inResetCrop, unsigned char inDraw,
                                      LPopupButton* inPurposeMenu, LPopupButton* inOutputMenu, unsigned char inAllViews,
                                      unsigned char inResolutionFlag, unsigned char inLanguageUnits)
{
    CLumivastUI* window = am::Window();
    CPurposeItem* purpose = inPurposeMenu ? PurposeOf(inPurposeMenu) : mAdvPurposeItem;
    LPopupButton* outputMenu = inOutputMenu ? inOutputMenu : mOutputSizePopup;
    if (!outputMenu)
        return;
    // Taken before SetCurrentItemID overwrites slot 0, because a refused size falls back to this
    // id.
    mPreviousItemID = mOutputSizeItemIDs[0];
    // Sets an ordinary flag only if no 0xFF flag is in force: 0 becomes 2 on keepFlags(2), while
    // 0xFF000006 stays.
    auto keepFlags = [this](UInt32 inFlags) {
        if ((mUnitsFlags & 0xFF000000) != 0xFF000000)
            mUnitsFlags = inFlags;
    };
    {
        StStopListener quiet(this);
        if (inIndex == -1)
            inIndex = purpose ? std::max<SInt32>(purpose->GetIndex(kDefaultOutputSizeItemID), 1) : 1;
        SetMenuQuietly(outputMenu, SInt32(inIndex));
    }
    COutputSizeItem* item = ItemAt(outputMenu, SInt32(inIndex));
    if (!item) {
        // The custom-size entry, the last of the page's own menu, has no item behind it: it
        // opens the editor. Another position without an item (the simple page's menu read while
        // the window starts) opens nothing.
        MenuRef menu = outputMenu->GetMacMenuH();
        // The editor opens when the queued message is handled, not inside this call. The popup
        // already shows the entry, but the current ids have not changed.
        if (menu && outputMenu == mOutputSizePopup && inIndex == long(CountMenuItems(menu)))
            am::PostMessage(this, kMsgOpenCustomSizes, 0, 0);
        return;
    }
    const SInt32 count = window ? (inAllViews ? window->GetImageViewCount() : 1) : 0;
    // A crop is touched when the caller asks for a reset, when the item demands one, or when a
    // saved crop is waiting to be applied. Without a window count is 0 and no view is visited.
    const bool touchViews = (inResetCrop || IsForceResetCrop(item) || !mSavedCrop.IsEmpty()) && count != 0;
    if (touchViews) {
        keepFlags(kUnitsFromItem);
        for (SInt32 i = 1; i <= count; ++i) {
            CImageView* view = inAllViews ? window->GetIndImageView(i) : ac::CurrentView();
            if (!view)
                continue;
            CImage* image = view->GetImage();
            COutputSizeItem* chosen = item;
            const bool ok = CheckOutputSizeItem(purpose, &chosen, inDraw, inPurposeMenu, outputMenu, view);
            if (!ok) {
                // Written directly, past keepFlags, so a refusal also replaces a fallback flag set
                // by BuildPurposeItem.
                mUnitsFlags = kUnitsRefused;
                if (view == ac::CurrentView()) {
                    if (am::SourceShown())
                        ShowMessage(kMsgSizeTooLarge, nullptr, false, true);
                    // Falls back to the previous size. If that has no item, is the refused
                    // position itself or does not fit this view either, the default size is taken.
                    SInt32 back = purpose ? purpose->GetIndex(mPreviousItemID) : 0;
                    COutputSizeItem* previous = ItemAt(outputMenu, back);
                    if (!previous || back == SInt32(inIndex) ||
                        (!previous->IsFreeCropItem() && IsInvalidOutputSizeItem(previous, 0, view)))
                        back = purpose ? purpose->GetIndex(kDefaultOutputSizeItemID) : 1;
                    {
                        // The menu must show the size that is really applied, but moving it back
                        // must not count as a new choice.
                        StStopListener quiet(this);
                        SetMenuQuietly(outputMenu, back);
                    }
                    chosen = ItemAt(outputMenu, back);
                } else {
                    // Another film frame falls back to the default on its own. The menu belongs to
                    // the current view and does not move.
                    chosen = SubItem(purpose, kDefaultOutputSizeItemID);
                }
                if (!chosen)
                    return;
            }
            // The ids are stored in two steps: first the menu's purpose and the chosen size, which
            // the lookup below works from, then the purpose id derived from them. The 0 in the
            // second call keeps the size.
            SetCurrentItemID(purpose ? purpose->GetItemID() : 0, chosen->GetItemID(), image);
            UInt32 pid = 0, units = 0;
            GetPurposeItemIDAndUnits(&pid, &units, image, inLanguageUnits);
            SetCurrentItemID(pid, 0, image);
            if (image)
                image->SetUnits(units);
            // The units popup and the resolution list follow the window's own image only. Other
            // frames just keep their units in the image.
            if (!image || image == window->GetImage(0)) {
                StIgnoreDrawCropSize quiet(this);
                OnUnits(sUnitsItems.GetIndex(units));
                window->BuildItemResolution(inResolutionFlag, window->GetImage(0));
            }
            // The second argument is false only when a reset was asked for and the size was
            // accepted; a fallback size passes true.
            ScaleAdjust(image, !(inResetCrop && ok));
            if (!SetSimpleDefaultCrop(inDraw, purpose, chosen, inPurposeMenu, outputMenu, view))
                return;
            if (image && image->GetMirel() != 0)
                window->SetMirelImageState(image);
        }
    } else if (window) {
        // No crop changes on this path, so the units normally stay those of the image. A 0xFF flag
        // still takes precedence.
        keepFlags(kUnitsFromImage);
        CImage* image = window->GetImage(0);
        SetCurrentItemID(purpose ? purpose->GetItemID() : 0, item->GetItemID(), image);
        UInt32 pid = 0, units = 0;
        GetPurposeItemIDAndUnits(&pid, &units, image, inLanguageUnits);
        SetCurrentItemID(pid, 0, image);
        if (image)
            image->SetUnits(units);
        OnUnits(sUnitsItems.GetIndex(units));
        ScaleAdjust(image, !inResetCrop);
        window->BuildItemResolution(inResolutionFlag, image);
    }
    if (window && window->GetPageSimple())
        if (LPane* swap = window->GetPageSimple()->FindPaneByID('sAsp')) {
            // Read from the menu again, since a refusal may have moved it away from inIndex. The
            // pane is enabled only for a fixed size that also passes the fit test with swap mode
            // 1.
            COutputSizeItem* shown = ItemAt(outputMenu, outputMenu->GetValue());
            const bool off = !window->IsAvailableCropMode() || !shown || shown->IsFreeCropItem() ||
                             IsInvalidOutputSizeItem(shown, 1, nullptr);
            off ? swap->Disable() : swap->Enable();
        }
    // An ordinary choice ends with the flag at 1, replacing the 2 used in the loop, so later
    // lookups keep the image's units.
    keepFlags(kUnitsFromImage);
}

// Works out the purpose id and units that go with an image's size. If the purpose or the item
// cannot be found, the default purpose and units 1 are returned. Either output pointer may be
// null.
void CAdvMain::GetPurposeItemIDAndUnits(UInt32* outPurposeID, UInt32* outUnits, CImage* inImage,
                                        unsigned char inLanguageUnits)
{
    UInt32 purposeID = kDefaultPurposeItemID, units = 1;
    CLumivastUI* window = am::Window();
    CPurposeItem* purpose = window ? window->GetPurposeItem(inImage, 0) : nullptr;
    COutputSizeItem* item = window ? window->GetOutputSizeItem(inImage, nullptr) : nullptr;
    if (purpose && item) {
        const UInt32 capUnits = am::Cap(am::kCapUnits);
        // Without an image the unit capability stands in for the image's units.
        const UInt32 imageUnits = inImage ? inImage->GetUnits() : capUnits;
        const bool advanced = window->IsAdvancedMode();
        if (advanced && item->IsFreeCropItem()) {
            // For a free crop in advanced mode only the default fallback takes the item's units.
            // The mask includes bit 8, so a value that also carried the refusal bit would not
            // match.
            units = (mUnitsFlags & 0xFF00000E) == kUnitsDefaultFallback ? item->GetUnits() : capUnits;
        } else if ((mUnitsFlags & kUnitsRefused) == kUnitsRefused) {
            units = capUnits;
        } else if ((mUnitsFlags & kUnitsDefaultFallback) == kUnitsDefaultFallback) {
            // This case must come before the film-view case: 0xFF000006 & 0xFF000004 gives
            // 0xFF000004, so a fallback would otherwise be taken for a film view and get the
            // image's units.
            units = item->GetUnits();
        } else if ((mUnitsFlags & kUnitsFilmView) == kUnitsFilmView) {
            units = imageUnits;
        } else if ((mUnitsFlags & 3) == kUnitsFromItem) {
            units = item->GetUnits();
        } else if ((mUnitsFlags & 3) == kUnitsFromImage) {
            units = imageUnits;
        } else {
            units = capUnits;
        }
        if (!item->IsFreeCropItem()) {
            // For a fixed size the item's pour type serves as the purpose id in advanced mode, or
            // when the image's purpose id has bit 8 set. Otherwise the chosen purpose keeps its
            // own id.
            const bool either = inImage && (inImage->GetPurItemID() & 0x8) != 0;
            purposeID = advanced || either ? item->GetPourType() : purpose->GetItemID();
        } else if (!advanced) {
            purposeID = purpose->GetItemID();
            // For a free crop in simple mode the purpose decides the units and overrides the flag
            // cases above. In advanced mode, below, it is the units that decide the purpose.
            units = purposeID == kScreenPurposeItemID ? ac::kUnitsPixels : LanguageUnits();
        } else {
            purposeID = units == ac::kUnitsPixels ? kScreenPurposeItemID : kDefaultPurposeItemID;
            // The language's units replace the result only after the purpose id has been derived
            // from the earlier units.
            if (inLanguageUnits && am::SourceShown())
                units = LanguageUnits();
        }
    }
    if (outPurposeID)
        *outPurposeID = purposeID;
    if (outUnits)
        *outUnits = units;
}

// ---- Custom sizes and the other film frames.

void CAdvMain::OnMakeCustomOutputSizeItem()
{
    if (!mAdvPurposeItem)
        return;
    CLumivastUI* window = am::Window();
    const bool advanced = window && window->IsAdvancedMode();
    // The window resource depends on the mode, but both must produce a CCustomItemWindow for the
    // editor to open.
    LWindow* made = LWindow::CreateWindow(advanced ? CCustomItemWindow::kAdvancedWindowID : CCustomItemWindow::kSimpleWindowID,
                                          window);
    auto* editor = dynamic_cast<CCustomItemWindow*>(made);
    // A window of another class is no editor: it goes, and the menu stays as it was.
    if (!editor) {
        delete made;
        return;
    }
    SetWindowKind(editor->GetMacWindow(), kLVWindowKind);
    // The section listens to the editor before it is shown, so that nothing the editor broadcasts
    // is missed. Setup also comes before Show.
    editor->AddListener(this);
    SUISettingInfo setup;
    setup.purpose = mAdvPurposeItem;
    setup.units = am::Cap(am::kCapUnits);
    if (advanced) {
        setup.resolution = UInt32(CCapMgr::GetCapValue(0x8089, TWTY_UINT32));
    } else if (auto* simple = dynamic_cast<LPopupButton*>(am::WindowPane('sPps'))) {
        // In simple mode the resolution comes from the purpose chosen in this popup. If either is
        // missing, the setting keeps its initial value.
        if (CPurposeItem* purpose = PurposeOf(simple))
            setup.resolution = purpose->GetResolution();
    }
    editor->Setup(setup);
    editor->Show();
}

// Takes over the editor's lists. When they were saved, the purpose's custom sizes are all removed
// and made anew from the two lists. The purpose comparison at the end runs even if nothing was
// saved.
void CAdvMain::OnRebuildOutputSizeMenu(void* inData)
{
    const auto* data = static_cast<const SCustomItemData*>(inData);
    if (!data)
        return;
    if (data->saved && mAdvPurposeItem) {
        CPurposeItem* purpose = mAdvPurposeItem;
        const TArray<COutputSizeItem*>* lists[2] = {data->printItems, data->screenItems};
        // Must run before the old custom sizes are removed, since it compares each film frame's
        // present item with the new lists.
        CheckOtherImageforCustom(purpose, lists, data->addedAgain);
        SetCurrentItemID(data->pourType, data->currentItemID, nullptr);
        // Walks backwards, so removing a position does not shift the ones still to be visited.
        if (TArray<CSimItem*>* items = purpose->GetSubItems())
            for (ArrayIndexT i = ArrayIndexT(items->GetCount()); i >= 1; --i)
                if (auto* size = dynamic_cast<COutputSizeItem*>((*items)[i]); size && size->IsCustomItem())
                    items->RemoveItemsAt(1, i);
        for (const TArray<COutputSizeItem*>* list : lists) {
            if (!list)
                continue;
            for (ArrayIndexT i = 1; i <= ArrayIndexT(list->GetCount()); ++i) {
                const COutputSizeItem* size = (*list)[i];
                if (!size)
                    continue;
                SSimItemDesc desc;
                desc.itemID = size->GetItemID();
                Str255 name = {0};
                size->GetItemName(name);
                desc.SetName(name);
                desc.value1 = UDataType(size->GetWidth());
                desc.value2 = UDataType(size->GetHeight());
                desc.value3 = UDataType(size->GetUnits());
                auto* made = new COutputSizeItem(desc);
                // The descriptor filled here carries no pour type, so it is set separately. The
                // next sort needs it to put the size in a group.
                made->SetPourType(size->GetPourType());
                purpose->AddSubItem(made);
            }
        }
        if (CLumivastUI* window = am::Window())
            window->OnSaveOutputSizeMenu(purpose);
    }
    if (CLumivastUI* window = am::Window())
        window->DistinguishPurpose(data);
}

// Matches the custom size of every other film frame to the new lists by name and updates the
// frame's size id. No crop changes here; ApplyOtherImageforCustom does that for frames that report
// themselves dirty.
void CAdvMain::CheckOtherImageforCustom(CPurposeItem*, const TArray<COutputSizeItem*>* const* inLists,
                                        const TArray<unsigned long>& inAddedAgain)
{
    CLumivastUI* window = am::Window();
    CImage* current = window ? window->GetImage(0) : nullptr;
    if (!am::FilmThumbnailMode() || !current || !inLists)
        return;
    TArray<CImage*> images;
    CThumbnailListView::GetAllImage(images, 0);
    for (ArrayIndexT i = 1; i <= ArrayIndexT(images.GetCount()); ++i) {
        CImage* image = images[i];
        // The current image gets null here and is skipped, because its ids are handled by the
        // caller.
        COutputSizeItem* own = image && image != current ? window->GetOutputSizeItem(image, nullptr) : nullptr;
        if (!own || !own->IsCustomItem())
            continue;
        Str255 name = {0};
        own->GetItemName(name);
        const COutputSizeItem* found = nullptr;
        for (int list = 0; list < 2 && !found; ++list)
            for (ArrayIndexT k = 1; inLists[list] && k <= ArrayIndexT(inLists[list]->GetCount()) && !found; ++k) {
                Str255 other = {0};
                if (const COutputSizeItem* size = (*inLists[list])[k]) {
                    size->GetItemName(other);
                    // Compares Pascal strings with their length byte: for "A4" that is 3 bytes.
                    // Names of different length differ at the first byte, and case matters.
                    if (std::memcmp(name, other, size_t(name[0]) + 1) == 0)
                        found = size;
                }
            }
        if (!found) {
            // The frame's size is no longer in either list, so the frame goes back to the default
            // size.
            image->SetOutItemID(kDefaultOutputSizeItemID, 1);
            continue;
        }
        const bool differs = found->GetItemID() != own->GetItemID() || found->GetWidth() != own->GetWidth() ||
                             found->GetHeight() != own->GetHeight() || found->GetUnits() != own->GetUnits() ||
                             found->GetPourType() != own->GetPourType();
        bool again = false;
        for (ArrayIndexT k = 1; k <= ArrayIndexT(inAddedAgain.GetCount()); ++k)
            again = again || UInt32(inAddedAgain[k]) == own->GetItemID();
        // An id listed as added again counts as a change even if every value matches.
        if (differs || again)
            image->SetOutItemID(found->GetItemID(), 1);
    }
}

// Brings the other film frames in line with their own purpose and size. A frame whose size is
// still found keeps its crop; one whose size is gone gets the default size, a new crop and a new
// live preview.
void CAdvMain::CheckAndApplyOtherImage()
{
    CLumivastUI* window = am::Window();
    CImage* current = window ? window->GetImage(0) : nullptr;
    if (!am::FilmThumbnailMode() || !current)
        return;
    for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
        CImageView* view = window->GetIndImageView(i);
        CImage* image = view ? view->GetImage() : nullptr;
        if (!image || image == current)
            continue;
        CPurposeItem* purpose = window->GetPurposeItem(image, 1);
        if (!purpose) {
            // An unknown purpose id is replaced by the default and looked up once more. If that
            // fails too, the frame is skipped.
            image->SetPurItemID(kDefaultPurposeItemID);
            purpose = window->GetPurposeItem(image, 1);
        }
        if (!purpose)
            continue;
        COutputSizeItem* item = window->GetOutputSizeItem(image, purpose);
        // Noted before item is replaced, because it later decides between keeping and computing
        // the crop and whether a preview is needed.
        const bool toDefault = item == nullptr;
        TRect<double> keep;
        if (toDefault) {
            image->SetOutItemID(kDefaultOutputSizeItemID, 0);
            item = window->GetOutputSizeItem(image, purpose);
        } else {
            view->GetCropRect(keep);
        }
        {
            StStopBroadcaster quiet(view);
            // keep is still empty for a frame sent to the default, which makes
            // SetSimpleDefaultCrop compute a new crop. Otherwise it holds the view's crop, which
            // is kept.
            mSavedCrop = keep;
            const bool ok = SetSimpleDefaultCrop(true, purpose, item, window->GetPurposePopupMenuControl(),
                                                 window->GetOutputSizePopupMenuControl(), view);
            ScaleAdjust(image, !ok);
        }
        if (window->IsSimpleMode()) {
            // Set directly so that in simple mode a fixed size brings its own units, whatever flag
            // was left from before.
            mUnitsFlags = kUnitsFromItem;
            UInt32 units = 0;
            GetPurposeItemIDAndUnits(nullptr, &units, image, false);
            image->SetUnits(units);
        }
        if (toDefault) {
            const UInt32 autoTone = am::Tone() ? UInt32(am::Tone()->AutoToneDisabled() != 0) : 0;
            // The view travels as an integer parameter, and the second parameter packs 1 with the
            // tone section's auto-tone-disabled state, 0 if there is no tone section.
            am::PostMessage(this, am::kMsgLivePreview, uintptr_t(view), MakeUInt32_(1, UInt16(autoTone)));
        }
    }
}

// Follows a change of custom sizes: each dirty film frame except the current one gets its crop,
// units and scale set again and a live preview posted.
void CAdvMain::ApplyOtherImageforCustom()
{
    CLumivastUI* window = am::Window();
    CImage* current = window ? window->GetImage(0) : nullptr;
    if (!am::FilmThumbnailMode() || !current)
        return;
    for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
        CImageView* view = window->GetIndImageView(i);
        CImage* image = view ? view->GetImage() : nullptr;
        if (!image || image == current || !image->IsDirty())
            continue;
        bool ok = false;
        {
            // The view's broadcasts and the window's control updates are held only for this block,
            // while the crop is being set.
            StStopBroadcaster quiet(view);
            StDisableUpdateControls holdControls(window);
            CPurposeItem* purpose = window->GetPurposeItem(image, 1);
            LPopupButton* purposeMenu = window->GetPurposePopupMenuControl();
            LPopupButton* outputMenu = window->GetOutputSizePopupMenuControl();
            ok = SetSimpleDefaultCrop(true, purpose, window->GetOutputSizeItem(image, purpose), purposeMenu,
                                      outputMenu, view);
            if (!ok) {
                // A size that cannot be applied gives way to the purpose's default. The frame's id
                // is changed first, so the units read below match it. ok stays false, which passes
                // true to ScaleAdjust.
                if (COutputSizeItem* free = SubItem(purpose, kDefaultOutputSizeItemID)) {
                    SetCurrentItemID(0, free->GetItemID(), image);
                    SetSimpleDefaultCrop(true, purpose, free, purposeMenu, outputMenu, view);
                }
            }
        }
        UInt32 units = 0;
        GetPurposeItemIDAndUnits(nullptr, &units, image, false);
        image->SetUnits(units);
        ScaleAdjust(image, !ok);
        window->SetMirelImageState(image);
        TRect<double> crop;
        // The crop is read back from the view, so the image stores what was really set and not
        // what was asked for.
        view->GetCropRect(crop);
        image->SetSelectInfo(crop);
        const UInt32 autoTone = am::Tone() ? UInt32(am::Tone()->AutoToneDisabled() != 0) : 0;
        am::PostMessage(this, am::kMsgLivePreview, uintptr_t(view), MakeUInt32_(1, UInt16(autoTone)));
    }
}
