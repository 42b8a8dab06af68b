// The desktop of the class library's windows: which of them are at the top of their layer, and
// which are active. With no modal window up, the top regular window and every visible floating
// window are active; with one up, only the top modal window. Deactivate makes none active (a
// system alert or a suspend) until Activate.
#pragma once

class LWindow;

class UDesktop {
public:
    static LWindow* FetchTopRegular();
    static LWindow* FetchTopModal();
    static LWindow* FetchBottomModal();
    static LWindow* FetchTopFloater();
    static LWindow* FetchBottomFloater();
    static bool FrontWindowIsModal();

    static void ShowDeskWindow(LWindow* inWindow);
    static void HideDeskWindow(LWindow* inWindow);
    // Brings the window to the front of its layer; a regular window stays below a modal one.
    static void SelectDeskWindow(LWindow* inWindow);
    // The window is going (its Window Manager window already disposed).
    static void WindowIsRemoved(LWindow* inWindow);
    static bool WindowIsSelected(LWindow* inWindow);

    static void Deactivate();
    static void Activate();
    // The application goes to the background: each window's Suspend runs (those with
    // windAttr_HideOnSuspend hide) and none is active; Resume gives each window its Resume
    // (those Suspend hid show again; ones closed meanwhile are passed).
    static void Suspend();
    static void Resume();
    // What a window's own Suspend and Resume use: the windows Suspend hid.
    static void NoteHiddenOnSuspend(LWindow* inWindow);
    static bool WasHiddenOnSuspend(LWindow* inWindow);
    static bool IsDeactivated() { return sDeactivated; }

    // Makes the active states what the window order calls for.
    static void Reconcile(LWindow* inGoing = nullptr);

private:
    static bool sDeactivated;
};

// The application's windows are inactive for the scope (a dialog or an alert running).
class StDesktopDeactivator {
public:
    StDesktopDeactivator() { UDesktop::Deactivate(); }
    ~StDesktopDeactivator() { UDesktop::Activate(); }
    StDesktopDeactivator(const StDesktopDeactivator&) = delete;
    StDesktopDeactivator& operator=(const StDesktopDeactivator&) = delete;
};
