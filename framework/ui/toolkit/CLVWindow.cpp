/*
 * Adapts a class-library window to Carbon events inside a host application. Windows join one of
 * two shared window groups, and FinishCreate installs event handlers on the window and on its
 * system controls. Initialize has to come before the first window, since the constructor uses a
 * group only if it exists; Terminate releases the groups, or leaves that to the last window's
 * destructor. Mouse events are offered to the attachments before the window acts on them, and a
 * modal window in front holds back closing, zooming and the activation of regular windows. Drawing
 * and activation run under a guard for the driver's resource file.
 */
#include "framework/ui/toolkit/CLVWindow.h"

#include "framework/engine/CocoaWindows.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/engine/WindowPlacement.h"
#include "framework/twain/TPM.h"
#include "framework/ui/toolkit/CLVAttachmentOffer.h"
#include "framework/ui/toolkit/CLVControlHandler.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/TArrayIterator.h"
#include "platform/powerplant/UDesktop.h"

namespace {

// Window classes below floating are alerts and modal dialogs.
bool IsModalClass(WindowRef inWindow)
{
    // The comparison relies on the system's numbering, where the alert and modal classes come
    // before the floating one. A null window or a failed query counts as not modal.
    WindowClass windowClass = 0;
    return inWindow && GetWindowClass(inWindow, &windowClass) == noErr && windowClass < kFloatingWindowClass;
}

}  // namespace

WindowGroupRef CLVWindow::sMainWindowGroup = nullptr;
WindowGroupRef CLVWindow::sFloatingWindowGroup = nullptr;
// Raised while a content click is being handled, and for one kind of host during a close click
// too.
bool CLVWindow::sClickInContent = false;
int CLVWindow::sLiveWindows = 0;
bool CLVWindow::sReleasePending = false;

CLVWindow::CLVWindow(LStream* inStream) : LWindow(inStream)
{
    ++sLiveWindows;
    WindowRef window = GetMacWindow();
    // A window that is neither regular nor floating, or whose group does not exist, stays in the
    // group the system gave it.
    if (HasAttribute(windAttr_Regular) && sMainWindowGroup)
        SetWindowGroup(window, sMainWindowGroup);
    else if (HasAttribute(windAttr_Floating) && sFloatingWindowGroup)
        SetWindowGroup(window, sFloatingWindowGroup);
    // The second argument sets attributes and the third clears them, so this takes the collapse
    // box away.
    ChangeWindowAttributes(window, 0, kWindowCollapseBoxAttribute);
    SetWindowKind(window, kLVWindowKind);
}

CLVWindow::~CLVWindow()
{
    // Every handler holds a pointer to this window or one of its panes, so all of them go before
    // the base class destroys the panes and the window.
    mControlHandlers.clear();
    mCloseClickHandler.Remove();
    mZoomClickHandler.Remove();
    mDragClickHandler.Remove();
    mMouseDownHandler.Remove();
    mMouseUpHandler.Remove();
    mUpdateHandler.Remove();
    // Completes a Terminate that came while windows were still open.
    if (--sLiveWindows == 0 && sReleasePending)
        ReleaseGroups();
}

void CLVWindow::FinishCreate()
{
    // The base call comes first so that the panes are finished before the walk at the end looks
    // for their system controls. That walk sees only the panes present at this moment.
    LWindow::FinishCreate();
    EventTargetRef target = GetWindowEventTarget(GetMacWindow());
    mCloseClickHandler.Install(target, kEventClassWindow, kEventWindowClickCloseRgn, this, &CLVWindow::ClickCloseRgn);
    mZoomClickHandler.Install(target, kEventClassWindow, kEventWindowClickZoomRgn, this, &CLVWindow::ClickZoomRgn);
    mDragClickHandler.Install(target, kEventClassWindow, kEventWindowClickDragRgn, this, &CLVWindow::ClickDragRgn);
    mMouseDownHandler.Install(target, kEventClassMouse, kEventMouseDown, this, &CLVWindow::HandleMouseDown);
    mMouseUpHandler.Install(target, kEventClassMouse, kEventMouseUp, this, &CLVWindow::HandleMouseUp);
    // The window draws itself when its update comes, whoever takes the event: the client's
    // event call, or one of the source's own loops sending events straight to the dispatcher.
    mUpdateHandler.Install(target, kEventClassWindow, kEventWindowUpdate, this, &CLVWindow::WindowUpdate);
    SetControlHandleres(this);
}

void CLVWindow::SetControlHandleres(LPane* inPane)
{
    if (auto* view = dynamic_cast<LView*>(inPane)) {
        // A copy: nothing a handler does may disturb the walk.
        std::vector<LPane*> subPanes;
        TArrayIterator<LPane*> iterator(view->GetSubPanes());
        LPane* sub = nullptr;
        while (iterator.Next(sub))
            subPanes.push_back(sub);
        for (LPane* each : subPanes)
            SetControlHandleres(each);
    }
    // A view can be a control pane as well, so this test follows the walk instead of replacing it.
    // Controls that draw themselves, such as the tab control, have no LAMControlImp and get no
    // handler.
    auto* controlPane = dynamic_cast<LControlPane*>(inPane);
    if (!controlPane)
        return;
    auto* imp = dynamic_cast<LAMControlImp*>(controlPane->GetControlImp());
    if (imp && imp->GetMacControl())
        mControlHandlers.push_back(std::make_unique<CLVControlHandler>(inPane, imp->GetMacControl()));
}

// Groups.

void CLVWindow::Initialize()
{
    // Cancels a postponed release; otherwise closing an old window later would take the groups
    // away from the new session.
    sReleasePending = false;
    if (sMainWindowGroup || sFloatingWindowGroup)
        return;
    const bool cocoaHost = IsCocoaClient();
    WindowGroupAttributes attributes = 0;
    // The new group takes over the attributes of the system's document group, so its windows
    // behave together as document windows do; the floating group below is built the same way.
    GetWindowGroupAttributes(GetWindowGroupOfClass(kDocumentWindowClass), &attributes);
    if (CreateWindowGroup(attributes, &sMainWindowGroup) == noErr)
        SetWindowGroupParent(sMainWindowGroup,
                             GetWindowGroupOfClass(cocoaHost ? kFloatingWindowClass : kMovableModalWindowClass));
    attributes = 0;
    GetWindowGroupAttributes(GetWindowGroupOfClass(kFloatingWindowClass), &attributes);
    if (CreateWindowGroup(attributes, &sFloatingWindowGroup) == noErr)
        SetWindowGroupParent(sFloatingWindowGroup, GetWindowGroupOfClass(kMovableModalWindowClass));
    // Both groups may share a parent, which alone would not settle their order, so regular windows
    // are put behind floating ones explicitly.
    if (sMainWindowGroup && sFloatingWindowGroup)
        SendWindowGroupBehind(sMainWindowGroup, sFloatingWindowGroup);
}

// The groups cannot go while windows may still be in them. With two windows open, this only sets
// the flag, and the second destructor does the release.
void CLVWindow::Terminate()
{
    sClickInContent = false;
    if (sLiveWindows == 0)
        ReleaseGroups();
    else
        sReleasePending = true;
}

void CLVWindow::ReleaseGroups()
{
    sReleasePending = false;
    if (sMainWindowGroup)
        ReleaseWindowGroup(sMainWindowGroup);
    if (sFloatingWindowGroup)
        ReleaseWindowGroup(sFloatingWindowGroup);
    // Null pointers let a later Initialize build new groups and turn a repeated release into a
    // no-op.
    sMainWindowGroup = nullptr;
    sFloatingWindowGroup = nullptr;
}

// Showing, activation, drawing.

void CLVWindow::Show()
{
    // Placement happens while the window is still hidden, so it does not jump on screen. A window
    // already visible keeps its position.
    if (!IsWindowVisible(GetMacWindow()))
        MoveWindowInsertInScreen(this, nullptr, nullptr, true);
    LWindow::Show();
}

void CLVWindow::ShowSelf()
{
    LWindow::ShowSelf();
    // Paired with HideSelf, which takes the window off the register again after hiding it.
    RegisterCocoaWindow(GetMacWindow());
}

void CLVWindow::HideSelf()
{
    LWindow::HideSelf();
    UnregisterCocoaWindow(GetMacWindow());
}

void CLVWindow::Activate()
{
    StCurResAndSetLVResFile driverResources;
    const bool frontIsModal = IsModalClass(::FrontWindow());
    // A regular window may not become active under a modal one, whether that is the library's own
    // or another window found in front. The system may already have marked it active, so that is
    // undone, and the early return keeps the library's state inactive too.
    if (HasAttribute(windAttr_Regular) && (UDesktop::FetchTopModal() || frontIsModal)) {
        if (IsWindowActive(GetMacWindow()))
            ActivateWindow(GetMacWindow(), false);
        return;
    }
    LWindow::Activate();
    if (!HasAttribute(windAttr_Floating))
        return;
    // Keep the driver's regular window behind a floating one active.
    WindowRef front = ::FrontWindow();
    for (WindowRef w = front ? GetNextWindow(front) : nullptr; w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w))
            continue;
        // Windows without a library object, such as the host's, give null here and are passed
        // over.
        LWindow* object = LWindow::FetchWindowObject(w);
        if (!object || !object->HasAttribute(windAttr_Regular))
            continue;
        if (!IsWindowActive(w))
            ActivateWindow(w, true);
        // Stops at the first visible regular window, even if it was active already, so those
        // further back are left as they are.
        break;
    }
}

void CLVWindow::DeactivateSelf()
{
    StCurResAndSetLVResFile driverResources;
    LWindow::DeactivateSelf();
}

void CLVWindow::Draw(RgnHandle inSuperDrawRgn)
{
    StCurResAndSetLVResFile driverResources;
    LWindow::Draw(inSuperDrawRgn);
}

void CLVWindow::AdjustContentMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn)
{
    // Without an active, enabled window the mouse region is left as the caller passed it.
    if (!IsActive() || !IsEnabled())
        return;
    StCurResAndSetLVResFile driverResources;
    LWindow::AdjustContentMouse(inPortPt, inMacEvent, outMouseRgn);
}

// Clicks.

void CLVWindow::ClickInContent(const EventRecord& inMacEvent)
{
    StCurResAndSetLVResFile driverResources;
    sClickInContent = true;
    if (LCommander* top = LCommander::GetTopCommander()) {
        // Attachments receive a pointer they may write through, so they get a copy and LWindow
        // still sees the original event. A false answer means that one of them used up the click.
        EventRecord event = inMacEvent;
        if (OfferToEveryAttachment(top, msg_Event, &event))
            LWindow::ClickInContent(inMacEvent);
    }
    sClickInContent = false;
}

OSStatus CLVWindow::OfferMouseEvent(EventRef inEvent)
{
    StCurResAndSetLVResFile driverResources;
    EventRecord event{};
    // Attachments to msg_Event expect the classic event record, not a Carbon event reference.
    ConvertEventRefToEventRecord(inEvent, &event);
    LCommander* top = LCommander::GetTopCommander();
    if (top && !OfferToEveryAttachment(top, msg_Event, &event))
        return noErr;  // an attachment swallowed it
    // Lets the event travel on to the next handler, whereas noErr above ends it here.
    return eventNotHandledErr;
}

OSStatus CLVWindow::HandleMouseDown(EventHandlerCallRef, EventRef inEvent) { return OfferMouseEvent(inEvent); }

OSStatus CLVWindow::HandleMouseUp(EventHandlerCallRef, EventRef inEvent) { return OfferMouseEvent(inEvent); }

bool CLVWindow::IsFrontModalWindow() const
{
    // Looks only at windows in front of this one. From the front, an alert followed by this window
    // gives true; this window followed by an alert gives false.
    for (WindowRef w = ::FrontWindow(); w && w != GetMacWindow(); w = GetNextWindow(w))
        if (IsModalClass(w))
            return true;
    return false;
}

OSStatus CLVWindow::WindowUpdate(EventHandlerCallRef, EventRef)
{
    StCurResAndSetLVResFile driverResources;
    // Leads to Draw for the area that needs it. Returning noErr then keeps other handlers from
    // treating the update as still open.
    UpdatePort();
    return noErr;
}

OSStatus CLVWindow::ClickCloseRgn(EventHandlerCallRef, EventRef inEvent)
{
    StCurResAndSetLVResFile driverResources;
    // Answering noErr without acting swallows the click, so the window stays open under a modal
    // one.
    if (IsFrontModalWindow())
        return noErr;
    EventRecord event{};
    ConvertEventRefToEventRecord(inEvent, &event);
    // The answer is kept in a local variable and the flag is static, so both can still be used
    // after the window is deleted.
    const bool quirkHost = tpm::IsPermitted(kAskFireworksMX, nullptr);
    if (quirkHost)
        sClickInContent = true;
    // This may close and delete the window: nothing of it is touched afterwards.
    ClickInGoAway(event);
    if (quirkHost)
        sClickInContent = false;
    return noErr;
}

OSStatus CLVWindow::ClickZoomRgn(EventHandlerCallRef inCallRef, EventRef inEvent)
{
    if (IsFrontModalWindow())
        return noErr;
    // Hands the click on, so that the standard handler does the actual zooming.
    return CallNextEventHandler(inCallRef, inEvent);
}

OSStatus CLVWindow::ClickDragRgn(EventHandlerCallRef, EventRef)
{
    // If the button is already up, the click is reported as handled and no drag begins. While it
    // is held, the event is passed on for the normal dragging.
    return StillDown() ? OSStatus(eventNotHandledErr) : OSStatus(noErr);
}
