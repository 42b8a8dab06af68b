// A bevel button drawn by the class library: a face in the grey ramp (normal, pushed, dimmed;
// black and white below 4 bits), a graphic (icon reference, icon suite or picture) placed by
// its alignment, a title, and an optional pop-up menu with its current item. The icon
// transform follows the state: 0 none, 0x4000 selected (pushed), 1 disabled.
#pragma once

#include "platform/powerplant/LGAControlImp.h"
#include "platform/powerplant/LGAIconSuiteMixin.h"
#include "platform/powerplant/LGATitleMixin.h"
#include "platform/ui/Controls.h"

class LGABevelButtonImp : public LGAControlImp, public LGATitleMixin, public LGAIconSuiteMixin {
public:
    static constexpr ClassIDT class_ID = 'gbbt';

    explicit LGABevelButtonImp(LStream* inStream = nullptr);
    ~LGABevelButtonImp() override;

    void Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr inTitle = nullptr,
              ResIDT inTextTraitsID = 0, SInt32 inRefCon = 0) override;

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStringPtr inDescriptor) override;
    void SetTextTraitsID(ResIDT inTextTraitsID) override;
    ResIDT GetTextTraitsID() const override { return GetTitleTextTraitsID(); }
    // 'cont' (content), 'gali' (graphic alignment), 'tran' (transform), 'mhnd'/'omrf' (menu),
    // 'mval' (current menu item); others are not supported.
    void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr) override;
    void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                    Size* outDataSize) const override;
    Boolean GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const override;

    // Tracks the press; with a menu a release inside pops it up and a choice makes it good.
    Boolean TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers) override;
    void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside) override;
    void DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack) override;
    void SetValue(SInt32 inValue) override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void EnableSelf() override;
    void DisableSelf() override;
    void DrawSelf() override;

    Boolean IsSelected() const;
    SInt16 GetContentType() const { return mContent.contentType; }
    MenuRef GetMenu() const { return mMenu; }
    SInt16 GetCurrentMenuItem() const { return mMenuValue; }
    void CalcTitleRect(Rect& outRect) override;
    void CalcIconLocation(Point& outLocation) override;

    // Face hooks.
    virtual void CalcLocalGraphicRect(Rect& outRect);
    virtual void AdjustTransform(Boolean inMouseInButton, Boolean inRedraw);
    virtual void DrawGraphic(SInt16 inDepth);
    virtual void DrawBevelButtonNormal();
    virtual void DrawBevelButtonPushed();
    virtual void DrawBevelButtonDimmed();
    virtual void DrawBevelButtonNormalColor();
    virtual void DrawBevelButtonPushedColor();
    virtual void DrawBevelButtonDimmedColor();
    // Paint the graphic's or the title's rectangle (grown by one) in the face colour, inside
    // the face, before they are drawn again.
    virtual void WipeGraphic();
    virtual void WipeTitle();
    // The face: the frame inside its one-pixel edge. ClipToFace narrows the current clip to it
    // (the caller keeps the clip, StClipRgnState).
    virtual void CalcFaceClipRect(Rect& outRect);
    void ClipToFace();
    virtual void DrawTitle(SInt16 inDepth);
    virtual void DrawPopupGlyph();

protected:
    void DrawBlackAndWhiteFace(Boolean inPushed, Boolean inDimmed);
    void DrawColorFace(const RGBColor& inFace, const RGBColor& inLight, const RGBColor& inShadow);
    void DisposeOwnedMenu();

    ControlButtonContentInfo mContent{kControlContentTextOnly, {0}};
    SInt16 mGraphicAlignment = kControlBevelButtonAlignCenter;
    MenuRef mMenu = nullptr;
    Boolean mOwnsMenu = false;
    SInt16 mMenuValue = 0;
};
