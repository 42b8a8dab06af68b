// A rectangular crop frame on a view: the user creates, resizes and moves it with the mouse
// through eight zones on its corners and edges and a move zone inside, with a live
// exclusive-or outline while dragging, an optional fixed aspect ratio (height over width) and a
// limit (the view's image) it may not leave. The owning view calls AdjustCursor as the mouse
// moves and DoTrack on a mouse-down. Attachments can veto the drawing (message 4000) and a track
// (4001); the tracker is their parameter.
//
// The selection and the track rectangle are in the view's image coordinates, which for the
// views carrying trackers are also their local ones.
#pragma once

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LPane.h"
#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"

class LView;

class CRectTracker : public LAttachable {
public:
    // Edge flags of the hit part and the tracked edges; a corner has two.
    enum : UInt16 { kTop = 1, kLeft = 2, kBottom = 4, kRight = 8, kMove = 16 };
    // The corner a new frame with a fixed ratio grows from.
    enum EFramePos : SInt16 { kUpRight = 0, kUpLeft = 1, kDownLeft = 2, kDownRight = 3 };
    static constexpr MessageT msg_DrawTracker = 4000;
    static constexpr MessageT msg_TrackTracker = 4001;
    static constexpr int kZoneCount = 8;
    // Gets the rectangle reported during a track (null during a move or when unchanged).
    using TrackCallback = void (*)(const Rect* inRect, void* inData);

    explicit CRectTracker(LView* inView);
    ~CRectTracker() override;

    virtual SInt16 GetTrackerPatID() { return 16000; }
    virtual void SetSelRect(const Rect* inRect, Boolean inRedraw);
    virtual void GetSelRegion(RgnHandle outRgn);
    virtual void Draw();
    // Sets the hit part and the cursor for the point; false when it is over no part.
    virtual Boolean AdjustCursor(Point inPortPt);
    virtual Boolean IsFocus() { return false; }
    virtual void SetFocus(Boolean) {}
    // The frame's outline: a ring one pixel wide inside the selection (cut to the image).
    virtual void GetCropRegion(RgnHandle outRgn);
    virtual void StartTrack(Point inPortPt);
    virtual void ContinueTrack(Point inLocalPt, Boolean inFirst);
    virtual void EndTrack(Boolean inRedraw);
    virtual void CalcTrackRect();
    virtual void GetLimitRect(Rect& outRect);
    virtual void MoveCropSelf(const Rect& inLimit);

    void GetSelRect(Rect& outRect) const { outRect = mSelRect; }
    const Rect& GetTrackRect() const { return mTrackRect; }
    // Runs a whole track until the button is released.
    void DoTrack(Point inPortPt, double inRatio, TrackCallback inCallback, void* inData, Boolean inRedraw);
    // The selection resized to the size: the edges the last track moved stay, the opposite
    // ones move, then it is pushed inside the image. Nothing changes.
    void SetCropSize(SInt32 inWidth, SInt32 inHeight, Rect& outRect) const;
    // Off for good: a click without a drag then keeps the frame. The argument is not used.
    void SetRemovalCropMode(Boolean) { mRemovalCropMode = false; }
    Boolean GetRemovalCropMode() const { return mRemovalCropMode; }
    Boolean IsSelected() const { return mHitPart != 0; }
    UInt16 GetHitPart() const { return mHitPart; }
    void SetHitPart(UInt16 inPart) { mHitPart = inPart; }
    UInt16 GetTrackEdges() const { return mTrackEdges; }
    const Rect& GetZone(int inIndex) const { return mHandles[inIndex]; }
    void ImageRectToLocalRect(Rect& ioRect) const;
    void LocalRectToImageRect(Rect& ioRect) const;
    // The largest rectangle of the track's ratio growing from inRect's corner inPos and staying
    // in ioLimit; nothing without a ratio.
    void LimitTrackRect(EFramePos inPos, Rect inRect, Rect* ioLimit) const;
    // Draws the track rectangle in exclusive-or (twice removes it).
    void DrawTrackRect();
    LView* GetView() const { return mView; }
    void SetTrackRatio(double inRatio) { mRatio = inRatio; }

protected:
    // The image: (0, 0, width, height).
    Rect ImageRect() const;
    SInt32 Dx() const { return mCurPt.h - mStartPt.h; }
    SInt32 Dy() const { return mCurPt.v - mStartPt.v; }

    LView* mView;
    Rect mSelRect{0, 0, 0, 0};
    Rect mTrackRect{0, 0, 0, 0};
    UInt16 mHitPart = 0;
    UInt16 mTrackEdges = 0;
    Rect mHandles[kZoneCount]{};
    SPoint32 mStartPt{0, 0};
    SPoint32 mCurPt{0, 0};
    Boolean mRemovalCropMode = true;
    double mRatio = 0.0;

private:
    void TrackNewFrame(const Rect& inLimit, Rect& outLimit);
    void TrackResize(Rect& ioLimit);
    void ResizeWithRatio(Rect& ioLimit);
};
