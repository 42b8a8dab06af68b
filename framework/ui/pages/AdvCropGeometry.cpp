// The crop of the current view kept within the scanner's limits: the largest area (the paper
// size on the glass, the film frame in thumbnail mode), the smallest crop and the input size
// stored for the crop, with the input resolution that gives the output size.
#include "framework/ui/pages/AdvCropSupport.h"

#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/toolkit/UUI.h"

#include <algorithm>

namespace ac = advcrop;
namespace am = advmain;

namespace {

// A correction pass changes the crop only to fit the smallest crop; when it cannot fit (a
// thin strip, a zoomed area, a view clamping the crop) the passes would go on for ever.
constexpr int kMaxCropPasses = 4;

// Both crop handlers end by updating these rows, the running change as well as the finished one,
// so a row that depends on the crop belongs here.
const UInt32 kInfoRows[] = {'iWid', 'iHei', 'dSiz', 'grcC', 'AuTO', 'PSiz', 'grcG', 'LIGh'};

void UpdateCropInfoRows()
{
    for (UInt32 row : kInfoRows)
        am::UpdateInfo(row);
}

// Null when there is no CIop, so a caller has to test the result.
CScanner* Scanner()
{
    CIop* iop = CIop::GetIop();
    return iop ? iop->GetScanner() : nullptr;
}

// The four edges are converted one by one, so the rectangle's position changes resolution along
// with its size.
TRect<double> ConvertRect(const TRect<double>& inRect, double inFrom, double inTo)
{
    return TRect<double>(ac::Convert(inRect.left, inFrom, inTo), ac::Convert(inRect.top, inFrom, inTo),
                         ac::Convert(inRect.right, inFrom, inTo), ac::Convert(inRect.bottom, inFrom, inTo));
}

}  // namespace

void CAdvMain::ResetSavedCrop() { mSavedCrop.Empty(); }
void CAdvMain::SetSavedCrop(const TRect<double>& inCrop) { mSavedCrop = inCrop; }

// Works from the outside in: the scanner's area at inResolution first, then the film frame's image
// or the chosen paper in its place, and last a cap to the scanner's area again. Each output
// pointer may be null. inIgnoreImage leaves film with the whole scanner area even when a frame's
// image is there.
void CAdvMain::GetMaxAreaSize(EColorMode, unsigned long inResolution, double* outWidth, double* outHeight,
                              TRect<double>* outArea, CImage* inImage, unsigned char inIgnoreImage)
{
    const double resolution = double(inResolution);
    // These starting values stay in force when there is no scanner.
    UInt32 areaDPI = 75;
    TRect<UInt32> scanArea;
    const bool film = am::OnFilm();
    if (CScanner* scanner = Scanner()) {
        if (film) {
            scanner->GetFilmScanArea(&areaDPI, &scanArea);
            // Moves the film area's origin to 0, 0. The unsigned subtraction wraps on purpose: a
            // left of 40 gives an offset of 4294967256, and adding that to 40 wraps round to 0.
            // The book area below keeps its own origin.
            scanArea.OffsetRect(UInt32(0) - scanArea.left, UInt32(0) - scanArea.top);
        } else {
            scanner->GetBookScanArea(&areaDPI, &scanArea);
        }
    }
    const TRect<double> whole = ConvertRect(TRect<double>(scanArea), double(areaDPI), resolution);
    double w = whole.Width(), h = whole.Height();
    TRect<double> area = whole;
    if (film) {
        CImage* image = inImage ? inImage : (am::Window() ? am::Window()->GetImage(0) : nullptr);
        if (am::FilmThumbnailMode() && image && !inIgnoreImage) {
            // The bounds are pixels at the image's own resolution, so they have to be converted
            // before they can be compared with the scanner's area.
            area = ConvertRect(TRect<double>(image->GetBounds()), double(image->GetResolution()), resolution);
            w = area.Width();
            h = area.Height();
        }
    } else {
        // A paper code the page lacks leaves the scanner's area as the only bound.
        const SInt32 position = mSupportedSizeItems->GetIndex(UInt16(am::Cap(ICAP_SUPPORTEDSIZES)));
        // The position is looked up in mSupportedSizeItems but used in mPaperSizeItems, so both
        // lists must keep the same order. Positions below 1 count as no paper.
        if (position >= 1 && mPaperSizeItems->HasPosition(position)) {
            const SDim32 paper = mPaperSizeItems->GetValue(position);
            const double paperDPI = double(CScanner::GetDPI(ac::kPaperDPI, 0));
            w = ac::Convert(double(paper.width), paperDPI, resolution);
            h = ac::Convert(double(paper.height), paperDPI, resolution);
        }
    }
    // Each side is capped on its own, without keeping proportions: a paper of 2550 x 4200 over a
    // scanner area of 2550 x 3508 gives 2550 x 3508.
    w = std::min(w, whole.Width());
    h = std::min(h, whole.Height());
    // The area keeps its left and top and takes the capped size, so the rectangle always agrees
    // with outWidth and outHeight.
    if (outArea) {
        area.right = area.left + w;
        area.bottom = area.top + h;
        *outArea = area;
    }
    if (outWidth)
        *outWidth = w;
    if (outHeight)
        *outHeight = h;
}

// The result is in crop coordinates, at the preview resolution of the view. CalcCropSize uses it
// as the upper limit while the window is zoomed in.
TRect<double> CAdvMain::GetPreviewArea(CImageView* inView)
{
    if (am::FilmThumbnailMode() && inView && inView->GetImage())
        return TRect<double>(inView->GetImage()->GetBounds());
    CImageView* view = inView ? inView : ac::CurrentView();
    TRect<double> area = ac::PreviewScanRect(view);
    // Before any preview has an area (film without a preview) the scanner's area is what a
    // preview will cover.
    if (area.IsEmpty())
        GetMaxAreaSize(EColorMode(am::Cap(am::kCapColorMode)), (unsigned long)ac::PreviewResolution(view), nullptr,
                       nullptr, &area, nullptr, true);
    return area;
}

// Takes a crop size at the preview resolution and gives the size at the output resolution. The
// steps build on each other: find the largest size, keep the view's ratio, hold on to the stored
// value where nothing changed, then clamp. Nothing is stored here; the callers pass the result to
// SetImageValue.
void CAdvMain::CalcCropSize(double inWidth, double inHeight, CImageValue* outWidth, CImageValue* outHeight,
                            CImageView* inView)
{
    CImageView* view = inView ? inView : ac::CurrentView();
    const double p = ac::PreviewResolution(view);
    // This uses inView and not view: a caller that passes null gets the ICAP_XRESOLUTION value,
    // one that passes a view gets the output resolution of that view's image.
    const double q = ac::OutputResolution(inView);
    double maxW = 0, maxH = 0;
    // In zoom the crop can't reach beyond the zoomed preview, so that area is the limit in place
    // of the paper or the scanner's area.
    if (ac::ZoomedIn()) {
        const TRect<double> area = GetPreviewArea(view);
        maxW = ac::Convert(area.Width(), p, q);
        maxH = ac::Convert(area.Height(), p, q);
    } else {
        GetMaxAreaSize(EColorMode(am::Cap(am::kCapColorMode)), (unsigned long)q, &maxW, &maxH, nullptr,
                       view ? view->GetImage() : nullptr, false);
    }
    const CImageValue maxWidth(maxW, UInt32(q), ac::kUnitsPixels), maxHeight(maxH, UInt32(q), ac::kUnitsPixels);
    CImageValue width, height;
    // One side at zero is enough to count as no crop, and no crop means the whole area is scanned.
    if (ac::IsZero(inWidth) || ac::IsZero(inHeight)) {
        width = maxWidth;
        height = maxHeight;
    } else {
        double W = ac::Convert(inWidth, p, q), H = ac::Convert(inHeight, p, q);
        // The stored size serves two ends: it shows which side has changed, and it is handed back
        // untouched when the crop still matches it.
        CImageValue stored[2];
        GetImageValue(stored[0], stored[1], 0);
        width = stored[0];
        height = stored[1];
        const double r = ac::Ratio(view);
        if (r != 0) {
            // For an upright view the ratio is height over width (H = W * r); after a quarter turn
            // it is width over height (W = H * r). The two branches mirror each other.
            if (ac::IsQuarterTurned(view ? view->GetRotate() : 0)) {
                if (height.GetPx(0, true) != H && maxWidth.px != W)
                    W = H * r;
                // Only the other side is recomputed at a limit; the side that is too long is cut
                // by the clamp further down. With r = 1.5, H = 2000 and a largest width of 2550, W
                // becomes 3000 and H becomes 1700, and the clamp then brings W to 2550, which
                // keeps the ratio.
                if (W >= maxWidth.px)
                    H = maxWidth.px / r;
                if (H >= maxHeight.px)
                    W = maxHeight.px * r;
            } else {
                if (width.GetPx(0, true) != W && maxHeight.px != H)
                    H = W * r;
                // The upright counterpart: with r = 1.5, W = 2000 and a largest height of 2700, H
                // becomes 3000, W becomes 1800 and the clamp cuts H to 2700.
                if (H >= maxHeight.px)
                    W = maxHeight.px / r;
                if (W >= maxWidth.px)
                    H = maxWidth.px * r;
            }
        }
        // The typed value stays exactly as typed while the crop did not really change.
        if (std::fabs(W - width.px) >= ac::kEpsilon)
            width = CImageValue(W, UInt32(q), ac::kUnitsPixels);
        if (std::fabs(H - height.px) >= ac::kEpsilon)
            height = CImageValue(H, UInt32(q), ac::kUnitsPixels);
    }
    double minW = 0, minH = 0;
    ac::MinCropSize(q, minW, minH);
    const CImageValue minWidth(minW, UInt32(q), ac::kUnitsPixels), minHeight(minH, UInt32(q), ac::kUnitsPixels);
    // Each field on its own; the largest area wins over the smallest crop.
    auto clamp = [](double& ioField, double inMax, double inMin) {
        if (inMax < ioField)
            ioField = inMax;
        else if (inMin > ioField)
            ioField = inMin;
    };
    clamp(width.in, maxWidth.in, minWidth.in);
    clamp(width.px, maxWidth.px, minWidth.px);
    clamp(width.cm, maxWidth.cm, minWidth.cm);
    clamp(height.in, maxHeight.in, minHeight.in);
    clamp(height.px, maxHeight.px, minHeight.px);
    clamp(height.cm, maxHeight.cm, minHeight.cm);
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = height;
}

// Stores the size that belongs to the view's present crop. The resolved view is passed on to
// CalcCropSize, so the output resolution comes from its image even when the caller gave no view.
void CAdvMain::ApplyImageValue(CImageView* inView)
{
    CImageView* view = inView ? inView : ac::CurrentView();
    if (!view)
        return;
    // Outside film thumbnail mode a broadcasting view's own message brings the update.
    if (!am::FilmThumbnailMode() && view->IsBroadcasting())
        return;
    CImageValue w, h;
    GetImageValue(w, h, 0);
    TRect<double> crop;
    view->GetCropRect(crop);
    CalcCropSize(crop.Width(), crop.Height(), &w, &h, view);
    SetImageValue(w, h, 0);
}

// Sizes are at the preview resolution. True means the view was given a new crop, which tells
// OnCropChanged to run its steps again with the corrected rectangle.
bool CAdvMain::CorrectMinCropSize(double inWidth, double inHeight)
{
    // Both sides at zero mean no crop, which has no smallest size. A crop with just one side at
    // zero goes on and is enlarged.
    if (ac::IsZero(inWidth) && ac::IsZero(inHeight))
        return false;
    CImageView* view = ac::CurrentView();
    if (!view)
        return false;
    const double p = ac::PreviewResolution(view);
    double minW = 0, minH = 0;
    ac::MinCropSize(p, minW, minH);
    const double r = ac::Ratio(view);
    const bool turned = ac::IsQuarterTurned(view->GetRotate());
    double maxW = 0, maxH = 0;
    GetMaxAreaSize(EColorMode(am::Cap(am::kCapColorMode)), (unsigned long)p, &maxW, &maxH, nullptr, nullptr, false);
    double w = inWidth, h = inHeight;
    bool changed = false;
    // Comparing in hundredths keeps rounding noise from counting as a change: a height of 24.996
    // against a smallest height of 25 gives 25.00 on both sides, so no further pass is started.
    if (ac::Round_(h) < ac::Round_(minH)) {
        h = minH;
        if (r != 0) {
            bool follow = true;
            // A width already at the limit can't grow, so the height is taken from the largest
            // width instead. With r = 0.1, a width and limit of 600 and a smallest height of 50,
            // the height becomes 60 and the width stays. With r = 0.05 it would be 30, still too
            // small; the width then follows as 30 / 0.05 = 600, so the ratio and the limit win
            // over the smallest height.
            if (maxW <= w) {
                h = turned ? maxW / r : maxW * r;
                follow = ac::Round_(h) < ac::Round_(minH);
            }
            if (follow)
                w = turned ? h * r : h / r;
        }
        changed = true;
    }
    // This looks at the width the height step may just have changed, so the order of the two steps
    // matters. The rest mirrors that step with the sides exchanged.
    if (ac::Round_(w) < ac::Round_(minW)) {
        w = minW;
        if (r != 0) {
            bool follow = true;
            if (maxH <= h) {
                w = turned ? maxH * r : maxH / r;
                follow = ac::Round_(w) < ac::Round_(minW);
            }
            if (follow)
                h = turned ? w / r : w * r;
        }
        changed = true;
    }
    if (changed) {
        // The view is kept from broadcasting while its crop is set; the caller learns of the
        // change from the return value.
        StStopBroadcaster quiet(view);
        view->SetCropSize(w, h, false);
    }
    return changed;
}

// When both sizes match the largest ones, the crop is set to the full preview rectangle, so a crop
// that reads as the maximum really covers everything. No crop at all is left as it is.
void CAdvMain::AdjustMaximumCrop(const CImageValue& inWidth, const CImageValue& inHeight)
{
    CImageView* view = ac::CurrentView();
    if (!view)
        return;
    TRect<double> crop;
    view->GetCropRect(crop);
    if (crop.IsEmpty())
        return;
    const double p = ac::PreviewResolution(view), q = ac::OutputResolution(nullptr);
    const TRect<double> scanRect = ac::PreviewScanRect(view);
    double maxW = 0, maxH = 0;
    if (ac::ZoomedIn()) {
        maxW = ac::Convert(scanRect.Width(), p, q);
        maxH = ac::Convert(scanRect.Height(), p, q);
    } else {
        GetMaxAreaSize(EColorMode(am::Cap(am::kCapColorMode)), (unsigned long)q, &maxW, &maxH, nullptr,
                       view->GetImage(), false);
    }
    const UInt32 units = am::Cap(am::kCapUnits);
    const CImageValue maxWidth(maxW, UInt32(q), ac::kUnitsPixels), maxHeight(maxH, UInt32(q), ac::kUnitsPixels);
    // The comparison uses the digits the current unit is shown with, none for pixels and two for
    // the others.
    if (CImageValue::Compare(maxWidth, inWidth, units, ac::Digits(units), true) &&
        CImageValue::Compare(maxHeight, inHeight, units, ac::Digits(units), true)) {
        StStopBroadcaster quiet(view);
        view->SetCropRect(scanRect, false);
    }
}

// Fits the crop and the stored size to each other at the current resolutions: first the view's
// crop is brought within the area, then the pixel size is worked out anew and stored. The size is
// handed back through both parameters.
void CAdvMain::SetAdjustResolutionCrop(CImageValue& ioWidth, CImageValue& ioHeight, CImage* inImage)
{
    CImageView* view = ac::CurrentView();
    // Views are counted from 1. If no view shows inImage the current view stays in use; if several
    // do, the last one is taken.
    if (inImage && am::Window())
        for (SInt32 i = 1; i <= am::Window()->GetImageViewCount(); ++i)
            if (CImageView* candidate = am::Window()->GetIndImageView(i); candidate && candidate->GetImage() == inImage)
                view = candidate;
    if (!view)
        return;
    const double p = ac::PreviewResolution(view);
    const double q = ac::OutputResolution(inImage ? view : nullptr);
    // The values passed in are replaced by the stored ones, so both parameters are outputs only.
    GetImageValue(ioWidth, ioHeight, 0);
    TRect<double> area;
    GetMaxAreaSize(EColorMode(am::Cap(am::kCapColorMode)), (unsigned long)p, nullptr, nullptr, &area,
                   view->GetImage(), false);
    double minW = 0, minH = 0;
    ac::MinCropSize(p, minW, minH);
    TRect<double> crop;
    view->GetCropRect(crop);
    if (crop.Width() >= ac::kEpsilon && crop.Height() >= ac::kEpsilon) {
        // A resolution of 0 is replaced by kZeroResolution, about 66.67 dots per inch, or the
        // physical size would come out as zero.
        const double perInch = p != 0 ? p : ac::kZeroResolution;
        const double physicalW = ioWidth.cm / 2.54 * perInch, physicalH = ioHeight.cm / 2.54 * perInch;
        if (std::fabs(physicalW - crop.Width()) < ac::kEpsilon)
            crop.right = crop.left + physicalW;
        if (std::fabs(physicalH - crop.Height()) < ac::kEpsilon)
            crop.bottom = crop.top + physicalH;
        // A crop that shares nothing with the area keeps its place, since the empty intersection
        // would lose it.
        const TRect<double> inside = area.SectRect(crop);
        if (!inside.IsEmpty())
            crop = inside;
        // The smallest size is applied after the intersection, because cutting the crop can make
        // it too small. It grows to the right and downwards from a fixed corner.
        crop.right = crop.left + std::max(crop.Width(), minW);
        crop.bottom = crop.top + std::max(crop.Height(), minH);
    } else {
        crop.Empty();
    }
    {
        StStopBroadcaster quiet(view);
        view->SetCropRect(crop, false);
    }
    // The inches are the lasting measure and the pixels follow the resolution: 4 inches are 1200
    // pixels at 300 and 2400 at 600.
    ioWidth.px = ioWidth.in * q;
    ioHeight.px = ioHeight.in * q;
    if (!area.IsEmpty()) {
        TRect<double> atOutput = ConvertRect(area, p, q);
        TRect<double> cropAtOutput = crop.IsEmpty() ? atOutput : ConvertRect(crop, p, q);
        // The rectangle takes its position from the crop and its size from the stored value, so
        // the intersection shows how much of that size fits in the area from that corner.
        cropAtOutput.right = cropAtOutput.left + ioWidth.px;
        cropAtOutput.bottom = cropAtOutput.top + ioHeight.px;
        const TRect<double> inside = atOutput.SectRect(cropAtOutput);
        double insideW = 0, insideH = 0;
        if (!inside.IsEmpty()) {
            insideW = inside.Width();
            insideH = inside.Height();
        }
        double minWq = 0, minHq = 0;
        ac::MinCropSize(q, minWq, minHq);
        // Just the pixel fields are limited here; inches and centimetres keep their stored values.
        // With an empty area this step is skipped and the pixels worked out from the inches stand.
        ioWidth.px = std::max(insideW, minWq);
        ioHeight.px = std::max(insideH, minHq);
    }
    SetImageValue(ioWidth, ioHeight, 0);
}

// Each pass stores the size, widens a maximal crop, copies the crop to the image and its other
// views, and then checks the smallest size. A correction makes the stored size and the copies
// stale, hence the next pass. A null inCrop counts as no crop.
void CAdvMain::OnCropChanged(const TRect<double>* inCrop)
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    CImageView* view = ac::CurrentView();
    TRect<double> rect = inCrop ? *inCrop : TRect<double>();
    bool corrected = false;
    for (int pass = 0; pass < kMaxCropPasses; ++pass) {
        // The first pass uses the caller's rectangle. Later ones read the crop back from the view,
        // since the view may have changed what CorrectMinCropSize asked for.
        if (pass > 0 && view)
            view->GetCropRect(rect);
        DrawCropSize(rect.Width(), rect.Height());
        CImageValue w, h;
        GetImageValue(w, h, 0);
        CalcCropSize(rect.Width(), rect.Height(), &w, &h, nullptr);
        SetImageValue(w, h, 0);
            AdjustMaximumCrop(w, h);
        if (view && view->GetImage()) {
            TRect<double> crop;
            view->GetCropRect(crop);
            view->GetImage()->SetSelectInfo(crop);
            CLumivastUI* window = am::Window();
            // In zoomed thumbnail mode several views can show the same image, so the others take
            // over the crop and its ratio. They are kept from broadcasting meanwhile, as the
            // change has already been handled here.
            if (window && am::Cap(am::kCapThumbnailMode) != 0 && window->IsZoomInMode()) {
                double rotated = 0, plain = 0;
                view->GetDimensionsRatio(rotated, plain);
                for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
                    CImageView* other = window->GetIndImageView(i);
                    if (!other || other == view || other->GetImage() != view->GetImage())
                        continue;
                    StStopBroadcaster quiet(other);
                    other->SetCropRect(crop, false);
                    other->SetDimensionsRatio(rotated, plain);
                }
            }
        }
        corrected = CorrectMinCropSize(rect.Width(), rect.Height());
        if (!corrected)
            break;
    }
    // Passes that never settle leave the crop as the last one made it; the scale and the rows
    // follow it all the same.
    CorrectScale(nullptr, nullptr);
    UpdateCropInfoRows();
}

// The light counterpart of OnCropChanged for a crop still in motion: it refreshes the display but
// neither stores a size nor corrects the crop.
void CAdvMain::OnCropChanging(const TRect<double>* inCrop)
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    const TRect<double> rect = inCrop ? *inCrop : TRect<double>();
    DrawCropSize(rect.Width(), rect.Height());
    if (LPane* preview = am::WindowPane('ImgV'))
        preview->Refresh();
    UpdateCropInfoRows();
}

// Works out the input resolution at which the crop yields the output item's size. Without an item
// it takes the one chosen in the window's output size popup; a menu entry of another type gives
// null through the dynamic_cast, and nothing changes.
void CAdvMain::CorrectScale(COutputSizeItem* inItem, CImageView* inView)
{
    CLumivastUI* window = am::Window();
    COutputSizeItem* item = inItem;
    if (!item && window)
        if (LPopupButton* popup = window->GetOutputSizePopupMenuControl())
            item = dynamic_cast<COutputSizeItem*>(
                CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(popup, popup->GetValue())));
    CImageView* view = inView ? inView : ac::CurrentView();
    if (!view || !item)
        return;
    CImage* image = view->GetImage();
    // The capability is set when there is no image or the image is the window's first. For any
    // other image the value goes to that image alone, so one frame's scale doesn't overwrite the
    // shared setting.
    auto store = [&](UInt32 inResolution) {
        if (!image || (window && image == window->GetImage(0)))
            am::SetCap(ac::kCapInputResolution, inResolution);
        if (image)
            image->SetInputResolution(inResolution);
        am::UpdateInfo('Desc');
    };
    // A free crop has no target size to scale to, and 0 is stored for it.
    if (item->IsFreeCropItem()) {
        store(0);
        return;
    }
    const bool swap = am::FilmThumbnailMode() && image ? image->GetOutputSwapMode() : item->GetSwapMode() != 0;
    const double p = double(UInt32(ac::PreviewResolution(view)));
    const double q = ac::OutputResolution(inView);
    double iw = item->GetWidth(), ih = item->GetHeight();
    if (swap)
        std::swap(iw, ih);
    // Longer side is compared with longer side, so an upright item and a crop lying on its side
    // still give the right scale.
    double big = std::max(iw, ih);
    TRect<double> crop;
    view->GetCropRect(crop);
    const double cropBig = std::max(crop.Width(), crop.Height());
    // No crop gives no scale: the input resolution in force stays.
    if (!(cropBig > 0))
        return;
    double R = 0;
    // For a pixel item the output pixels are spread over the crop's physical length: 1200 pixels
    // from a crop of 300 at a preview resolution of 75 need 75 * 1200 / 300 = 300.
    if (item->GetUnits() == ac::kUnitsPixels) {
        R = (p != 0 ? p : 67.0) * big / cropBig;
    } else {
        // A length is first brought to the preview resolution so that it compares with the crop.
        // An item of 600 over a crop of 300 is an enlargement to twice the size, so an output
        // resolution of 300 needs an input resolution of 600.
        big = ac::Convert(big, double(CScanner::GetDPI(ac::kPaperDPI, 0)), p);
        R = q * big / cropBig;
    }
    if (!std::isfinite(R))
        return;
    // The clamp comes before the cast because converting a double outside the range of UInt32 is
    // undefined.
    store(UInt32(std::clamp(std::trunc(R), 0.0, 4294967295.0)));
}

// True when the view has no crop although the mode calls for one. A null item counts as one that
// isn't free. On film outside thumbnail mode even a free item needs a crop.
bool CAdvMain::IsForceResetCrop(COutputSizeItem* inItem)
{
    CImageView* view = ac::CurrentView();
    CLumivastUI* window = am::Window();
    if (!view || !window || !window->IsAvailableCropMode())
        return false;
    TRect<double> crop;
    view->GetCropRect(crop);
    if (!crop.IsEmpty())
        return false;
    return !(inItem && inItem->IsFreeCropItem()) || (am::OnFilm() && !am::FilmThumbnailMode());
}

// Tells whether the crop may be absent altogether. CheckMinCrop relies on it to leave such crops
// alone. A null item counts as free here.
bool CAdvMain::IsRemovableCropMode(COutputSizeItem* inItem)
{
    if (ac::ZoomedIn() && !am::FilmThumbnailMode())
        return false;
    if (am::OnFilm() && !am::FilmThumbnailMode())
        return false;
    return !inItem || inItem->IsFreeCropItem();
}

void CAdvMain::ExpandRectSelf(const TRect<double>& inTarget, TRect<double>& ioCrop)
{
    ioCrop = ioCrop.ExpandRect(inTarget, false);
    CImageView* view = ac::CurrentView();
    // With a default rotation of 3 in film thumbnail mode the fitted crop is moved sideways until
    // its right edge meets the target's.
    if (am::FilmThumbnailMode() && view && view->GetImage() && view->GetImage()->GetDefaultRotate() == 3)
        ioCrop.OffsetRect(inTarget.right - ioCrop.right, 0);
}

// Top and left are moved in first, since that can push the opposite edges out: in bounds from 0 to
// 100, a crop from -20 to 90 becomes 0 to 110, and the bottom or right check then deals with the
// excess.
void CAdvMain::ResetCropIntoRect(TRect<double>& ioCrop, const TRect<double>& inBounds)
{
    if (ioCrop.top < inBounds.top)
        ioCrop.OffsetRect(0, inBounds.top - ioCrop.top);
    if (ioCrop.left < inBounds.left)
        ioCrop.OffsetRect(inBounds.left - ioCrop.left, 0);
    auto shrinkOrMove = [&](bool inVertical) {
        const TRect<double> shifted = inBounds.ShiftRect(ioCrop);
        // If the shifted rectangle fits, the crop keeps its size and is just moved back to the
        // edge: 30 to 120 in bounds ending at 100 becomes 10 to 100. Otherwise it is refitted to
        // the part it shares with the bounds, which in zoom is taken from the crop where it
        // stands.
        if (ac::IsInside(shifted, inBounds)) {
            if (inVertical)
                ioCrop.OffsetRect(0, inBounds.bottom - ioCrop.bottom);
            else
                ioCrop.OffsetRect(inBounds.right - ioCrop.right, 0);
        } else {
            ExpandRectSelf(inBounds.SectRect(ac::ZoomedIn() ? ioCrop : shifted), ioCrop);
        }
    };
    if (ioCrop.bottom > inBounds.bottom)
        shrinkOrMove(true);
    if (ioCrop.right > inBounds.right)
        shrinkOrMove(false);
}

// An empty crop or one already inside is left untouched. Moving is tried first, and the crop is
// refitted to the common part only if it still sticks out.
void CAdvMain::CheckMaxCrop(COutputSizeItem*, const TRect<double>& inBounds, TRect<double>& ioCrop)
{
    if (ioCrop.IsEmpty() || ac::IsInside(ioCrop, inBounds))
        return;
    ResetCropIntoRect(ioCrop, inBounds);
    if (!ac::IsInside(ioCrop, inBounds))
        ExpandRectSelf(inBounds.SectRect(ioCrop), ioCrop);
}

// Acts only where a crop must exist. A crop that is missing or too small on either side is rebuilt
// from its left top corner and then brought back into the bounds.
void CAdvMain::CheckMinCrop(COutputSizeItem* inItem, CImageView* inView, const TRect<double>& inBounds,
                            TRect<double>& ioCrop)
{
    if (!inItem || !inView || IsRemovableCropMode(inItem))
        return;
    const double p = am::Window() ? double(am::Window()->GetPreviewDPI()) : 0;
    double minW = 0, minH = 0;
    ac::MinCropSize(p, minW, minH);
    if (!ioCrop.IsEmpty() && ioCrop.Width() >= minW && ioCrop.Height() >= minH)
        return;
    // An empty rectangle may have its right or bottom before its left or top. Collapsing it to its
    // corner makes both sides zero, so the growth below starts from there.
    if (ioCrop.IsEmpty())
        ioCrop = TRect<double>(ioCrop.left, ioCrop.top, ioCrop.left, ioCrop.top);
    if (!inItem->IsFreeCropItem()) {
        double iw = inItem->GetWidth(), ih = inItem->GetHeight();
        if (GetCurrentSwapMode(inView->GetImage(), -1))
            std::swap(iw, ih);
        // An item without a side has no proportions to keep: the smallest crop itself.
        if (!(iw > 0) || !(ih > 0)) {
            iw = minW;
            ih = minH;
        }
        // The item's shorter side gets the smallest size and the other follows in proportion. With
        // a smallest crop of 50 x 50, a 4 x 6 item gives 50 x 75 and a 6 x 4 item 75 x 50. The
        // second line of each branch reads the side set by the first, so their order matters.
        if (iw < ih) {
            ioCrop.right = ioCrop.left + minW;
            ioCrop.bottom = ioCrop.top + ioCrop.Width() * ih / iw;
        } else {
            ioCrop.bottom = ioCrop.top + minH;
            ioCrop.right = ioCrop.left + ioCrop.Height() * iw / ih;
        }
    } else {
        // A free crop has no proportions to keep, so a side that is long enough stays as it is.
        if (ioCrop.Width() < minW)
            ioCrop.right = ioCrop.left + minW;
        if (ioCrop.Height() < minH)
            ioCrop.bottom = ioCrop.top + minH;
    }
    // Growing to the right and downwards may have crossed the bounds, so this has to come last.
    ResetCropIntoRect(ioCrop, inBounds);
}
