// Where the windows show besides their own pixels: nothing (headless, the default for tests and
// CARBON_HEADLESS=1) or a desktop display, each visible window a desktop window of its own.
// The window family tells the backend of every change; nothing above platform/ui knows which
// backend runs.
#pragma once

#include "platform/quickdraw/QDCursorHook.h"
#include "platform/ui/Windows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// One visible window as the desktop shows it: its structure (frame and content) in the
// stand-in's global coordinates, its title and, when they changed, its pixels.
struct DesktopWindow {
    const void* id = nullptr;   // the WindowRef; stable while the window lives
    Rect structure{};
    std::string title;          // UTF-8
    Rect closeBox{};            // global; empty when the window has none
    bool pixelsChanged = false;
    std::vector<uint8_t> rgb;   // structure-sized, RGB, when pixelsChanged
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // The visible windows front to back; every window not named is hidden.
    virtual void Present(std::vector<DesktopWindow> windows) = 0;
    // Returns once the display shows everything presented so far.
    virtual void Sync() = 0;
    // The stand-in's main screen: the display's work area in the stand-in's pixels.
    virtual void ScreenSize(SInt16* width, SInt16* height) = 0;
    // The pointer now, in global coordinates, and whether a mouse button is held.
    virtual bool Mouse(Point* global, bool* buttonDown) = 0;
    virtual void ShowCursor(const QDShownCursor& cursor) = 0;
};

// The backend this process uses, chosen once: a display when one is there (DISPLAY or
// WAYLAND_DISPLAY set) and CARBON_HEADLESS is not set, else none (null).
DisplayBackend* Display();

// The window list, a window's place, size, title, frame or visibility changed.
void DisplayChanged();
// A window's pixels changed (its port was flushed, or an update ended).
void DisplayFlushed(WindowRef w);
// A window only moved: the desktop moves it, its pixels stay.
void DisplayMoved();

}  // namespace ui
