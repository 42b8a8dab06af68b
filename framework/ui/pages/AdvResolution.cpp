// am::Resolution, units and scale of the main section, with their limits: a typed resolution
// within the scanner's list, a scale within 0x801C's range (its maximum follows the
// resolution), a print size turned into a scale. A refused value writes no capability: the
// field gets the value in force back and keeps the focus.
#include "framework/engine/CScanner.h"
#include "framework/engine/NumberText.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/ValueUtils.h"
#include "framework/twain/CCapRange.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/AdvMainSupport.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIKeyFilters.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/powerplant/LControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace am = advmain;

namespace {

// Carries a typed or picked value into its capability and from there to the popup, the field, the
// crop sizes and the images' own copies. A resolution passes through OnResolution to SetScaleMax,
// which may send a reduced scale on through OnScaleArrow to OnScaleEdit. A print size becomes a
// percentage and also ends in OnScaleEdit, which reads its value back from the field, so the field
// has to be written first. The edit handlers return true for a refused entry and false for an
// accepted or unchanged one.
constexpr SInt32 kDPIListTyped = 18;
constexpr SInt32 kDPIFilmMultiCrop = 8;
constexpr SInt32 kDPIFlatbedMultiCrop = 3;
constexpr SInt32 kDPIScaleFixed = 7;
constexpr SInt32 kDPISimpleScale = 11;
constexpr ResIDT kMenuResolutionMultiCrop = 16012;
constexpr long kFlatbedMultiCropOtherMenu = 600;
constexpr unsigned char kEmptyText[1] = {0};

// Null when there is no capability manager or the capability is not a range. Callers that need
// limits then use their own.
CCapRange* ScaleRange()
{
    CCapMgr* caps = CCapMgr::GetCapMgr();
    return caps ? dynamic_cast<CCapRange*>(caps->GetCapability(am::kCapScale, false)) : nullptr;
}

// The field's text as a number; a text that is no number reads as 0.
long FieldLong(PaneIDT inID)
{
    Str255 text = {0};
    UUI::GetDescriptor(am::Page(), inID, text);
    // The fraction is cut off, not rounded: 99.9 reads as 99.
    return long(std::trunc(StrToDouble(text, false)));
}

void SetFieldLong(PaneIDT inID, long inValue)
{
    Str255 text = {0};
    // A Pascal string: the digits start at byte 1 and their count goes into byte 0.
    text[0] = UInt8(std::snprintf(reinterpret_cast<char*>(text + 1), 250, "%ld", inValue));
    UUI::SetDescriptor(am::Page(), inID, text, true);
}

bool MultiCropMode()
{
    CImageView* view = am::PreviewView();
    return view && view->GetMultiCropMode();
}

// The focused image (the tools' image), or the whole preview when nothing has the focus.
CImage* FocusedImage() { return am::Window() ? am::Window()->GetImage(0) : nullptr; }

// The largest scale at an output resolution.
long ScaleMaximum(long inResolution)
{
    // Above this resolution no enlargement is allowed, whatever CalculateScaleMax would give.
    if (inResolution > CScanner::GetDPI(kDPIScaleFixed, 0))
        return 100;
    return CLumivastUI::CalculateScaleMax(inResolution);
}

}  // namespace

// ---- am::Resolution.

void CAdvMain::OnResolution(long inIndex, unsigned char)
{
    StStopListener quiet(this);
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    UInt32 resolution = am::Resolution();
    const SInt32 current = mResolutionItems->GetIndex(resolution);
    // Picking the entry already in force does nothing, unless the list was rebuilt and the popup
    // has to be set again.
    if (am::SourceShown() && !mResolutionListChanged && inIndex == current)
        return;
    mResolutionListChanged = 0;
    // Index 0 means that the capability already holds the resolution, as after a typed entry. The
    // matching entry is looked up; a value that is not in the list leaves the index at 0 and the
    // capability as it is.
    if (inIndex == 0)
        inIndex = current >= 1 ? current : 0;
    if (inIndex != 0) {
        if (!mResolutionItems->HasPosition(SInt32(inIndex)))
            return;
        resolution = mResolutionItems->GetValue(SInt32(inIndex));
        am::SetResolution(resolution);
    }
    if (auto* popup = dynamic_cast<LControl*>(am::PagePane('aRes'))) {
        StStopBroadcaster silent(popup);
        // The popup is hidden while its minimum and value change, so that no state in between is
        // drawn, and is shown again only if it was visible before.
        const bool shown = popup->GetVisibleState() != triState_Off;
        if (shown)
            popup->Hide();
        // The minimum comes first: a resolution without an entry needs the value 0, which lies
        // outside a range that starts at 1.
        popup->SetMinValue(inIndex != 0 ? 1 : 0);
        popup->SetValue(SInt32(inIndex));
        if (shown)
            popup->Show();
    }
    SetFieldLong('aCRs', long(resolution));
    CLumivastUI* window = am::Window();
    if (window) {
        window->SetUpItemResolution(resolution);
        window->AdjustRulers(true);
        window->UpdateControls();
    }
    // While the lock count is not 0 the crop size is not recalculated; the stored values are only
    // read back for drawing.
    if (mCalcCropLock.Get() == 0)
        SetAdjustResolutionCrop(mCropWidth, mCropHeight, nullptr);
    else
        GetImageValue(mCropWidth, mCropHeight, -1);
    DrawCropSize(mCropWidth, mCropHeight);
    // Has to follow the change of the capability, since the new maximum is worked out from
    // am::Resolution().
    SetScaleMax();
    if (window && window->IsSimpleMode() && am::FilmThumbnailMode())
        ScaleAdjust(nullptr, false);
    if (window && window->IsAvailableCropMode()) {
        CImage* focused = FocusedImage();
        // The first match decides: 1 for a free crop, 2 for print, 3 for screen, 0 for none of
        // them.
        const auto kind = [window](CImage* inImage) {
            return window->IsFreeItem(inImage) ? 1 : window->IsPrintItem(inImage, false) ? 2
                                                  : window->IsScreenItem(inImage, false) ? 3
                                                                                          : 0;
        };
        for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
            CImageView* view = window->GetIndImageView(i);
            CImage* image = view ? view->GetImage() : nullptr;
            // Only images of the focused image's kind get their scale corrected; the others keep
            // theirs.
            if (image && kind(image) == kind(focused))
                CorrectScale(window->GetOutputSizeItem(image, nullptr), view);
        }
    }
    am::UpdateInfo('Reso');
    am::UpdateInfo('Cali');
    if (window && !window->IsAvailableCropMode())
        UUI::SetDescriptor(window, 'DaSi', kEmptyText, true);
    am::RepostBackLight();
}

// An inMaximum of -1 checks against the whole ascending list; any other value replaces it with one
// range from the first entry to that maximum. With a list of 50, 1200, 2400, for instance, 800
// passes, 1800 is refused and 2400 passes.
bool CAdvMain::IsValidResolution(long inValue, long inMaximum)
{
    SInt32 count = 0;
    const SInt32* list = CScanner::GetDPIList(kDPIListTyped, count);
    if (!list || count < 1)
        return false;
    if (inMaximum != -1)
        return list[0] <= inValue && inValue <= inMaximum;
    if (inValue < list[0] || inValue > list[count - 1])
        return false;
    // The first two bound a range; each further one is a value of its own.
    for (SInt32 i = 2; i < count; ++i)
        if (inValue > list[i - 1] && inValue < list[i])
            return false;
    return true;
}

void CAdvMain::ShowResolutionError(const long* inMaximum)
{
    SInt32 count = 0;
    const SInt32* list = CScanner::GetDPIList(kDPIListTyped, count);
    if (!list || count < 1)
        return;
    // With a maximum the message gets the two ends of the range, the same test IsValidResolution
    // made; without one it gets the list itself, cut to ten values.
    if (inMaximum) {
        const int32_t range[2] = {list[0], int32_t(*inMaximum)};
        SResParam param{2, range};
        ShowMessage(-20026, &param, false, true);
    } else {
        SResParam param{std::min<int32_t>(count, 10), list};
        ShowMessage(-20009, &param, false, true);
    }
}

// Only multi-crop mode sets a maximum of its own; otherwise -1 stays and the list decides. An
// accepted value goes into the capability before OnResolution is called with index 0, because that
// call takes the resolution from there.
bool CAdvMain::OnResolutionEdit(unsigned char inShowError)
{
    const long value = FieldLong('aCRs');
    long maximum = -1;
    if (MultiCropMode()) {
        if (am::OnFilm()) {
            maximum = CScanner::GetDPI(kDPIFilmMultiCrop, 0);
        } else {
            // On the flatbed the limit depends on the menu the popup carries at the moment;
            // without a popup the fixed value applies.
            auto* popup = dynamic_cast<LPopupButton*>(am::PagePane('aRes'));
            maximum = popup && popup->GetMenuID() == kMenuResolutionMultiCrop ? CScanner::GetDPI(kDPIFlatbedMultiCrop, 0)
                                                                               : kFlatbedMultiCropOtherMenu;
        }
    }
    if (IsValidResolution(value, maximum)) {
        am::SetResolution(UInt32(value));
        OnResolution(0, true);
        am::RepostBackLight();
        return false;
    }
    if (inShowError && am::SourceShown())
        ShowResolutionError(maximum != -1 ? &maximum : nullptr);
    // Overwrites the refused text with the resolution in force, after the message has been shown.
    SetFieldLong('aCRs', long(am::Resolution()));
    return true;
}

// Each of flatbed, colour film and mono film remembers its own colour mode. The current mode is
// stored under the source being left, told by the two arguments, before the mode of the source now
// set is fetched.
void CAdvMain::SetResolutionType(UInt32 inPreviousLightPath, UInt32 inPreviousFilmType)
{
    const UInt32 mode = am::Cap(am::kCapColorMode);
    if (inPreviousLightPath != 1)
        am::SetCap(am::kCapFlatbedColorMode, mode);
    else
        am::SetCap(inPreviousFilmType <= 1 ? am::kCapColourFilmColorMode : am::kCapMonoFilmColorMode, mode);
    const auto next = EColorMode(am::OnFilm() ? am::Cap(am::Cap(am::kCapFilmType) <= 1 ? am::kCapColourFilmColorMode : am::kCapMonoFilmColorMode)
                                    : am::Cap(am::kCapFlatbedColorMode));
    SInt32 index = mColorModeItems->GetIndex(next);
    // A remembered 16-bit mode may be absent from the list while high bit is off. It then falls
    // back to its 8-bit partner: 48-bit colour to 24-bit colour, otherwise to 8-bit gray.
    if (index < 1 && !am::Cap(am::kCapHighBit) && Is16bitMode(next))
        index = mColorModeItems->GetIndex(next == kColorModeColor48 ? kColorModeColor24 : kColorModeGray8);
    // A mode that still has no entry gives way to the first one in the list.
    OnColorMode(index >= 1 ? index : 1, true, false);
    // The film size is set again only when film has just been entered, not on a change of film
    // type.
    if (am::OnFilm() && inPreviousLightPath != 1) {
        const SInt32 size = sSupportedFilmSizeItems.GetIndex(am::Cap(am::kCapFilmSize));
        OnFilmSize(size >= 1 ? size : 1, true);
    }
}

// ---- Units.

void CAdvMain::OnUnits(long inIndex)
{
    if (!sUnitsItems.HasPosition(SInt32(inIndex)))
        return;
    StStopListener quiet(this);
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    const UInt32 units = sUnitsItems.GetValue(SInt32(inIndex));
    am::SetCap(am::kCapUnits, units);
    am::SetPopupQuietly('aUnt', inIndex);
    CLumivastUI* window = am::Window();
    CImage* focused = FocusedImage();
    CImage* whole = window ? window->GetImage(1) : nullptr;
    if (focused)
        focused->SetUnits(units);
    // The focused image can be the whole preview itself, which then already has its units.
    if (whole && whole != focused)
        whole->SetUnits(units);
    // The default purpose serves when no image has the focus; the call below may replace it.
    UInt32 purpose = focused ? focused->GetPurItemID() : kDefaultPurposeItemID;
    GetPurposeItemIDAndUnits(&purpose, nullptr, focused, false);
    SetCurrentItemID(purpose, 0, focused);
    if (window)
        window->AdjustRulers(true);
    GetImageValue(mCropWidth, mCropHeight, -1);
    DrawCropSize(mCropWidth, mCropHeight);
    // Pixels are whole numbers; inches and centimetres take a decimal separator.
    const TEKeyFilterFunc filter = units == kUnitsPixels ? &UKeyFilters::IntegerField : &UUIKeyFilters::DecimalField;
    for (PaneIDT id : {'aWid', 'aHei', 'aWiS', 'aHeS'})
        if (auto* field = dynamic_cast<LEditText*>(am::PagePane(id)))
            field->SetKeyFilter(filter);
    am::UpdateInfo('Unit');
    if (window)
        window->UpdateControls();
}

// Gives the frames without the focus the units of their own purpose, not those just chosen for the
// focused one.
void CAdvMain::ApplyUnitsOtherImage()
{
    CLumivastUI* window = am::Window();
    CImage* focused = FocusedImage();
    if (!window || !am::FilmThumbnailMode() || !focused)
        return;
    // Raised only after the early return above, so the flag cannot be left at 2; the end of the
    // method sets it back to 1.
    SetUnitsFlag(2);
    for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
        CImageView* view = window->GetIndImageView(i);
        CImage* image = view ? view->GetImage() : nullptr;
        if (!image || image == focused)
            continue;
        UInt32 units = kUnitsPixels;
        GetPurposeItemIDAndUnits(nullptr, &units, image, false);
        image->SetUnits(units);
    }
    SetUnitsFlag(1);
}

// ---- Scale.

void CAdvMain::OnScaleArrow(long inScale, unsigned char inSelectText, unsigned char inForce)
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    StStopListener quiet(this);
    auto* field = dynamic_cast<CLVEditText*>(am::PagePane('aSca'));
    // A field of the page not shown (the simple mode's start, a source chosen there) takes no
    // keys: it would hold the keyboard away from the page that is.
    const bool enabled = field && field->IsEnabled() && field->IsVisible();
    const bool wasTarget = field && field->IsTarget();
    // Without inForce the scale stays untouched outside draw scale mode, and without a field it
    // stays untouched in any case.
    if (field && (IsDrawScaleMode() || inForce)) {
        // Text and UserCon are written together, because GetScaleValue reads one or the other
        // depending on the mode.
        if (FieldLong('aSca') != inScale || field->GetUserCon() != inScale) {
            SetFieldLong('aSca', inScale);
            field->SetUserCon(inScale);
            field->Refresh();
        }
        if (enabled && (wasTarget || inSelectText))
            LCommander::SwitchTarget(field);
        OnScaleEdit(false, inSelectText);
    }
    am::RepostBackLight();
}

bool CAdvMain::OnScaleEdit(unsigned char inShowError, unsigned char inSelectText)
{
    StStopListener quiet(this);
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    const long value = GetScaleValue();
    // A value that equals the one in force is refused without a message if it falls outside the
    // limits, as can happen after the maximum has dropped.
    const bool unchanged = value == long(am::Cap(am::kCapScale));
    CCapRange* range = ScaleRange();
    const long minimum = range ? long(range->GetMinValue()) : 1;
    const long maximum = range ? long(range->GetMaxValue()) : ScaleMaximum(long(am::Resolution()));
    if (value < minimum || value > maximum) {
        // The two limits travel inside the pointer argument as 16 bits each, not as an address.
        if (inShowError && !unchanged && am::SourceShown())
            ShowMessage(-20012, reinterpret_cast<void*>(uintptr_t(MakeUInt32_(UInt16(minimum), UInt16(maximum)))),
                        false, true);
        UpdateScaleValue(long(am::Cap(am::kCapScale)));
        return true;
    }
    am::SetCap(am::kCapScale, UInt32(value));
    CLumivastUI* window = am::Window();
    CImage* focused = FocusedImage();
    bool imageScaleChanged = false;
    // Only a free crop has the scale stored in the image here; for other output sizes just the
    // capability and the window's saved scale change.
    if (focused && window && window->IsFreeItem(focused)) {
        imageScaleChanged = focused->GetScale() != UInt32(value);
        focused->SetScale(UInt32(value));
    }
    if (window)
        window->SetSavedScale(UInt16(value));
    // The arrows are set without broadcasting, so the new value does not come back as another
    // click, and hidden meanwhile if they were visible.
    if (LPane* arrows = am::PagePane('ScaV')) {
        const bool shown = arrows->GetVisibleState() != triState_Off;
        if (shown)
            arrows->Hide();
        if (IsDrawScaleMode()) {
            StStopBroadcaster silent(dynamic_cast<LBroadcaster*>(arrows));
            arrows->SetValue(SInt32(value));
        }
        if (shown)
            arrows->Show();
    }
    UpdateScaleValue(value);
    GetImageValue(mCropWidth, mCropHeight, -1);
    DrawCropSize(mCropWidth, mCropHeight);
    if (inSelectText && IsDrawScaleMode())
        if (auto* field = dynamic_cast<CLVEditText*>(am::PagePane('aSca')))
            field->SelectAll();
    // Posted only if the image's own scale really changed; entering the same number again sends
    // nothing.
    if (imageScaleChanged && am::SourceShown())
        am::PostMessage(nullptr, am::kMsgScaleChanged, 0, 0);
    am::RepostBackLight();
    am::UpdateInfo('Scle');
    if (window && !window->IsAvailableCropMode())
        UUI::SetDescriptor(window, 'DaSi', kEmptyText, true);
    if (window)
        window->UpdateControls();
    if (window)
        window->UpdatePort();
    return false;
}

// A value of 0 asks for the number last kept in UserCon to be written again. Outside draw scale
// mode the field is left alone and only the info row is refreshed.
void CAdvMain::UpdateScaleValue(long inValue)
{
    if (mIgnoreScaleUpdate)
        return;
    LPane* field = am::PagePane('aSca');
    if (!field)
        return;
    const long value = inValue ? inValue : long(field->GetUserCon());
    if (IsDrawScaleMode()) {
        SetFieldLong('aSca', value);
        field->SetUserCon(value);
    }
    am::UpdateInfo('Scle');
}

// In draw scale mode the text counts, otherwise UserCon; without a field the capability answers.
// Text that is no number gives 0, which is below the fallback minimum of 1 in OnScaleEdit.
long CAdvMain::GetScaleValue()
{
    LPane* field = am::PagePane('aSca');
    if (!field)
        return long(am::Cap(am::kCapScale));
    return IsDrawScaleMode() ? FieldLong('aSca') : long(field->GetUserCon());
}

void CAdvMain::SetScaleMax()
{
    CLumivastUI* window = am::Window();
    const bool simple = window && window->IsSimpleMode();
    const long resolution = long(am::Resolution());
    // In simple mode the maximum is worked out from a fixed table resolution instead of the
    // current one, though the cut to 100 still follows the current one.
    const long maximum = resolution > CScanner::GetDPI(kDPIScaleFixed, 0)
                             ? 100
                             : CLumivastUI::CalculateScaleMax(simple ? CScanner::GetDPI(kDPISimpleScale, 0) : resolution);
    if ((window && window->IsAdvancedMode() && IsDrawScaleMode()) || simple) {
        auto* arrows = dynamic_cast<LControl*>(am::PagePane('ScaV'));
        CCapRange* range = ScaleRange();
        // Arrows and capability are brought to the same maximum as soon as either differs. This
        // comes before the images are walked, because OnScaleArrow below checks against the
        // capability's range.
        if ((arrows && arrows->GetMaxValue() != maximum) || (range && long(range->GetMaxValue()) != maximum)) {
            if (arrows)
                arrows->SetMaxValue(SInt32(maximum));
            if (range)
                range->SetMaxValue(UInt32(maximum));
        }
    }
    if (!window || !window->IsAdvancedMode())
        return;
    CImage* focused = FocusedImage();
    for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
        CImageView* view = window->GetIndImageView(i);
        CImage* image = view ? view->GetImage() : nullptr;
        const long output = long(window->GetOutputResolution(image));
        const long own = ScaleMaximum(output);
        const COutputSizeItem* item = window->GetOutputSizeItem(image, nullptr);
        // Only free crops are held to the maximum here; images with a fixed output size are passed
        // over.
        if (!window->IsAvailableCropMode() || !item || !item->IsFreeCropItem())
            continue;
        long scale = image ? long(image->GetScale()) : long(window->GetSavedScale());
        // Above the fixed limit the scale becomes exactly 100, even if it was lower. Otherwise it
        // is only reduced: with a maximum of 200, 300 becomes 200 and 150 stays.
        scale = output > CScanner::GetDPI(kDPIScaleFixed, 0) ? 100 : std::min(scale, own);
        // The focused image's scale is also the one in the field and the capability, so it takes
        // the full path; the others just store theirs.
        if (!image || image == focused)
            OnScaleArrow(scale, false, false);
        else
            image->SetScale(UInt32(scale));
    }
}

// Advanced mode and the flatbed go back to 100 or to the stored scale. Outside advanced mode, film
// is handled frame by frame in thumbnail mode, and otherwise by one scale that depends on the
// focused image's crop. With inKeepSaved the window's saved scale is not reset.
void CAdvMain::ScaleAdjust(CImage* inImage, unsigned char inKeepSaved)
{
    CLumivastUI* window = am::Window();
    if (!window)
        return;
    CImage* focused = FocusedImage();
    if (window->IsAdvancedMode() || !am::OnFilm()) {
        if (!inKeepSaved) {
            OnScaleArrow(100, false, false);
            // Has to come after OnScaleArrow, since an accepted value there is written into the
            // saved scale again.
            window->ResetSavedScale();
            if (focused)
                focused->SetScale(100);
        } else {
            OnScaleArrow(focused ? long(focused->GetScale()) : long(window->GetSavedScale()), false, false);
        }
        return;
    }
    auto freeCrop = [window](CImage* inFrame) {
        const COutputSizeItem* item = window->GetOutputSizeItem(inFrame, nullptr);
        return item && item->IsFreeCropItem();
    };
    if (am::FilmThumbnailMode()) {
        auto adjust = [&](CImage* inFrame) {
            // A frame with a fixed output size goes to 100, while a free crop gets its scale from
            // ScaleAutoAdjust.
            if (!freeCrop(inFrame)) {
                if (inImage && !inKeepSaved) {
                    window->ResetSavedScale();
                    inFrame->SetScale(100);
                }
                inFrame->SetScale(100);
            } else {
                CLumivastUI::ScaleAutoAdjust(inFrame, true);
            }
            // Only the focused frame's result is passed on to the field and the capability.
            if (inFrame == focused)
                OnScaleArrow(long(inFrame->GetScale()), false, false);
        };
        if (inImage) {
            adjust(inImage);
        } else {
            for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i)
                if (CImageView* view = window->GetIndImageView(i); view && view->GetImage())
                    adjust(view->GetImage());
        }
        return;
    }
    const long scale = focused && freeCrop(focused) ? 400 : 100;
    if (!inKeepSaved) {
        window->ResetSavedScale();
        if (focused)
            focused->SetScale(UInt32(scale));
    }
    OnScaleArrow(scale, false, false);
}

// Takes the crop's own size as 100 percent and turns the typed side into a scale; the other side
// follows from that same scale.
bool CAdvMain::OnPrintSizeEdit(PaneIDT inPaneID, unsigned char inShowError)
{
    CLumivastUI* window = am::Window();
    if (!window)
        return false;
    const UInt32 units = am::Cap(am::kCapUnits);
    CImageView* view = am::PreviewView();
    const long rotation = view ? view->GetRotate() : long(am::Cap(ICAP_ORIENTATION));
    CImageValue width, height;
    GetImageValue(width, height, -1);
    // Rotations 1 and 3 are quarter turns, so the width field then belongs to the crop's height.
    if (rotation == 1 || rotation == 3)
        std::swap(width, height);
    const bool isWidth = inPaneID == 'aWiS';
    const double base = (isWidth ? width : height).GetValue(units, -1, true);
    Str255 text = {0};
    UUI::GetDescriptor(am::Page(), inPaneID, text);
    const double typed = StrToDouble(text, true);
    double outWidth = 0, outHeight = 0;
    CImage* focused = FocusedImage();
    window->CalcPrintSize(width, height, units, outWidth, outHeight, focused ? focused->GetScale() : 0, focused);
    double current = isWidth ? outWidth : outHeight;
    // The calculated size is brought to the field's precision, none or two decimals, so that an
    // untouched entry compares equal and does not change the scale.
    CImageValue::OmitValue(current, units == kUnitsPixels ? 0 : 2);
    if (typed == current) {
        DrawCropSize(mCropWidth, mCropHeight);
        return false;
    }
    CCapRange* range = ScaleRange();
    const double minimum = range ? range->GetMinValue() : 1, maximum = range ? range->GetMaxValue() : 100;
    // A crop without size gives no ratio at all: the entry is refused, not divided by.
    const double ratio = base > 0 && std::isfinite(typed) ? 100.0 * typed / base : -1;
    // The -1 that stands for an unusable entry falls below the minimum and is refused here like
    // any other value out of range.
    if (ratio < minimum || ratio > maximum) {
        if (inShowError && am::SourceShown())
            ShowMessage(-20011, nullptr, false, true);
        DrawCropSize(mCropWidth, mCropHeight);
        return true;
    }
    // Adding 0.005 before the cut rounds to the nearest percent: 5.03 over 4 is 125.75 percent and
    // gives 126. The clamp keeps the rounding from leaving the limits.
    const auto scale = long(std::clamp(std::trunc(100.0 * (typed / base + 0.005)), minimum, maximum));
    // Goes first, because OnScaleEdit takes no argument for the scale and reads it from the field.
    UpdateScaleValue(scale);
    OnScaleEdit(false, true);
    am::RepostBackLight();
    window->UpdateControls();
    return false;
}

// An inMode of -1 looks the state up, in the frame for film thumbnails and in the output size item
// otherwise; 0 and other values state it directly.
bool CAdvMain::GetCurrentSwapMode(CImage* inImage, short inMode)
{
    CLumivastUI* window = am::Window();
    CImageView* view = am::PreviewView();
    CImage* image = inImage ? inImage : (view ? view->GetImage() : nullptr);
    if (window)
        window->GetSavedSwapMode();
    bool swap = inMode != -1 && inMode != 0;
    if (inMode == -1) {
        if (am::FilmThumbnailMode() && image) {
            swap = image->GetOutputSwapMode();
        } else {
            const COutputSizeItem* item = window ? window->GetOutputSizeItem(nullptr, nullptr) : ReturnAdvOutputSizeItem();
            swap = item && item->GetSwapMode();
        }
    }
    // Applied to a given inMode as well: a frame with default rotation 3 and inMode 1 yields
    // false.
    if (am::FilmThumbnailMode() && image && (image->GetDefaultRotate() == 1 || image->GetDefaultRotate() == 3))
        swap = !swap;
    return swap;
}

// A negative frame number, such as the -1 passed in this section, is read as frame 0.
void CAdvMain::GetImageValue(CImageValue& outWidth, CImageValue& outHeight, long inFrame)
{
    // A film frame's size lives with its thumbnail; the section's own values when the list has none.
    if (am::FilmThumbnailMode() && CThumbnailListView::GetImageValue(outWidth, outHeight, std::max(inFrame, 0L)))
        return;
    outWidth = mCropWidth;
    outHeight = mCropHeight;
}

void CAdvMain::SetImageValue(const CImageValue& inWidth, const CImageValue& inHeight, long inFrame)
{
    CImageValue listWidth, listHeight;
    // The read only tests whether the list has the frame; its values are not used. GetImageValue
    // makes the same test, so a value is written to the place where it will later be looked up.
    if (am::FilmThumbnailMode() && CThumbnailListView::GetImageValue(listWidth, listHeight, std::max(inFrame, 0L))) {
        CThumbnailListView::SetImageValue(inWidth, inHeight, std::max(inFrame, 0L));
        return;
    }
    mCropWidth = inWidth;
    mCropHeight = inHeight;
}
