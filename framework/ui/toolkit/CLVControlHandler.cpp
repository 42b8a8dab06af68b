/*
 * Hooks the draw event of a control and, for tabs, its track event. ControlDraw ends in one of
 * three ways: it leaves the drawing to the system, passes the event on with the pane's menu in
 * place, or draws the pane and reports the event as handled. The flags mInDraw and mInTrack carry
 * state between nested events.
 */
#include "framework/ui/toolkit/CLVControlHandler.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/powerplant/LMenuController.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/LWindow.h"

namespace {

bool IsTabControl(ControlRef inControl)
{
    ControlKind kind{};
    return GetControlKind(inControl, &kind) == noErr && kind.kind == kControlKindTabs;
}

}  // namespace

CLVControlHandler::CLVControlHandler(LPane* inPane, ControlRef inControl) : mPane(inPane)
{
    // Without a control no handler is installed and the object stays idle.
    if (!inControl)
        return;
    EventTargetRef target = GetControlEventTarget(inControl);
    mDrawHandler.Install(target, kEventClassControl, kEventControlDraw, this, &CLVControlHandler::ControlDraw);
    if (IsTabControl(inControl))
        mTrackHandler.Install(target, kEventClassControl, kEventControlTrack, this,
                              &CLVControlHandler::HandleTrackTabs);
}

OSStatus CLVControlHandler::ControlDraw(EventHandlerCallRef inCallRef, EventRef inEvent)
{
    OSStatus result = eventNotHandledErr;
    // If drawing the pane makes the control draw itself, the event arrives here again; leaving it
    // unhandled lets the system draw and stops endless recursion.
    if (mInDraw || !mPane)
        return result;
    StCurResAndSetLVResFile driverResources;
    LView* superView = mPane->GetSuperView();
    ControlRef control = nullptr;
    ControlPartCode part = 0;
    GetEventParameter(inEvent, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    GetEventParameter(inEvent, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    if (!superView || !control)
        return result;

    // Limits drawing to the part of the superview that shows, so a control scrolled partly out of
    // view does not paint over its neighbours.
    Rect revealed{};
    superView->GetRevealedRect(revealed);
    ClipRect(&revealed);

    if (auto* menuPane = dynamic_cast<LMenuController*>(mPane)) {
        if (GetControlPopupMenuHandle(control) != menuPane->GetMacMenuH()) {
            // The setter has to stay in scope across the call below, so that the next handler
            // draws with the pane's menu.
            StPopupMenuSetter setter(control, menuPane->GetMacMenuH());
            return CallNextEventHandler(inCallRef, inEvent);
        }
        return result;  // the system draws it with the pane's own menu
    }

    LWindow* owner = LWindow::FetchWindowObject(GetControlOwner(control));
    const bool ownerWantsPaneDrawing = owner && owner->GetUserCon() != 0;
    if (IsTabControl(control) && !ownerWantsPaneDrawing && mInTrack)
        return result;  // the system draws the tab being tracked
    mInDraw = true;
    mPane->Draw(nullptr);
    mInDraw = false;
    return noErr;
}

OSStatus CLVControlHandler::HandleTrackTabs(EventHandlerCallRef inCallRef, EventRef inEvent)
{
    ControlPartCode part = 0;
    GetEventParameter(inEvent, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    // Set before the event is passed on, because draw events sent while the next handler tracks
    // the mouse reach ControlDraw before this call returns.
    mInTrack = true;
    const OSStatus result = CallNextEventHandler(inCallRef, inEvent);
    mInTrack = false;
    return result;
}
