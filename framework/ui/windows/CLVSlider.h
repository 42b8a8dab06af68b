// The tone windows' slider: a handle icon dragged along an invisible track (its picture belongs
// to the window layout). A click beside the handle moves it there at once. While the user
// clicks or drags, the slider broadcasts its pane id with a pointer to its value; the end of a
// drag that moved sideways broadcasts the pane id with null.
#pragma once

#include "framework/ui/windows/HandleView.h"

class CLVSlider : public CHandleView {
public:
    static constexpr ClassIDT class_ID = 'LVSd';
    static constexpr SInt32 kHandleIconID = 20108;

    // The view's data, then the minimum, the maximum and the value (32-bit each).
    explicit CLVSlider(LStream* inStream);

    // Stored as given (the window keeps its values in range); drawn at once when it can be.
    void SetValue(SInt32 inValue) override;
    SInt32 GetValue() const override { return mValue; }
    SInt32 GetMinValue() const { return mMinimum; }
    SInt32 GetMaxValue() const { return mMaximum; }

    // The track counted from the minimum: x (local to the frame's left edge) of a value, and
    // the value at an x, kept within the range.
    SInt32 PositionOf(SInt32 inValue) const;
    SInt32 ValueAt(SInt32 inX) const;
    // The handle's icon rectangle (local): for the hit test always one pixel right of the
    // handle; for drawing one pixel left instead where right would leave the frame.
    Rect HandleIconRect(bool inForHitTest) const;
    bool IsTracking() const { return mTracking; }

protected:
    void FinishCreateSelf() override;
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void DrawSelf() override;

private:
    // The values of the range; 0 when the maximum is below the minimum.
    SInt32 Count() const;

    bool mTracking = false;
    IconRef mHandle = nullptr;
    SInt32 mValue = 0;
    SInt32 mMinimum = 0;
    SInt32 mMaximum = 0;
};
