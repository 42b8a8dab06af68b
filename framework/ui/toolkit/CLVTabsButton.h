// One tab of the driver's tab controls: a control with a title, an optional icon, a selected and
// a normal face colour, a shape of a middle rectangle and two curved ends from the parts
// picture, and a pushed look while the mouse is held on it. Tabs run along the top of their
// control or, for a vertical control, down its right side with their titles turned a quarter
// turn clockwise. Small tabs have no shape: no ends, and no hit region.
#pragma once

#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LGAIconSuiteMixin.h"
#include "platform/powerplant/LGATitleMixin.h"
#include "platform/powerplant/LView.h"

class CLVTabsButton : public LControl, public LGATitleMixin, public LGAIconSuiteMixin {
public:
    enum : SInt16 { kTransformNone = 0, kTransformDisabled = 1, kTransformSelected = 0x4000 };

    CLVTabsButton();
    CLVTabsButton(const SPaneInfo& inPaneInfo, const SControlInfo& inControlInfo, ConstStr255Param inTitle,
                  Boolean inHiliteTitle, SInt16 inTextTraitsID, SInt16 inIconSuiteID, Boolean inWantsLargeTab,
                  Boolean inVertical, UInt32 inTitleMargin);
    ~CLVTabsButton() override;

    Boolean IsSelected() const { return GetValue() > 0; }
    Boolean IsPushed() const { return mPushed; }
    Boolean WantsLargeTab() const { return mWantsLargeTab; }
    Boolean IsVertical() const { return mVertical; }
    Boolean HasIconSuite() const { return GetIconSuiteH() != nullptr; }

    void SetTabsColor(const RGBColor& inSelected, const RGBColor& inNormal);
    void GetTabsColor(RGBColor& outSelected, RGBColor& outNormal) const;
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStringPtr inDescriptor) override;
    void SetValue(SInt32 inValue) override;
    // The view that holds the tab control (the strip's control's view).
    LView* GetTabsPanelSuperView() const;

    void CalcTabButtonRect(Rect& outRect) const;
    void CalcLargeTabButtonRect(Rect& outRect) const;
    void CalcSmallTabButtonRect(Rect& outRect) const;

    void CalcTitleRect(Rect& outRect) override;
    void CalcLocalIconRect(Rect& outRect) override;
    // The caller disposes the region; null for a small tab.
    virtual RgnHandle CalcTabButtonRegion() const;
    virtual RgnHandle CalcSmallTabButtonRegion() const;
    virtual RgnHandle CalcLargeTabButtonRegion() const;
    virtual void SetPushedState(Boolean inPushed);
    virtual void DrawTabButtonTitle();
    virtual void DrawIconSuite();
    virtual void DrawTabButtonNormalColor() {}
    virtual void DrawTabButtonOnColor() {}
    virtual void DrawTabButtonDimmedColor() {}
    virtual void DrawTabButtonHilitedColor() {}
    virtual void DrawSmallTabLeftSlope() {}
    virtual void DrawSmallTabRightSlope() {}
    virtual void DrawLargeTabTLSlope(const RGBColor& inColor, SInt16 inMode);
    virtual void DrawLargeTabBRSlope(const RGBColor& inColor, SInt16 inMode);
    void CalcIconLocation(Point& outLocation) override;
    virtual void CalcIconSuiteSize();

    Boolean PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const override;
    // The face colour of the present state (selected, pushed, dimmed).
    RGBColor CurrentFaceColor() const;

protected:
    void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside) override;
    void DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack) override;
    // The value set when tracking ends is the broadcast; the release itself sends nothing more.
    void HotSpotResult(SInt16) override {}
    void EnableSelf() override;
    void DisableSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void DrawSelf() override;

private:
    RGBColor mSelectedColor{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor mNormalColor{0xFFFF, 0xFFFF, 0xFFFF};
    Boolean mVertical = false;
    UInt32 mTitleMargin = 0;
    Boolean mPushed = false;
    Boolean mWantsLargeTab = false;
};

// The strip that holds the tabs of one tab control, in tab order, and draws their shadows.
class CLVTabsButtonView : public LView {
public:
    CLVTabsButtonView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);

    // The colours of the view around the tab control, so the strip matches the window.
    void ApplyForeAndBackColors() const override;
    virtual void DrawShadow(CLVTabsButton* inButton);

protected:
    void DrawSelf() override;
};
