// The driver's flat icon button: no frame until the mouse is over it (then a thin raised bevel),
// a sunken shaded face while pressed, and other icons while hovered. Drawn through offscreen
// pictures so it does not flicker.
#pragma once

#include "platform/powerplant/LBevelButton.h"
#include "platform/powerplant/LGABevelButtonImp.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/ui/IconServices.h"

class CFlatButton : public LBevelButton, public LPeriodical {
public:
    static constexpr ClassIDT class_ID = 'fBut';
    static constexpr UInt32 kFilmThumbnailViewCap = 32877;

    // The bevel button's data, then the options, the icon ids (normal, hovered), the icon size
    // and the icon id shown hovered outside the film thumbnail view (16-bit each).
    CFlatButton(LStream* inStream, ClassIDT inImpID = 'iFbt');
    ~CFlatButton() override;

    void SpendTime(const EventRecord& inMacEvent) override;

    bool IsHovered() const { return mHovered; }
    void SetHovered(bool inHovered) { mHovered = inHovered; }
    IconRef GetIcon() const { return mIcon; }
    void SetIcon(IconRef inIcon) { mIcon = inIcon; }
    IconRef GetHoverIcon() const { return mHoverIcon; }
    IconRef GetAltHoverIcon() const { return mAltHoverIcon; }
    SInt16 GetIconSizeSelector() const { return mIconSize; }

protected:
    void FinishCreateSelf() override;

private:
    friend class CFlatButtonImp;
    SInt16 mOptions = 0;
    // The hover bevel (light top and left, shadow bottom and right) and the pushed one.
    RGBColor mLightColor{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor mCornerColor{0xBBBB, 0xBBBB, 0xBBBB};
    RGBColor mShadowColor{0x8888, 0x8888, 0x8888};
    RGBColor mPushedLightColor{0x9999, 0x9999, 0x9999};
    RGBColor mPushedCornerColor{0x7777, 0x7777, 0x7777};
    RGBColor mPushedShadowColor{0x5555, 0x5555, 0x5555};

    bool mHovered = false;
    IconRef mIcon = nullptr;
    IconRef mHoverIcon = nullptr;
    SInt16 mIconSize = 0;
    IconRef mAltHoverIcon = nullptr;
};

class CFlatButtonImp : public LGABevelButtonImp {
public:
    static constexpr ClassIDT class_ID = 'iFbt';

    explicit CFlatButtonImp(LStream* inStream = nullptr);
    ~CFlatButtonImp() override;

    void DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack) override;
    void DrawSelf() override;
    void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr) override;
    void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                    Size* outDataSize) const override;
    Boolean GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const override;
    void CalcLocalGraphicRect(Rect& outRect) override;
    void AdjustTransform(Boolean inMouseInButton, Boolean inRedraw) override;
    void DrawGraphic(SInt16 inDepth) override;
    void DrawBevelButtonNormal() override;
    void DrawBevelButtonPushed() override;
    void DrawBevelButtonDimmed() override;
    void DrawBevelButtonNormalColor() override;
    void DrawBevelButtonPushedColor() override;
    void DrawBevelButtonDimmedColor() override;
    void WipeGraphic() override;
    void WipeTitle() override;
    virtual void DrawIconRef(SInt16 inDepth);

private:
    CFlatButton* Button() const;
    bool UseColorFaces() const;
    // The bevel's two lines and its corner pixels.
    void DrawEdges(const Rect& inFrame, const RGBColor& inTopLeft, const RGBColor& inBottomRight,
                   const RGBColor& inCorners);
    void WipeRect(const Rect& inRect);
};
