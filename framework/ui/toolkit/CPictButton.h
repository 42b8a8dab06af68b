// A picture button: the picture is the button, and only the shape of a mask picture (its
// bounding box, for clicks) is the button's face. Pressed, the face darkens; disabled, it fades
// toward light grey. A title can be drawn over the picture.
#pragma once

#include "platform/powerplant/LControl.h"

class CPictButton : public LControl {
public:
    static constexpr ClassIDT class_ID = 'pBut';
    enum : SInt16 { kTransformNone = 0, kTransformDisabled = 1, kTransformPressed = 0x4000 };

    // The control's data, then the picture id, the mask picture id, the text traits (16-bit
    // each) and the title.
    explicit CPictButton(LStream* inStream);
    ~CPictButton() override;

    Boolean PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const override;
    SInt16 GetTransform() const { return mTransform; }
    RgnHandle GetHotSpot() const { return mHotSpot; }

    void HotSpotResult(SInt16 inHotSpot) override;
    void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside) override;
    virtual void DrawGraphic();
    virtual void DrawTitle(const Rect& inRect);

protected:
    void DrawSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void EnableSelf() override;
    void DisableSelf() override;

private:
    void BuildHotSpot(ResIDT inMaskID);

    SInt16 mPictID = 0;
    RgnHandle mHotSpot = nullptr;
    SInt16 mTransform = kTransformNone;
    Str255 mTitle{};
    SInt16 mTextTraitsID = 0;
};
