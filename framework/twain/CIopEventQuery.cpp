// Whether an event the client passes to the source belongs to it. The protocol manager calls
// these; the state-test framework links a test double of them instead.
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

void CIop::ProcessNextEvent(EventRecord*) {}
