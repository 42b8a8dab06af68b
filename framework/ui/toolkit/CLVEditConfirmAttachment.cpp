/*
 * Filters the event down to a mouse click inside the content of an active window, then asks the
 * edit field that has the focus to confirm its text.
 */
#include "framework/ui/toolkit/CLVEditConfirmAttachment.h"

#include "framework/ui/toolkit/CLVEditText.h"
#include "platform/powerplant/LWindow.h"

CLVEditConfirmAttachment::CLVEditConfirmAttachment(MessageT inMessage, Boolean inExecuteHost)
    : LAttachment(inMessage, inExecuteHost)
{
}

CLVEditConfirmAttachment::~CLVEditConfirmAttachment() = default;

void CLVEditConfirmAttachment::ExecuteSelf(MessageT inMessage, void* ioParam)
{
    // The answer is stored in the attachment, so it is reset first; otherwise one rejected click
    // would swallow later events too.
    SetExecuteHost(true);
    if (inMessage != msg_Event || !ioParam)
        return;
    const EventRecord& event = *static_cast<const EventRecord*>(ioParam);
    if (event.what != mouseDown)
        return;
    WindowRef macWindow = nullptr;
    FindWindow(event.where, &macWindow);
    LWindow* window = LWindow::FetchWindowObject(macWindow);
    if (!window || !window->IsActive())
        return;
    Point portPoint = event.where;
    window->GlobalToPortPoint(portPoint);
    if (!window->PointIsInFrame(portPoint.h, portPoint.v))
        return;  // the title bar, a box of the frame, or outside
    LPane* hit = window->FindDeepSubPaneContaining(portPoint.h, portPoint.v);
    auto* field = dynamic_cast<CLVEditText*>(LCommander::GetTarget());
    if (!field || hit == field)
        return;
    // Confirm returns true for a rejected value. An unchanged field is not asked, and the click
    // goes through.
    if (field->IsDirty() && field->Confirm(true))
        SetExecuteHost(false);
}
