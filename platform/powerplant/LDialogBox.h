// A window whose buttons stand for keys: Return and Enter click the default button, Escape
// and Command-period the cancel button (as if clicked, so the button shows it and tells its
// listeners). The dialog listens to both buttons and passes every message it hears up the
// commander chain as a command (msg_OK, msg_Cancel or the control's own); whoever made the
// dialog handles them, and closes it.
#pragma once

#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LWindow.h"

class LControl;

class LDialogBox : public LWindow, public LListener {
public:
    static constexpr ClassIDT class_ID = 'dlog';

    // SWindowInfo, then the default and the cancel button ids (32-bit each; 0 for none).
    explicit LDialogBox(LStream* inStream);
    ~LDialogBox() override;

    // The button is marked as the default (when it is a push button) and the dialog listens
    // to it; the one before loses the mark. An id that names no control leaves none.
    virtual void SetDefaultButton(PaneIDT inButtonID);
    PaneIDT GetDefaultButtonID() const { return m_defaultButtonID; }
    virtual void SetCancelButton(PaneIDT inButtonID);
    PaneIDT GetCancelButtonID() const { return m_cancelButtonID; }

    // Return and Enter go to an enabled default button, Escape and Command-period to an enabled
    // cancel button; other keys, and these when the button is missing or disabled, go on up.
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    // Every message heard goes up the commander chain (ProcessCommand), but msg_BroadcasterDied.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    // The window's finish, then the default and cancel buttons are set up.
    void FinishCreateSelf() override;

private:
    LControl* FindButton(PaneIDT inButtonID);

    PaneIDT m_defaultButtonID = 0;
    PaneIDT m_cancelButtonID = 0;
};
