// The window's modes, layout and control state until they are built: a mode switch shows the
// mode's page, toolbar and buttons (the pages are not asked and hear nothing of it), the image
// views keep the place the layout gives them, every control stays as the layout made it, and
// the help tags are the table's.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LTabsControl.h"

namespace {

constexpr PaneIDT kAdvancedOnly[] = {'Tool', 'PrvB', 'Cler', 'Scan', 'ZomB'};

void ShowMode(CLumivastUI& inWindow, bool inAdvanced)
{
    if (auto* panels = dynamic_cast<LMultiPanelView*>(inWindow.FindPaneByID(kModePanelsID)))
        panels->SwitchToPanel(inAdvanced ? 2 : 1);
    if (LTabsControl* tabs = inWindow.GetModeTabs()) {
        StStopListener quiet(&inWindow);
        tabs->SetValue(inAdvanced ? 2 : 1);
    }
    for (PaneIDT id : kAdvancedOnly)
        inAdvanced ? UUI::Show(&inWindow, id) : UUI::Hide(&inWindow, id);
    inAdvanced ? UUI::Hide(&inWindow, 'SToo') : UUI::Show(&inWindow, 'SToo');
}

}  // namespace

void CLumivastUI::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    CLVWindow::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    CalcFrameRect(inRefresh);
}

void CLumivastUI::CalcFrameRect(unsigned char) {}

void CLumivastUI::SimpleMode()
{
    ShowMode(*this, false);
    mAdvancedMode = 0;
}

void CLumivastUI::AdvancedMode()
{
    ShowMode(*this, true);
    mAdvancedMode = 1;
}

void CLumivastUI::OnPanelMode()
{
    if (mModeTabs && mModeTabs->GetValue() == 1)
        SimpleMode();
    else
        AdvancedMode();
}

void CLumivastUI::UpdateControls() {}

bool CLumivastUI::GetBalloonStrByPaneID(SBalloonTip* ioTip, LPane* inPane)
{
    return CBalloonHandler::GetBalloonStrByPaneID(ioTip, inPane);
}

bool CLumivastUI::GetBalloonConfirmStrByPaneID(SBalloonTip* inTip)
{
    return CBalloonHandler::GetBalloonConfirmStrByPaneID(inTip);
}

bool CLumivastUI::GetIgnoreBalloonByPaneID(long inPaneID) { return CBalloonHandler::GetIgnoreBalloonByPaneID(inPaneID); }
