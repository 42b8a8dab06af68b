// The crop's proportions: locked by the keep-proportions control or by a sized output size,
// a crop placed for an output size, grown to its proportions, or turned when the output width
// and height are exchanged.
#include "framework/ui/pages/AdvCropSupport.h"

#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CSimItem.h"

#include <algorithm>

namespace ac = advcrop;
namespace am = advmain;

// Keeps the proportions lock in the view as two reciprocal ratios, with 0 and 0 standing for no
// lock. SetCrop is the common end of the path: it clears the ratios, puts the limited rectangle
// into the view and then locks again through KeepAspectRatio, OnKeepProportions and
// KeepProportions. KeepProportions measures the rectangle that the view holds, so the crop has to
// be in place before the lock is taken. A null view stands for the current one in the methods that
// accept it, except KeepAspectRatio, which then does nothing.
void CAdvMain::OnKeepProportions(long inValue, unsigned char inUpdateIcon, CImageView* inView)
{
    StStopListener quiet(this);
    CImageView* view = inView ? inView : ac::CurrentView();
    if (view == ac::CurrentView() && inUpdateIcon)
        SettingKeepProIcon(inValue != 0);
    KeepProportions(inValue != 0, view, 0);
}

void CAdvMain::KeepProportions(unsigned char inKeep, CImageView* inView, long inFrame)
{
    CImageView* view = inView ? inView : ac::CurrentView();
    if (!view)
        return;
    TRect<double> crop;
    view->GetCropRect(crop);
    // Cleared before either branch, so an early return below leaves the view without a lock.
    view->SetDimensionsRatio(0, 0);
    if (!inKeep) {
        if (crop.IsEmpty() || mDimensionsCropLock.Get() != 0)
            return;
        // Unlocked, the crop comes back to the size the fields show.
        StStopBroadcaster quiet(view);
        CImageValue w, h;
        GetImageValue(w, h, inFrame);
        // The stored width and height belong to the unturned image; at a quarter turn the view's
        // width takes the stored height and the other way round.
        if (ac::IsQuarterTurned(view->GetRotate())) {
            SetCropWH(true, h.px, view, false);
            SetCropWH(false, w.px, view, false);
        } else {
            SetCropWH(true, w.px, view, false);
            SetCropWH(false, h.px, view, false);
        }
        return;
    }
    CImageValue w, h;
    CalcCropSize(crop.Width(), crop.Height(), &w, &h, view);
    const UInt32 units = am::Cap(am::kCapUnits);
    const double W = w.GetValue(units, -1, true), H = h.GetValue(units, -1, true);
    // A side without length has no proportions to keep.
    if (!(W > 0) || !(H > 0))
        return;
    // A crop of 4 by 6 is stored as 0.667 and 1.5.
    view->SetDimensionsRatio(W / H, H / W);
}

// A fixed output size always asks for the lock, while a free crop keeps whichever state the view's
// ratios show. The ratios have to be read before OnKeepProportions, which resets them.
void CAdvMain::KeepAspectRatio(COutputSizeItem* inItem, CImageView* inView)
{
    if (!inItem || !inView)
        return;
    const bool removable = IsRemovableCropMode(inItem);
    if (!inItem->IsFreeCropItem()) {
        OnKeepProportions(1, 1, inView);
    } else {
        double rotated = 0, plain = 0;
        inView->GetDimensionsRatio(rotated, plain);
        OnKeepProportions(rotated != 0 || plain != 0, 1, inView);
    }
    inView->SetRemovalCropMode(removable);
}

void CAdvMain::ApplyKeepAspectImage()
{
    CLumivastUI* window = am::Window();
    if (!window || !am::FilmThumbnailMode() || !window->GetImage(0))
        return;
    for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
        CImageView* view = window->GetIndImageView(i);
        if (view && view->GetImage() == window->GetImage(0))
            KeepAspectRatio(window->GetOutputSizeItem(nullptr, nullptr), view);
    }
}

void CAdvMain::SetCrop(COutputSizeItem* inItem, const TRect<double>& inCrop, unsigned char inDraw, CImageView* inView,
                       unsigned char inCenter)
{
    CLumivastUI* window = am::Window();
    CImageView* view = inView ? inView : ac::CurrentView();
    if (!window || !view || !window->IsAvailableCropMode())
        return;
    CImage* image = view->GetImage();
    // In film thumbnail mode the frame's own image bounds limit the crop; otherwise the preview's
    // scan area does.
    const TRect<double> bounds =
        am::FilmThumbnailMode() && image ? TRect<double>(image->GetBounds()) : ac::PreviewScanRect(view);
    TRect<double> crop = inCrop;
    CheckMaxCrop(inItem, bounds, crop);
    CheckMinCrop(inItem, view, bounds, crop);
    if (inCenter && !crop.IsEmpty()) {
        // Centring goes by way of the top left corner: a crop 40 wide in bounds 100 wide moves to
        // the left edge, then by (100 - 40) / 2 = 30.
        crop.OffsetRect(bounds.left - crop.left, bounds.top - crop.top);
        crop.OffsetRect((bounds.Width() - crop.Width()) / 2, (bounds.Height() - crop.Height()) / 2);
    }
    // The old ratios must not outlive the old rectangle; KeepAspectRatio below takes new ones from
    // the new crop.
    view->SetDimensionsRatio(0, 0);
    view->SetCropRect(crop, inDraw != 0);
    if (image)
        image->SetSelectInfo(crop);
    ApplyImageValue(view);
    CImageValue w, h;
    SetAdjustResolutionCrop(w, h, inView ? image : nullptr);
    KeepAspectRatio(inItem, view);
    CorrectScale(inItem, view);
    if (image)
        image->ResetStadError();
}

// Lengthens one side and leaves the other and the top left corner alone, so the crop may reach
// past the image. Only with inApply does it go on to SetCrop and its limits, and ioCrop does not
// receive the limited result.
void CAdvMain::CropAfterAdjustingRatio(TRect<double>& ioCrop, unsigned char, COutputSizeItem* inItem,
                                       unsigned char inApply)
{
    CLumivastUI* window = am::Window();
    COutputSizeItem* item = inItem ? inItem : (window ? window->GetOutputSizeItem(nullptr, nullptr) : nullptr);
    CImageView* view = ac::CurrentView();
    if (!item || item->IsFreeCropItem() || !view)
        return;
    CImage* image = view->GetImage();
    const bool swap = am::FilmThumbnailMode() && image ? image->GetOutputSwapMode() : item->GetSwapMode() != 0;
    double iw = item->GetWidth(), ih = item->GetHeight();
    if (swap)
        std::swap(iw, ih);
    // A record with a side of 0 gives no proportions to grow to.
    if (!(iw > 0) || !(ih > 0))
        return;
    const double w = ioCrop.Width(), h = ioCrop.Height();
    // For a 4 by 6 item, a crop of 100 by 100 is too low (100 < 150) and becomes 100 by 150; one
    // of 100 by 200 becomes 133.3 wide.
    if (h < ih * w / iw)
        ioCrop.bottom = ioCrop.top + w * ih / iw;
    else
        ioCrop.right = ioCrop.left + h * iw / ih;
    if (inApply)
        SetCrop(item, ioCrop, 1, nullptr, 0);
}

void CAdvMain::OutSizeProportion()
{
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    CLumivastUI* window = am::Window();
    COutputSizeItem* item = window ? window->GetOutputSizeItem(nullptr, nullptr) : nullptr;
    CImageView* view = ac::CurrentView();
    if (!item || !view)
        return;
    // Exchanging equal sides changes nothing. A record with a side of 0 still goes on, since its
    // crop can be turned.
    if (item->GetWidth() != 0 && item->GetHeight() != 0 && item->GetWidth() == item->GetHeight())
        return;
    TRect<double> crop;
    view->GetCropRect(crop);
    // The window needs no check of its own here: without one there is no item, and the method has
    // returned.
    window->ResetSavedSwapMode();
    item->SwapWH();
    CImage* image = view->GetImage();
    if (image)
        image->SwapOutputItemWH();
    const bool swap = am::FilmThumbnailMode() && image ? image->GetOutputSwapMode() : item->GetSwapMode() != 0;
    double iw = item->GetWidth(), ih = item->GetHeight();
    if (swap)
        std::swap(iw, ih);
    const TRect<double> before = crop;
    // Both new sides come from the untouched copy, because the first assignment already changes
    // the crop's width.
    crop.right = crop.left + before.Height();
    crop.bottom = crop.top + before.Width();
    // The turn normally holds the left edge; for a frame with default rotation 3 the right edge
    // stays in place instead.
    if (am::FilmThumbnailMode() && image && image->GetDefaultRotate() == 3)
        crop.OffsetRect(before.right - crop.right, 0);
    const TRect<double> area = GetPreviewArea(view);
    if (!item->IsFreeCropItem() && !ac::IsInside(crop, area) && iw > 0 && ih > 0) {
        // The longer side over the shorter, so at least 1: both 4 by 6 and 6 by 4 give 1.5.
        const double k = ih / iw >= 1 ? ih / iw : iw / ih;
        double w = crop.Width(), h = crop.Height();
        if (w <= area.Width() && h > area.Height())
            h = w * k;
        if (w > area.Width())
            w = h * k;
        crop.right = crop.left + w;
        crop.bottom = crop.top + h;
    }
    SetCrop(item, crop, 1, nullptr, 0);
}
