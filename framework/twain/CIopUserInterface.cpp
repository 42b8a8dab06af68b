// Opening, showing and closing the main window, and the window group that keeps the client's own
// modal windows above the driver's. The protocol manager calls the first four; the state-test
// framework links a test double of them instead.
#include "framework/twain/CIop.h"

#include "framework/engine/ShowMessage.h"
#include "framework/twain/DriverWindows.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LWindow.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/ui/Windows.h"

#include <cstdio>
#include <vector>

namespace {

constexpr Size kUIMemoryProbe = 1048576;

// Restores the port current at construction.
class StSavePort {
public:
    StSavePort() { GetPort(&m_port); }
    ~StSavePort() { SetPort(m_port); }

private:
    GrafPtr m_port = nullptr;
};

} // namespace

bool CIop::OpenUserInterface()
{
    // No display to show the window on: the client is told the enable failed (not that memory
    // ran short), and nothing waits for a person who cannot see it.
    if (!platform::ui::WindowsCanBeSeen()) {
        std::fprintf(stderr, "Velmora: the scanning window cannot be shown: no display (DISPLAY is not set)\n");
        return false;
    }
    CreateAppModalWindowGroup();
    StSavePort port;
    try {
        Handle probe = NewHandle(kUIMemoryProbe);
        if (!probe)
            throw std::bad_alloc();
        DisposeHandle(probe);
        LWindow* window = LWindow::CreateWindow(GetMainUIWindowID(), this);
        if (!window)
            throw std::bad_alloc();
        WindowRef macWindow = window->GetMacWindow();
        SetWindowKind(macWindow, kMainWindowKind);
        SetPort(GetWindowPort(macWindow));
        if (WindowRef floating = GetFrontWindowOfClass(kFloatingWindowClass, false)) {
            WindowRef last = floating;
            for (WindowRef w = floating; w; w = GetNextWindowOfClass(w, kFloatingWindowClass, false))
                last = w;
            SendBehind(macWindow, last);
        }
        if (!IsUIOffWindow(window)) {
            window->Show();
            window->Select();
        }
        m_programState = kProgramUIOpen;
        return true;
    } catch (...) {
        ShowMessage(-108, nullptr, false, true);
        return false;
    }
}

SInt16 CIop::ShowUserInterface()
{
    StSavePort port;
    SInt16 result = -1;
    LWindow* window = LWindow::FindWindowByID(GetMainUIWindowID());
    if (window && GetWindowKind(window->GetMacWindow()) == kMainWindowKind) {
        window->Show();
        window->Select();
        result = FrontWindow() == window->GetMacWindow() ? 0 : -23;
    }
    m_programState = result != 0 ? kProgramUIClosed : kProgramUIOpen;
    return result;
}

void CIop::SaveUIFile()
{
    if (LWindow* window = LWindow::FindWindowByID(GetMainUIWindowID()))
        SaveMainWindowSettings(window);
}

void CIop::CloseUserInterface()
{
    m_programState = kProgramUIClosed;
    ScanThreadClosed();
    CloseLVWindow();
    DisposeAppModalWindowGroup();
    if (!tpm::IsPermitted(kAskAdobeUI, nullptr))
        return;
    // The client redraws what the driver's windows covered.
    if (WindowRef document = GetFrontWindowOfClass(kDocumentWindowClass, true)) {
        SelectWindow(document);
        ActivateWindow(document, true);
    }
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w)) {
            Rect bounds;
            InvalWindowRect(w, GetWindowPortBounds(w, &bounds));
        }
}

void CIop::CloseLVWindow()
{
    // A window deletes the windows it commands as it goes (the main window its information and
    // tone windows): each is looked up again before it is closed.
    std::vector<WindowRef> windows;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (LWindow::FetchWindowObject(w))
            windows.push_back(w);
    for (WindowRef closing : windows) {
        WindowRef w = GetWindowList();
        while (w && w != closing)
            w = GetNextWindow(w);
        if (LWindow* window = w ? LWindow::FetchWindowObject(w) : nullptr)
            window->DoClose();
    }
}

void CIop::CreateAppModalWindowGroup()
{
    if (m_appModalGroup)
        return;
    WindowGroupAttributes attributes = 0;
    GetWindowGroupAttributes(GetWindowGroupOfClass(kMovableModalWindowClass), &attributes);
    if (CreateWindowGroup(attributes, &m_appModalGroup) != noErr) {
        m_appModalGroup = nullptr;
        return;
    }
    SetWindowGroupParent(m_appModalGroup, GetWindowGroupOfClass(kDocumentWindowClass));
    std::vector<WindowRef> clientModals;
    for (WindowRef w = GetFrontWindowOfClass(kMovableModalWindowClass, true); w;
         w = GetNextWindowOfClass(w, kMovableModalWindowClass, true))
        if (!IsDriverWindow(w))
            clientModals.push_back(w);
    for (auto it = clientModals.rbegin(); it != clientModals.rend(); ++it)
        SetWindowGroup(*it, m_appModalGroup);
}

void CIop::DisposeAppModalWindowGroup()
{
    if (m_appModalGroup)
        ReleaseWindowGroup(m_appModalGroup);
    m_appModalGroup = nullptr;
}
