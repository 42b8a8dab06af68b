// The three handles under the histogram window's histogram: shadow, midtone and highlight on a
// 0 to 255 scale. Moving the shadow or the highlight carries the midtone along, so that it keeps
// its place between them (the ratio taken when the midtone was last set). Broadcasts 'Shch',
// 'Mich' and 'Hich' with a pointer to the handle's byte while a handle moves, and 'Hsch' (null)
// when a drag that moved sideways ends.
#pragma once

#include "framework/ui/windows/HandleView.h"

class CHistControl : public CHandleView {
public:
    static constexpr ClassIDT class_ID = 'HstC';
    static constexpr MessageT msg_ShadowChanged = 'Shch';
    static constexpr MessageT msg_MidtoneChanged = 'Mich';
    static constexpr MessageT msg_HighlightChanged = 'Hich';
    static constexpr MessageT msg_HandleReleased = 'Hsch';
    static constexpr SInt32 kShadowIconID = 20108;
    static constexpr SInt32 kMidtoneIconID = 20109;
    static constexpr SInt32 kHighlightIconID = 20110;
    // The nearest the handles come: midtone to either end, and shadow to highlight.
    static constexpr int kMidtoneGap = 5;
    static constexpr int kEndsGap = 10;

    enum EHandle : SInt16 { handle_None = 0, handle_Shadow = 1, handle_Midtone = 2, handle_Highlight = 3 };

    // The view's data only.
    explicit CHistControl(LStream* inStream);

    // With inFollow the midtone moves along (and 'Mich' is broadcast); then the pane is
    // refreshed.
    void SetShadow(UInt8 inShadow, bool inFollow);
    void SetHighlight(UInt8 inHighlight, bool inFollow);
    // With inRecalc the midtone's place between the ends is taken as the new ratio.
    void SetMidtone(UInt8 inMidtone, bool inRecalc);
    UInt8 GetShadow() const { return mShadow; }
    UInt8 GetMidtone() const { return mMidtone; }
    UInt8 GetHighlight() const { return mHighlight; }
    double GetRatio() const { return mRatio; }
    EHandle GetTrackedHandle() const { return mTracked; }

    // x (local to the frame's left edge) of a level, and the level at an x (0 to 255).
    SInt32 PositionOf(SInt32 inLevel) const;
    SInt32 LevelAt(SInt32 inX) const;
    // A handle's icon rectangle (local).
    Rect HandleIconRect(EHandle inHandle) const;

protected:
    void FinishCreateSelf() override;
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void DrawSelf() override;

private:
    EHandle HandleAt(Point inLocal) const;
    void MoveTracked(SInt32 inLevel);
    void FollowMidtone();

    UInt8 mShadow = 0;
    UInt8 mMidtone = 128;
    UInt8 mHighlight = 255;
    double mRatio = 256.0 / 129.0;
    EHandle mTracked = handle_None;
    IconRef mIcons[3] = {};  // shadow, midtone, highlight
};
