/*
 * Works out a percentage and shows it as a bar and a text. SetProgress gives the source its turn
 * first, then passes PercentOf's result to ShowInProgressWindow, which finds the window by ID on
 * each call and so copes with its being closed between two steps.
 */
#include "framework/ui/toolkit/StProgDiolog.h"

#include "framework/twain/CIop.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LWindow.h"

#include <algorithm>
#include <cstdio>

StProgDiolog::StProgDiolog(SInt16 ppobID, SInt16* outErr, SInt32 hidePaneID, const unsigned char* title, bool show)
    : ShowDlog(ppobID, outErr, show)
{
    if (!mWindow || hidePaneID == 0 || !title)
        return;
    // With show false the window first appears here, with the pane already hidden and the title
    // set.
    UUI::Hide(mWindow, hidePaneID);
    mWindow->SetDescriptor(title);
    mWindow->Show();
    mWindow->Activate();
    UUI::UpdatePort(mWindow);
}

bool StProgDiolog::PercentOf(SInt32 current, UInt32 total, UInt32& outPercent)
{
    if (total == 0)
        return false;
    // In 64 bits: a count past 42 million times 100 would wrap 32.
    const UInt64 percent = UInt64(std::max<SInt32>(current, 0)) * 100 / total;
    // Rounded down and not limited to 100: 199 of 200 gives 99, 3 of 2 gives 150. The cap is for
    // large counts over tiny totals.
    outPercent = UInt32(std::min<UInt64>(percent, 0xFFFFFFFFu));
    return true;
}

void StProgDiolog::SetProgress(SInt32 current, UInt32 total)
{
    if (CIop* iop = CIop::GetIop())
        iop->GetWaitNextevent();
    UInt32 percent = 0;
    if (PercentOf(current, total, percent))
        ShowInProgressWindow(percent, percent);
}

bool StProgDiolog::ShowInProgressWindow(UInt32 barValue, UInt32 shown)
{
    LWindow* window = LWindow::FindWindowByID(kProgressWindowID);
    if (!window)
        return false;
    if (auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(kBarPaneID)))
        bar->SetValue(SInt32(std::min<UInt32>(barValue, 0x7FFFFFFF)));
    LPane* text = window->FindPaneByID(kPercentPaneID);
    if (!text)
        return true;
    unsigned char wanted[256] = {0};
    // Builds a Pascal string: the count snprintf returns, 11 at most, becomes the length byte.
    wanted[0] = UInt8(std::snprintf(reinterpret_cast<char*>(wanted + 1), sizeof wanted - 1, "%u%%", unsigned(shown)));
    Str255 onDisplay = {0};
    text->GetDescriptor(onDisplay);
    // An unchanged text ends here, so repeated calls at 100 don't pause again.
    if (onDisplay[0] == wanted[0] && std::equal(wanted + 1, wanted + 1 + wanted[0], onDisplay + 1))
        return true;
    text->SetDescriptor(wanted);
    text->Refresh();
    UUI::UpdatePort(window);
    if (shown > 99)
        Delay(kFullBarTicks, nullptr);
    return true;
}

void StProgDiolog::UpdatePort()
{
    if (mWindow)
        UUI::UpdatePort(mWindow);
}
