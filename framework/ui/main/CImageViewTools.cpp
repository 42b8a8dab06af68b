// What the tools do with the mouse: clicks by tool, zoom, the hand, the point tools and their
// pointer reports, the cursors.
#include "framework/ui/main/CImageView.h"

#include "framework/ui/main/CImageScroller.h"
#include "framework/ui/toolkit/CMultiRectTracker.h"
#include "framework/ui/toolkit/CRectTracker.h"
#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/UCursor.h"
#include "platform/process/Processes.h"
#include "platform/ui/MouseTracking.h"
#include "platform/ui/Windows.h"

#include <algorithm>
#include <cmath>

namespace {

// Routes clicks, idle time and cursor changes by mViewState, the current tool, and reports the
// results to listeners as messages. Points and areas that name a place in the image are first
// converted to crop coordinates. A zoom step changes the index, then the scroll bars, the image
// size and the scroll position, in that order, because each builds on the one before. The shared
// sPointedImageView remembers which view the pointer was last reported in, so that its leaving is
// reported once.
bool IsFrontProcess()
{
    ProcessSerialNumber front{}, current{};
    Boolean same = false;
    GetFrontProcess(&front);
    GetCurrentProcess(&current);
    SameProcess(&front, &current, &same);
    return same;
}

}  // namespace

void CImageView::Click(SMouseDownEvent& inMouseDown)
{
    // Set before the click is passed on, so the tool handlers it leads to already find this view
    // as the focused one.
    sFocusImageView = this;
    LView::Click(inMouseDown);
}

void CImageView::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    switch (mViewState) {
    case kViewCrop:
        BroadcastMessage(kMsgCropViewClicked, nullptr);
        HandleCrop(inMouseDown.wherePort);
        break;
    case kViewMove:
        HandleMoveImage(inMouseDown.whereLocal);
        break;
    case kViewZoom:
        HandleZoom(inMouseDown.whereLocal, kZoomByKey);
        break;
    case kViewBlackPoint:
    case kViewMiddlePoint:
    case kViewWhitePoint:
    case kViewGrayPoint:
        HandlePointColor(inMouseDown.wherePort);
        break;
    default:
        break;
    }
    // Comes after the tool has acted, so a double click with the zoom tool also zooms. A third
    // click in a row counts as well.
    if (GetClickCount() > 1)
        HandleDoubleClick(inMouseDown);
}

void CImageView::HandleDoubleClick(const SMouseDownEvent& inMouseDown)
{
    Point where = inMouseDown.macEvent.where;
    GlobalPointToImagePoint(where);
    // The message carries the address of a local, so listeners must copy the point if they need it
    // later.
    BroadcastMessage(kMsgDoubleClick, &where);
}

// ---- Zoom.

void CImageView::HandleZoom(Point inLocal, EZoomParam inParam)
{
    if (!mScroller)
        return;
    // Option reverses the direction only for kZoomByKey; kZoomIn and kZoomOut ignore the keyboard.
    const bool in = inParam == kZoomIn || (inParam == kZoomByKey && !(GetCurrentKeyModifiers() & optionKey));
    SInt16 index = mZoomIndex;
    if (in && index < kZoomCount - 1)
        ++index;
    else if (!in && index > 0)
        --index;
    // Switched off while the image is resized and scrolled back to the lowest step, and on again
    // at the end.
    if (index == 0)
        SetReconcileOverhang(false);
    if (index != mZoomIndex) {
        // The clicked point is scaled with the image, then centred. Going from ratio 1 to 2, a
        // click at 150, 100 moves to 300, 200; in a frame of 400 by 300 the image scrolls to 100,
        // 50.
        const double scale = sZoomRatio[index] / sZoomRatio[mZoomIndex];
        SPoint32 p{};
        LocalToImagePoint(inLocal, p);
        p.h = SInt32(std::trunc(p.h * scale));
        p.v = SInt32(std::trunc(p.v * scale));
        const SInt16 before = mZoomIndex;
        mZoomIndex = index;
        // CalcImageRect reads both mZoomIndex and the frame size, so the index and the scroll bars
        // have to be settled before it runs.
        if (index == 0)
            mScroller->HideScrollBars();
        else if (before == 0)
            mScroller->ShowScrollBars();
        CalcImageRect(false);
        ScrollImageTo(0, 0, false);
        SDimension16 frame{};
        GetFrameSize(frame);
        SDimension32 image{};
        GetImageSize(image);
        // The inner max keeps the upper bound from dropping below 0 when the image is smaller than
        // the frame; clamp needs its bounds in order.
        const SInt32 x = std::clamp<SInt32>(p.h - frame.width / 2, 0, std::max<SInt32>(0, image.width - frame.width));
        const SInt32 y = std::clamp<SInt32>(p.v - frame.height / 2, 0, std::max<SInt32>(0, image.height - frame.height));
        ScrollImageTo(x, y, false);
        Refresh();
        double ratio = GetZoomRatio();
        BroadcastMessage(kMsgZoomed, &ratio);
    }
    if (mZoomIndex == 0)
        SetReconcileOverhang(true);
}

void CImageView::ExecZoom(unsigned char inIn)
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    const Point centre{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
    HandleZoom(centre, inIn ? kZoomIn : kZoomOut);
}

// At the lowest step already, or without a scroller, no message goes out and only the optional
// refresh is left.
void CImageView::ResetZoom(bool inRefresh)
{
    if (mScroller && mZoomIndex > 0) {
        mZoomIndex = 0;
        SetReconcileOverhang(false);
        mScroller->HideScrollBars();
        CalcImageRect(false);
        ScrollImageTo(0, 0, false);
        double ratio = 1.0;
        BroadcastMessage(kMsgZoomed, &ratio);
        SetReconcileOverhang(true);
    }
    if (inRefresh)
        Refresh();
}

void CImageView::CalcImageRect(unsigned char inRefresh)
{
    // Zoomed, the frame is short of the scroll bars: the image is the ratio times the view's
    // size without them.
    const SInt32 margin = mZoomIndex > 0 ? kScrollBarWidth : 0;
    SDimension16 frame{};
    GetFrameSize(frame);
    const double ratio = GetZoomRatio();
    ResizeImageTo(SInt32(std::trunc((frame.width + margin) * ratio)),
                  SInt32(std::trunc((frame.height + margin) * ratio)), inRefresh);
}

void CImageView::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    LView::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    // Must follow the inherited call, since the image size is worked out from the new frame size.
    CalcImageRect(inRefresh);
}

// ---- The hand.

void CImageView::HandleMoveImage(Point inLocal)
{
    // Kept in global coordinates because scrolling shifts the local ones under the pointer during
    // the drag.
    Point last = inLocal;
    LocalToPortPoint(last);
    PortToGlobalPoint(last);
    ui::TrackMouse([&](Point inGlobal) {
        // Last minus current makes the image follow the hand: dragging 10 to the right scrolls by
        // -10.
        const SInt32 dh = last.h - inGlobal.h, dv = last.v - inGlobal.v;
        if (dh == 0 && dv == 0)
            return;
        ScrollPinnedImageBy(dh, dv, true);
        Point port = inGlobal;
        GlobalToPortPoint(port);
        BroadcastMessage(kMsgTrackInView, &port);
        // Updated even if the scroll was stopped at the image's edge, so the image moves as soon
        // as the hand turns back.
        last = inGlobal;
    });
}

Boolean CImageView::ScrollPinnedImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh)
{
    const Boolean scrolled = LView::ScrollPinnedImageBy(inLeftDelta, inTopDelta, inRefresh);
    // Listeners get the distance asked for, h first, not the distance scrolled; the return value
    // tells whether anything moved.
    struct {
        SInt16 h, v;
    } asked{SInt16(inLeftDelta), SInt16(inTopDelta)};
    BroadcastMessage(kMsgScrolledImage, &asked);
    return scrolled;
}

// ---- Point tools.

void CImageView::HandlePointColor(Point inPortPt)
{
    CRectTracker picker(this);
    picker.DoTrack(inPortPt, 0.0, &CImageView::CropCallbackFunc, this, false);
    Rect sel{};
    picker.GetSelRect(sel);
    // An empty selection means a plain click. It is widened to one pixel for the conversion, as
    // CalcCropRect maps areas.
    const bool dragged = !EmptyRect(&sel);
    if (!dragged) {
        Point local = inPortPt;
        PortToLocalPoint(local);
        sel = Rect{local.v, local.h, SInt16(local.v + 1), SInt16(local.h + 1)};
    }
    TRect<double> area;
    CalcCropRect(sel, area, nullptr);
    sPointedImageView = this;
    // A click is reported as an area of zero size, which is how listeners can tell it from a drag.
    if (!dragged) {
        area.bottom = area.top;
        area.right = area.left;
    }
    BroadcastMessage(kMsgPointSelected, &area);
}

void CImageView::SpendTime(const EventRecord& inMacEvent)
{
    // A set mPointReported skips one idle pass and is cleared by it, so the next pass reports
    // again.
    if (mPointReported) {
        mPointReported = 0;
        return;
    }
    if (!IsVisible() || !IsEnabled())
        return;
    Point port = inMacEvent.where;
    GlobalToPortPoint(port);
    PointChanging(port);
}

void CImageView::PointChanging(Point inPortPt)
{
    Point global = inPortPt;
    PortToGlobalPoint(global);
    WindowRef under = nullptr;
    FindWindow(global, &under);
    // Lying within the frame isn't enough: another window may cover this one there, or another
    // application may be in front.
    const bool over = IsFrontProcess() && under && under == GetMacWindow() && PointIsInFrame(inPortPt.h, inPortPt.v);
    if (over) {
        sPointedImageView = this;
        Point where = global;
        GlobalPointToImagePoint(where);
        if (IsPointToolMode(mViewState))
            BroadcastMessage(kMsgPointChanging, &where);
        if (mFetchPixelMode)
            BroadcastMessage(kMsgShowPixel, &where);
        return;
    }
    // Only the view that last had the pointer reports its leaving. If another view has taken over,
    // a null from here would wipe out that view's report.
    if (sPointedImageView != this)
        return;
    sPointedImageView = nullptr;
    BroadcastMessage(kMsgPointChanging, nullptr);
    if (mFetchPixelMode)
        BroadcastMessage(kMsgShowPixel, nullptr);
}

// ---- Cursors.

void CImageView::AdjustMouseSelf(Point inPortPt, const EventRecord& inMacEvent, RgnHandle)
{
    switch (mViewState) {
    case kViewCrop:
        // The trackers choose first, for instance over a crop they handle; the plain crop cursor
        // is the fallback for a single crop.
        if (mMultiCropMode)
            CMultiRectTracker::AdjustCursorAll(this, inPortPt);
        else if (!mTracker || !mTracker->AdjustCursor(inPortPt))
            UCursor::SetTheCursor(kCursorCrop);
        break;
    case kViewMove:
        UCursor::SetTheCursor(kCursorHand);
        break;
    case kViewZoom: {
        const bool out = (inMacEvent.modifiers & optionKey) != 0;
        // The same bounds as in HandleZoom, so the limit cursor shows exactly where a click would
        // not change the step.
        const bool limit = out ? mZoomIndex == 0 : mZoomIndex > kZoomCount - 2;
        UCursor::SetTheCursor(limit ? kCursorZoomLimit : out ? kCursorZoomOut : kCursorZoomIn);
        break;
    }
    case kViewBlackPoint:
        UCursor::SetTheCursor(kCursorBlackPoint);
        break;
    case kViewWhitePoint:
        UCursor::SetTheCursor(kCursorWhitePoint);
        break;
    case kViewMiddlePoint:
    case kViewGrayPoint:
        UCursor::SetTheCursor(kCursorMiddlePoint);
        break;
    default:
        break;
    }
}
