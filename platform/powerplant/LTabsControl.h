// A tab control: the tabs of a 'tab#' list (the initial value names it) over a panel, the
// value being the selected tab (1-based) and the maximum the number of tabs. A click on
// another tab selects it and broadcasts the value message once. The panel's inside is where
// the panes of the selected tab go ('rect' data tag).
#pragma once

#include "platform/powerplant/LControlView.h"
#include "platform/ui/Controls.h"

class LTabsControl : public LControlView {
public:
    static constexpr ClassIDT class_ID = 'tabs';
    static constexpr ClassIDT imp_class_ID = 'itab';

    LTabsControl(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, MessageT inValueMessage,
                 SInt16 inControlKind = kControlTabLargeNorthProc, ResIDT inTextTraitsID = 0,
                 SInt16 inInitialValue = 0, ClassIDT inImpID = imp_class_ID);

    // The view's data, the control's (the value names the 'tab#' list), the implementation's.
    explicit LTabsControl(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    // The panel's inside in the control's local coordinates.
    virtual void CalcContentRect(Rect& outRect) const;
    // The tab's title and icon suite (Appearance tab record), and whether it can be chosen.
    virtual void SetTabTitle(SInt16 inTab, ConstStringPtr inTitle, SInt16 inIconSuiteID = 0);
    virtual void SetTabEnabled(SInt16 inTab, Boolean inEnabled);

    // What lies on the panel draws over the panel's fill, not the window's background.
    void ApplyForeAndBackColors() const override;
    void GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const override;
};
