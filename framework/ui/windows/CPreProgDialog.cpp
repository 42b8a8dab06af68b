#include "framework/ui/windows/CPreProgDialog.h"

#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/StProgDiolog.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/UKeyFilters.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Windows.h"

#include <algorithm>

namespace {

// The dialog's cancel keys: Escape and Command-period click its Cancel button when the button
// is shown and enabled, and go no further either way (a dialog without a cancel has nothing
// they could do). Other keys go on to the dialog.
class CancelKeyAttachment : public LAttachment {
public:
    explicit CancelKeyAttachment(LWindow& inDialog) : LAttachment(msg_KeyPress, true), mDialog(inDialog) {}

protected:
    void ExecuteSelf(MessageT, void* ioParam) override
    {
        SetExecuteHost(true);
        const auto* event = static_cast<const EventRecord*>(ioParam);
        if (!event || !(UKeyFilters::IsEscapeKey(*event) || UKeyFilters::IsCmdPeriod(*event)))
            return;
        SetExecuteHost(false);
        auto* cancel = dynamic_cast<LControl*>(mDialog.FindPaneByID(CPreProgDialog::kCancelButtonID));
        if (cancel && cancel->IsVisible() && cancel->IsEnabled())
            cancel->SimulateHotSpotClick(kControlButtonPart);
    }

private:
    LWindow& mDialog;
};

}  // namespace

CPreProgDialog::CPreProgDialog(LStream* inStream) : LDialogBox(inStream) {}

CPreProgDialog::~CPreProgDialog() = default;

void CPreProgDialog::FinishCreateSelf()
{
    LWindow::FinishCreateSelf();
    // In the layer of the driver's windows, so that it comes in front of the window that opened
    // it (a regular window, not a modal one: the controller's idle time goes on under it).
    if (WindowGroupRef group = CLVWindow::GetMainWindowGroup())
        SetWindowGroup(GetMacWindow(), group);
    if (auto* bar = dynamic_cast<LControl*>(FindPaneByID(StProgDiolog::kBarPaneID))) {
        bar->SetMaxValue(100);
        bar->SetMinValue(0);
        bar->SetValue(0);
    }
    AddAttachment(new CancelKeyAttachment(*this), nullptr, true);
}

void CPreProgDialog::SetProgress(long value, unsigned long total, unsigned char percent)
{
    LWindow* window = LWindow::FindWindowByID(kWindowID);
    if (!window)
        return;
    UInt32 shown = 0;
    if (percent) {
        if (!StProgDiolog::PercentOf(SInt32(std::clamp<long>(value, 0, 0x7FFFFFFF)), UInt32(total), shown))
            return;
    } else {
        if (total != 0)
            if (auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(StProgDiolog::kBarPaneID)))
                bar->SetMaxValue(SInt32(std::min<unsigned long>(total, 0x7FFFFFFF)));
        shown = UInt32(std::clamp<long>(value, 0, 0xFFFFFFFF));
    }
    StProgDiolog::ShowInProgressWindow(shown, shown);
}
