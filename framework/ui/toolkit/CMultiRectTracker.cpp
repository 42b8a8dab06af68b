/*
 * Keeps the crop frames in one shared list and makes them behave as a group. The constructor adds
 * a frame and the destructor removes it, so the static searches, focus changes and neighbour
 * limits work on live frames only. A track runs through the base's DoTrack: StartTrack settles
 * which frames lose focus, GetLimitRect and MoveCropSelf hold the frame back from its neighbours,
 * and EndTrack gives focus to the frame that was hit. SpendTime advances the outline's pattern
 * between tracks.
 */
#include "framework/ui/toolkit/CMultiRectTracker.h"

#include "platform/core/MacTime.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/TArrayIterator.h"

#include <algorithm>

namespace {

constexpr SInt16 kRectPatterns[4] = {16000, 16001, 16002, 16003};

TArray<CMultiRectTracker*>& Trackers()
{
    static auto* trackers = new TArray<CMultiRectTracker*>;  // kept to the end: frames may outlive statics
    return *trackers;
}

bool ShiftDown() { return (GetCurrentKeyModifiers() & shiftKey) != 0; }

// The division is whole-numbered: 400 by 100 gives 4 and is thin, 399 by 100 gives 3 and is not. A
// rectangle with an empty side is never thin.
bool Thin(const Rect& r)
{
    const SInt32 w = SInt32(r.right) - r.left, h = SInt32(r.bottom) - r.top;
    const SInt32 longer = std::max(w, h), shorter = std::min(w, h);
    return shorter > 0 && longer / shorter >= 4;
}

} // namespace

CMultiRectTracker::CMultiRectTracker(LView* inView, LCommander* inCommander)
    : CRectTracker(inView), mCommander(inCommander)
{
    Trackers().AddItem(this);
}

CMultiRectTracker::~CMultiRectTracker()
{
    CMultiRectTracker* self = this;
    Trackers().Remove(self);
}

const TArray<CMultiRectTracker*>& CMultiRectTracker::GetTrackers() { return Trackers(); }

SInt16 CMultiRectTracker::GetTrackerPatID() { return kRectPatterns[mPatPhase & 3]; }

Boolean CMultiRectTracker::AdjustCursor(Point inPortPt) { return CRectTracker::AdjustCursor(inPortPt); }

void CMultiRectTracker::SetFocus(Boolean inFocus)
{
    mFocus = inFocus;
    // Idling brings the SpendTime calls that move the outline's pattern on.
    if (inFocus)
        StartIdling();
    else
        StopIdling();
}

Point CMultiRectTracker::StartPoint() const
{
    return Point{SInt16(std::clamp<SInt32>(mStartPt.v, -32768, 32767)), SInt16(std::clamp<SInt32>(mStartPt.h, -32768, 32767))};
}

Boolean CMultiRectTracker::HitAtStart() const
{
    const Point hit = StartPoint();
    if (PtInRect(hit, &mSelRect))
        return true;
    for (const Rect& zone : mHandles)
        if (PtInRect(hit, &zone))
            return true;
    return false;
}

void CMultiRectTracker::StartTrack(Point inPortPt)
{
    mMoveLimit = Rect{0, 0, 0, 0};
    CRectTracker::StartTrack(inPortPt);
    mView->FocusDraw();
    mClickedSelf = HitAtStart();
    // Shift-click on a focused frame takes its focus away, and clearing mClickedSelf keeps
    // EndTrack from giving it back. Shift-click on an unfocused frame leaves the others focused,
    // and EndTrack adds this one.
    if (ShiftDown()) {
        if (mFocus && mClickedSelf) {
            SetFocus(false);
            mClickedSelf = false;
        }
    } else if (mClickedSelf) {
        SetFocusAll(false, this);
    }
}

void CMultiRectTracker::EndTrack(Boolean inRedraw)
{
    mMoveLimit = Rect{0, 0, 0, 0};
    CRectTracker::EndTrack(inRedraw);
    if (mClickedSelf) {
        if (mCommander)
            LCommander::SwitchTarget(mCommander);
        SetFocus(true);
    }
    mClickedSelf = false;
}

Boolean CMultiRectTracker::GetDirtyRect(const Rect& inRect, Rect& outRect) const
{
    // The result bounds all overlaps together, so it can also cover room between neighbours that
    // none of them fills.
    outRect = Rect{0, 0, 0, 0};
    bool any = false;
    TArrayIterator<CMultiRectTracker*> it(Trackers());
    CMultiRectTracker* other = nullptr;
    while (it.Next(other)) {
        if (other == this)
            continue;
        Rect meet{};
        if (!SectRect(&inRect, &other->mSelRect, &meet))
            continue;
        if (!any)
            outRect = meet;
        else
            UnionRect(&outRect, &meet, &outRect);
        any = true;
    }
    return any;
}

// Searches the four strips between the frame and the limit. With the frame's top at 100, the
// limit's at 0 and a neighbour above ending at 60, the upper strip meets it down to 60, and the
// limit's top becomes 60. Of several neighbours the nearest decides, since the box around the
// overlaps ends there.
void CMultiRectTracker::GetLimit(const Rect& inFrame, Rect& ioLimit) const
{
    Rect found{};
    if (GetDirtyRect(Rect{ioLimit.top, inFrame.left, inFrame.top, inFrame.right}, found))
        ioLimit.top = found.bottom;
    if (GetDirtyRect(Rect{inFrame.top, ioLimit.left, inFrame.bottom, inFrame.left}, found))
        ioLimit.left = found.right;
    if (GetDirtyRect(Rect{inFrame.bottom, inFrame.left, ioLimit.bottom, inFrame.right}, found))
        ioLimit.bottom = found.top;
    if (GetDirtyRect(Rect{inFrame.top, inFrame.right, inFrame.bottom, ioLimit.right}, found))
        ioLimit.right = found.left;
}

void CMultiRectTracker::GetLimitRect(Rect& outRect)
{
    if (mHitPart == kMove && !EmptyRect(&mMoveLimit)) {
        outRect = mMoveLimit;
        return;
    }
    CRectTracker::GetLimitRect(outRect);
    GetLimit(mSelRect, outRect);
}

void CMultiRectTracker::MoveCropSelf(const Rect& inLimit)
{
    CRectTracker::MoveCropSelf(inLimit);
    // The base is called by name because the override would hand back the old mMoveLimit. Starting
    // again from the whole image and the frame's new place lets the limit open up once a neighbour
    // is no longer in the way.
    CRectTracker::GetLimitRect(mMoveLimit);
    GetLimit(mTrackRect, mMoveLimit);
}

void CMultiRectTracker::SpendTime(const EventRecord&)
{
    if (!mCommander || !mCommander->IsTarget())
        return;
    const UInt32 now = TickCount();
    if (now <= mNextTick)
        return;
    if (mView && mView->IsEnabled()) {
        mPatPhase = (mPatPhase + 1) % 4;
        RgnHandle crop = NewRgn();
        GetCropRegion(crop);
        mView->RefreshRgn(crop);
        DisposeRgn(crop);
    }
    // A step at tick 100 sets 106 here, so the next one comes at tick 107 at the earliest.
    mNextTick = now + kPhaseTicks;
}

CMultiRectTracker* CMultiRectTracker::FindTracker(LView* inView, Point inPortPt)
{
    Point local = inPortPt;
    if (inView)
        inView->PortToLocalPoint(local);
    CMultiRectTracker* found = nullptr;
    TArrayIterator<CMultiRectTracker*> it(Trackers());
    CMultiRectTracker* t = nullptr;
    while (it.Next(t)) {
        for (const Rect& zone : t->mHandles) {
            if (!PtInRect(local, &zone))
                continue;
            // The first frame in the list wins, unless a later one has the point inside its
            // selection as well as in a zone. Insides alone count only in the second pass, so an
            // edge can be grabbed where another frame covers it.
            if (!found || PtInRect(local, &t->mSelRect))
                found = t;
            break;
        }
    }
    if (found)
        return found;
    it.ResetTo(LArrayIterator::from_Start);
    RgnHandle rgn = NewRgn();
    while (!found && it.Next(t)) {
        t->GetSelRegion(rgn);
        if (PtInRgn(local, rgn))
            found = t;
    }
    DisposeRgn(rgn);
    return found;
}

void CMultiRectTracker::AdjustCursorAll(LView* inView, Point inPortPt)
{
    CMultiRectTracker* t = FindTracker(inView, inPortPt);
    if (!t || !t->AdjustCursor(inPortPt))
        SetThemeCursor(kThemeArrowCursor);
}

void CMultiRectTracker::SetFocusAll(Boolean inFocus, CRectTracker* inExcept)
{
    TArrayIterator<CMultiRectTracker*> it(Trackers());
    CMultiRectTracker* t = nullptr;
    while (it.Next(t))
        if (t != inExcept)
            t->SetFocus(inFocus);
}

void CMultiRectTracker::UnfocusAll()
{
    if (!ShiftDown())
        SetFocusAll(false, nullptr);
}

void CMultiRectTracker::GetCropRegions(RgnHandle outRgn)
{
    SetEmptyRgn(outRgn);
    RgnHandle one = NewRgn();
    TArrayIterator<CMultiRectTracker*> it(Trackers());
    CMultiRectTracker* t = nullptr;
    while (it.Next(t)) {
        t->GetCropRegion(one);
        UnionRgn(outRgn, one, outRgn);
    }
    DisposeRgn(one);
}

// Judges one crop against each other crop it overlaps. A crop that contains another entirely
// fails, and so do both of two equal ones. Of two overlapping normal crops the later passes and
// the earlier fails; the same holds for two thin ones. Between a normal and a thin crop the normal
// one passes, whatever their order. An index outside 1 to the count is not valid.
Boolean CMultiRectTracker::IsValidCrop(const TArray<Rect>& inCrops, SInt16 inIndex)
{
    const UInt32 count = inCrops.GetCount();
    if (inIndex < 1 || UInt32(inIndex) > count)
        return false;
    const Rect me = inCrops[ArrayIndexT(inIndex)];
    for (UInt32 i = 1; i <= count; ++i) {
        if (i == UInt32(inIndex))
            continue;
        const Rect other = inCrops[i];
        Rect meet{};
        if (!SectRect(&me, &other, &meet))
            continue;
        if (EqualRect(&meet, &other))
            return false;
        const bool meThin = Thin(me), otherThin = Thin(other), meFirst = UInt32(inIndex) < i;
        bool passes;
        if (!meThin)
            passes = !meFirst || otherThin;
        else
            passes = !meFirst && otherThin;
        if (!passes)
            return false;
    }
    return true;
}
