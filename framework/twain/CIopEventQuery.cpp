// Whether an event the client passes to the source belongs to it, and the handling of those of
// its windows. The protocol manager calls these; the state-test framework links a test double
// of them instead.
#include "framework/twain/CIop.h"

#include "framework/twain/TPM.h"
#include "platform/powerplant/LWindow.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Windows.h"

namespace {

bool IsWindowPart(WindowPartCode part)
{
    switch (part) {
    case inContent:
    case inDrag:
    case inGrow:
    case inGoAway:
    case inZoomIn:
    case inZoomOut:
    case inCollapseBox:
    case inProxyIcon:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CIop::IsDsEvent(EventRecord* event)
{
    if (!event || event->what >= 16)
        return false;
    switch (event->what) {
    case mouseDown:
    case mouseUp: {
        WindowRef window = nullptr;
        const WindowPartCode part = FindWindow(event->where, &window);
        if (IsDriverWindow(window))
            return true;
        // A click in the client's window while a driver window is in front is swallowed.
        if (IsWindowPart(part) && IsDriverWindow(FrontWindow())) {
            event->what = nullEvent;
            return true;
        }
        return false;
    }
    case keyDown:
    case keyUp:
    case autoKey:
        return MenuEvent(event) == 0;
    case updateEvt:
    case activateEvt: {
        auto window = reinterpret_cast<WindowRef>(event->message);
        if (IsDriverWindow(window))
            return true;
        if (window && tpm::IsPermitted(kAskAdobeUI, nullptr)) {
            BeginUpdate(window);
            EndUpdate(window);
            return true;
        }
        return false;
    }
    case osEvt:
        return true;
    default:
        return false;
    }
}

// Clicks and the updates and activations of the source's windows, which the client hands over,
// go through the event dispatcher as in an application's own loop. Keys and the application's
// suspend and resume reach the source through its Carbon handlers, so they are not taken twice.
void CIop::ProcessNextEvent(EventRecord* event)
{
    if (!event)
        return;
    bool windowEvent = false;
    switch (event->what) {
    case mouseDown:
    case mouseUp: {
        WindowRef window = nullptr;
        FindWindow(event->where, &window);
        windowEvent = IsDriverWindow(window);
        break;
    }
    case updateEvt:
    case activateEvt:
        windowEvent = IsDriverWindow(reinterpret_cast<WindowRef>(event->message));
        break;
    default:
        break;
    }
    if (windowEvent)
        DispatchEvent(*event);
}
