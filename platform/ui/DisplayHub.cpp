// Chooses the display backend and hands it the visible windows as the stand-in draws them.
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/UIInternal.h"

#include "platform/files/MacNames.h"
#include "platform/quickdraw/QDFlushHook.h"
#include "platform/quickdraw/QDTestAPI.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace ui {
namespace {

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
std::vector<uint8_t> StructurePixels(WindowRef w, const Rect& structure)
{
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &structure, nullptr, nullptr, 0) != noErr || !world)
        return {};
    {
        PortSetter setter(world);
        ClipRect(&structure);
        DrawFrame(w, false);
        Rect src;
        GetPixBounds(GetGWorldPixMap(w->backing), &src);
        CopyBits(GetPortBitMapForCopyBits(w->backing), GetPortBitMapForCopyBits(world), &src, &w->content, srcCopy,
                 nullptr);
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgb = qdtest::PortRGB(world, &width, &height);
    DisposeGWorld(world);
    return rgb;
}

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
        if (all || w == flushed) {
            d.pixelsChanged = true;
            d.rgb = StructurePixels(w, d.structure);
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

}  // namespace

DisplayBackend* Display()
{
    static std::unique_ptr<DisplayBackend> chosen = [] {
        auto backend = Choose();
        if (backend)
            QDSetPortFlushHook(FlushHook);
        return backend;
    }();
    return chosen.get();
}

void DisplayChanged()
{
    Present(nullptr, true);
}

void DisplayFlushed(WindowRef w)
{
    if (IsWindow(w) && w->visible)
        Present(w, false);
}

}  // namespace ui
