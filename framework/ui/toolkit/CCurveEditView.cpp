/*
 * Lets the user edit one curve per channel by dragging points, and turns the points into 8-bit and
 * 16-bit lookup tables. A point holds the input in h and the output in v, both from 0 to 255,
 * while the mouse and drawing code works in pixels of the plot area; LPtoDP and DPtoLP convert
 * between the two. A click runs StartTrack, ContinueTrack for each move and EndTrack, which share
 * mSelected, the index of the dragged point in the active channel. Changing points does not update
 * the tables: GenerateCurve must follow. Listeners hear msg_CurveChanging when an edit begins and
 * msg_CurveChanged with the 8-bit table when it ends.
 */
#include "framework/ui/toolkit/CCurveEditView.h"

#include "framework/ui/toolkit/CurvePainting.h"
#include "framework/ui/toolkit/StOffscreen.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/ui/MouseTracking.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by channel number; each entry is red, green, blue.
constexpr RGBColor kCurveChannelColors[CCurveEditView::kChannels] = {
    {0, 0, 0}, {65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}};
constexpr SInt16 kPointMoveCursor = 16009;

void PaintPixel(SInt16 h, SInt16 v)
{
    const Rect r{v, h, SInt16(v + 1), SInt16(h + 1)};
    PaintRect(&r);
}


} // namespace

CCurveEditView::CCurveEditView(LStream* inStream)
    : TRefreshOnLook<LView>(inStream), mTable16(new unsigned short[size_t(kChannels) * 65536]())
{
}

CCurveEditView::~CCurveEditView() = default;

void CCurveEditView::FinishCreateSelf()
{
    // Each channel starts with the two end points, (0, 0) and (255, 255), so there is a curve
    // before any edit.
    for (SInt16 ch = 0; ch < kChannels; ++ch) {
        Reset(ch);
        AddPoint(ch, Point{0, 0});
        AddPoint(ch, Point{255, 255});
        GenerateCurve(ch, true);
    }
    mActiveChannel = 0;
}

// Points.

void CCurveEditView::SortPoints(SInt16 inChannel)
{
    // Ordered by input alone; the stable sort keeps points with equal inputs in their existing
    // order.
    std::stable_sort(mPoints[inChannel], mPoints[inChannel] + mCount[inChannel],
                     [](const Point& a, const Point& b) { return a.h < b.h; });
}

void CCurveEditView::Reset(SInt16 inChannel)
{
    // Only the count is cleared; the tables keep the old curve until GenerateCurve runs.
    if (ValidChannel(inChannel))
        mCount[inChannel] = 0;
}

void CCurveEditView::AddPoint(SInt16 inChannel, const Point& inPoint)
{
    SInt16 ignored = -1;
    AddPoint(inChannel, inPoint, &ignored);
}

void CCurveEditView::AddPoint(SInt16 inChannel, const Point& inPoint, SInt16* outIndex)
{
    // The index stays -1 when the channel is invalid or already holds kMaxPoints.
    if (outIndex)
        *outIndex = -1;
    if (!ValidChannel(inChannel) || mCount[inChannel] >= kMaxPoints)
        return;
    mPoints[inChannel][mCount[inChannel]++] = inPoint;
    SortPoints(inChannel);
    // Sorting may have moved the new point, so it is looked up by value. Added between inputs 0
    // and 255, a point at 128 is stored at index 2 and ends up at 1. Among equal points the first
    // index is given.
    for (SInt16 i = 0; outIndex && i < mCount[inChannel]; ++i)
        if (mPoints[inChannel][i].h == inPoint.h && mPoints[inChannel][i].v == inPoint.v) {
            *outIndex = i;
            break;
        }
}

void CCurveEditView::DeletePoint(SInt16 inChannel, SInt16 inIndex)
{
    if (!ValidChannel(inChannel) || inIndex < 0 || inIndex >= mCount[inChannel])
        return;
    // Closes the gap by moving later points down one. mSelected is not adjusted here, so callers
    // that keep a selection must do it.
    std::copy(mPoints[inChannel] + inIndex + 1, mPoints[inChannel] + mCount[inChannel], mPoints[inChannel] + inIndex);
    --mCount[inChannel];
}

void CCurveEditView::ChangePoint(SInt16 inChannel, SInt16 inIndex, const Point& inPoint)
{
    // Does not sort, so the index of a dragged point stays valid through the drag; EndTrack sorts
    // afterwards.
    if (ValidChannel(inChannel) && inIndex >= 0 && inIndex < mCount[inChannel])
        mPoints[inChannel][inIndex] = inPoint;
}

void CCurveEditView::SetPoints(SInt16 inChannel, const Point* inPoints, SInt16 inCount)
{
    // A null array just empties the channel, and points beyond kMaxPoints are dropped by AddPoint.
    // The caller still has to call GenerateCurve.
    Reset(inChannel);
    for (SInt16 i = 0; inPoints && i < inCount; ++i)
        AddPoint(inChannel, inPoints[i]);
}

SInt16 CCurveEditView::GetPoints(SInt16 inChannel, const Point** outPoints) const
{
    if (!ValidChannel(inChannel)) {
        if (outPoints)
            *outPoints = nullptr;
        return 0;
    }
    if (outPoints)
        *outPoints = mPoints[inChannel];
    return mCount[inChannel];
}

// Tables.

void CCurveEditView::GenerateCurve(SInt16 inChannel, Boolean inRedraw)
{
    if (!ValidChannel(inChannel))
        return;
    // Both tables come from the same points and must be rebuilt together, or GetGraphData and
    // GetGraphData16 would describe different curves.
    mSpline.CalculateGraph(mTable[inChannel], mPoints[inChannel], mCount[inChannel]);
    mSpline.CalculateGraph16(mTable16.get() + size_t(inChannel) * 65536, mPoints[inChannel], mCount[inChannel]);
    if (inRedraw)
        DrawNow();
}

void CCurveEditView::GenerateCurve16(unsigned short* outTable, const Point* inPoints, SInt32 inCount)
{
    // Works on a temporary spline and leaves the view's own points and tables alone. The count is
    // limited to 0 through kMaxPoints.
    CSpline().CalculateGraph16(outTable, inPoints, int(std::clamp<SInt32>(inCount, 0, kMaxPoints)));
}

const unsigned char* CCurveEditView::GetGraphData(SInt16 inChannel) const
{
    return ValidChannel(inChannel) ? mTable[inChannel] : nullptr;
}

const unsigned short* CCurveEditView::GetGraphData16(SInt16 inChannel) const
{
    return ValidChannel(inChannel) ? mTable16.get() + size_t(inChannel) * 65536 : nullptr;
}

void CCurveEditView::SetActiveChannel(SInt16 inChannel)
{
    if (ValidChannel(inChannel))
        mActiveChannel = inChannel;
}

void CCurveEditView::DeselectHandle()
{
    if (mSelected == -1)
        return;
    mSelected = -1;
    DrawNow();
}

// Geometry.

Rect CCurveEditView::PlotArea() const
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    // The 2 pixels on each side match the 4 that AreaRight and AreaBottom subtract; change them
    // together.
    InsetRect(&frame, 2, 2);
    return frame;
}

// A frame of 4 pixels or less has no room to plot: one pixel stands in, so nothing divides by 0.
SInt16 CCurveEditView::AreaRight() const
{
    SDimension16 size{};
    GetFrameSize(size);
    return SInt16(std::max(size.width - 4, 1));
}

SInt16 CCurveEditView::AreaBottom() const
{
    SDimension16 size{};
    GetFrameSize(size);
    return SInt16(std::max(size.height - 4, 1));
}

void CCurveEditView::LPtoDP(Point& ioPoint) const
{
    // The vertical axis is flipped, as outputs grow upward. In a plot 256 pixels high, output 0
    // lands on row 255 and output 255 on row 0. At a width of 256, input 255 lands on column 256,
    // one past the plot's last column.
    const SInt32 r = AreaRight(), b = AreaBottom();
    ioPoint.h = SInt16(r * ioPoint.h / 255);
    ioPoint.v = SInt16(b - (b * ioPoint.v / 256) - 1);
}

void CCurveEditView::DPtoLP(Point& ioPoint) const
{
    // The inverse of LPtoDP up to rounding: at a width of 256, input 128 gives column 128, which
    // comes back as 127.
    const SInt32 r = AreaRight(), b = AreaBottom();
    ioPoint.h = SInt16(ioPoint.h * 255 / r);
    ioPoint.v = SInt16(((b - ioPoint.v) * 256 - 256) / b);
}

Point CCurveEditView::DeviceOf(Point inLocalPt) const
{
    const Rect area = PlotArea();
    // Point takes v first, then h.
    return Point{SInt16(inLocalPt.v - area.top), SInt16(inLocalPt.h - area.left)};
}

Boolean CCurveEditView::IsNearCurvePoint(const Point& inDevicePt, SInt16* outIndex) const
{
    for (SInt16 i = 0; i < mCount[mActiveChannel]; ++i) {
        Point d = mPoints[mActiveChannel][i];
        LPtoDP(d);
        // Only the horizontal distance counts, so a click at any height within 2 pixels of a
        // point's column takes that point. If several are that close, the first in the list wins.
        if (std::abs(d.h - inDevicePt.h) < 3) {
            if (outIndex)
                *outIndex = i;
            return true;
        }
    }
    if (outIndex)
        *outIndex = -1;
    return false;
}

// The mouse.

void CCurveEditView::RegenerateAndDraw() { GenerateCurve(mActiveChannel, true); }

void CCurveEditView::DrawNow()
{
    if (IsVisible() && FocusDraw()) {
        // Draws at once instead of waiting for an update event, so the curve follows the mouse;
        // DontRefresh then drops the pending update for the same area.
        Draw(nullptr);
        DontRefresh();
    }
}

void CCurveEditView::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    const Rect area = PlotArea();
    if (!PtInRect(inMouseDown.whereLocal, &area))
        return;
    if (inMouseDown.macEvent.modifiers & controlKey) {
        ControlClick(inMouseDown.whereLocal);
        return;
    }
    StartTrack(inMouseDown.whereLocal);
    Point last = inMouseDown.whereLocal;
    Point previous = last;
    ui::TrackMouse([&](Point inGlobal) {
        Point local = inGlobal;
        GlobalToPortPoint(local);
        PortToLocalPoint(local);
        last = local;
        // Regenerating both tables is costly, so a mouse that has not moved is skipped.
        if (local.h != previous.h || local.v != previous.v)
            ContinueTrack(local);
        previous = local;
    });
    EndTrack(last);
}

void CCurveEditView::StartTrack(Point inLocalPt)
{
    Point q = DeviceOf(inLocalPt);
    SInt16 near = -1;
    // The search needs pixels, so q is converted to curve values only after it. A point that is
    // found jumps to the clicked position.
    if (IsNearCurvePoint(q, &near)) {
        mSelected = near;
        DPtoLP(q);
        ChangePoint(mActiveChannel, mSelected, q);
        RegenerateAndDraw();
    } else {
        DPtoLP(q);
        // mSelected becomes -1 if the channel is full, and the rest of the drag then changes no
        // point.
        AddPoint(mActiveChannel, q, &mSelected);
    }
    if (mSelected != -1) {
        RegenerateAndDraw();
        BroadcastMessage(msg_CurveChanging, nullptr);
    }
}

void CCurveEditView::ContinueTrack(Point inLocalPt)
{
    const Rect area = PlotArea();
    const bool inside = PtInRect(inLocalPt, &area);
    Point p = inLocalPt;
    if (!inside) {
        // Right and bottom lie outside the rectangle, so the last usable pixel is one less.
        p.h = std::clamp<SInt16>(p.h, area.left, SInt16(area.right - 1));
        p.v = std::clamp<SInt16>(p.v, area.top, SInt16(area.bottom - 1));
    }
    Point q = DeviceOf(p);
    DPtoLP(q);
    const SInt16 count = mCount[mActiveChannel];
    const Point* points = mPoints[mActiveChannel];
    // With two points, neither can be removed or cross the other: with the first at input 0,
    // dragging the second to 0 leaves it at 1.
    if (count < 3) {
        if (mSelected != 0 && count > 0 && q.h <= points[0].h)
            q.h = SInt16(points[0].h + 1);
        else if (mSelected == 0 && count > 0 && q.h >= points[count - 1].h)
            q.h = SInt16(points[count - 1].h - 1);
    } else if (!inside) {
        // This is only a mark. Each move computes q afresh, so dragging back inside restores the
        // point; EndTrack does the deleting.
        q.v = kRemovedOutput;  // dragged out of the view: the point goes
    } else {
        // Two points may not share an input, so landing on another point's input also marks the
        // dragged one for removal.
        for (SInt16 i = 0; i < count; ++i)
            if (i != mSelected && points[i].h == q.h)
                q.v = kRemovedOutput;
    }
    if (mSelected == -1)
        return;
    ChangePoint(mActiveChannel, mSelected, q);
    RegenerateAndDraw();
}

void CCurveEditView::EndTrack(Point)
{
    // A negative output is the removal mark left by ContinueTrack.
    if (mSelected != -1 && mPoints[mActiveChannel][mSelected].v < 0) {
        DeletePoint(mActiveChannel, mSelected);
        mSelected = -1;
        RegenerateAndDraw();
    }
    const Point selected = mSelected != -1 ? mPoints[mActiveChannel][mSelected] : Point{};
    // The drag may have passed other points, so the selection is found again by value after the
    // sort. With inputs 0, 100, 150 and 255, dragging 100 to 200 moves it from index 1 to 2.
    SortPoints(mActiveChannel);
    if (mSelected != -1)
        for (SInt16 i = 0; i < mCount[mActiveChannel]; ++i)
            if (mPoints[mActiveChannel][i].h == selected.h && mPoints[mActiveChannel][i].v == selected.v) {
                mSelected = i;
                break;
            }
    DrawNow();
    BroadcastMessage(msg_CurveChanged, mTable[mActiveChannel]);
}

void CCurveEditView::ControlClick(Point inLocalPt)
{
    SInt16 near = -1;
    // The first and last points cannot be deleted, so the curve keeps both ends.
    if (!IsNearCurvePoint(DeviceOf(inLocalPt), &near) || near < 1 || near >= mCount[mActiveChannel] - 1)
        return;
    DeletePoint(mActiveChannel, near);
    if (mSelected == near)
        mSelected = -1;
    else if (mSelected > near)
        --mSelected;
    RegenerateAndDraw();
    BroadcastMessage(msg_CurveChanging, nullptr);
    DrawNow();
    BroadcastMessage(msg_CurveChanged, mTable[mActiveChannel]);
}

void CCurveEditView::AdjustMouseSelf(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn)
{
    Point local = inPortPt;
    PortToLocalPoint(local);
    const Rect area = PlotArea();
    if (PtInRect(local, &area) && IsNearCurvePoint(DeviceOf(local), nullptr)) {
        // If the cursor resource cannot be had, the inherited handling below sets the cursor.
        if (CursHandle cursor = GetCursor(kPointMoveCursor)) {
            SetCursor(*cursor);
            return;
        }
    }
    LView::AdjustMouseSelf(inPortPt, inMacEvent, outMouseRgn);
}

// Drawing.

void CCurveEditView::PaintChannel(SInt16 inChannel, const RGBColor& inColor) const
{
    const Rect area = PlotArea();
    Point points[256];
    for (int i = 0; i < 256; ++i) {
        // The table index is the input and its entry the output, so the curve goes through the
        // same conversion as the handles and lines up with them.
        Point d{SInt16(mTable[inChannel][i]), SInt16(i)};
        LPtoDP(d);
        points[i] = Point{SInt16(d.v + area.top), SInt16(d.h + area.left)};
    }
    RGBForeColor(&inColor);
    const bool large = area.right - area.left >= 256 || area.bottom - area.top >= 256;
    PaintCurve(points, 256, large);
}

void CCurveEditView::DrawHandles() const
{
    Rect framed{};
    CalcLocalFrameRect(framed);
    // One pixel wider than the plot on each side, so that a point at input 255 is not skipped. In
    // a view 260 pixels wide it lies at 258, outside the plot, which ends at 258, but inside this
    // frame, which ends at 259.
    InsetRect(&framed, 1, 1);
    const Rect area = PlotArea();
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    for (SInt16 i = 0; i < mCount[mActiveChannel]; ++i) {
        Point d = mPoints[mActiveChannel][i];
        LPtoDP(d);
        d.h = SInt16(d.h + area.left);
        d.v = SInt16(d.v + area.top);
        if (!PtInRect(d, &framed))
            continue;
        // Five pixels square and centred on the point, then pushed back inside the frame where it
        // sticks out: at 258 it spans 256 to 261 and is moved left by 2.
        Rect square{SInt16(d.v - 2), SInt16(d.h - 2), SInt16(d.v + 3), SInt16(d.h + 3)};
        if (square.left < framed.left)
            OffsetRect(&square, SInt16(framed.left - square.left), 0);
        if (square.right > framed.right)
            OffsetRect(&square, SInt16(framed.right - square.right), 0);
        if (square.top < framed.top)
            OffsetRect(&square, 0, SInt16(framed.top - square.top));
        if (square.bottom > framed.bottom)
            OffsetRect(&square, 0, SInt16(framed.bottom - square.bottom));
        RGBForeColor(&black);
        // The selected point is solid black; the others are outlined, white inside, with a black
        // pixel in the centre.
        if (i == mSelected) {
            PaintRect(&square);
            continue;
        }
        FrameRect(&square);
        Rect inside = square;
        InsetRect(&inside, 1, 1);
        RGBForeColor(&white);
        PaintRect(&inside);
        RGBForeColor(&black);
        PaintPixel(SInt16(square.left + 2), SInt16(square.top + 2));
    }
}

void CCurveEditView::DrawSelf()
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    // Declared before the pen state, so the pen state is restored first, while the offscreen
    // object still exists.
    StOffscreen offscreen(frame);
    StColorPenState pen;
    PenNormal();

    DrawPlotWell(this, frame, IsActive() && IsEnabled(), 0);
    SetRampColor(4);
    DrawPlotGrid(PlotArea());

    if (mActiveChannel == 0) {
        PaintChannel(0, kCurveChannelColors[0]);
    } else {
        // The active channel is painted last so that the other curves do not cover it; channel 0
        // is left out while another is active.
        for (SInt16 ch = 1; ch < kChannels; ++ch)
            if (ch != mActiveChannel)
                PaintChannel(ch, kCurveChannelColors[ch]);
        PaintChannel(mActiveChannel, kCurveChannelColors[mActiveChannel]);
    }
    // After the curves, so the handles stay on top of them.
    DrawHandles();
}
