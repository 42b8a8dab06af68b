// Small dialogs of long operations. ShowDlog opens a window from its window resource for the
// length of a block and closes it at the end; CAbortDialog adds abort checking that the running
// operation polls with IsAbort(), one event a poll (its Cancel button, Escape and Command-period;
// Return and Enter too when asked). StProgDiolog (StProgDiolog.h) shows a percentage.
#pragma once

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LListener.h"
#include "platform/quickdraw/QDTypes.h"

class LControl;
class LWindow;

class ShowDlog {
public:
    // Saves the current port and makes the window (no super commander); outErr is -108 when no
    // window results. With show the window is shown, activated and drawn at once.
    ShowDlog(SInt16 ppobID, SInt16* outErr, bool show);
    // Closes the window when it is still there, reactivates the desktop, draws a driver window
    // that was topmost, and restores the port.
    virtual ~ShowDlog();
    ShowDlog(const ShowDlog&) = delete;
    ShowDlog& operator=(const ShowDlog&) = delete;

    LWindow* GetWindow() const { return mWindow; }

protected:
    GrafPtr mSavedPort = nullptr;
    SInt16 mPPobID;
    LWindow* mWindow = nullptr;
};

class CAbortDialog : public ShowDlog, public LAttachable {
public:
    // cancelPaneID names the dialog's cancel control (0 none).
    CAbortDialog(SInt16 ppobID, SInt16* outErr, bool show, SInt32 cancelPaneID, bool returnAborts);
    ~CAbortDialog() override;

    // Handles one pending event; true once the user asked to abort.
    bool IsAbort();
};

// The abort check of a CAbortDialog, armed between the dialog's 'BAbt' and 'EAbt'.
class CAbortCheckAttachment : public LAttachment, public LListener {
public:
    CAbortCheckAttachment() : LAttachment(msg_AnyMessage, true) {}
    void ListenToMessage(MessageT message, void* ioParam) override;

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;

private:
    void CheckOneEvent();

    LControl* mCancelButton = nullptr;
    bool mAborted = false;
    bool mArmed = false;
    bool mReturnAborts = false;
};
