#include "platform/powerplant/UDesktop.h"

#include "platform/powerplant/LWindow.h"

#include <algorithm>
#include <vector>

bool UDesktop::sDeactivated = false;

namespace {

// The windows Suspend hid; one deleted in the background leaves the list.
std::vector<LWindow*>& HiddenOnSuspend()
{
    static std::vector<LWindow*> hidden;
    return hidden;
}

// The class library's windows front to back, the going one left out.
std::vector<LWindow*> Windows(LWindow* inGoing = nullptr)
{
    std::vector<LWindow*> out;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (LWindow* obj = LWindow::FetchWindowObject(w); obj && obj != inGoing)
            out.push_back(obj);
    return out;
}

LWindow* Top(UInt32 inLayer, bool inFromBottom, LWindow* inGoing = nullptr)
{
    LWindow* found = nullptr;
    for (LWindow* w : Windows(inGoing)) {
        if (!w->IsVisible() || !w->HasAttribute(inLayer))
            continue;
        found = w;
        if (!inFromBottom)
            break;
    }
    return found;
}

}  // namespace

LWindow* UDesktop::FetchTopRegular() { return Top(windAttr_Regular, false); }
LWindow* UDesktop::FetchTopModal() { return Top(windAttr_Modal, false); }
LWindow* UDesktop::FetchBottomModal() { return Top(windAttr_Modal, true); }
LWindow* UDesktop::FetchTopFloater() { return Top(windAttr_Floating, false); }
LWindow* UDesktop::FetchBottomFloater() { return Top(windAttr_Floating, true); }

bool UDesktop::FrontWindowIsModal()
{
    LWindow* front = LWindow::FetchWindowObject(FrontNonFloatingWindow());
    return front && front->HasAttribute(windAttr_Modal);
}

void UDesktop::Reconcile(LWindow* inGoing)
{
    std::vector<LWindow*> all = Windows(inGoing);
    LWindow* topModal = Top(windAttr_Modal, false, inGoing);
    LWindow* topRegular = Top(windAttr_Regular, false, inGoing);
    auto wanted = [&](LWindow* w) {
        if (sDeactivated || !w->IsVisible())
            return false;
        if (topModal)
            return w == topModal;
        return w == topRegular || w->HasAttribute(windAttr_Floating);
    };
    // Deactivations first, so the target passes from the old window to the new one.
    for (LWindow* w : all)
        if (!wanted(w))
            w->Deactivate();
    for (LWindow* w : all)
        if (wanted(w))
            w->Activate();
}

void UDesktop::ShowDeskWindow(LWindow* inWindow)
{
    // A newly shown regular or modal window comes to the front of its layer.
    if (!inWindow->HasAttribute(windAttr_Floating) && FetchTopModal() != nullptr &&
        !inWindow->HasAttribute(windAttr_Modal)) {
        // Front of the regular layer, which lies below the modal one.
        BringToFront(inWindow->GetMacWindow());
    } else {
        SelectWindow(inWindow->GetMacWindow());
    }
    Reconcile();
}

void UDesktop::HideDeskWindow(LWindow*)
{
    Reconcile();
}

void UDesktop::SelectDeskWindow(LWindow* inWindow)
{
    if (!inWindow || !inWindow->IsVisible())
        return;
    LWindow* topModal = FetchTopModal();
    if (topModal && !inWindow->HasAttribute(windAttr_Modal) && !inWindow->HasAttribute(windAttr_Floating)) {
        // Regular windows stay below the modal windows.
        BringToFront(inWindow->GetMacWindow());
    } else {
        SelectWindow(inWindow->GetMacWindow());
    }
    Reconcile();
}

void UDesktop::WindowIsRemoved(LWindow* inWindow)
{
    auto& hidden = HiddenOnSuspend();
    hidden.erase(std::remove(hidden.begin(), hidden.end(), inWindow), hidden.end());
    Reconcile(inWindow);
}

bool UDesktop::WindowIsSelected(LWindow* inWindow)
{
    LWindow* top = FetchTopModal();
    if (!top)
        top = FetchTopRegular();
    return inWindow && inWindow == top;
}

void UDesktop::Deactivate()
{
    sDeactivated = true;
    Reconcile();
}

void UDesktop::Activate()
{
    sDeactivated = false;
    Reconcile();
}

void UDesktop::Suspend()
{
    Deactivate();
    for (LWindow* w : Windows())
        w->Suspend();
}

void UDesktop::Resume()
{
    // The hidden ones show in the order they were hidden; every window hears of it.
    for (LWindow* w : std::vector<LWindow*>(HiddenOnSuspend()))
        w->Resume();
    for (LWindow* w : Windows())
        if (!WasHiddenOnSuspend(w))
            w->Resume();
    HiddenOnSuspend().clear();
    Activate();
}

void UDesktop::NoteHiddenOnSuspend(LWindow* inWindow)
{
    auto& hidden = HiddenOnSuspend();
    if (std::find(hidden.begin(), hidden.end(), inWindow) == hidden.end())
        hidden.push_back(inWindow);
}

bool UDesktop::WasHiddenOnSuspend(LWindow* inWindow)
{
    auto& hidden = HiddenOnSuspend();
    return std::find(hidden.begin(), hidden.end(), inWindow) != hidden.end();
}
