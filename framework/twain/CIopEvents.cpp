// The source controller inside the client's event loop: its Carbon handlers and 1 ms idle
// timer, one idle call, keys and application switches, alerts carried to the main thread, and
// the save folder.
#include "framework/twain/CIop.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/DriverWindows.h"
#include "framework/twain/TPM.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/core/Gestalt.h"
#include "platform/powerplant/LEditText.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/process/Processes.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Windows.h"

#include <cstring>

namespace {

// Runs the driver from within the client's own event loop. Each firing of the idle timer enters
// Idle, which gives the driver's tasks and threads their time, then either ends the driver or, in
// UI-off mode, starts the next scan. The typed Carbon handlers share one thunk that picks the
// controller method. The exit flag, the pending-window flag and the transfer count link the steps:
// one pass sets them, and the same or a later pass acts on them.
constexpr EventTimerInterval kIdleInterval = 0.001;
constexpr UInt32 kModalAttribute = 0x80000000;
// DoKeyDown returns this when no commander takes the key, so that the event goes on to other
// handlers.
constexpr OSStatus kEventNotHandled = -9874;

// What each handler calls on the controller.
enum EHandlerKind : uintptr_t { kKeyDown, kDeactivate, kActivate, kShowMessage };

OSStatus DoMouseMoved(EventHandlerCallRef call, EventRef event, void*)
{
    return CallNextEventHandler(call, event);
}

LWindow* MainWindow(CIop& iop) { return LWindow::FindWindowByID(iop.GetMainUIWindowID()); }

// The source runs in the client's process, so the current process is the client.
bool IsClientFront()
{
    ProcessSerialNumber front{};
    ProcessSerialNumber current{};
    Boolean same = false;
    GetFrontProcess(&front);
    GetCurrentProcess(&current);
    SameProcess(&front, &current, &same);
    return same != 0;
}

// The next visible document window behind the window.
WindowRef NextDocumentWindow(WindowRef window)
{
    return GetNextWindowOfClass(window, kDocumentWindowClass, true);
}

} // namespace

// Each typed handler's user data is the controller and the kind packed in one word: the
// controller is at least 4-byte aligned.
OSStatus CIop::EventHandlerThunk(EventHandlerCallRef call, EventRef event, void* userData)
{
    const auto word = reinterpret_cast<uintptr_t>(userData);
    auto* iop = reinterpret_cast<CIop*>(word & ~uintptr_t(3));
    // Four kinds fill the two low bits exactly; a fifth would not fit. A controller at 0x1000
    // installed with kActivate arrives as 0x1002, which splits into kind 2 and address 0x1000.
    switch (EHandlerKind(word & 3)) {
    case kKeyDown:
        return iop->DoKeyDown(call, event);
    case kDeactivate:
        return iop->DoSuspend(call, event);
    case kActivate:
        return iop->DoResume(call, event);
    case kShowMessage:
        return iop->HandleShowMessage(call, event);
    }
    return eventNotHandledErr;
}

namespace {

// If no reference comes back the result is null, and the null check in InstallEventHandlers lets a
// later call try again.
EventHandlerRef Install(CIop* iop, EHandlerKind kind, UInt32 eventClass, UInt32 eventKind,
                        EventHandlerUPP proc)
{
    const EventTypeSpec spec = {eventClass, eventKind};
    EventHandlerRef handler = nullptr;
    void* data = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(iop) | kind);
    InstallEventHandler(GetApplicationEventTarget(), proc, 1, &spec, data, &handler);
    return handler;
}

} // namespace

// The null checks keep a repeated call from registering a handler twice, and keep a key handler
// that InstallKeyDownHandlerOnly has already put in.
void CIop::InstallEventHandlers()
{
    const EventTypeSpec moved = {kEventClassMouse, kEventMouseMoved};
    if (!m_mouseMovedHandler)
        InstallEventHandler(GetApplicationEventTarget(), DoMouseMoved, 1, &moved, nullptr,
                            &m_mouseMovedHandler);
    if (!m_keyDownHandler)
        m_keyDownHandler = Install(this, kKeyDown, kEventClassKeyboard, kEventRawKeyDown, EventHandlerThunk);
    if (!m_keyRepeatHandler)
        m_keyRepeatHandler = Install(this, kKeyDown, kEventClassKeyboard, kEventRawKeyRepeat, EventHandlerThunk);
    if (!m_deactivateHandler)
        m_deactivateHandler = Install(this, kDeactivate, kEventClassApplication, 2, EventHandlerThunk);
    if (!m_activateHandler)
        m_activateHandler = Install(this, kActivate, kEventClassApplication, kEventAppActivated, EventHandlerThunk);
    if (!m_showMessageHandler)
        m_showMessageHandler = Install(this, kShowMessage, kEventClassLVShowMessage, kEventLVShowMessage,
                                       EventHandlerThunk);
    m_idleTimer.Install(GetCurrentEventLoop(), kIdleInterval, kIdleInterval);
    // A halt applied to the earlier timer must not outlast it, or AppliedIdleHalt would do nothing
    // to the new one.
    m_idleHalted = 0;
}

void CIop::InstallKeyDownHandlerOnly()
{
    if (!m_keyDownHandler)
        m_keyDownHandler = Install(this, kKeyDown, kEventClassKeyboard, kEventRawKeyDown, EventHandlerThunk);
}

// Takes the member by reference so that it ends up null: a second removal then does nothing, and
// the handler can be installed again.
void CIop::RemoveHandler(EventHandlerRef& handler)
{
    if (handler)
        RemoveEventHandler(handler);
    handler = nullptr;
}

void CIop::RemoveEventHandlers()
{
    RemoveHandler(m_mouseMovedHandler);
    RemoveHandler(m_keyDownHandler);
    RemoveHandler(m_keyRepeatHandler);
    RemoveHandler(m_deactivateHandler);
    RemoveHandler(m_activateHandler);
    RemoveHandler(m_showMessageHandler);
    m_idleTimer.Remove();
}

// Halts by pushing the next firing out of reach; the timer stays installed. Halts are not counted:
// after two of them, one CanceledIdleHalt starts the timer again.
void CIop::AppliedIdleHalt()
{
    if (sIop && sIop->m_idleTimer.IsInstalled() && !sIop->m_idleHalted) {
        sIop->m_idleTimer.SetNextFireTime(kEventDurationForever);
        sIop->m_idleHalted = 1;
    }
}

void CIop::CanceledIdleHalt()
{
    if (sIop && sIop->m_idleHalted && sIop->m_idleTimer.IsInstalled()) {
        sIop->m_idleTimer.SetNextFireTime(kIdleInterval);
        sIop->m_idleHalted = 0;
    }
}

// Idle calls this once for each request, as the pending flag is cleared first. It either asks for
// the driver's exit, which Idle carries out in the same pass, or brings the main window back. With
// 0x800A set and a count of 0, for example, the exit flag becomes 1 unless kAskYondeKoko is
// permitted.
void CIop::ShowWindowAfterTransfer()
{
    m_showWindowPending = 0;
    const bool quitAfterScan = CCapMgr::GetCapValue(0x8011, TWTY_BOOL) != 0;
    const bool uiOffDone = CCapMgr::GetCapValue(0x800A, TWTY_BOOL) != 0 &&
                           CCapMgr::GetCapValue(CAP_XFERCOUNT, TWTY_INT16) == 0;
    if (!tpm::IsPermitted(kAskYondeKoko, nullptr) && (quitAfterScan || uiOffDone)) {
        sExitDriverFlag = 1;
        return;
    }
    if (LWindow* window = MainWindow(*this)) {
        WindowRef macWindow = window->GetMacWindow();
        SelectWindow(macWindow);
        if (!IsWindowVisible(macWindow))
            ShowWindow(macWindow);
        if (tpm::IsPermitted(kAskFireworksMX, nullptr)) {
            if (WindowRef behind = NextDocumentWindow(macWindow)) {
                ActivateWindow(behind, true);
                ActivateWindow(behind, false);
            }
        }
    }
    // Minus one is TWAIN's "any number of images". It replaces the finished count, so that a 0
    // left over is not read as a completed UI-off job next time.
    CCapMgr::SetCapValue(CAP_XFERCOUNT, CapValue(UInt32(-1)), TWTY_INT16);
}

void CIop::Idle(LTimerTask*)
{
    // No idle work runs under a visible alert or modal window. The range covers the classes from
    // alert to movable modal, 1 to 4; a document window, class 6, does not stop the pass.
    WindowRef front = FrontWindow();
    WindowClass frontClass = 0;
    if (front && IsWindowVisible(front) && GetWindowClass(front, &frontClass) == noErr &&
        frontClass >= kAlertWindowClass && frontClass <= kMovableModalWindowClass)
        return;
    if (CLVWindow::IsClickContent())
        return;
    // Done before the current file is saved below, so that for this client the last line returns
    // to the application's own resource file.
    if (tpm::IsPermitted(kAskFireworksMX, nullptr) && tpm::GetAppResRefNum() != -1)
        UseResFile(tpm::GetAppResRefNum());
    const SInt16 savedResFile = CurResFile();
    {
        StCurResAndSetLVResFile driverResources;
        if (m_showWindowPending && !sExitDriverFlag)
            ShowWindowAfterTransfer();

        EventRecord idle{};
        LPeriodical::MakeNullEvent(idle);
        if (IsOnDuty())
            AdjustCursor(idle);
        // Idlers wait until the event queue is empty, unless kAskFireworksMX is permitted;
        // repeaters get time on each pass that comes this far.
        const bool queueEmpty = GetNumEventsInQueue(GetCurrentEventQueue()) == 0;
        if (ExecuteAttachments(kMsgEvent, &idle) &&
            (queueEmpty || tpm::IsPermitted(kAskFireworksMX, nullptr)))
            LPeriodical::DevoteTimeToIdlers(idle);
        LPeriodical::DevoteTimeToRepeaters(idle);
        CThread::Yield(nullptr);

        // The idle tasks and other threads that just ran may have replaced or removed the
        // controller, so this is checked before any member is used again.
        if (sIop != this)
            return;
        // Exit comes before the idle hook, so no new UI-off scan starts once the flag is set.
        if (sExitDriverFlag) {
            if (LWindow* window = MainWindow(*this))
                HideWindow(window->GetMacWindow());
            ExitDriver();
            m_showWindowPending = 0;
        } else if (ExecuteAttachments(kHookIdle, &idle)) {
            ProcessNextSelfEvent(&idle);
        }

        if (tpm::IsPermitted(kAskAdobeUI, nullptr) && !IsClientFront()) {
            LWindow* window = MainWindow(*this);
            WindowRef document = GetFrontWindowOfClass(kDocumentWindowClass, true);
            if (window && IsWindowVisible(window->GetMacWindow()) && !IsDriverWindow(document))
                SelectWindow(window->GetMacWindow());
        }
    }
    UseResFile(savedResFile);
}

// Starts a UI-off scan when none is counted. A positive count means one is already requested. The
// SInt16 cast matters: a stored 0xFFFF reads as -1 and lets the scan start, where 65535 would
// block it.
void CIop::ProcessNextSelfEvent(EventRecord* event)
{
    if (!event || !IsRealUIOffScanMode())
        return;
    if (SInt16(CCapMgr::GetCapValue(CAP_XFERCOUNT, TWTY_INT16)) > 0)
        return;
    // Set before the command, so that an idle pass during the scan finds a positive count and does
    // not start a second one.
    CCapMgr::SetCapValue(CAP_XFERCOUNT, 1, TWTY_INT16);
    ProcessCommand(kCmdScan, nullptr);
}

void CIop::GetWaitNextevent()
{
    EventRecord event{};
    // A sleep of 0 returns at once. The mask has every bit but bit 10, which selects high-level
    // events.
    if (WaitNextEvent(0xFBFF, &event, 0, nullptr))
        DispatchEvent(event);
    // A null event is not the source's either, so Notify is also called when nothing was waiting.
    if (!IsDsEvent(&event))
        Notify('DEVT', &event);
}

OSStatus CIop::DoSuspend(EventHandlerCallRef call, EventRef event)
{
    const OSStatus status = CallNextEventHandler(call, event);
    auto* edit = dynamic_cast<LEditText*>(GetTarget());
    // Only an edit field on duty is remembered; any other target clears what an earlier suspend
    // stored.
    sTempTarget = edit && edit->IsOnDuty() ? edit : nullptr;
    HiliteMenu(0);
    // Leaves no target, which is what makes DoResume look for one to restore.
    SwitchTarget(nullptr);
    return status;
}

OSStatus CIop::DoResume(EventHandlerCallRef call, EventRef event)
{
    const OSStatus status = CallNextEventHandler(call, event);
    if (!GetTarget()) {
        LWindow* modal = nullptr;
        // The list runs front to back, so the search stops at the frontmost visible modal window.
        // While one exists only it may take the target back, and only if it is active.
        for (WindowRef w = GetWindowList(); w && !modal; w = GetNextWindow(w)) {
            LWindow* window = LWindow::FetchWindowObject(w);
            if (window && IsWindowVisible(w) && window->HasAttribute(kModalAttribute))
                modal = window;
        }
        if (!modal)
            RestoreTarget();
        else if (IsWindowActive(modal->GetMacWindow()))
            modal->RestoreTarget();
    }
    SInt32 version = 0;
    // The version is binary-coded: 10.3.9 reads 0x1039 and passes, 10.4 reads 0x1040 and does not.
    if (Gestalt('sysv', &version) == noErr && version < 0x1040 && !IsClientFront()) {
        ProcessSerialNumber current{};
        GetCurrentProcess(&current);
        SetFrontProcess(&current);
    }
    // Comes last, so that the edit field in use at the suspend wins over the target restored
    // above.
    if (sTempTarget)
        SwitchTarget(sTempTarget);
    return status;
}

OSStatus CIop::DoKeyDown(EventHandlerCallRef call, EventRef event)
{
    char character = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof character, nullptr,
                      &character);
    // Other handlers get the key first and may use it up. Tab skips them and goes straight to the
    // driver's target.
    if (character != kTabCharCode && CallNextEventHandler(call, event) == noErr)
        return noErr;
    StCurResAndSetLVResFile driverResources;
    EventRecord record{};
    ConvertEventRefToEventRecord(event, &record);
    UInt32 keyCode = 0;
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    // Key repeats come through this handler too and are passed on as plain key presses. The
    // message holds the key code above the character: code 0x24 with character 0x0D gives 0x240D.
    record.what = keyDown;
    record.message = (uintptr_t(keyCode) << 8) + UInt8(character);
    LCommander* target = GetTarget();
    return target && target->ProcessKeyPress(record) ? noErr : kEventNotHandled;
}

// In UI-off mode the alert is shown at once, on the calling thread. Otherwise the code and mode
// are stored and an event is posted to the main queue, where HandleShowMessage picks them up.
void CIop::HandleMessage(int32_t message, uintptr_t code, uintptr_t mode)
{
    if (message != kMessageShowError)
        return;
    if (IsRealUIOffScanMode()) {
        ShowAlert(UInt32(code), UInt32(mode));
        return;
    }
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassLVShowMessage, kEventLVShowMessage, GetCurrentEventTime(), 0,
                    &event) != noErr)
        return;
    // Stored before the post, since the handler may run as soon as the event is queued.
    m_pendingAlertCode = UInt32(code);
    m_pendingAlertMode = UInt32(mode);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh);
    // The queue keeps its own reference; this gives up the one from CreateEvent.
    ReleaseEvent(event);
}

OSStatus CIop::HandleShowMessage(EventHandlerCallRef, EventRef)
{
    StCurResAndSetLVResFile driverResources;
    ShowAlert(m_pendingAlertCode, m_pendingAlertMode);
    m_pendingAlertCode = 0;
    m_pendingAlertMode = 0;
    return noErr;
}

// The mode selects the form: all ones is an error that also ends up in the scanner, 0xFFFF0000 is
// a message without an argument, and any other value is itself the argument, so mode 5 passes 5.
void CIop::ShowAlert(UInt32 code, UInt32 mode)
{
    // Keeps the low 16 bits with their sign: 0xFFFFFFD9 becomes -39.
    const SInt16 message = SInt16(code);
    StDesktopDeactivator deactivated;
    if (mode == 0xFFFFFFFFu) {
        ShowMessage(message, nullptr, false, true);
        // The first error stays; a later alert does not replace it.
        if (m_scanner && m_scanner->GetScanError() == 0)
            m_scanner->SetScanError(message);
        SetExitDriverFlag(0);
    } else if (mode == 0xFFFF0000u) {
        ShowMessage(message, nullptr, false, false);
    } else {
        SInt32 argument = SInt32(mode);
        ShowMessage(message, &argument, false, true);
    }
}

void CIop::PlaySound(const FSSpec& file)
{
    CThread* sound = NewSoundThread(file, 300);
    if (!sound)
        return;
    sound->Resume();
    // Returns only when the thread has reached state 1. Handling events and yielding on each round
    // keeps the driver's windows responsive and gives other threads their time.
    while (sound->GetState() != 1) {
        CLVWindow::ProcessEvent();
        CThread::Yield(nullptr);
    }
    sound->DeleteThread();
}

// Gives the volume and directory ID of the save folder. Both outputs are written only on success,
// and either may be null. On failure the default folder is put into the capability, but the error
// is still returned, so the caller has to ask again to get it.
OSErr CIop::GetFolderMdata(SInt16* volume, SInt32* directory)
{
    if (CCapMgr::GetCapValue(0x800A, TWTY_BOOL))
        return -1;
    auto* saved = reinterpret_cast<FSSpec*>(CCapMgr::GetCapValue(0x8028, kCapNoType));
    OSErr err = saved ? OSErr(noErr) : OSErr(fnfErr);
    FSSpec spec{};
    if (err == noErr)
        err = FSMakeFSSpec(saved->vRefNum, saved->parID, saved->name, &spec);
    if (err == noErr)
        err = CPrefsWindow::CheckFolderAccess(spec);
    SInt32 folderID = 0;
    if (err == noErr) {
        CInfoPBRec info{};
        Str255 name;
        // A Pascal string starts with its length, hence the extra byte: a 4-character name copies
        // 5.
        std::memcpy(name, spec.name, spec.name[0] + 1);
        info.dirInfo.ioNamePtr = name;
        info.dirInfo.ioVRefNum = spec.vRefNum;
        // This field goes in as the parent's ID and comes back as the ID of the folder itself. The
        // index left at zero makes the lookup go by name.
        info.dirInfo.ioDrDirID = spec.parID;
        err = PBGetCatInfoSync(&info);
        // A plain file of that name is found without error, so the directory bit has to be tested.
        if (err == noErr && !(info.dirInfo.ioFlAttrib & kioFlAttribDirMask))
            err = dirNFErr;
        folderID = info.dirInfo.ioDrDirID;
    }
    if (err != noErr) {
        FSSpec fallback{};
        if (LoadDefultPrefsFolder(&fallback) == noErr)
            CCapMgr::SetCapValue(0x8028, CapValue(&fallback), kCapNoType);
        return err;
    }
    if (volume)
        *volume = spec.vRefNum;
    if (directory)
        *directory = folderID;
    return noErr;
}
