/*
 * Shows, finds and refreshes a crop frame given by four corners instead of an upright rectangle.
 * SetSelPoly stores the corners; hit tests and refreshes build a QuickDraw region from them
 * through MakePolygonRegion, while Draw strokes the four edges itself. A drag leaves the frame
 * where it is, because SetSelRect and MoveCropSelf change nothing here.
 */
#include "framework/ui/toolkit/CMultiPolyTracker.h"

#include "platform/powerplant/LView.h"
#include "platform/powerplant/UDrawingState.h"

#include <algorithm>

namespace {

constexpr SInt16 kPolyPatterns[4] = {17004, 17005, 17006, 17007};
constexpr SInt16 kPolyReversePatterns[4] = {17000, 17001, 17002, 17003};

SInt16 Truncated(double inValue) { return geometry::Edge<SInt16>(inValue); }

} // namespace

CMultiPolyTracker::CMultiPolyTracker(LView* inView, LCommander* inCommander) : CMultiRectTracker(inView, inCommander) {}

SInt16 CMultiPolyTracker::ForwardPattern(SInt32 inPhase) { return kPolyPatterns[inPhase & 3]; }
SInt16 CMultiPolyTracker::ReversePattern(SInt32 inPhase) { return kPolyReversePatterns[inPhase & 3]; }

void CMultiPolyTracker::SetSelPoly(const SPoly& inPoly, Boolean inRedraw)
{
    std::copy(std::begin(inPoly.corners), std::end(inPoly.corners), std::begin(mCorners));
    // PtInRect never hits an empty zone, so the base's searches find this frame by its region
    // alone.
    std::fill(std::begin(mHandles), std::end(mHandles), Rect{0, 0, 0, 0});
    if (inRedraw && mView) {
        RgnHandle rgn = NewRgn();
        GetCropRegion(rgn);
        mView->RefreshRgn(rgn);
        DisposeRgn(rgn);
    }
}

// CRectTracker::EndTrack calls this after a track; doing nothing keeps both the corners and the
// empty mSelRect.
void CMultiPolyTracker::SetSelRect(const Rect*, Boolean) {}

void CMultiPolyTracker::GetCropRegion(RgnHandle outRgn) { MakePolygonRegion(outRgn); }

void CMultiPolyTracker::MakePolygonRegion(RgnHandle outRgn) const
{
    OpenRgn();
    MoveTo(Truncated(mCorners[3].h), Truncated(mCorners[3].v));
    for (const TPoint<double>& c : mCorners)
        LineTo(Truncated(c.h), Truncated(c.v));
    CloseRgn(outRgn);
    InsetRgn(outRgn, -2, -2);
}

bool CMultiPolyTracker::InPolygon(Point inLocalPt) const
{
    RgnHandle rgn = NewRgn();
    MakePolygonRegion(rgn);
    const bool inside = PtInRgn(inLocalPt, rgn);
    DisposeRgn(rgn);
    return inside;
}

Boolean CMultiPolyTracker::HitAtStart() const { return InPolygon(StartPoint()); }

Boolean CMultiPolyTracker::AdjustCursor(Point inPortPt)
{
    mHitPart = 0;
    if (!mView)
        return false;
    Point local = inPortPt;
    mView->PortToLocalPoint(local);
    if (!InPolygon(local))
        return false;
    // CalcTrackRect takes this as a move and not as a new frame, and the empty MoveCropSelf then
    // changes nothing.
    mHitPart = kMove;
    SetThemeCursor(kThemePointingHandCursor);
    return true;
}

bool CMultiPolyTracker::GetPatDirection(const TPoint<double>& a, const TPoint<double>& b)
{
    // From h 0, v 0 to h 10, v -5 the slope is -0.5 and the answer is true.
    const double dh = b.h - a.h, dv = b.v - a.v;
    if (dh == 0.0)
        return dv < 0.0;  // what the division's infinity says, without dividing
    return dv / dh < 0.0;
}

void CMultiPolyTracker::Draw()
{
    StColorPenState pen;
    PenNormal();
    if (!mView || !mView->FocusExposed() || !ExecuteAttachments(msg_DrawTracker, this))
        return;
    SDimension32 image{};
    mView->GetImageSize(image);
    TPoint<double> corners[4];
    std::copy(std::begin(mCorners), std::end(mCorners), std::begin(corners));
    for (TPoint<double>& c : corners) {
        // The pen hangs to the right of and below its position, so a corner exactly on the far
        // edge would be drawn outside the image. With a width of 200, 200 becomes 198 and the
        // 2-pixel pen covers 198 and 199.
        if (c.h == double(image.width))
            c.h = double(image.width - 2);
        if (c.v == double(image.height))
            c.v = double(image.height - 2);
    }
    PenSize(2, 2);
    MoveTo(Truncated(corners[3].h), Truncated(corners[3].v));
    for (int i = 0; i < 4; ++i) {
        const TPoint<double>& next = corners[(i + 1) % 4];
        const SInt16 id = GetPatDirection(corners[i], next) ? ForwardPattern(mPatPhase) : ReversePattern(mPatPhase);
        if (PatHandle pattern = GetPattern(id))
            PenPat(*pattern);
        LineTo(Truncated(corners[i].h), Truncated(corners[i].v));
    }
}
