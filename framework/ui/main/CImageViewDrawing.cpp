// Drawing the preview: the whole image stretched to the zoomed image size under the crop frames,
// or just the band a running preview has delivered.
#include "framework/ui/main/CImageView.h"

#include "framework/image/CImage.h"
#include "framework/ui/toolkit/CRectTracker.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGAColorRamp.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPorts.h"

#include <algorithm>

namespace {

// The view's image rectangle in its local coordinates (which are its image coordinates).
Rect ImageRect(const LView& inView)
{
    SDimension32 size{};
    inView.GetImageSize(size);
    return Rect{0, 0, SInt16(std::min<SInt32>(size.height, 32767)), SInt16(std::min<SInt32>(size.width, 32767))};
}

// The part of inRect that lies in inFrom, mapped onto inTo.
Rect MapBand(const Rect& inRect, const Rect& inFrom, const Rect& inTo)
{
    const double sx = double(inTo.right - inTo.left) / double(inFrom.right - inFrom.left);
    const double sy = double(inTo.bottom - inTo.top) / double(inFrom.bottom - inFrom.top);
    auto h = [&](SInt32 x) { return SInt16(inTo.left + (x - inFrom.left) * sx); };
    auto v = [&](SInt32 y) { return SInt16(inTo.top + (y - inFrom.top) * sy); };
    return Rect{v(inRect.top), h(inRect.left), v(inRect.bottom), h(inRect.right)};
}

}  // namespace

void CImageView::DrawSelf()
{
    if (mDrawLock.Get() > 0)
        return;
    StColorPenState colours;
    colours.Normalize();
    Rect frame{};
    CalcLocalFrameRect(frame);
    StClipRgnState clip;
    if (!mMultiCropMode && mTracker) {
        // The frame first, then kept out of the image's way.
        DrawCrop(true);
        RgnHandle cropRgn = NewRgn();
        mTracker->GetCropRegion(cropRgn);
        clip.ClipToDifference(cropRgn);
        DisposeRgn(cropRgn);
    }
    LGWorld* offscreen = mImage ? mImage->GetImage() : nullptr;
    const Rect image = ImageRect(*this);
    if (offscreen) {
        Rect source{};
        offscreen->GetBounds(source);
        if (!(image.left <= frame.left && image.top <= frame.top && image.right >= frame.right &&
              image.bottom >= frame.bottom)) {
            const RGBColor white = UGAColorRamp::GetWhiteColor();
            RGBForeColor(&white);
            PaintRect(&frame);
        }
        CopyBits(GetPortBitMapForCopyBits(offscreen->GetMacGWorld()), GetPortBitMapForCopyBits(GetMacPort()),
                 &source, &image, srcCopy, nullptr);
    } else {
        const RGBColor white = UGAColorRamp::GetWhiteColor();
        RGBForeColor(&white);
        PaintRect(&frame);
    }
    if (mMultiCropMode) {
        clip.Restore();
        DrawCrop(true);
    }
}

void CImageView::SetImage(CImage* inImage, unsigned long inFirst, unsigned long inLast)
{
    const bool focused = FocusDraw();
    mImage = inImage;
    LGWorld* offscreen = mImage ? mImage->GetImage() : nullptr;
    if (!offscreen || inLast <= inFirst || mDrawLock.Get() > 0)
        return;
    Rect bounds{};
    offscreen->GetBounds(bounds);
    // The rows delivered, in the offscreen's turn, and the row before them: the lines a band
    // leaves at its edge are filtered again with the next one.
    const SInt32 first = SInt32(std::min<unsigned long>(inFirst, 32767));
    const SInt32 last = SInt32(std::min<unsigned long>(inLast, 32767));
    SInt32 top = bounds.top, left = bounds.left, bottom = bounds.bottom, right = bounds.right;
    switch (mImage->GetRotate()) {
    case 1:
        right = bounds.right - first + 1;
        left = bounds.right - last;
        break;
    case 2:
        bottom = bounds.bottom - first + 1;
        top = bounds.bottom - last;
        break;
    case 3:
        left = bounds.left + first - 1;
        right = bounds.left + last;
        break;
    default:
        top = bounds.top + first - 1;
        bottom = bounds.top + last;
        break;
    }
    // Cut to the offscreen: a band from row 0 or past the image's end reads nothing outside it.
    top = std::max<SInt32>(top, bounds.top);
    left = std::max<SInt32>(left, bounds.left);
    bottom = std::min<SInt32>(bottom, bounds.bottom);
    right = std::min<SInt32>(right, bounds.right);
    if (top >= bottom || left >= right || !focused)
        return;
    const Rect source{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
    const Rect image = ImageRect(*this);
    if (EmptyRect(&image) || EmptyRect(&bounds))
        return;
    const Rect destination = MapBand(source, bounds, image);
    if (EmptyRect(&destination))
        return;
    {
        StColorPenState colours;
        colours.Normalize();
        CopyBits(GetPortBitMapForCopyBits(offscreen->GetMacGWorld()), GetPortBitMapForCopyBits(GetMacPort()),
                 &source, &destination, srcCopy, nullptr);
    }
    DrawCrop(true);
}
