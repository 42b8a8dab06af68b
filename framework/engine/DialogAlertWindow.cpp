// The question's dialog: a class-library dialog box from its window resource, its messages
// taken by a commander of its own, events handed to the class library until Yes or No.
#include "framework/engine/DialogAlertWindow.h"

#include "framework/engine/DialogAlert.h"
#include "framework/engine/DialogClasses.h"
#include "platform/core/MacErrors.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LControl.h"
#include "platform/ui/Controls.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UReanimator.h"

#include <memory>
#include <vector>

namespace {

constexpr PaneIDT kCheckBox = 'Chek';
constexpr PaneIDT kTextPane = 'reTe';
constexpr MessageT kYes = 'Yes ';
constexpr MessageT kNo = ' No ';

// The dialog's super commander: the messages of its buttons and its check box end here.
class DialogAlertOwner : public LCommander {
public:
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override
    {
        if (inCommand != kCheckBox && inCommand != kYes && inCommand != kNo)
            return LCommander::ObeyCommand(inCommand, ioParam);
        heard.push_back(inCommand);
        return true;
    }
    std::vector<CommandT> heard;
};

} // namespace

int32_t RunDialogAlertWindow(SInt16 dialogID, ConstStr255Param text, bool& show)
{
    RegisterDialogClasses();
    DialogAlertOwner owner;
    std::unique_ptr<LWindow> dialog(LWindow::CreateWindow(dialogID, &owner));
    ThrowIfNil_(dialog.get());
    if (LPane* check = dialog->FindPaneByID(kCheckBox))
        check->SetValue(0);
    if (auto* listener = dynamic_cast<LListener*>(dialog.get()))
        UReanimator::LinkListenerToControls(listener, dialog.get(), dialogID);
    dialog->Show();
    dialog->Select();
    if (dialogID == kTextDialogAlert)
        ResourceMessage(text);
    owner.heard.clear();

    std::unique_ptr<LEventDispatcher> ownDispatcher;
    LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher();
    if (!dispatcher) {
        ownDispatcher = std::make_unique<LEventDispatcher>();
        dispatcher = ownDispatcher.get();
    }
    bool idled = false;
    for (;;) {
        EventRecord event{};
        if (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
            if (event.what != nullEvent)
                dispatcher->DispatchEvent(event);
            idled = false;
        } else if (!idled) {
            dispatcher->DispatchEvent(event); // the idlers' time
            idled = true;
        } else if (owner.heard.empty()) {
            // No input left to answer with: nobody can click on this host's screen, so the
            // dialog takes its default button, as the standard alerts do.
            auto* box = dynamic_cast<LDialogBox*>(dialog.get());
            auto* yes = dynamic_cast<LControl*>(dialog->FindPaneByID(box ? box->GetDefaultButtonID() : kYes));
            if (!yes)
                Throw_(resNotFound);
            yes->SimulateHotSpotClick(kControlButtonPart);
            if (owner.heard.empty())
                Throw_(resNotFound); // a default button that says nothing: no answer can come
        }
        for (const CommandT message : owner.heard) {
            if (message != kCheckBox)
                return message == kYes ? kDialogAlertYes : kDialogAlertNo;
            show = !show;
        }
        owner.heard.clear();
    }
}

void ResourceMessage(ConstStr255Param text)
{
    LWindow* window = LWindow::FindWindowByID(kTextDialogAlert);
    if (!window)
        return;
    LPane* pane = window->FindPaneByID(kTextPane);
    if (!pane)
        return;
    const Str255 none = {0};
    pane->SetDescriptor(text ? text : none);
    pane->Refresh();
    window->UpdatePort();
}
