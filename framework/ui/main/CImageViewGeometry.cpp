// Crop coordinates and the view's selection: the image frame maps linearly onto the unrotated,
// unmirrored image, which the view shows turned and mirrored. The single crop and the focused
// crop are set, sized and read here.
#include "framework/ui/main/CImageView.h"

#include "framework/ui/toolkit/CMultiPolyTracker.h"
#include "framework/ui/toolkit/CRectTracker.h"
#include "framework/ui/toolkit/UUI.h"

#include <cmath>
#include <utility>

namespace {

// Converts between crops, kept as doubles in the image frame's units, and the pixel selections
// that the trackers show in the turned, mirrored and zoomed view. CalcSelRect goes from crop to
// view and CalcCropRect goes back, so the turn and mirror cases of one must undo those of the
// other. A crop set by value reaches its tracker through DrawCrop, while a new size goes to the
// tracker first and is read back from it. In multi-crop mode the crop found by mFocusTracker takes
// the place of mCrop.
double Round(double v) { return std::trunc(0.5 + v); }

}  // namespace

void CImageView::CalcSelRect(const TRect<double>& inCrop, TRect<double>& outSel) const
{
    // Before the first preview the frame is empty: nothing can be selected.
    if (inCrop.IsEmpty() || mImageFrame.IsEmpty()) {
        outSel.Empty();
        return;
    }
    double W, H;
    UnrotatedSize(W, H);
    const TRect<double>& F = mImageFrame;
    // Size and position are rounded apart, so a crop keeps one pixel size wherever it lies. At 1.5
    // pixels per unit, a crop from 1 to 2 starts at 2 and is 2 wide, ending at 4; rounding its
    // right edge directly would give 3 and a width of 1.
    const double width = Round(W * inCrop.Width() / F.Width());
    const double height = Round(H * inCrop.Height() / F.Height());
    double top = Round((inCrop.top - F.top) * H / F.Height());
    double left = Round((inCrop.left - F.left) * W / F.Width());
    double bottom = top + height;
    double right = left + width;
    // The mirror belongs to the unrotated image, so it comes before the turn; CalcCropRect takes
    // them in the opposite order.
    if (mMirror) {
        const double mirroredLeft = W - right;
        right = W - left;
        left = mirroredLeft;
    }
    // Case 1 turns clockwise: the image's bottom edge becomes the view's left. With W 200 and H
    // 100, left 10, top 20, right 60, bottom 50 becomes left 50, top 10, right 80, bottom 60.
    switch (mRotation) {
    case 1:
        outSel.SetRect(H - bottom, left, H - top, right);
        break;
    case 2:
        outSel.SetRect(W - right, H - bottom, W - left, H - top);
        break;
    case 3:
        outSel.SetRect(top, W - right, bottom, W - left);
        break;
    default:
        outSel.SetRect(left, top, right, bottom);
        break;
    }
}

void CImageView::CalcSelPoly(const SPoly& inCrop, SPoly& outSel) const
{
    CalcSelRect(inCrop.bounds, outSel.bounds);
    // The corners below divide by the frame's size, so an empty frame resets the whole polygon
    // instead.
    if (mImageFrame.IsEmpty()) {
        outSel = SPoly();
        return;
    }
    double W, H;
    UnrotatedSize(W, H);
    const TRect<double>& F = mImageFrame;
    for (int i = 0; i < 4; ++i) {
        outSel.corners[i].h = Round((inCrop.corners[i].h - F.left) * W / F.Width());
        outSel.corners[i].v = Round((inCrop.corners[i].v - F.top) * H / F.Height());
    }
}

// Given inOld, only edges that differ from it are worked out anew; the others keep their exact
// values in ioCrop and pick up no pixel rounding. Without inOld all four are computed and the old
// content of ioCrop has no influence.
void CImageView::CalcCropRect(const Rect& inSel, TRect<double>& ioCrop, const Rect* inOld) const
{
    SDimension32 size{};
    GetImageSize(size);
    if (mImageFrame.IsEmpty() || size.width <= 0 || size.height <= 0) {
        ioCrop.Empty();
        return;
    }
    bool topMoved = true, leftMoved = true, bottomMoved = true, rightMoved = true;
    bool widthChanged = true, heightChanged = true;
    if (inOld) {
        topMoved = inSel.top != inOld->top;
        leftMoved = inSel.left != inOld->left;
        bottomMoved = inSel.bottom != inOld->bottom;
        rightMoved = inSel.right != inOld->right;
        widthChanged = inSel.right - inSel.left != inOld->right - inOld->left;
        heightChanged = inSel.bottom - inSel.top != inOld->bottom - inOld->top;
    }
    // Local coordinates are the view's image coordinates.
    SPoint32 topLeft{}, bottomRight{};
    LocalToImagePoint(Point{inSel.top, inSel.left}, topLeft);
    LocalToImagePoint(Point{inSel.bottom, inSel.right}, bottomRight);
    const double rl = topLeft.h, rt = topLeft.v, rr = bottomRight.h, rb = bottomRight.v;
    double w = rr - rl, h = rb - rt;
    double W = size.width, H = size.height;
    double ph = rl, pv = rt;
    // W and H are still the turned view's size here, so ph and pv must be taken before the swap.
    // In case 1, a view 100 wide with a selection of left 50, top 10, right 80, bottom 60 gives ph
    // 10, pv 20 and, once swapped, w 50 and h 30.
    switch (mRotation) {
    case 1: {
        ph = rt;
        pv = W - rr;
        std::swap(W, H);
        std::swap(w, h);
        // The moved flags turn with their edges. All four are read before any is written, since
        // each takes its value from another.
        const bool l = topMoved, t = rightMoved, r = bottomMoved, b = leftMoved;
        leftMoved = l, topMoved = t, rightMoved = r, bottomMoved = b;
        std::swap(widthChanged, heightChanged);
        break;
    }
    case 2:
        ph = W - rr;
        pv = H - rb;
        std::swap(leftMoved, rightMoved);
        std::swap(topMoved, bottomMoved);
        break;
    case 3: {
        ph = H - rb;
        pv = rl;
        std::swap(W, H);
        std::swap(w, h);
        const bool l = bottomMoved, t = leftMoved, r = topMoved, b = rightMoved;
        leftMoved = l, topMoved = t, rightMoved = r, bottomMoved = b;
        std::swap(widthChanged, heightChanged);
        break;
    }
    default:
        break;
    }
    if (mMirror) {
        // Mirroring makes the old right edge the new left one, hence ph + w; W must already be the
        // unrotated width.
        ph = W - (ph + w);
        std::swap(leftMoved, rightMoved);
    }
    const TRect<double> before = ioCrop;
    const TRect<double>& F = mImageFrame;
    const double frameW = F.Width(), frameH = F.Height();
    // When only the top was dragged, it is measured from the untouched bottom. With 10 units per
    // pixel, a bottom of 503.4 and a new height of 20 pixels, the top becomes 303.4 and the bottom
    // stays 503.4.
    if (topMoved) {
        if (!heightChanged || bottomMoved)
            ioCrop.top = F.top + frameH * pv / H;
        else
            ioCrop.top = ioCrop.bottom - frameH * h / H;
        if (ioCrop.top < F.top) {
            ioCrop.top = F.top;
            // Stopping the top at the frame forces the bottom to be recomputed from it, so a crop
            // pushed against the edge keeps its height.
            bottomMoved = true;
        }
    }
    if (leftMoved) {
        if (!widthChanged || rightMoved)
            ioCrop.left = F.left + frameW * ph / W;
        else
            ioCrop.left = ioCrop.right - frameW * w / W;
        if (ioCrop.left < F.left) {
            ioCrop.left = F.left;
            rightMoved = true;
        }
    }
    if (bottomMoved) {
        // A moved crop keeps its exact size.
        if (!heightChanged) {
            ioCrop.bottom = ioCrop.top + before.Height();
            ioCrop.top = ioCrop.bottom - before.Height();
        } else {
            ioCrop.bottom = ioCrop.top + frameH * h / H;
            ioCrop.top = ioCrop.bottom - frameH * h / H;
        }
        // Past the far edge the crop slides back rather than shrinking: in a frame ending at 100,
        // 90 to 110 becomes 80 to 100.
        if (ioCrop.bottom > F.bottom)
            ioCrop.OffsetRect(0, F.bottom - ioCrop.bottom);
    }
    if (rightMoved) {
        if (!widthChanged) {
            ioCrop.right = ioCrop.left + before.Width();
            ioCrop.left = ioCrop.right - before.Width();
        } else {
            ioCrop.right = ioCrop.left + frameW * w / W;
            ioCrop.left = ioCrop.right - frameW * w / W;
        }
        if (ioCrop.right > F.right)
            ioCrop.OffsetRect(F.right - ioCrop.right, 0);
    }
}

void CImageView::GlobalPointToImagePoint(Point& ioPoint) const
{
    Point p = ioPoint;
    GlobalToPortPoint(p);
    PortToLocalPoint(p);
    SPoint32 image{};
    LocalToImagePoint(p, image);
    Point local{};
    ImageToLocalPoint(image, local);
    // A whole pixel is mapped, not a bare point, so that mirroring lands on a pixel: in an image
    // 200 wide, pixel 0 becomes 199, where a bare point would become 200.
    const Rect one{local.v, local.h, SInt16(local.v + 1), SInt16(local.h + 1)};
    TRect<double> crop = mCrop;
    CalcCropRect(one, crop, nullptr);
    ioPoint.h = SInt16(std::trunc(crop.left));
    ioPoint.v = SInt16(std::trunc(crop.top));
}

// ---- The single crop and the focused crop.

void CImageView::SetCropRect(const TRect<double>& inCrop, bool inDraw)
{
    bool apply = false;
    if (!mMultiCropMode) {
        // An equal crop is ignored, which spares listeners a repeated change, unless mCropInvalid
        // forces it through.
        apply = inCrop != mCrop || mCropInvalid;
        if (apply)
            mCrop = inCrop;
    } else if (SMultiCropDesc* focused = FindCrop(mFocusTracker)) {
        apply = inCrop != *focused->shape || mCropInvalid;
        if (apply) {
            // The kind decides what shape points to. A polygon is rebuilt from the rectangle as a
            // whole, so its corners don't stay behind its bounds.
            if (focused->kind == SMultiCropDesc::kPolygon)
                *reinterpret_cast<SPoly*>(focused->shape) = SPoly(inCrop);
            else
                *focused->shape = inCrop;
        }
    }
    if (!apply)
        return;
    DrawCrop(inDraw);
    if (inDraw && FocusDraw()) {
        Refresh();
        UUI::UpdatePort(this);
    }
    CropChanged(mCrop);
}

void CImageView::SetCropRect(const Rect& inCrop, bool inDraw)
{
    SetCropRect(TRect<double>(inCrop), inDraw);
}

void CImageView::GetCropRect(TRect<double>& outCrop) const
{
    if (!mMultiCropMode) {
        outCrop = mCrop;
        return;
    }
    const SMultiCropDesc* focused = FindCrop(mFocusTracker);
    outCrop = focused ? *focused->shape : TRect<double>();
}

void CImageView::GetCropRect(Rect& outCrop) const
{
    outCrop = Rect(mCrop);
}

void CImageView::SetCropSize(double inWidth, double inHeight, bool inDraw)
{
    if (mImageFrame.IsEmpty())
        return;
    double W, H;
    UnrotatedSize(W, H);
    // The tracker works in view pixels, so the size is scaled, and swapped for a quarter turn,
    // before it is handed over.
    SInt32 width = SInt32(Round(W * inWidth / mImageFrame.Width()));
    SInt32 height = SInt32(Round(H * inHeight / mImageFrame.Height()));
    if (IsQuarterTurned())
        std::swap(width, height);
    CRectTracker* tracker = mTracker;
    TRect<double>* crop = &mCrop;
    if (mMultiCropMode) {
        SMultiCropDesc* focused = FindCrop(mFocusTracker);
        if (!focused)
            return;
        tracker = focused->tracker;
        crop = focused->shape;
    }
    if (!tracker)
        return;
    Rect old{}, resized{};
    // The old selection must be read before it is replaced: comparing the two shows which edges
    // moved.
    tracker->GetSelRect(old);
    tracker->SetCropSize(width, height, resized);
    tracker->SetSelRect(&resized, false);
    CalcCropRect(resized, *crop, &old);
    // Puts back the exact size after pixel rounding. With 200 pixels for 1000 units, a width of
    // 333 is shown as 67 pixels, which reads back as 335.
    SetCropSizeSelf(resized, old, *crop, inWidth, inHeight);
    if (inDraw)
        tracker->Draw();
    CropChanged(*crop);
}

void CImageView::SetCropSizeSelf(const Rect& inNew, const Rect& inOld, TRect<double>& ioCrop, double inWidth,
                                 double inHeight) const
{
    const bool leftMoved = inNew.left != inOld.left;
    const bool topMoved = inNew.top != inOld.top;
    // The number names the corner that stayed put, clockwise from 0 at the top left: if only the
    // left edge moved, the top right one, 1, is the anchor.
    int corner = leftMoved ? (topMoved ? 2 : 1) : (topMoved ? 3 : 0);
    // Turns the view's corner into the image's. At rotation 1 the view's top left is the image's
    // bottom left: 0 - 1 + 4 gives 3. Adding 4 keeps the remainder from going negative.
    static constexpr int kTurn[4] = {0, -1, 2, 1};
    corner = (corner + kTurn[mRotation & 3] + 4) % 4;
    switch (corner) {
    case 0:
        ioCrop.right = ioCrop.left + inWidth;
        ioCrop.bottom = ioCrop.top + inHeight;
        break;
    case 1:
        ioCrop.left = ioCrop.right - inWidth;
        ioCrop.bottom = ioCrop.top + inHeight;
        break;
    case 2:
        ioCrop.left = ioCrop.right - inWidth;
        ioCrop.top = ioCrop.bottom - inHeight;
        break;
    default:
        ioCrop.right = ioCrop.left + inWidth;
        ioCrop.top = ioCrop.bottom - inHeight;
        break;
    }
}

// The trackers' selections are brought up to date even when inDraw is false; only the drawing is
// left out.
void CImageView::DrawCrop(bool inDraw)
{
    if (!mMultiCropMode) {
        if (!mTracker)
            return;
        TRect<double> sel;
        CalcSelRect(mCrop, sel);
        const Rect r = Rect(sel);
        mTracker->SetSelRect(&r, false);
        if (inDraw)
            mTracker->Draw();
        return;
    }
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mCrops.GetCount()); ++i) {
        SMultiCropDesc* crop = mCrops[i];
        if (!crop || !crop->tracker)
            continue;
        if (crop->kind == SMultiCropDesc::kPolygon) {
            SPoly sel;
            CalcSelPoly(*reinterpret_cast<const SPoly*>(crop->shape), sel);
            if (auto* poly = dynamic_cast<CMultiPolyTracker*>(crop->tracker))
                poly->SetSelPoly(sel, false);
        } else {
            TRect<double> sel;
            CalcSelRect(*crop->shape, sel);
            const Rect r = Rect(sel);
            crop->tracker->SetSelRect(&r, false);
        }
        if (inDraw)
            crop->tracker->Draw();
    }
}
