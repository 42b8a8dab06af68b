/*
 * Holds one crop selection over a view and lets the mouse draw, move or resize it. AdjustCursor
 * notes in mHitPart what lies under the pointer, and DoTrack relies on that value: 0 draws a new
 * frame, kMove moves the selection, edge bits resize it. During a track each step recomputes
 * mTrackRect from the start point or the old selection, cuts it to the limit and shows it in XOR
 * mode; EndTrack makes it the selection. Tracking works in image coordinates and converts for
 * drawing.
 */
#include "framework/ui/toolkit/CRectTracker.h"

#include "framework/ui/toolkit/TRect.h"

#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/ui/MouseTracking.h"

#include <algorithm>

namespace {

// Edges are 16-bit: results are truncated toward zero and kept to the range.
SInt16 S16(double inValue) { return geometry::Edge<SInt16>(inValue); }
// Keeps sums of edges from wrapping round: 40000 becomes 32767 and not a negative edge.
SInt16 S16(SInt32 inValue) { return SInt16(std::clamp<SInt32>(inValue, -32768, 32767)); }

SInt16 Width(const Rect& r) { return S16(SInt32(r.right) - r.left); }
SInt16 Height(const Rect& r) { return S16(SInt32(r.bottom) - r.top); }

// Entry i describes mHandles[i], so the table and the order in which SetSelRect fills the zones
// must change together. Opposite zones share a cursor, as they are dragged along the same line.
struct SZone {
    UInt16 part;
    SInt16 cursor;
};
// In the order of the zones.
constexpr SZone kZones[CRectTracker::kZoneCount] = {
    {CRectTracker::kTop | CRectTracker::kLeft, 16007},    {CRectTracker::kLeft, 16006},
    {CRectTracker::kBottom | CRectTracker::kLeft, 16008}, {CRectTracker::kBottom, 16005},
    {CRectTracker::kBottom | CRectTracker::kRight, 16007}, {CRectTracker::kRight, 16006},
    {CRectTracker::kTop | CRectTracker::kRight, 16008},   {CRectTracker::kTop, 16005},
};
constexpr SInt16 kMoveCursor = 16009;

void UseCursor(SInt16 inID)
{
    // When the cursor resource cannot be had, the present cursor stays.
    if (CursHandle cursor = GetCursor(inID))
        SetCursor(*cursor);
}

} // namespace

CRectTracker::CRectTracker(LView* inView) : mView(inView) {}

CRectTracker::~CRectTracker() = default;

Rect CRectTracker::ImageRect() const
{
    // Without a view the size stays zero, and the image rectangle is empty.
    SDimension32 size{0, 0};
    if (mView)
        mView->GetImageSize(size);
    return Rect{0, 0, S16(size.height), S16(size.width)};
}

// Takes a null pointer as an empty selection, and rebuilds the eight zones that AdjustCursor
// tests. Each zone reaches 3 pixels to both sides of an edge or corner.
void CRectTracker::SetSelRect(const Rect* inRect, Boolean inRedraw)
{
    const Rect old = mSelRect;
    mSelRect = inRect ? *inRect : Rect{0, 0, 0, 0};
    const Rect& s = mSelRect;
    if (!EmptyRect(&s)) {
        const SInt16 l = s.left, t = s.top, r = s.right, b = s.bottom;
        // Takes left, top, right, bottom and puts them into Rect's own order of top, left, bottom,
        // right.
        auto zone = [](SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
            return Rect{S16(top), S16(left), S16(bottom), S16(right)};
        };
        // With left 100, top 50 and bottom 150, the corner zone covers 97 to 103 across and 47 to
        // 53 down, and the left side's zone runs from 53 to 147. In a selection 6 pixels high or
        // less the side zones are empty or inverted and are never hit.
        mHandles[0] = zone(l - 3, t - 3, l + 3, t + 3);
        mHandles[1] = zone(l - 3, t + 3, l + 3, b - 3);
        mHandles[2] = zone(l - 3, b - 3, l + 3, b + 3);
        mHandles[3] = zone(l + 3, b - 3, r - 3, b + 3);
        mHandles[4] = zone(r - 3, b - 3, r + 3, b + 3);
        mHandles[5] = zone(r - 3, t + 3, r + 3, b - 3);
        mHandles[6] = zone(r - 3, t - 3, r + 3, t + 3);
        mHandles[7] = zone(l + 3, t - 3, r - 3, t + 3);
    } else {
        std::fill(std::begin(mHandles), std::end(mHandles), Rect{0, 0, 0, 0});
    }
    if (inRedraw && mView) {
        RgnHandle area = NewRgn();
        RgnHandle part = NewRgn();
        // The old place is refreshed with the new one, or the old outline would stay on screen.
        // One pixel more on each side takes in the border.
        for (const Rect& r : {old, mSelRect}) {
            const Rect grown{S16(r.top - 1), S16(r.left - 1), S16(r.bottom + 1), S16(r.right + 1)};
            RectRgn(part, &grown);
            UnionRgn(area, part, area);
        }
        mView->RefreshRgn(area);
        DisposeRgn(part);
        DisposeRgn(area);
    }
}

void CRectTracker::GetSelRegion(RgnHandle outRgn) { RectRgn(outRgn, &mSelRect); }

// Gives a ring one pixel wide along the inside of the selection, after cutting it to the image. A
// 100 by 50 selection loses a 98 by 48 hole, so refreshing the ring leaves the picture inside
// alone.
void CRectTracker::GetCropRegion(RgnHandle outRgn)
{
    const Rect image = ImageRect();
    Rect ring{};
    SectRect(&mSelRect, &image, &ring);
    RectRgn(outRgn, &ring);
    Rect inner = ring;
    InsetRect(&inner, 1, 1);
    RgnHandle hole = NewRgn();
    RectRgn(hole, &inner);
    DiffRgn(outRgn, hole, outRgn);
    DisposeRgn(hole);
}

void CRectTracker::Draw()
{
    StColorPenState pen;
    PenNormal();
    // An attachment can refuse the message and so replace this drawing by its own.
    if (!mView || !mView->FocusExposed() || !ExecuteAttachments(msg_DrawTracker, this))
        return;
    PatHandle pattern = GetPattern(GetTrackerPatID());
    if (!pattern)
        return;
    PenPat(*pattern);
    RgnHandle crop = NewRgn();
    GetCropRegion(crop);
    // The ring's bounding box is the selection cut to the image, so a selection that reaches
    // beyond it is framed along the image's edge.
    Rect box{};
    GetRegionBounds(crop, &box);
    DisposeRgn(crop);
    PenSize(1, 1);
    PenMode(patCopy);
    FrameRect(&box);
}

Boolean CRectTracker::AdjustCursor(Point inPortPt)
{
    // Reset first, so a point that hits nothing leaves 0, which a following track takes as the
    // start of a new frame.
    mHitPart = 0;
    if (!mView)
        return false;
    Point local = inPortPt;
    mView->PortToLocalPoint(local);
    // Zones are tested before the inside, because they overlap it by 3 pixels and would otherwise
    // lose those to the move.
    for (int i = 0; i < kZoneCount; ++i)
        if (PtInRect(local, &mHandles[i])) {
            mHitPart = kZones[i].part;
            UseCursor(kZones[i].cursor);
            return true;
        }
    if (PtInRect(local, &mSelRect)) {
        mHitPart = kMove;
        UseCursor(kMoveCursor);
        return true;
    }
    return false;
}

// Runs a whole track, from the mouse-down to the new selection. A ratio other than 0 fixes height
// divided by width: 0.5 makes a frame 100 wide 50 high. The callback hears of each step, and gets
// a null rectangle during a move or when the rectangle has not changed since the last report.
void CRectTracker::DoTrack(Point inPortPt, double inRatio, TrackCallback inCallback, void* inData, Boolean inRedraw)
{
    // A rectangle cut to the image cannot have these edges, so the first step counts as a change.
    Rect lastReported{-1, -1, -1, -1};
    mRatio = inRatio;
    if (ExecuteAttachments(msg_TrackTracker, this) && mView) {
        StartTrack(inPortPt);
        bool first = true;
        auto step = [&](Point inGlobal) {
            Point local = inGlobal;
            mView->GlobalToPortPoint(local);
            mView->FocusDraw();
            mView->PortToLocalPoint(local);
            ContinueTrack(local, first);
            first = false;
            if (!inCallback)
                return;
            if (mHitPart == kMove || EqualRect(&mTrackRect, &lastReported)) {
                inCallback(nullptr, inData);
                return;
            }
            // A resize that has no rectangle yet reports the present selection and not an empty
            // one.
            if (EmptyRect(&mTrackRect) && mHitPart != 0)
                mTrackRect = mSelRect;
            // An empty new frame is reported as the old selection, except in removal mode, where
            // the empty rectangle itself is passed on.
            inCallback(EmptyRect(&mTrackRect) && !mRemovalCropMode ? &mSelRect : &mTrackRect, inData);
            lastReported = mTrackRect;
        };
        Point where{};
        GetGlobalMouse(&where);
        // One step before the loop sets mCurPt for this track and gives the callback a first
        // report.
        step(where);
        ui::TrackMouse(step);
        EndTrack(inRedraw);
    }
    // The ratio holds for one track only, and EndTrack must have run before it is cleared.
    mRatio = 0.0;
}

void CRectTracker::StartTrack(Point inPortPt)
{
    // Emptied first, because the first XOR drawing of a step is meant to erase and must find
    // nothing to draw.
    mTrackRect = Rect{0, 0, 0, 0};
    Point local = inPortPt;
    mView->PortToLocalPoint(local);
    mView->LocalToImagePoint(local, mStartPt);
}

void CRectTracker::ContinueTrack(Point inLocalPt, Boolean inFirst)
{
    SPoint32 previous = mCurPt;
    mView->LocalToImagePoint(inLocalPt, mCurPt);
    // mCurPt may still hold the last track's end, so the first step is made to count as no
    // movement.
    if (inFirst)
        previous = mCurPt;
    if (previous.h == mCurPt.h && previous.v == mCurPt.v)
        return;
    // In XOR mode drawing the same frame twice restores the screen: this call erases the old
    // rectangle, the one after CalcTrackRect shows the new one. Changing mTrackRect outside this
    // pair would leave traces.
    DrawTrackRect();
    CalcTrackRect();
    DrawTrackRect();
}

void CRectTracker::DrawTrackRect()
{
    if (!mView || !mView->FocusDraw())
        return;
    StColorPenState pen;
    PenNormal();
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    PenPat(&gray);
    PenMode(patXor);
    // Converts a copy, since mTrackRect has to stay in image coordinates.
    Rect r = mTrackRect;
    ImageRectToLocalRect(r);
    FrameRect(&r);
}

void CRectTracker::GetLimitRect(Rect& outRect) { outRect = ImageRect(); }

// Starts each step from the selection or the start point and not from the last step's result, so
// rounding does not add up during a drag.
void CRectTracker::CalcTrackRect()
{
    Rect limit{};
    GetLimitRect(limit);
    if (mHitPart == 0) {
        // The same limit goes in and comes back reduced when a ratio is set, so the cut at the end
        // keeps the proportions.
        TrackNewFrame(limit, limit);
    } else if (mHitPart == kMove) {
        mTrackRect = mSelRect;
        MoveCropSelf(limit);
    } else {
        TrackResize(limit);
    }
    Rect cut{};
    SectRect(&mTrackRect, &limit, &cut);
    mTrackRect = cut;
}

// Draws a frame from the start point toward the pointer, one branch for each direction. With a
// ratio the horizontal movement alone sets the size: from 100, 100 with dx 40 and ratio 0.5 the
// right edge is 140 and the bottom 100 + 20 = 120.
void CRectTracker::TrackNewFrame(const Rect& inLimit, Rect& outLimit)
{
    const SInt32 dx = Dx(), dy = Dy();
    const SInt16 sh = S16(mStartPt.h), sv = S16(mStartPt.v), ch = S16(mCurPt.h), cv = S16(mCurPt.v);
    const double r = mRatio;
    Rect& t = mTrackRect;
    // Without width or height, so LimitTrackRect measures the room from the start point itself.
    Rect anchor{sv, sh, sv, sh};  // its corner at the start point
    outLimit = inLimit;
    if (dx >= 0 && dy >= 0) {
        t = Rect{sv, sh, cv, ch};
        if (r != 0.0) {
            LimitTrackRect(kDownRight, anchor, &outLimit);
            t.right = S16(t.left + dx);
            t.bottom = S16(t.top + dx * r + 0.5);
        }
        // Records the edges the drag moved; SetCropSize later holds the opposite ones still.
        mTrackEdges = kBottom | kRight;
    } else if (dx <= 0 && dy <= 0) {
        // No movement at all went to the branch above. After this one the two directions have
        // opposite signs and neither is 0.
        t = Rect{cv, ch, sv, sh};
        if (r != 0.0) {
            LimitTrackRect(kUpLeft, anchor, &outLimit);
            t.left = S16(t.right + dx);
            // dx is negative or 0 here, so adding r * dx moves the top up.
            t.top = S16(t.bottom + S16(r * dx));
        }
        mTrackEdges = kTop | kLeft;
    } else if (dx < 0) {  // and dy > 0
        t = Rect{sv, ch, cv, sh};
        if (r != 0.0) {
            LimitTrackRect(kDownLeft, anchor, &outLimit);
            t.left = S16(t.right + dx);
            t.bottom = S16(t.top - S16(r * dx));
        }
        mTrackEdges = kLeft | kBottom;
    } else {  // dx > 0 and dy < 0
        t = Rect{cv, sh, sv, ch};
        if (r != 0.0) {
            LimitTrackRect(kUpRight, anchor, &outLimit);
            t.right = S16(t.left + dx);
            t.top = S16(t.bottom - S16(r * dx));
        }
        mTrackEdges = kTop | kRight;
    }
}

void CRectTracker::TrackResize(Rect& ioLimit)
{
    const SInt32 dx = Dx(), dy = Dy();
    const Rect& s = mSelRect;
    Rect& t = mTrackRect;
    t = s;
    if (mHitPart & kLeft) {
        // An edge dragged past its opposite stops 2 pixels short of it: with a selection from 100
        // to 200 and dx 150, left would be 250 and becomes 198.
        t.left = S16(s.left + dx);
        if (Width(t) <= 0)
            t.left = S16(s.right - 2);
    }
    if (mHitPart & kRight) {
        t.right = S16(s.right + dx);
        if (Width(t) <= 0)
            t.right = S16(s.left + 2);
    }
    if (mRatio == 0.0) {
        if (mHitPart & kTop) {
            t.top = S16(s.top + dy);
            if (Height(t) <= 0)
                t.top = S16(s.bottom - 2);
        }
        if (mHitPart & kBottom) {
            t.bottom = S16(s.bottom + dy);
            if (Height(t) <= 0)
                t.bottom = S16(s.top + 2);
        }
    } else {
        // With a ratio the height follows from the drag and the ratio, so the top and bottom are
        // not moved by dy alone.
        ResizeWithRatio(ioLimit);
    }
    mTrackEdges = mHitPart;
}

// Resizes in proportion around the corner that stays put. Left and right parts, with or without
// the bottom, follow dx; the other parts follow dy, which then counts as the change in width while
// r * dy is the change in height. Each case first brings the selection to the ratio and, if that
// does not fit the reduced limit, starts from the limit's edges.
void CRectTracker::ResizeWithRatio(Rect& ioLimit)
{
    const SInt32 dx = Dx(), dy = Dy();
    const double r = mRatio;
    const Rect& s = mSelRect;
    Rect& t = mTrackRect;
    Rect base = s;
    // The height the selection ought to have for its width: 100 wide at 0.5 gives 50, even if the
    // old selection had another shape.
    const SInt16 ratioHeight = S16(r * Width(s));
    switch (mHitPart) {
    case kLeft:
    case kLeft | kBottom:
        base.bottom = S16(s.top + ratioHeight);
        LimitTrackRect(kDownLeft, s, &ioLimit);
        if (ioLimit.bottom < base.bottom || ioLimit.left > s.left) {
            base.bottom = ioLimit.bottom;
            t.left = S16(ioLimit.left + dx);
        }
        // Moving left by 20 at ratio 0.5 adds 10 to the height: a 100 by 50 frame becomes 120 by
        // 60.
        t.bottom = S16(base.bottom - S16(r * dx));
        break;
    case kRight:
    case kRight | kBottom:
        base.bottom = S16(s.top + ratioHeight);
        LimitTrackRect(kDownRight, s, &ioLimit);
        if (ioLimit.bottom < base.bottom || ioLimit.right < s.right) {
            base.bottom = ioLimit.bottom;
            t.right = S16(ioLimit.right + dx);
        }
        t.bottom = S16(base.bottom + S16(r * dx));
        break;
    case kTop:
    case kTop | kRight:
        base.top = S16(s.bottom - ratioHeight);
        LimitTrackRect(kUpRight, s, &ioLimit);
        if (base.top < ioLimit.top || ioLimit.right < s.right) {
            base.top = ioLimit.top;
            base.right = ioLimit.right;
        }
        t.top = S16(base.top + S16(r * dy));
        // Replaces the right edge that TrackResize set from dx, so a top right corner too follows
        // the vertical movement: dy -20 widens the frame by 20 and, at 0.5, raises the top by 10.
        t.right = S16(base.right - dy);
        break;
    case kTop | kLeft:
        base.top = S16(s.bottom - ratioHeight);
        LimitTrackRect(kUpLeft, s, &ioLimit);
        if (base.top < ioLimit.top || s.left < ioLimit.left) {
            base.top = ioLimit.top;
            base.left = ioLimit.left;
        }
        t.top = S16(base.top + S16(r * dy));
        t.left = S16(base.left + dy);
        break;
    case kBottom:
        base.bottom = S16(s.top + ratioHeight);
        LimitTrackRect(kDownRight, s, &ioLimit);
        if (ioLimit.bottom < base.bottom || ioLimit.right < s.right) {
            base.bottom = ioLimit.bottom;
            base.right = ioLimit.right;
        }
        t.bottom = S16(base.bottom + S16(r * dy));
        t.right = S16(base.right + dy);
        break;
    default:
        break;
    }
}

// Shrinks the limit to the largest rectangle of the fixed ratio that fits in it, growing from one
// corner of inRect in the direction inPos names.
void CRectTracker::LimitTrackRect(EFramePos inPos, Rect inRect, Rect* ioLimit) const
{
    if (!ioLimit || !(mRatio > 0.0))
        return;  // only a fixed ratio reduces the limit
    const double r = mRatio;
    Rect& L = *ioLimit;
    const bool down = inPos == kDownRight || inPos == kDownLeft;
    const bool right = inPos == kDownRight || inPos == kUpRight;  // grows to the right
    if (down)
        L.top = inRect.top;
    else
        L.bottom = inRect.bottom;
    if (right)
        L.left = inRect.left;
    else
        L.right = inRect.right;
    const SInt16 w = Width(L), h = Height(L);
    // With room 200 wide, 300 high and ratio 0.5, 300 is more than 100, so the height is cut to
    // 100. With only 60 of height the width is cut instead, to 60 / 0.5 = 120.
    if (h > S16(w * r)) {
        if (down)
            L.bottom = S16(inRect.top + r * w);
        else
            L.top = S16(inRect.bottom - r * w);
    } else {
        if (right)
            L.right = S16(inRect.left + h / r);
        else
            L.left = S16(inRect.right - h / r);
    }
}

// Expects mTrackRect to hold the selection as it was at the start. It shifts the whole frame by
// the drag, then back where it passes the limit, so the size is kept: a left edge at -15 with the
// limit at 0 moves the frame right by 15.
void CRectTracker::MoveCropSelf(const Rect& inLimit)
{
    Rect& t = mTrackRect;
    OffsetRect(&t, S16(Dx()), S16(Dy()));
    if (t.top < inLimit.top)
        OffsetRect(&t, 0, S16(inLimit.top - t.top));
    if (t.left < inLimit.left)
        OffsetRect(&t, S16(inLimit.left - t.left), 0);
    if (t.bottom > inLimit.bottom)
        OffsetRect(&t, 0, S16(inLimit.bottom - t.bottom));
    if (t.right > inLimit.right)
        OffsetRect(&t, S16(inLimit.right - t.right), 0);
    // After a move SetCropSize keeps the top left corner and lets the other two edges take up a
    // new size.
    mTrackEdges = kBottom | kRight;
}

void CRectTracker::EndTrack(Boolean inRedraw)
{
    // Erases the last frame in XOR mode, so it has to come before mTrackRect changes.
    DrawTrackRect();
    Rect chosen = mTrackRect;
    // A click without a drag keeps the old selection. Only a new frame in removal mode may end
    // empty and clear it.
    if (EmptyRect(&chosen) && !(mHitPart == 0 && mRemovalCropMode))
        chosen = mSelRect;
    SetSelRect(&chosen, inRedraw);
    mTrackRect = Rect{0, 0, 0, 0};
}

// Works out where a frame of the given size would lie and leaves the selection itself unchanged.
// Edges not moved by the last track stay in place: with right 200, bottom 150 and the top left
// corner moved, a size of 60 by 40 gives left 140 and top 110.
void CRectTracker::SetCropSize(SInt32 inWidth, SInt32 inHeight, Rect& outRect) const
{
    // Edges are kept in 32 bits here, as an edge plus a size may go beyond 16.
    struct {
        SInt32 top, left, bottom, right;
    } s{mSelRect.top, mSelRect.left, mSelRect.bottom, mSelRect.right};
    const Rect image = ImageRect();
    const UInt16 e = mTrackEdges;
    const bool sideways = e & (kLeft | kRight);
    const bool upright = e & (kTop | kBottom);
    if (e & kTop) {
        s.top = s.bottom - inHeight;
        // When the last track moved only the top or bottom, the width is still applied, from the
        // left edge.
        if (!sideways)
            s.right = s.left + inWidth;
    }
    if (e & kLeft) {
        s.left = s.right - inWidth;
        if (!upright)
            s.bottom = s.top + inHeight;
    }
    if (e & kBottom) {
        s.bottom = s.top + inHeight;
        if (!sideways)
            s.right = s.left + inWidth;
    }
    if (e & kRight) {
        s.right = s.left + inWidth;
        if (!upright)
            s.bottom = s.top + inHeight;
    }
    // The frame is pushed back into the image with its size kept, first from the top and left,
    // then from the bottom and right.
    if (s.top < 0) {
        s.top = 0;
        s.bottom = inHeight;
    }
    if (s.left < 0) {
        s.left = 0;
        s.right = inWidth;
    }
    if (s.bottom > image.bottom) {
        s.bottom = image.bottom;
        s.top = s.bottom - inHeight;
    }
    if (s.right > image.right) {
        s.right = image.right;
        s.left = s.right - inWidth;
    }
    outRect = Rect{S16(s.top), S16(s.left), S16(s.bottom), S16(s.right)};
}

void CRectTracker::ImageRectToLocalRect(Rect& ioRect) const
{
    if (!mView)
        return;
    Point tl{}, br{};
    // SPoint32 takes the horizontal value first, while Point and Rect begin with the vertical one.
    mView->ImageToLocalPoint(SPoint32{ioRect.left, ioRect.top}, tl);
    mView->ImageToLocalPoint(SPoint32{ioRect.right, ioRect.bottom}, br);
    ioRect = Rect{tl.v, tl.h, br.v, br.h};
}

void CRectTracker::LocalRectToImageRect(Rect& ioRect) const
{
    if (!mView)
        return;
    SPoint32 tl{}, br{};
    mView->LocalToImagePoint(Point{ioRect.top, ioRect.left}, tl);
    mView->LocalToImagePoint(Point{ioRect.bottom, ioRect.right}, br);
    // Image coordinates are 32-bit and are held to the 16-bit range here.
    ioRect = Rect{S16(tl.v), S16(tl.h), S16(br.v), S16(br.h)};
}
