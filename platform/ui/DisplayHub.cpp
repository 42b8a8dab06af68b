// Chooses the display backend and hands it the visible windows as the stand-in draws them;
// with a display, the user's input is live, the cursor shows and the screen is the display's.
#include "platform/ui/AlertWindow.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/UIInternal.h"

#include "platform/events/UserInput.h"
#include "platform/files/MacNames.h"
#include "platform/quickdraw/QDCursorHook.h"
#include "platform/quickdraw/QDFlushHook.h"
#include "platform/quickdraw/QDScreenSize.h"
#include "platform/quickdraw/QDTestAPI.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace ui {
namespace {

// The chosen backend, for the hooks: they may run while Display() is still being chosen.
DisplayBackend* g_backend = nullptr;

bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

std::unique_ptr<DisplayBackend> Choose()
{
    if (Set("CARBON_HEADLESS") || !(Set("DISPLAY") || Set("WAYLAND_DISPLAY")))
        return nullptr;
    std::string why;
    std::unique_ptr<DisplayBackend> sdl = OpenSdlDisplay(&why);
    if (!sdl)
        std::fprintf(stderr, "carbon: no display (%s), windows stay offscreen\n", why.c_str());
    return sdl;
}

std::string TitleOf(WindowRef w)
{
    return platform::files::MacRomanToUtf8(
        std::string_view(reinterpret_cast<const char*>(w->title + 1), w->title[0]));
}

// The window's frame and content exactly as the screen composite draws them.
std::vector<uint8_t> StructurePixels(WindowRef w)
{
    GWorldPtr world = StructureImage(w);
    if (!world)
        return {};
    int width = 0, height = 0;
    std::vector<uint8_t> rgb = qdtest::PortRGB(world, &width, &height);
    DisposeGWorld(world);
    return rgb;
}

}  // namespace

GWorldPtr StructureImage(WindowRef w)
{
    Rect structure = StructureBounds(w);
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &structure, nullptr, nullptr, 0) != noErr || !world)
        return nullptr;
    PortSetter setter(world);
    ClipRect(&structure);
    DrawStructure(w);
    return world;
}

void DrawStructure(WindowRef w)
{
    DrawFrame(w, false);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};  // the content copied as it is
    RGBForeColor(&black);
    RGBBackColor(&white);
    Rect src;
    GetPixBounds(GetGWorldPixMap(w->backing), &src);
    CGrafPtr port = nullptr;
    GetPort(&port);
    CopyBits(GetPortBitMapForCopyBits(w->backing), GetPortBitMapForCopyBits(port), &src, &w->content, srcCopy,
             nullptr);
}

namespace {

void Present(WindowRef flushed, bool all)
{
    DisplayBackend* display = Display();
    if (!display)
        return;
    static bool presenting = false;  // drawing a frame must not present again
    if (presenting)
        return;
    presenting = true;
    std::vector<DesktopWindow> shown;
    for (WindowRef w : WindowList()) {
        if (!w->visible || !w->backing)
            continue;
        DesktopWindow d;
        d.id = w;
        d.structure = StructureBounds(w);
        d.title = TitleOf(w);
        d.closeBox = CloseBoxBounds(w);
        if (all || w == flushed) {
            d.pixelsChanged = true;
            d.rgb = StructurePixels(w);
        }
        shown.push_back(std::move(d));
    }
    presenting = false;
    display->Present(std::move(shown));
}

void FlushHook(CGrafPtr port)
{
    if (WindowRef w = GetWindowFromPort(port))
        DisplayFlushed(w);
}

void CursorHook(const QDShownCursor& cursor)
{
    g_backend->ShowCursor(cursor);
}

bool DeviceMouse(Point* global, bool* buttonDown)
{
    return g_backend->Mouse(global, buttonDown);
}

// Every pass of the event loop shows what was drawn outside an update since the last one, as
// the window server flushes a buffered window when the application goes back to its loop.
void FlushDrawnWindows()
{
    for (WindowRef w : WindowList())
        if (w->visible && QDIsPortBufferDirty(w->port))
            QDFlushPortBuffer(w->port, nullptr);
}

void Connect(DisplayBackend* backend)
{
    g_backend = backend;
    QDSetPortFlushHook(FlushHook);
    platform::events::SetDeviceMouse(DeviceMouse);
    platform::events::SetEventLoopPassHook(FlushDrawnWindows);
    QDSetCursorHook(CursorHook);
    platform::alerts::SetAlertPresenter(RunAlertWindow);
}

bool ScreenSizeFromDisplay(SInt16* width, SInt16* height)
{
    DisplayBackend* display = Display();
    if (!display)
        return false;
    display->ScreenSize(width, height);
    return true;
}

// The screen is made the display's size when it is first needed, so the display is asked
// before anything is drawn.
[[maybe_unused]] const bool g_screenSizeSource = [] {
    QDSetScreenSizeSource(ScreenSizeFromDisplay);
    return true;
}();

}  // namespace

DisplayBackend* Display()
{
    static std::unique_ptr<DisplayBackend> chosen = Choose();
    static const bool connected = [] {
        if (chosen)
            Connect(chosen.get());
        return true;
    }();
    (void)connected;
    return chosen.get();
}

}  // namespace ui

bool platform::ui::WindowsCanBeSeen()
{
    return ::ui::Display() != nullptr || ::ui::Set("CARBON_HEADLESS");
}

namespace ui {

void DisplayChanged()
{
    Present(nullptr, true);
}

void DisplayMoved()
{
    Present(nullptr, false);
}

void DisplayFlushed(WindowRef w)
{
    if (IsWindow(w) && w->visible)
        Present(w, false);
}

}  // namespace ui
