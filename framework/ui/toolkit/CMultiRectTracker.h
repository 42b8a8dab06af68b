// The crop frames of multiple-crop mode, one per photo found on the glass: every live frame is
// in one list, so a frame can be found under the pointer, frames are focused alone or together
// (Shift-click), a frame cannot be dragged or moved over its neighbours, and focused frames'
// outlines march while their commander is the target. IsValidCrop decides which detected
// rectangles may stand as separate crops.
#pragma once

#include "framework/ui/toolkit/CRectTracker.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/TArray.h"

class LCommander;

class CMultiRectTracker : public CRectTracker, public LPeriodical {
public:
    static constexpr UInt32 kPhaseTicks = 6;

    CMultiRectTracker(LView* inView, LCommander* inCommander);
    ~CMultiRectTracker() override;

    SInt16 GetTrackerPatID() override;
    Boolean AdjustCursor(Point inPortPt) override;
    Boolean IsFocus() override { return mFocus; }
    void SetFocus(Boolean inFocus) override;
    void StartTrack(Point inPortPt) override;
    void EndTrack(Boolean inRedraw) override;
    void GetLimitRect(Rect& outRect) override;
    void MoveCropSelf(const Rect& inLimit) override;
    void SpendTime(const EventRecord& inMacEvent) override;

    // Where the rectangle meets the other frames' selections; false when nowhere.
    Boolean GetDirtyRect(const Rect& inRect, Rect& outRect) const;
    // Shrinks the limit so the frame cannot reach a neighbour above, left, below or right.
    void GetLimit(const Rect& inFrame, Rect& ioLimit) const;
    SInt32 GetPatPhase() const { return mPatPhase; }

    // Every live frame, in order of construction.
    static const TArray<CMultiRectTracker*>& GetTrackers();
    static CMultiRectTracker* FindTracker(LView* inView, Point inPortPt);
    // The arrow when no frame is under the point or the frame says so.
    static void AdjustCursorAll(LView* inView, Point inPortPt);
    static void SetFocusAll(Boolean inFocus, CRectTracker* inExcept);
    // Without Shift held, every frame loses its focus.
    static void UnfocusAll();
    static void GetCropRegions(RgnHandle outRgn);
    // Whether crop inIndex (1-based) may stand beside the others.
    static Boolean IsValidCrop(const TArray<Rect>& inCrops, SInt16 inIndex);

protected:
    // Whether the mouse-down at the track's start hit this frame.
    virtual Boolean HitAtStart() const;
    // The track's start as a 16-bit point, where the hit is tested.
    Point StartPoint() const;

    LCommander* mCommander;
    Boolean mFocus = false;
    Boolean mClickedSelf = false;
    SInt32 mPatPhase = 0;
    UInt32 mNextTick = 0;
    Rect mMoveLimit{0, 0, 0, 0};
};
