// The window's messages, keys and idle work until the commands, the preview and the scan flow
// are built: the mode tabs switch the mode, the Command-W key closes the window as the close
// box does, the preview's crop reaches the advanced page, other messages change nothing, and there is no preview to set up or to show.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "platform/events/MacEvents.h"

void CLumivastUI::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == MessageT(kModeTabsID))
        OnPanelMode();
    // The preview's crop goes to the advanced page's main section, which keeps its sizes.
    if (inMessage == kMsgCropChanged || inMessage == kMsgCropChanging)
        if (CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr) {
            const auto* crop = static_cast<const TRect<double>*>(ioParam);
            const TRect<double>* given = crop && !crop->IsEmpty() ? crop : nullptr;
            inMessage == kMsgCropChanged ? main->OnCropChanged(given) : main->OnCropChanging(given);
        }
}

void CLumivastUI::HandleMessage(int32_t, uintptr_t, uintptr_t) {}

Boolean CLumivastUI::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 key = UInt8(inKeyEvent.message & charCodeMask);
    const CMessageSender* sender = CMessageSender::GetCurrentSender();
    if ((inKeyEvent.modifiers & cmdKey) && (key == 'w' || key == 'W')) {
        if ((!mScanner || !mScanner->IsScanMode()) && (!sender || sender->GetMsgQCount() == 0)) {
            CheckEditText();
            SaveSettingUIFile(1);
            ProcessCommand(cmd_Close);
            CIop::SetUICloseFlag(1);
        }
        return true;
    }
    return CLVWindow::HandleKeyPress(inKeyEvent);
}

void CLumivastUI::SpendTime(const EventRecord&) {}

void CLumivastUI::PreviewSetting() {}
