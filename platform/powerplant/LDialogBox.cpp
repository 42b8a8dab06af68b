/*
 * Turns key presses into button clicks and button messages into commands. The constructor only
 * reads the two button ids; FinishCreateSelf looks the buttons up and makes the dialog their
 * listener. A key press then simulates a click, and the button's message comes back through
 * ListenToMessage to ProcessCommand.
 */
#include "platform/powerplant/LDialogBox.h"

#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LPushButton.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UKeyFilters.h"
#include "platform/ui/Controls.h"

LDialogBox::LDialogBox(LStream* inStream) : LWindow(inStream)
{
    *inStream >> m_defaultButtonID >> m_cancelButtonID;
}

LDialogBox::~LDialogBox() = default;

void LDialogBox::FinishCreateSelf()
{
    LWindow::FinishCreateSelf();
    // The buttons are looked up by id, so this has to wait until the window's panes exist.
    SetDefaultButton(m_defaultButtonID);
    SetCancelButton(m_cancelButtonID);
}

LControl* LDialogBox::FindButton(PaneIDT inButtonID)
{
    if (inButtonID == 0)
        return nullptr;
    // A pane that is not an LControl counts as missing.
    return dynamic_cast<LControl*>(FindPaneByID(inButtonID));
}

void LDialogBox::SetDefaultButton(PaneIDT inButtonID)
{
    // From FinishCreateSelf the ids are equal, so no button is unmarked on that first call.
    if (inButtonID != m_defaultButtonID)
        if (auto* old = dynamic_cast<LPushButton*>(FindButton(m_defaultButtonID)))
            old->SetDefaultButton(false);
    m_defaultButtonID = inButtonID;
    LControl* button = FindButton(inButtonID);
    if (!button)
        return;
    if (auto* push = dynamic_cast<LPushButton*>(button))
        push->SetDefaultButton(true);
    button->AddListener(this);
}

void LDialogBox::SetCancelButton(PaneIDT inButtonID)
{
    m_cancelButtonID = inButtonID;
    if (LControl* button = FindButton(inButtonID))
        button->AddListener(this);
}

Boolean LDialogBox::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 character = UInt8(inKeyEvent.message & charCodeMask);
    LControl* button = nullptr;
    if (character == char_Return || character == char_Enter)
        button = FindButton(m_defaultButtonID);
    else if (UKeyFilters::IsEscapeKey(inKeyEvent) || UKeyFilters::IsCmdPeriod(inKeyEvent))
        button = FindButton(m_cancelButtonID);
    // A disabled button does not swallow its key: the press goes on to LWindow.
    if (button && button->IsEnabled()) {
        // The click may end with the dialog deleted: nothing of it is touched afterwards.
        button->SimulateHotSpotClick(kControlButtonPart);
        return true;
    }
    return LWindow::HandleKeyPress(inKeyEvent);
}

void LDialogBox::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // A button that goes is no command.
    if (inMessage == msg_BroadcasterDied)
        return;
    ProcessCommand(inMessage, ioParam);
}
