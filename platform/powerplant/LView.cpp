/*
 * Keeps a frame, an image that may be larger than it, and the sub-panes lying on that image. The
 * scroll position is not stored: it is the frame's location minus the image's, so scrolling shifts
 * the image's location and passes the change down to the sub-panes. Drawing runs down the tree,
 * each view setting the port's origin and clip for itself before its sub-panes draw over it, while
 * hits are looked for from the top pane down. sInFocusView, shared by all views, names the last
 * one focused and is cleared when that view's origin or clip goes out of date.
 */
#include "platform/powerplant/LView.h"

#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UException.h"

#include <algorithm>

LView* LView::sInFocusView = nullptr;

LView::LView() = default;

LView::LView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo) : LPane(inPaneInfo)
{
    InitView(inViewInfo);
}

LView::LView(LStream* inStream) : LPane(inStream)
{
    SViewInfo info{};
    ReadViewInfo(inStream, info);
    InitView(info);
}

void LView::ReadViewInfo(LStream* inStream, SViewInfo& outViewInfo)
{
    ThrowIfNil_(inStream);
    *inStream >> outViewInfo.imageSize.width >> outViewInfo.imageSize.height >>
        outViewInfo.scrollPos.h >> outViewInfo.scrollPos.v >> outViewInfo.scrollUnit.h >>
        outViewInfo.scrollUnit.v >> outViewInfo.reconcileOverhang;
}

void LView::InitView(const SViewInfo& inViewInfo)
{
    m_imageSize = inViewInfo.imageSize;
    m_scrollUnit = inViewInfo.scrollUnit;
    m_reconcileOverhang = inViewInfo.reconcileOverhang;
    if (m_imageSize.width < 0)
        m_imageSize.width = 0;
    if (m_imageSize.height < 0)
        m_imageSize.height = 0;
    SPoint32 frame;
    GetFrameLocation(frame);
    // With the frame at 50 and a scroll position of 20 the image starts at 30, from which
    // GetScrollPosition gets 50 - 30 = 20 back.
    m_imageLocation = {frame.h - inViewInfo.scrollPos.h, frame.v - inViewInfo.scrollPos.v};
}

LView::~LView()
{
    // The shared default view must not go on pointing at a deleted view; OutOfFocus below does the
    // same for the focus.
    if (GetDefaultView() == this)
        SetDefaultView(nullptr);
    // Done here, while this is still a view: the sub-panes reach back into its list as they go.
    DeleteAllSubPanes();
    OutOfFocus(this);
}

void LView::DeleteAllSubPanes()
{
    // Each sub-pane takes itself off the list as it goes.
    while (m_subPanes.GetCount() > 0) {
        // Lists count from 1, so the count is the index of the last, topmost sub-pane.
        LPane* sub = m_subPanes[m_subPanes.GetCount()];
        delete sub;
    }
}

LPane* LView::FindPaneByID(PaneIDT inPaneID)
{
    if (inPaneID == GetPaneID())
        return this;
    // The search goes depth first in list order, so among panes with the same id the first one met
    // is the answer.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(m_subPanes.GetCount()); ++i)
        if (LPane* found = m_subPanes[i]->FindPaneByID(inPaneID))
            return found;
    return nullptr;
}

void LView::AddSubPane(LPane* inSub)
{
    // PutInside does the work of changing the superview; a pane already in this view is left where
    // it is in the order.
    if (inSub && inSub->GetSuperView() != this)
        inSub->PutInside(this, false);
}

void LView::RemoveSubPane(LPane* inSub)
{
    if (inSub && inSub->GetSuperView() == this)
        inSub->PutInside(nullptr, false);
}

void LView::OrientSubPane(LPane*) {}

void LView::MoveSubPaneTo(LPane* inSub, ArrayIndexT inIndex)
{
    if (!inSub || inSub->GetSuperView() != this)
        return;
    // Taken out first, so the count is that of the others. With three sub-panes two remain, and an
    // index of 9 becomes 3, the top; an index below 1 becomes 1, the bottom.
    m_subPanes.Remove(inSub);
    const ArrayIndexT count = ArrayIndexT(m_subPanes.GetCount());
    m_subPanes.InsertItemsAt(1, inIndex < 1 ? 1 : inIndex > count ? count + 1 : inIndex, inSub);
    Refresh();
}

LPane* LView::FindSubPaneHitBy(SInt32 inHorizPort, SInt32 inVertPort) const
{
    // Later sub-panes lie on top.
    for (ArrayIndexT i = ArrayIndexT(m_subPanes.GetCount()); i >= 1; --i) {
        LPane* sub = m_subPanes[i];
        if (sub->Contains(inHorizPort, inVertPort))
            return sub;
    }
    return nullptr;
}

LPane* LView::FindDeepSubPaneContaining(SInt32 inHorizPort, SInt32 inVertPort) const
{
    LPane* hit = FindSubPaneHitBy(inHorizPort, inVertPort);
    if (!hit)
        return nullptr;
    LPane* deeper = hit->FindDeepSubPaneContaining(inHorizPort, inVertPort);
    // When nothing inside the hit pane contains the point, the hit pane itself is the answer.
    return deeper ? deeper : hit;
}

// Image and scrolling ------------------------------------------------------------------------

void LView::GetScrollPosition(SPoint32& outPosition) const
{
    SPoint32 frame;
    GetFrameLocation(frame);
    outPosition = {frame.h - m_imageLocation.h, frame.v - m_imageLocation.v};
}

void LView::ResizeImageTo(SInt32 inWidth, SInt32 inHeight, Boolean inRefresh)
{
    // The scroll position stays as it is even when the image shrinks; drawing the frame back from
    // beyond the edge is left to ReconcileFrameAndImage.
    m_imageSize = {std::max<SInt32>(inWidth, 0), std::max<SInt32>(inHeight, 0)};
    if (inRefresh)
        Refresh();
}

void LView::ResizeImageBy(SInt32 inWidthDelta, SInt32 inHeightDelta, Boolean inRefresh)
{
    ResizeImageTo(m_imageSize.width + inWidthDelta, m_imageSize.height + inHeightDelta, inRefresh);
}

void LView::MoveImageLocation(SInt32 inH, SInt32 inV)
{
    m_imageLocation.h += inH;
    m_imageLocation.v += inV;
    // The port's origin is derived from the image's location, so a focus set before this is out of
    // date.
    OutOfFocus(this);
}

void LView::ScrollImageTo(SInt32 inLeftLocation, SInt32 inTopLocation, Boolean inRefresh)
{
    SPoint32 pos;
    GetScrollPosition(pos);
    ScrollImageBy(inLeftLocation - pos.h, inTopLocation - pos.v, inRefresh);
}

void LView::ScrollImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh)
{
    if (inLeftDelta == 0 && inTopDelta == 0)
        return;
    // Scrolling down by 10 moves the image up by 10. The sub-panes are told the scroll distance
    // itself and turn the sign themselves.
    MoveImageLocation(-inLeftDelta, -inTopDelta);
    ForEachSub([&](LPane* sub) { sub->AdaptToSuperScroll(inLeftDelta, inTopDelta); });
    if (inRefresh)
        Refresh();
}

namespace {

// The new scroll position along one axis: within [0, image - frame], or no worse than now
// when already beyond it.
SInt32 Pin(SInt32 inPos, SInt32 inDelta, SInt32 inImage, SInt32 inFrame)
{
    // With an image of 500 and a frame of 200 the limit is 300: from 280, a step of 50 stops at
    // 300. From 320, already beyond, a step of 10 stays at 320, while -10 goes to 310.
    SInt32 hi = std::max<SInt32>(inImage - inFrame, 0);
    SInt32 lo = 0;
    SInt32 want = inPos + inDelta;
    if (inDelta < 0)
        return std::min(inPos, std::max(want, lo));
    if (inDelta > 0)
        return std::max(inPos, std::min(want, hi));
    return inPos;
}

}  // namespace

Boolean LView::ScrollPinnedImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh)
{
    SPoint32 pos;
    GetScrollPosition(pos);
    SDimension16 frame;
    GetFrameSize(frame);
    SInt32 h = Pin(pos.h, inLeftDelta, m_imageSize.width, frame.width);
    SInt32 v = Pin(pos.v, inTopDelta, m_imageSize.height, frame.height);
    // False tells the caller that the limits left nothing to scroll.
    if (h == pos.h && v == pos.v)
        return false;
    ScrollImageBy(h - pos.h, v - pos.v, inRefresh);
    return true;
}

void LView::ReconcileFrameAndImage(Boolean inRefresh)
{
    if (!m_reconcileOverhang)
        return;
    SPoint32 pos;
    GetScrollPosition(pos);
    SDimension16 frame;
    GetFrameSize(frame);
    // With a frame of 200 scrolled to 350, an image of 500 ends before 550, so the position
    // becomes 300. If the image is just 150 long it becomes 0. Positions at or before the start
    // are left alone.
    auto fix = [&](SInt32 p, SInt32 image, SInt32 size) {
        // The frame shows past the image's far edge: scroll back, but never before the
        // image's start.
        if (p > 0 && p + size > image)
            return std::max<SInt32>(image - size, 0);
        return p;
    };
    SInt32 h = fix(pos.h, m_imageSize.width, frame.width);
    SInt32 v = fix(pos.v, m_imageSize.height, frame.height);
    ScrollImageBy(h - pos.h, v - pos.v, inRefresh);
}

Boolean LView::ScrollToPanel(SInt32 inLeft, SInt32 inTop, SInt32 inRight, SInt32 inBottom,
                             Boolean inRefresh)
{
    SPoint32 pos;
    GetScrollPosition(pos);
    SDimension16 frame;
    GetFrameSize(frame);
    // A frame of 100 at position 0 asked to show 120 to 140 moves to 40, which brings the end just
    // into view. For 120 to 260 it moves to 120, so the start shows when the panel is longer than
    // the frame. The image's limits are not applied here.
    auto axis = [](SInt32 p, SInt32 size, SInt32 lo, SInt32 hi) {
        if (lo < p)
            return lo;
        if (hi > p + size)
            return std::min(hi - size, lo);
        return p;
    };
    SInt32 h = axis(pos.h, frame.width, inLeft, inRight);
    SInt32 v = axis(pos.v, frame.height, inTop, inBottom);
    if (h == pos.h && v == pos.v)
        return false;
    ScrollImageBy(h - pos.h, v - pos.v, inRefresh);
    return true;
}

Boolean LView::ImagePointIsInFrame(SInt32 inHorizImage, SInt32 inVertImage) const
{
    // Adding the image's location turns image coordinates into the port coordinates in which the
    // frame lies.
    return PointIsInFrame(inHorizImage + m_imageLocation.h, inVertImage + m_imageLocation.v);
}

void LView::ImageToLocalPoint(const SPoint32& inImagePt, Point& outLocalPt) const
{
    // Local coordinates are image coordinates as far as 16 bits reach.
    auto clamp = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
    outLocalPt = Point{clamp(inImagePt.v), clamp(inImagePt.h)};
}

void LView::LocalToImagePoint(const Point& inLocalPt, SPoint32& outImagePt) const
{
    outImagePt = {inLocalPt.h, inLocalPt.v};
}

Boolean LView::GetRevealedRect(Rect& outRect) const
{
    return CalcPortExposedRect(outRect);
}

Point LView::GetPortOrigin() const
{
    auto clamp = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
    // The local coordinate at the port's top left corner: with the image at 30 the origin is -30,
    // so port 50 becomes local 20. LocalToPortPoint subtracts the same origin.
    return Point{clamp(-m_imageLocation.v), clamp(-m_imageLocation.h)};
}

void LView::PortToLocalPoint(Point& ioPoint) const
{
    Point o = GetPortOrigin();
    ioPoint.h = SInt16(ioPoint.h + o.h);
    ioPoint.v = SInt16(ioPoint.v + o.v);
}

void LView::LocalToPortPoint(Point& ioPoint) const
{
    Point o = GetPortOrigin();
    ioPoint.h = SInt16(ioPoint.h - o.h);
    ioPoint.v = SInt16(ioPoint.v - o.v);
}

void LView::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    if (inWidthDelta == 0 && inHeightDelta == 0)
        return;
    LPane::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    // The clip follows the frame, so a focus set for the old size no longer fits.
    OutOfFocus(this);
    ForEachSub([&](LPane* sub) { sub->AdaptToSuperFrameSize(inWidthDelta, inHeightDelta, inRefresh); });
    // Comes last because a larger frame may now show past the image's edge, and scrolling back has
    // to start from the sub-panes' new places.
    ReconcileFrameAndImage(inRefresh);
}

void LView::MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh)
{
    if (inHorizDelta == 0 && inVertDelta == 0)
        return;
    // The old place is marked before the move and the new one after it, so the calls between them
    // need not refresh.
    if (inRefresh)
        Refresh();
    // The image and everything in it move with the frame.
    LPane::MoveBy(inHorizDelta, inVertDelta, false);
    MoveImageLocation(inHorizDelta, inVertDelta);
    // A move to the right by 10 reaches the sub-panes as a scroll of -10, since AdaptToSuperScroll
    // shifts against its arguments.
    ForEachSub([&](LPane* sub) { sub->AdaptToSuperScroll(-inHorizDelta, -inVertDelta); });
    if (inRefresh)
        Refresh();
}

void LView::AdaptToSuperScroll(SInt32 inHorizScroll, SInt32 inVertScroll)
{
    LPane::AdaptToSuperScroll(inHorizScroll, inVertScroll);
    // The image follows the frame that LPane has moved, so this view's own scroll position does
    // not change when its superview scrolls.
    MoveImageLocation(-inHorizScroll, -inVertScroll);
    ForEachSub([&](LPane* sub) { sub->AdaptToSuperScroll(inHorizScroll, inVertScroll); });
}

// Drawing and clicks -------------------------------------------------------------------------

void LView::OutOfFocus(LView* inView)
{
    // Null clears the focus whichever view has it.
    if (!inView || sInFocusView == inView)
        sInFocusView = nullptr;
}

Boolean LView::FocusDraw(LPane*)
{
    CGrafPtr port = GetMacPort();
    if (!port)
        return false;
    // Focus is set every time: other code draws into the same port with its own origin.
    SetPort(port);
    Point origin = GetPortOrigin();
    SetOrigin(origin.h, origin.v);
    Rect revealed;
    Boolean shown = GetRevealedRect(revealed);
    // An empty clip keeps drawing off the screen even if the caller ignores the false result.
    if (!shown)
        revealed = Rect{0, 0, 0, 0};
    // The revealed rectangle is in port coordinates, but ClipRect reads local ones once the origin
    // is set: a left edge of 50 with an origin of -30 becomes 20.
    OffsetRect(&revealed, origin.h, origin.v);
    ClipRect(&revealed);
    sInFocusView = this;
    return shown;
}

void LView::Draw(RgnHandle inSuperDrawRgn)
{
    Rect frame;
    // A view with nothing exposed ends the walk here, so its sub-panes are not asked either.
    if (!CalcPortExposedRect(frame))
        return;
    if (inSuperDrawRgn && !RectInRgn(&frame, inSuperDrawRgn))
        return;
    if (FocusDraw()) {
        ApplyForeAndBackColors();
        // Attachments draw in the pane's own coordinates, as the host's DrawSelf does.
        Rect local;
        CalcLocalFrameRect(local);
        // An attachment can answer false to take the place of DrawSelf; the sub-panes are drawn in
        // either case.
        if (ExecuteAttachments(msg_DrawOrPrint, &local))
            DrawSelf();
    }
    ForEachSub([&](LPane* sub) { sub->Draw(inSuperDrawRgn); });
}

void LView::AdjustMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn)
{
    Rect revealed;
    // A sub-pane may reach beyond the part of this view that shows, so the point has to lie in
    // that part before a sub-pane is considered.
    const bool inside = GetRevealedRect(revealed) && PtInRect(inPortPt, &revealed);
    if (LPane* sub = inside ? FindSubPaneHitBy(inPortPt.h, inPortPt.v) : nullptr)
        sub->AdjustMouse(inPortPt, inMacEvent, outMouseRgn);
    else
        LPane::AdjustMouse(inPortPt, inMacEvent, outMouseRgn);
}

void LView::Click(SMouseDownEvent& inMouseDown)
{
    Rect revealed;
    bool inside = GetRevealedRect(revealed) && PtInRect(inMouseDown.wherePort, &revealed);
    // One pane gets the click: the topmost sub-pane under the point, which may pass it further
    // down, or else this view itself.
    if (LPane* sub = inside ? FindSubPaneHitBy(inMouseDown.wherePort.h, inMouseDown.wherePort.v) : nullptr)
        sub->Click(inMouseDown);
    else
        LPane::Click(inMouseDown);
}

void LView::FinishCreateSubPanes()
{
    ForEachSub([](LPane* sub) { sub->FinishCreate(); });
}

// States: the view's own change, then its sub-panes follow what it became ------------------

void LView::FollowVisible() const
{
    // What the view has become decides, not which call was made, so the sub-panes follow its
    // actual state.
    ForEachSub([&](LPane* sub) { IsVisible() ? sub->SuperShow() : sub->SuperHide(); });
}

void LView::FollowActive() const
{
    ForEachSub([&](LPane* sub) { IsActive() ? sub->SuperActivate() : sub->SuperDeactivate(); });
}

void LView::FollowEnabled() const
{
    ForEachSub([&](LPane* sub) { IsEnabled() ? sub->SuperEnable() : sub->SuperDisable(); });
}

// Defines one state method: LPane's version runs first because the Follow method reads the state
// it leaves behind. In the other order the sub-panes would be given the old state.
#define LVIEW_STATE(Name, Follow) \
    void LView::Name()            \
    {                             \
        LPane::Name();            \
        Follow();                 \
    }

LVIEW_STATE(Show, FollowVisible)
LVIEW_STATE(Hide, FollowVisible)
LVIEW_STATE(SuperShow, FollowVisible)
LVIEW_STATE(SuperHide, FollowVisible)
LVIEW_STATE(Activate, FollowActive)
LVIEW_STATE(Deactivate, FollowActive)
LVIEW_STATE(SuperActivate, FollowActive)
LVIEW_STATE(SuperDeactivate, FollowActive)
LVIEW_STATE(Enable, FollowEnabled)
LVIEW_STATE(Disable, FollowEnabled)
LVIEW_STATE(SuperEnable, FollowEnabled)
LVIEW_STATE(SuperDisable, FollowEnabled)

#undef LVIEW_STATE
