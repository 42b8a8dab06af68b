// The window's modes, layout and control state until they are built: a mode switch shows the
// mode's page, toolbar and buttons (the pages are not asked and hear nothing of it), the preview
// frame starts under the mode's toolbar and the image view is fitted into it (below the button
// strip in the advanced mode), every control stays as the layout made it, and the help tags are
// the table's.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CPreviewFrame.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/twain/TWAIN.h"

#include <algorithm>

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
    // The preview frame's top 5 pixels below the mode's toolbar.
    LPane* toolbar = inWindow.FindPaneByID(inAdvanced ? 'Tool' : 'SToo');
    LPane* frame = inWindow.FindPaneByID('PFrm');
    Rect bar{}, box{};
    if (toolbar && frame && toolbar->CalcPortFrameRect(bar) && frame->CalcPortFrameRect(box)) {
        const SInt16 distance = SInt16(bar.bottom + 5 - box.top);
        frame->ResizeFrameBy(0, SInt16(-distance), false);
        frame->MoveBy(0, distance, false);
    }
    inWindow.CalcFrameRect(false);
    if (frame)
        frame->Refresh();
}

}  // namespace

void CLumivastUI::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    CLVWindow::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    CalcFrameRect(inRefresh);
}

void CLumivastUI::CalcFrameRect(unsigned char inRefresh)
{
    LPane* frame = FindPaneByID('PFrm');
    LPane* images = FindPaneByID('Imge');
    Rect f{}, current{};
    if (!frame || !images || !frame->CalcPortFrameRect(f) || !images->CalcPortFrameRect(current))
        return;
    // The preview's area, or until there is one the shape the layout gave the view.
    double aw = mPreviewArea.right - mPreviewArea.left, ah = mPreviewArea.bottom - mPreviewArea.top;
    if (aw <= 0 || ah <= 0) {
        aw = current.right - current.left;
        ah = current.bottom - current.top;
    } else if (const auto orientation = CCapMgr::GetCapValue(ICAP_ORIENTATION, kCapNoType);
               orientation == 1 || orientation == 3) {
        std::swap(aw, ah);
    }
    if (aw <= 0 || ah <= 0)
        return;
    const SInt16 top = IsAdvancedMode() ? 40 : 12;
    const SInt16 rulers = mRulersShown ? 24 : 0;
    SInt16 w = SInt16(f.right - f.left - 22 - rulers), h = SInt16(f.bottom - f.top - top - 12 - rulers);
    if (aw > ah) {
        const auto fitted = SInt16(w * ah / aw);
        if (fitted <= h)
            h = fitted;
        else
            w = SInt16(h * aw / ah);
    } else {
        const auto fitted = SInt16(h * aw / ah);
        if (fitted <= w)
            w = fitted;
        else
            h = SInt16(w * ah / aw);
    }
    w = SInt16(std::max<int>(w + rulers, 0));
    h = SInt16(std::max<int>(h + rulers, 0));
    images->ResizeFrameTo(w, h, false);
    const SInt16 left = SInt16(f.left + (f.right - f.left - 22 - w) / 2 + 10);
    const SInt16 place = SInt16(f.top + (f.bottom - f.top - top - 12 - h) / 2 + top);
    images->MoveBy(left - current.left, place - current.top, inRefresh != 0);
}

void CLumivastUI::SimpleMode()
{
    mAdvancedMode = 0;
    ShowMode(*this, false);
}

void CLumivastUI::AdvancedMode()
{
    mAdvancedMode = 1;
    ShowMode(*this, true);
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
