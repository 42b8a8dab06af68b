#include "framework/ui/toolkit/CDefaultCommandKeyAttachment.h"

#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LWindow.h"

#include <vector>

namespace {

// The window to close is often this attachment's own host, deleted with its attachments while
// its attachment list is still being run: the close waits for the next pass of the repeaters,
// and finds the window again by its Mac window then (other code may have closed it meanwhile).
class CloseOnNextPass : public LPeriodical {
public:
    static CloseOnNextPass& Shared()
    {
        static auto* shared = new CloseOnNextPass;  // kept to the end: queues may outlive statics
        return *shared;
    }
    void Add(WindowRef inWindow)
    {
        mWindows.push_back(inWindow);
        StartRepeating();
    }
    void SpendTime(const EventRecord&) override
    {
        StopRepeating();
        std::vector<WindowRef> windows;
        windows.swap(mWindows);
        for (WindowRef w : windows)
            if (LWindow* window = StillOpen(w))
                window->ProcessCommand(cmd_Close, nullptr);
    }

private:
    static LWindow* StillOpen(WindowRef inWindow)
    {
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (w == inWindow)
                return LWindow::FetchWindowObject(w);
        return nullptr;
    }
    std::vector<WindowRef> mWindows;
};

} // namespace

void CDefaultCommandKeyAttachment::ExecuteSelf(MessageT inMessage, void* ioParam)
{
    SetExecuteHost(true);
    if (inMessage != msg_KeyPress || !ioParam)
        return;
    const auto& event = *static_cast<const EventRecord*>(ioParam);
    const char c = char(event.message & charCodeMask);
    if ((event.modifiers & cmdKey) == 0 || (c != 'W' && c != 'w'))
        return;
    WindowRef front = UUI::FrontWindow();
    LWindow* window = front ? LWindow::FetchWindowObject(front) : nullptr;
    if (!window || window->GetWindowKindOf() != kLVWindowKind || !window->HasAttribute(windAttr_CloseBox))
        return;
    CloseOnNextPass::Shared().Add(front);
    SetExecuteHost(false);
}
