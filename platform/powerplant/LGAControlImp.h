// A control implementation that draws the control itself, in the grey ramp of the theme,
// instead of asking the Control Manager: the pane's frame is the hot spot, a press inside shows
// the pushed look until the mouse leaves or is released, and state changes redraw.
#pragma once

#include "platform/powerplant/LControlImp.h"

class LGAControlImp : public LControlImp {
public:
    static constexpr ClassIDT class_ID = 'igac';

    explicit LGAControlImp(LStream* inStream = nullptr);

    Boolean IsPushed() const { return mPushed; }
    // Stores the pushed look and draws at once when it changed.
    virtual void SetPushedState(Boolean inPushed);

    void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside) override;
    void DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack) override;
    void SetValue(SInt32 inValue) override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void EnableSelf() override;
    void DisableSelf() override;

    // The depth of the pixels being drawn into (the current port's).
    static SInt16 GetBitDepth();

protected:
    Boolean IsEnabledAndActive() const;
    void CalcLocalFrameRect(Rect& outRect) const;
    // Focuses the pane and draws it now, when it is visible.
    void DrawNow();

    Boolean mPushed = false;
};
