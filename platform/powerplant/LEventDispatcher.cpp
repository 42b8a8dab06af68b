/*
 * Routes each classic event record by its kind to a virtual handler, unless an attachment stops it
 * first. Live dispatchers form a chain: each remembers the one it displaced, and a static pointer
 * names the newest. The classic input handler looks that pointer up when called, so input arriving
 * outside the normal event loop takes the same path through DispatchEvent. Mouse, update and
 * activate events find their LWindow from the Mac window reference, and keys go to LCommander's
 * target. A shared flag in LCommander, raised by suspend and resume, makes the next Command key
 * refresh the menus first.
 */
#include "platform/powerplant/LEventDispatcher.h"

#include "platform/events/ClassicDispatch.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UCursor.h"
#include "platform/powerplant/UDesktop.h"

LEventDispatcher* LEventDispatcher::sCurrentDispatcher = nullptr;

namespace {

// Input that a long operation lets through to the event dispatcher target and that no Carbon
// handler takes (WaitNextEvent is not there to hand it back) is the current dispatcher's.
bool DispatchClassicInput(const EventRecord& record)
{
    // Looked up on each call, because the installed handler outlives single dispatchers. Answering
    // false reports that nobody took the event.
    LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher();
    if (!dispatcher)
        return false;
    dispatcher->DispatchEvent(record);
    return true;
}

}  // namespace

// The initializer reads the static before the body overwrites it; the other way round the
// dispatcher would save itself as its own predecessor.
LEventDispatcher::LEventDispatcher() : m_saveDispatcher(sCurrentDispatcher)
{
    sCurrentDispatcher = this;
    platform::events::SetClassicInputHandler(DispatchClassicInput);
}

LEventDispatcher::~LEventDispatcher()
{
    // A dispatcher that is no longer the newest leaves the current one in place. Dispatchers
    // should go in the reverse order of their making, since each restores the pointer it saved.
    if (sCurrentDispatcher == this)
        sCurrentDispatcher = m_saveDispatcher;
    // The input handler is shared by the whole chain, so it is taken out only when no dispatcher
    // remains.
    if (!sCurrentDispatcher)
        platform::events::SetClassicInputHandler(nullptr);
}

void LEventDispatcher::DispatchEvent(const EventRecord& inMacEvent)
{
    // An attachment that answers false has consumed the event, and no handler sees it. The cast is
    // there because attachments get a mutable pointer.
    if (!ExecuteAttachments(msg_Event, const_cast<EventRecord*>(&inMacEvent)))
        return;
    switch (inMacEvent.what) {
    case nullEvent:
        UseIdleTime(inMacEvent);
        break;
    case mouseDown:
        AdjustCursor(inMacEvent);
        EventMouseDown(inMacEvent);
        break;
    case mouseUp:
        EventMouseUp(inMacEvent);
        break;
    case keyDown:
        EventKeyDown(inMacEvent);
        break;
    case autoKey:
        EventAutoKey(inMacEvent);
        break;
    case keyUp:
        EventKeyUp(inMacEvent);
        break;
    case diskEvt:
        EventDisk(inMacEvent);
        break;
    case updateEvt:
        EventUpdate(inMacEvent);
        break;
    case activateEvt:
        EventActivate(inMacEvent);
        break;
    case osEvt:
        EventOS(inMacEvent);
        break;
    case kHighLevelEvent:
        EventHighLevel(inMacEvent);
        break;
    default:
        break;
    }
}

void LEventDispatcher::AdjustCursor(const EventRecord& inMacEvent)
{
    if (!ExecuteAttachments(msg_AdjustCursor, const_cast<EventRecord*>(&inMacEvent)))
        return;
    WindowRef macWindow = nullptr;
    const SInt16 part = FindWindow(inMacEvent.where, &macWindow);
    LWindow* window = LWindow::FetchWindowObject(macWindow);
    // An inactive window, or one that is not an LWindow, must not set its own cursor, so it gets
    // the arrow.
    if (window && window->IsActive()) {
        Point portPt = inMacEvent.where;
        window->GlobalToPortPoint(portPt);
        window->AdjustCursor(portPt, part, inMacEvent, nullptr);
    } else {
        UCursor::SetArrow();
    }
}

void LEventDispatcher::UseIdleTime(const EventRecord& inMacEvent)
{
    LPeriodical::DevoteTimeToIdlers(inMacEvent);
}

void LEventDispatcher::UpdateMenus()
{
    // Clears the request for a refresh. An override has to clear it too, or EventKeyDown calls
    // this again at every Command key.
    LCommander::SetUpdateCommandStatus(false);
}

CommandT LEventDispatcher::FindKeyCommand(const EventRecord&, SInt32& outMenuChoice)
{
    outMenuChoice = 0;
    return cmd_Nothing;
}

void LEventDispatcher::EventMouseDown(const EventRecord& inMacEvent)
{
    WindowRef macWindow = nullptr;
    const SInt16 part = FindWindow(inMacEvent.where, &macWindow);
    LWindow* window = LWindow::FetchWindowObject(macWindow);
    // A click on a window without an LWindow, or on no window, ends here.
    if (!window)
        return;
    // While a modal window is up, only it and the floating windows take clicks.
    if (LWindow* modal = UDesktop::FetchTopModal();
        modal && window != modal && !window->HasAttribute(windAttr_Floating)) {
        return;
    }
    window->HandleClick(inMacEvent, part);
}
void LEventDispatcher::EventMouseUp(const EventRecord&) {}

void LEventDispatcher::EventKeyDown(const EventRecord& inMacEvent)
{
    LCommander* target = LCommander::GetTarget();
    if (inMacEvent.modifiers & cmdKey) {
        // The refresh comes before the lookup, so that an override of FindKeyCommand searches
        // menus that match the present state.
        if (LCommander::GetUpdateCommandStatus())
            UpdateMenus();
        SInt32 menuChoice = 0;
        const CommandT command = FindKeyCommand(inMacEvent, menuChoice);
        // A key that matches a command is used up even when there is no target. With cmd_Nothing,
        // the base's answer, the Command key goes on to the target as an ordinary key press.
        if (command != cmd_Nothing) {
            if (target)
                target->ProcessCommand(command, &menuChoice);
            return;
        }
    }
    if (target)
        target->ProcessKeyPress(inMacEvent);
}

void LEventDispatcher::EventAutoKey(const EventRecord& inMacEvent)
{
    // Repeats skip the command lookup, so holding down a Command equivalent does not issue its
    // command again and again.
    if (LCommander* target = LCommander::GetTarget())
        target->ProcessKeyPress(inMacEvent);
}

void LEventDispatcher::EventKeyUp(const EventRecord&) {}
void LEventDispatcher::EventDisk(const EventRecord&) {}
void LEventDispatcher::EventUpdate(const EventRecord& inMacEvent)
{
    WindowRef macWindow = reinterpret_cast<WindowRef>(inMacEvent.message);
    if (LWindow* window = LWindow::FetchWindowObject(macWindow)) {
        window->UpdatePort();
    } else if (macWindow && IsValidWindowPtr(macWindow)) {
        // Nobody draws it: the update is taken so that it does not come back.
        BeginUpdate(macWindow);
        EndUpdate(macWindow);
    }
}

void LEventDispatcher::EventActivate(const EventRecord& inMacEvent)
{
    // Which windows are active follows the window order; while the desktop is deactivated
    // (a scan's progress, a dialog run by the driver) only what the event says of its own
    // window, so the window the code itself activated there stays active.
    if (!UDesktop::IsDeactivated()) {
        UDesktop::Reconcile();
        return;
    }
    if (LWindow* window = LWindow::FetchWindowObject(reinterpret_cast<WindowRef>(inMacEvent.message))) {
        // For an activate event the message is the window, and the activeFlag bit tells activation
        // from deactivation.
        if (inMacEvent.modifiers & activeFlag)
            window->Activate();
        else
            window->Deactivate();
    }
}

void LEventDispatcher::EventOS(const EventRecord& inMacEvent)
{
    // The top byte of the message is the kind of OS event, and for suspend and resume a low bit
    // tells which. For example 0x01000001 gives kind 1, suspendResumeMessage, with resumeFlag set,
    // so EventResume is called.
    const UInt32 kind = UInt32(inMacEvent.message >> 24) & 0xFF;
    if (kind == suspendResumeMessage) {
        if (inMacEvent.message & resumeFlag)
            EventResume(inMacEvent);
        else
            EventSuspend(inMacEvent);
    } else if (kind == mouseMovedMessage) {
        EventMouseMoved(inMacEvent);
    }
}

void LEventDispatcher::EventSuspend(const EventRecord&)
{
    UDesktop::Suspend();
    // Command states may differ after a switch of application, so the next Command key refreshes
    // them.
    LCommander::SetUpdateCommandStatus(true);
}

void LEventDispatcher::EventResume(const EventRecord&)
{
    UDesktop::Resume();
    LCommander::SetUpdateCommandStatus(true);
}

void LEventDispatcher::EventMouseMoved(const EventRecord& inMacEvent)
{
    AdjustCursor(inMacEvent);
}

void LEventDispatcher::EventHighLevel(const EventRecord&) {}
