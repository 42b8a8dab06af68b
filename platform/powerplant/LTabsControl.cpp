/*
 * Passes tab requests on to the control as Appearance data tags and gives panes lying on the panel
 * their colours. ApplyForeAndBackColors asks GetForeAndBackColors for both colours; that one
 * starts from the base's answer and swaps the background for the theme's tab pane fill in the
 * current state.
 */
#include "platform/powerplant/LTabsControl.h"

#include "platform/ui/Appearance.h"

#include <cstring>

LTabsControl::LTabsControl(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, MessageT inValueMessage,
                           SInt16 inControlKind, ResIDT inTextTraitsID, SInt16 inInitialValue, ClassIDT inImpID)
    : LControlView(inPaneInfo, inViewInfo, inImpID, inControlKind, nullptr, inTextTraitsID, inValueMessage,
                   inInitialValue, 0, inInitialValue)
{
}

LTabsControl::LTabsControl(LStream* inStream, ClassIDT inImpID) : LControlView(inStream, inImpID, true) {}

void LTabsControl::CalcContentRect(Rect& outRect) const
{
    // Part 0 addresses the control as a whole, where the calls below pass a tab's number.
    GetDataTag(0, kControlTabContentRectTag, sizeof outRect, &outRect);
}

void LTabsControl::SetTabTitle(SInt16 inTab, ConstStringPtr inTitle, SInt16 inIconSuiteID)
{
    ControlTabInfoRec info{};
    info.version = kControlTabInfoVersionZero;
    info.iconSuiteID = inIconSuiteID;
    // The Pascal length byte goes along with the characters: a title of 4 characters copies 5
    // bytes.
    std::memcpy(info.name, inTitle, size_t(inTitle[0]) + 1);
    SetDataTag(inTab, kControlTabInfoTag, sizeof info, &info);
}

void LTabsControl::SetTabEnabled(SInt16 inTab, Boolean inEnabled)
{
    Boolean flag = inEnabled;
    SetDataTag(inTab, kControlTabEnabledFlagTag, sizeof flag, &flag);
}

void LTabsControl::ApplyForeAndBackColors() const
{
    RGBColor fore{}, back{};
    GetForeAndBackColors(&fore, &back);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void LTabsControl::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    LControlView::GetForeAndBackColors(outForeColor, outBackColor);
    if (!outBackColor)
        return;
    ThemeDrawState state = kThemeStateActive;
    // Being disabled outranks being inactive, so a disabled control in an inactive window gets the
    // unavailable-inactive fill.
    if (!IsEnabled())
        state = IsActive() ? kThemeStateUnavailable : kThemeStateUnavailableInactive;
    else if (!IsActive())
        state = kThemeStateInactive;
    *outBackColor = appearance::TabPaneFill(*outBackColor, state);
}
