/*
 * Ties a dialog window to the life of a C++ object and lets a running operation ask whether the
 * user wants to stop. CAbortDialog reaches its attachment through messages: 'BAbt' arms it, 'BMok'
 * sets the Return option, 'Abrt' handles an event and fetches the answer, 'EAbt' disarms it.
 * Button and keys both end in mAborted, which stays set until another 'BAbt'.
 */
#include "framework/ui/toolkit/ShowDlog.h"

#include "framework/engine/DialogClasses.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/core/MacErrors.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/ui/Controls.h"

namespace {

// The attachment messages between the dialog and its abort check.
constexpr MessageT kBeginAbort = 'BAbt';
constexpr MessageT kReturnAborts = 'BMok';
constexpr MessageT kCheckAbort = 'Abrt';
constexpr MessageT kEndAbort = 'EAbt';

constexpr UInt32 kEscapeKeyCode = 0x35;

bool IsCommandPeriod(const EventRecord& event)
{
    return (event.modifiers & cmdKey) != 0 && (event.message & charCodeMask) == '.';
}

} // namespace

ShowDlog::ShowDlog(SInt16 ppobID, SInt16* outErr, bool show) : mPPobID(ppobID)
{
    GetPort(&mSavedPort);
    if (outErr)
        *outErr = noErr;
    // An exception from registering or building ends as a null mWindow and memFullErr instead of
    // leaving the constructor.
    try {
        RegisterDialogClasses();
        mWindow = LWindow::CreateWindow(ppobID, nullptr);
    } catch (...) {
        mWindow = nullptr;
    }
    if (!mWindow) {
        if (outErr)
            *outErr = memFullErr;
        return;
    }
    if (show) {
        mWindow->Show();
        mWindow->Activate();
        UUI::UpdatePort(mWindow);
    }
}

ShowDlog::~ShowDlog()
{
    // Looked up again by ID, since the window may have been closed meanwhile and mWindow would
    // then dangle.
    if (LWindow* window = LWindow::FindWindowByID(mPPobID)) {
        // Fetched before the close. Below, the comparison with window comes first, so the closed
        // window is not dereferenced.
        LWindow* top = UDesktop::FetchTopRegular();
        window->DoClose();
        UDesktop::Activate();
        if (top && top != window && top->GetWindowKindOf() == kLVWindowKind)
            UUI::UpdatePort(top);
    }
    if (mSavedPort)
        SetPort(mSavedPort);
}

CAbortDialog::CAbortDialog(SInt16 ppobID, SInt16* outErr, bool show, SInt32 cancelPaneID, bool returnAborts)
    : ShowDlog(ppobID, outErr, show)
{
    // Has to be in place before the messages that follow, or nothing would receive them.
    AddAttachment(new CAbortCheckAttachment, nullptr, true);
    LControl* cancel = nullptr;
    if (mWindow && cancelPaneID != 0)
        cancel = dynamic_cast<LControl*>(mWindow->FindPaneByID(cancelPaneID));
    ExecuteAttachments(kBeginAbort, cancel);
    bool aborts = returnAborts;
    ExecuteAttachments(kReturnAborts, &aborts);
}

CAbortDialog::~CAbortDialog()
{
    // Runs before the base destructor closes the window, so the check is already disarmed by then.
    ExecuteAttachments(kEndAbort, nullptr);
    RemoveAllAttachments();
}

bool CAbortDialog::IsAbort()
{
    bool aborted = false;
    ExecuteAttachments(kCheckAbort, &aborted);
    return aborted;
}

void CAbortCheckAttachment::ExecuteSelf(MessageT message, void* ioParam)
{
    switch (message) {
    case kBeginAbort:
        mAborted = false;
        mArmed = true;
        // The sender must pass exactly an LControl pointer, as the way through void* adjusts no
        // base address. Null leaves the abort keys to set mAborted themselves.
        mCancelButton = static_cast<LControl*>(ioParam);
        if (mCancelButton)
            mCancelButton->AddListener(this);
        break;
    case kReturnAborts:
        mReturnAborts = ioParam && *static_cast<bool*>(ioParam);
        break;
    case kCheckAbort:
        // The event comes first, so a click on Cancel handled in this poll already counts in its
        // answer.
        if (mArmed)
            CheckOneEvent();
        if (ioParam)
            *static_cast<bool*>(ioParam) = mAborted;
        break;
    case kEndAbort:
        mArmed = false;
        break;
    default:
        break;
    }
}

void CAbortCheckAttachment::ListenToMessage(MessageT message, void* ioParam)
{
    // Other code may close the dialog's window under it: then the keys abort directly.
    if (message == msg_BroadcasterDied && mCancelButton && ioParam == static_cast<LBroadcaster*>(mCancelButton)) {
        mCancelButton = nullptr;
        return;
    }
    if (mArmed && mCancelButton && message == mCancelButton->GetValueMessage())
        mAborted = true;
}

void CAbortCheckAttachment::CheckOneEvent()
{
    LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher();
    if (!dispatcher)
        return;
    EventRecord event{};
    // A sleep of 0 keeps the poll from waiting for an event and holding up the operation.
    if (!WaitNextEvent(everyEvent, &event, 0, nullptr) || event.what == nullEvent)
        return;
    if (event.what == keyDown) {
        const char c = char(event.message & charCodeMask);
        const UInt32 key = (event.message & keyCodeMask) >> 8;
        const bool returnKey = mReturnAborts && (c == kEnterCharCode || c == kReturnCharCode);
        // The Clear key yields the same character as Escape, so the key code has to tell them
        // apart.
        const bool escape = c == kEscapeCharCode && key == kEscapeKeyCode;
        if (returnKey || escape || IsCommandPeriod(event)) {
            // The simulated click comes back as the button's message and sets mAborted in
            // ListenToMessage.
            if (mCancelButton)
                mCancelButton->SimulateHotSpotClick(kControlButtonPart);
            else
                mAborted = true;
            return;
        }
    }
    // Other events go on as usual, which lets the window redraw and the button take clicks.
    dispatcher->DispatchEvent(event);
}
