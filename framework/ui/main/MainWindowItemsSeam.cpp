// What the window's item operations reach until it is built: the image views are the preview
// view alone (W12, issue 75). The multiple-photo wizard opens as the window will open it (W12),
// and its reports are answered by a listener of its own until the window's answer
// (`OnApplyMultiWizard`, W12) is built.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/film/CMultiMode.h"
#include "framework/twain/CIop.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/toolkit/CDefaultCommandKeyAttachment.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CMultiWizardWindow.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/ui/Windows.h"

SInt32 CLumivastUI::GetImageViewCount() { return mImageView ? 1 : 0; }

CImageView* CLumivastUI::GetIndImageView(SInt32 inIndex) { return inIndex == 1 ? mImageView : nullptr; }

namespace {

constexpr SInt16 kDriverWindowKind = 19999;
constexpr MessageT kCloseKeyMessage = 814;

// The window's answer to the wizard's reports: a new image source picks the simple page's
// matching item, a cancelled wizard brings the window back, a started run saves the settings.
class CWizardReports : public LListener {
public:
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        CLumivastUI* window = CLumivastUI::sMainUI;
        if (inMessage != CMultiWizardWindow::kMsgWizard || !ioParam || !window)
            return;
        const auto& result = *static_cast<const SMultiWizardResult*>(ioParam);
        if (result.apply) {
            if (CPageSimple* page = window->GetPageSimple())
                page->DoApplyMultiSetting(SMultiParam{result.imageSource, result.filmType, result.colorMode});
        } else if (result.exit) {
            window->Show();
            window->Activate();
            window->Refresh();
        } else {
            window->SaveSettingUIFile(1);
        }
    }
};

CWizardReports sWizardReports;

}  // namespace

void CLumivastUI::DoMultiplePhoto()
{
    CIop* iop = CIop::GetIop();
    CMultiMode* multi = iop ? iop->GetMultiMode() : nullptr;
    if (!multi)
        return;
    if (mInfoWindow)
        mInfoWindow->Hide();
    Hide();
    auto* wizard = dynamic_cast<CMultiWizardWindow*>(LWindow::CreateWindow(CMultiWizardWindow::kWindowID, multi));
    if (!wizard) {
        Show();
        return;
    }
    SetWindowKind(wizard->GetMacWindow(), kDriverWindowKind);
    wizard->AddAttachment(new CDefaultCommandKeyAttachment(kCloseKeyMessage, true));
    wizard->AddListener(&sWizardReports);
    wizard->InitializeSetting();
    wizard->Show();
    wizard->Activate();
}
