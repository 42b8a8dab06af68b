// Stand-in for the preview progress dialog's class until its own part is linked: window 209 is
// the class library's dialog box (registered under the dialog's class id with the driver's
// panes), and its bar and percentage move here. Weak, so the dialog's own definition replaces it.
#include "framework/ui/toolkit/StProgDiolog.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LWindow.h"

#include <algorithm>
#include <cstdio>

__attribute__((weak)) void CPreProgDialog::SetProgress(long value, unsigned long total, unsigned char percent)
{
    LWindow* window = LWindow::FindWindowByID(kWindowID);
    if (!window)
        return;
    auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(StProgDiolog::kBarPaneID));
    UInt32 shown = 0;
    if (percent) {
        if (!StProgDiolog::PercentOf(SInt32(std::clamp<long>(value, 0, 0x7FFFFFFF)), UInt32(total), shown))
            return;
        if (bar)
            bar->SetMaxValue(100);
    } else {
        if (total != 0 && bar)
            bar->SetMaxValue(SInt32(std::min<unsigned long>(total, 0x7FFFFFFF)));
        shown = UInt32(std::clamp<long>(value, 0, 0x7FFFFFFF));
    }
    if (bar)
        bar->SetValue(SInt32(shown));
    if (LPane* text = window->FindPaneByID(StProgDiolog::kPercentPaneID)) {
        unsigned char label[32] = {0};
        label[0] = UInt8(std::snprintf(reinterpret_cast<char*>(label + 1), sizeof label - 1, "%u%%", unsigned(shown)));
        text->SetDescriptor(label);
    }
    UUI::UpdatePort(window);
}
