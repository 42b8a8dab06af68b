// The size texts of the page and the status bar (input size, output size, scale, data size)
// and a typed input width or height: checked against the largest area and the smallest crop,
// then one edge of the crop moved as the view's rotation and mirror show it.
#include "framework/ui/pages/AdvCropSupport.h"

#include "framework/engine/NumberText.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/resources/MacResources.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/LString.h"

#include <algorithm>
#include <cstring>

namespace ac = advcrop;
namespace am = advmain;

namespace {

// Keeps the size texts in step with the crop and turns a typed side into a new crop. DrawCropSize
// fills the page and status fields and ends in StatusNum, which works out the data size.
// OnImageSizeEdit reads a field, lets CheckInputRange judge the value, has SetCropWH move the
// crop, then writes the field again. Stored sizes follow the unturned image while the fields
// follow the turned view, so width and height change places at a quarter turn.
constexpr short kMsgSizeRefused = -20011;
constexpr SInt16 kUnitNames = 17085;
constexpr SInt16 kDataSizeNames = 17019;
constexpr ResIDT kDataSizeTraits = 130, kLargeDataSizeTraits = 131;
constexpr UInt64 kLargeDataSize = 100ull << 20;

void ShowNumber(LView* inView, PaneIDT inID, double inValue, SInt16 inDigits, ConstStr255Param inSuffix = nullptr)
{
    if (!inView)
        return;
    Str255 text = {0};
    DoubleToStr(inValue, text, inDigits);
    // The texts are counted strings with the length in byte 0, so number, space and suffix
    // together must fit in 255; if they do not, the number is shown without its suffix.
    if (inSuffix && inSuffix[0] && text[0] + 1 + inSuffix[0] <= 255) {
        text[++text[0]] = ' ';
        std::memcpy(text + text[0] + 1, inSuffix + 1, inSuffix[0]);
        text[0] = UInt8(text[0] + inSuffix[0]);
    }
    UUI::SetDescriptor(inView, SInt32(inID), text, true);
}

// The unit's name of the status bar (inches, centimetres, pixels).
void UnitName(UInt32 inUnits, Str255 outName)
{
    outName[0] = 0;
    const SInt16 index = inUnits == ac::kUnitsPixels ? 3 : inUnits == CImageValue::kCentimeters ? 2 : 1;
    StCurResAndSetLVResFile driverResources;
    GetIndString(outName, kUnitNames, index);
}

}  // namespace

// True when there is no single crop to show. DrawCropSize relies on false to mean that a current
// view exists, as it uses the view without testing it again.
bool CAdvMain::IgnoreDrawCropSize()
{
    CImageView* view = ac::CurrentView();
    CLumivastUI* window = am::Window();
    return !view || view->GetMultiCropMode() || !window || !window->IsAvailableCropMode() ||
           window->IsDisableUpdateControls() != 0;
}

bool CAdvMain::IsDrawScaleMode() { return am::Window() && am::Window()->IsFreeItem(nullptr); }

void CAdvMain::DrawCropSize(double inWidth, double inHeight)
{
    CImageValue w, h;
    CalcCropSize(inWidth, inHeight, &w, &h, nullptr);
    DrawCropSize(w, h);
}

void CAdvMain::DrawCropSize(const CImageValue& inWidth, const CImageValue& inHeight)
{
    if (mDrawCropSizeLock.Get() > 0)
        return;
    CLumivastUI* window = am::Window();
    CPageAdvanced* page = am::Page();
    if (window && page && window->IsFreeItem(nullptr))
        ShowNumber(page, 'aSca', double(am::Cap(am::kCapScale)), 0);
    if (IgnoreDrawCropSize() || !window)
        return;
    const UInt32 units = am::Cap(am::kCapUnits);
    const SInt16 digits = ac::Digits(units);
    CImageView* view = ac::CurrentView();
    const bool turned = ac::IsQuarterTurned(view->GetRotate());
    // A stored crop of 4 by 6 seen at a quarter turn is shown as 6 wide and 4 high.
    double W = inWidth.GetValue(units, -1, true), H = inHeight.GetValue(units, -1, true);
    if (turned)
        std::swap(W, H);
    // The status texts are set only when they change (hiding them for the update would redraw
    // the status bar at every crop message).
    if (page && window->IsFreeItem(nullptr)) {
        ShowNumber(page, 'aHei', H, digits);
        ShowNumber(page, 'aWid', W, digits);
    }
    double outW = 0, outH = 0;
    CLumivastUI::CalcPrintSize(inWidth, inHeight, units, outW, outH, 0, nullptr);
    if (turned)
        std::swap(outW, outH);
    Str255 unitName;
    UnitName(units, unitName);
    ShowNumber(window, 'stVt', outH, digits, unitName);
    ShowNumber(window, 'stHz', outW, digits, unitName);
    if (page) {
        ShowNumber(page, 'aHeS', outH, digits);
        ShowNumber(page, 'aWiS', outW, digits);
    }
    StatusNum(inWidth, inHeight);
}

UInt64 CAdvMain::GetCurrentImageSize(const CImageValue& inWidth, const CImageValue& inHeight, unsigned long inScale,
                                     CImage* inImage)
{
    double w = 0, h = 0;
    CLumivastUI::CalcPrintSize(inWidth, inHeight, ac::kUnitsPixels, w, h, inScale, inImage);
    // Drops the fraction and turns NaN, infinity, zero and negative sizes into 0. The cap at 1e15
    // keeps the cast in range, since converting a double too large for UInt64 is undefined.
    auto whole = [](double inValue) {
        return std::isfinite(inValue) && inValue > 0 ? UInt64(std::min(inValue, 1e15)) : UInt64(0);
    };
    const UInt64 width = whole(w), height = whole(h);
    switch (EColorMode(am::Cap(am::kCapColorMode))) {
    // One bit a pixel, with each row filled up to whole bytes: 2550 pixels give (2550 + 7) / 8 =
    // 319 bytes a row.
    case kColorModeBlackWhite: return (width + 7) / 8 * height;
    case kColorModeGray8: return width * height;
    case kColorModeGray16: return width * height * 2;
    case kColorModeColor24:
    case EColorMode(4): return width * height * 3;
    case kColorModeColor48: return width * height * 6;
    default: return width * height * 3;
    }
}

void CAdvMain::StatusNum(const CImageValue& inWidth, const CImageValue& inHeight)
{
    CLumivastUI* window = am::Window();
    if (!window)
        return;
    const UInt64 bytes = GetCurrentImageSize(inWidth, inHeight, 0, nullptr);
    double value = 0;
    SInt16 name = 1;
    // 2550 x 3300 pixels at 3 bytes are 25,245,000 bytes, which falls in the middle range and
    // gives about 24.08 with name 2. Tiny or zero sizes are raised to 0.01.
    if (bytes < (1ull << 20)) {
        value = std::max(double(bytes) / 1024.0, 0.01);
    } else if (bytes < (1ull << 30)) {
        value = double(bytes) / double(1ull << 20);
        name = 2;
    } else {
        value = double(bytes) / double(1ull << 30);
        name = 3;
    }
    Str255 number = {0};
    DoubleToStr(value, number, 2);
    LStr255 text(number);
    CutZero(text);
    Str255 suffix = {0};
    {
        StCurResAndSetLVResFile driverResources;
        GetIndString(suffix, kDataSizeNames, name);
    }
    text += ' ';
    text += ConstStringPtr(suffix);
    LPane* pane = window->FindPaneByID('DaSi');
    if (!pane)
        return;
    // From 104,857,600 bytes on the text takes the other traits. They are set, and the pane
    // redrawn, only when the choice changes; a pane of another class still gets its text.
    const ResIDT traits = bytes >= kLargeDataSize ? kLargeDataSizeTraits : kDataSizeTraits;
    auto* caption = dynamic_cast<LControlPane*>(pane);
    if (caption && caption->GetTextTraitsID() != traits) {
        caption->SetTextTraitsID(traits);
        pane->Refresh();
    }
    UUI::SetDescriptor(window, 'DaSi', text, true);
}

// Takes the sides in stored order and tests them in the current units. inWidthChanged names the
// typed side; with a locked ratio the other side is worked out from it for the test. A side just
// short of the minimum is raised in place.
bool CAdvMain::CheckInputRange(unsigned char inWidthChanged, CImageValue& ioWidth, CImageValue& ioHeight)
{
    const double q = double(am::Resolution());
    double maxW = 0, maxH = 0;
    GetMaxAreaSize(EColorMode(am::Cap(am::kCapColorMode)), (unsigned long)q, &maxW, &maxH, nullptr, nullptr, false);
    const UInt32 units = am::Cap(am::kCapUnits);
    const CImageValue maxWidth(maxW, UInt32(q), ac::kUnitsPixels), maxHeight(maxH, UInt32(q), ac::kUnitsPixels);
    double W = ioWidth.GetValue(units, -1, true), H = ioHeight.GetValue(units, -1, true);
    CImageView* view = ac::CurrentView();
    const double r = ac::Ratio(view);
    // The ratio is shown height over shown width, and 0 means unlocked. At a quarter turn the
    // stored height is the shown width, so with ratio 1.5 a stored height of 4 gives a stored
    // width of 6.
    if (r != 0) {
        if (ac::IsQuarterTurned(view->GetRotate()))
            inWidthChanged ? H = W / r : W = H * r;
        else
            inWidthChanged ? H = W * r : W = H / r;
    }
    // Has to come before the limits: a comparison with NaN is false, so NaN would pass them all.
    if (!std::isfinite(W) || !std::isfinite(H))
        return false;
    if (W - maxWidth.GetValue(units, -1, true) > ac::kEpsilon || H - maxHeight.GetValue(units, -1, true) > ac::kEpsilon)
        return false;
    double mW = 0, mH = 0;
    ac::MinCropSize(q, mW, mH);
    const CImageValue minWidth(mW, UInt32(q), ac::kUnitsPixels), minHeight(mH, UInt32(q), ac::kUnitsPixels);
    double minW = minWidth.GetValue(units, -1, true), minH = minHeight.GetValue(units, -1, true);
    // The field may show fewer digits than the true minimum has. If a minimum of 0.338 becomes
    // 0.33 there, a typed 0.33 is accepted and raised to 0.338, while 0.32 is refused.
    if (W < minW || H < minH) {
        double cutW = minW, cutH = minH;
        CImageValue::OmitValue(cutW, ac::Digits(units));
        CImageValue::OmitValue(cutH, ac::Digits(units));
        if (W < cutW || H < cutH)
            return false;
        // Short of the smallest crop only within what the field shows: raised to it.
        if (W < minW)
            CImageValue::MakeValue(minW, q, units, ioWidth);
        if (H < minH)
            CImageValue::MakeValue(minH, q, units, ioHeight);
    }
    return true;
}

// Moves the crop for a typed length in output pixels. inIsWidth means the side as shown, not as
// stored; the rotation cases map it to an edge. A refusal leaves the view's crop as it was.
bool CAdvMain::SetCropWH(unsigned char inIsWidth, double inValue, CImageView* inView, unsigned char inDraw)
{
    CImageView* view = inView ? inView : ac::CurrentView();
    if (!view)
        return false;
    const long rotation = view->GetRotate() & 3;
    const bool mirrored = view->GetMirror() != 0;
    const double q = ac::OutputResolution(inView);
    const double p = ac::PreviewResolution(view);
    const double L = ac::Convert(inValue, q, p);
    TRect<double> frame;
    view->GetImageFrame(frame);
    TRect<double> crop;
    view->GetCropRect(crop);
    if (!ac::ZoomedIn())
        GetMaxAreaSize(EColorMode(am::Cap(am::kCapColorMode)), (unsigned long)p, nullptr, nullptr, &frame,
                       view->GetImage(), false);
    if (crop.IsEmpty())
        crop = frame;
    const double r = ac::Ratio(view);
    const bool keep = r != 0;
    const TRect<double> old = crop;
    const double width = old.Width(), height = old.Height();
    // One edge for the typed side; with the lock one edge of the other side (the fixed edges
    // as they were).
    auto fromRight = [&](double inLength) { mirrored ? crop.right = old.left + inLength : crop.left = old.right - inLength; };
    // With left 10, right 50 and length 30 the right edge goes to 40; mirrored, the right edge
    // stays and the left goes to 20.
    auto fromLeft = [&](double inLength) { mirrored ? crop.left = old.right - inLength : crop.right = old.left + inLength; };
    switch (rotation) {
    case 0:
        if (inIsWidth) {
            fromLeft(L);
            // Width() already includes the typed length here, so the typed side must be moved
            // before the ratio is applied.
            if (keep)
                crop.bottom = old.top + crop.Width() * r;
        } else {
            crop.bottom = old.top + L;
            if (keep)
                fromLeft(crop.Height() / r);
        }
        break;
    case 1:
        // At a quarter turn the shown width runs along the rectangle's height: length 200 at ratio
        // 1.5 gives 200 high and 300 wide.
        if (inIsWidth) {
            crop.top = old.bottom - L;
            if (keep)
                fromLeft(crop.Height() * r);
        } else {
            fromLeft(L);
            if (keep)
                crop.top = old.bottom - crop.Width() / r;
        }
        break;
    case 2:
        if (inIsWidth) {
            fromRight(L);
            if (keep)
                crop.top = old.bottom - crop.Width() * r;
        } else {
            crop.top = old.bottom - L;
            if (keep)
                fromRight(crop.Height() / r);
        }
        break;
    default:
        if (inIsWidth) {
            crop.bottom = old.top + L;
            if (keep)
                fromRight(crop.Height() * r);
        } else {
            fromRight(L);
            if (keep)
                crop.bottom = old.top + crop.Width() / r;
        }
        break;
    }
    (void)width;
    (void)height;
    // Only an axis that moved is tested: a typed width at a quarter turn tests top and bottom
    // alone, unless the ratio lock moved the other side too.
    const bool horizontal = (inIsWidth != 0) != ac::IsQuarterTurned(rotation);
    bool accepted = true;
    if (horizontal || keep)
        accepted = !(crop.right - frame.right >= ac::kFloatEpsilon || frame.left - crop.left >= ac::kFloatEpsilon);
    if (accepted && (!horizontal || keep))
        accepted = !(crop.bottom - frame.bottom >= ac::kFloatEpsilon || frame.top - crop.top >= ac::kFloatEpsilon);
    if (accepted)
        view->SetCropRect(crop, inDraw != 0);
    return accepted;
}

// Returns true only for a refused value; a missing page, another pane and an unchanged value
// return false.
bool CAdvMain::OnImageSizeEdit(PaneIDT inPaneID, unsigned char inShowMessage)
{
    CPageAdvanced* page = am::Page();
    if (!page || (inPaneID != 'aWid' && inPaneID != 'aHei'))
        return false;
    const UInt32 units = am::Cap(am::kCapUnits);
    const double q = double(am::Resolution());
    CImageView* view = ac::CurrentView();
    const bool swapped = view && ac::IsQuarterTurned(view->GetRotate());
    Str255 text = {0};
    UUI::GetDescriptor(page, SInt32(inPaneID), text);
    CImageValue typed;
    CImageValue::MakeValue(StrToDouble(text, true), q, units, typed);
    CImageValue width, height;
    GetImageValue(width, height, 0);
    if (swapped)
        std::swap(width, height);
    const bool widthField = inPaneID == 'aWid';
    CImageValue& edited = widthField ? width : height;
    const CImageValue before = edited;
    // For 'aWid' at a quarter turn this is false: CheckInputRange wants the stored side, here the
    // height, while SetCropWH below is passed widthField because it does the turning itself.
    const bool isWidth = widthField != swapped;
    bool refused = false;
    // Compared at the field's own digits, so leaving a field untouched does not move the crop to
    // its rounded text.
    if (!CImageValue::Compare(typed, edited, units, ac::Digits(units), false)) {
        CImageValue storedW, storedH;
        GetImageValue(storedW, storedH, 0);
        bool ok = std::isfinite(typed.px) && typed.px > 0;
        // typed may come back raised to the minimum, so it is copied to edited only afterwards; a
        // change to the stored side is dropped.
        if (ok)
            ok = isWidth ? CheckInputRange(true, typed, storedH) : CheckInputRange(false, storedW, typed);
        if (ok) {
            edited = typed;
            ok = SetCropWH(widthField, typed.px, nullptr, true);
        }
        if (!ok) {
            if (inShowMessage && am::SourceShown())
                ShowMessage(kMsgSizeRefused, nullptr, false, true);
            edited = before;
            refused = true;
        }
    }
    // Runs for accepted, refused and unchanged values alike, so the field ends up with the value
    // in force instead of the raw text.
    double shown = edited.GetValue(units, -1, true);
    CImageValue::OmitValue(shown, ac::Digits(units));
    ShowNumber(page, inPaneID, shown, ac::Digits(units));
    am::RepostBackLight();
    return refused;
}
