// SDL2 display backend, its windows. The display thread owns SDL: it opens the video subsystem,
// makes, places, paints and stacks the desktop windows, sets the cursor and reads the user's
// input (SdlInput.cpp). Present, Sync and the queries only hand it work.
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/SdlDisplayInternal.h"
#include "platform/ui/SdlX11Errors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ui {
namespace sdl {

SdlDisplay::~SdlDisplay()
{
    Post([] {});  // wakes the thread wherever it waits
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    // The display goes with the process's exit handlers, which an X error can run from inside
    // an SDL call that holds SDL's own locks: the display thread then never gets them back, and
    // joining it would hang the exit. It is left behind after a while, the process ending anyway.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; })) {
        lock.unlock();
        m_thread.join();
    } else {
        lock.unlock();
        m_thread.detach();
    }
}

bool SdlDisplay::Open(std::string* why)
{
    m_thread = std::thread([this] {
        Run();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_all();
    });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_openDone; });
    if (!m_opened && why)
        *why = m_openError;
    return m_opened;
}

// CARBON_SCALE (1 to 8) when set, else the display's density in steps of 96 dots per inch.
int SdlDisplay::ScaleFor() const
{
    if (const char* v = std::getenv("CARBON_SCALE"); v && *v) {
        char* end = nullptr;
        long scale = std::strtol(v, &end, 10);
        if (*end == '\0' && scale >= 1 && scale <= 8)
            return int(scale);
    }
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0 || !(dpi > 0))
        return 1;
    return std::clamp(int(std::lround(dpi / 96.0f)), 1, 8);
}

void SdlDisplay::Run()
{
    // Only the desktop the environment names: SDL would otherwise go on to its framebuffer or
    // offscreen drivers, where no one sees the windows.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        const char* display = std::getenv("DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, display && *display ? "x11" : "wayland");
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the first click reaches the window
    // The windows' pixels go straight to the X server: no OpenGL context per window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl-C and SIGTERM stay the application's: SDL would turn them into a quit event that
    // nothing here reads, and the process would not stop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = ok;
        if (!ok) {
            m_openError = SDL_GetError();
        } else {
            if (SDL_GetDisplayUsableBounds(0, &m_workArea) != 0)
                SDL_GetDisplayBounds(0, &m_workArea);
            m_scale = ScaleFor();
            m_wakeEvent = SDL_RegisterEvents(1);
            TolerateStaleWakeups();
            SDL_StartTextInput();
        }
        m_openDone = true;
    }
    m_wake.notify_all();
    if (!ok)
        return;
    for (;;) {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            work.swap(m_work);
            if (work.empty() && m_stop)
                break;
        }
        for (auto& w : work)
            w();
        ReadInput();
        WaitForInputOrWork();
    }
    for (auto& [id, s] : m_shown)
        SDL_DestroyWindow(s.window);
    m_shown.clear();
    if (m_cursor)
        SDL_FreeCursor(m_cursor);
    // The video subsystem stays open until the process ends: quitting it unloads the X
    // libraries SDL opened, which the leak checker then cannot follow.
}

// Sleeps until the user does something, the desktop has news for a window (an expose) or work
// is handed over; wakes only for what ReadInput must look at on its own time.
void SdlDisplay::WaitForInputOrWork()
{
    const int timeout = InputTimeout();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stop || !m_work.empty())
        return;
    if (m_shown.empty()) {
        // No window: nothing can come from the desktop, only work.
        m_waitingOnSdl = false;
        auto ready = [this] { return m_stop || !m_work.empty(); };
        if (timeout < 0)
            m_wake.wait(lock, ready);
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(timeout), ready);
        return;
    }
    // SDL waits on the desktop's connection; work handed over meanwhile pushes an event to wake it.
    m_waitingOnSdl = true;
    lock.unlock();
    SDL_WaitEventTimeout(nullptr, timeout < 0 ? kLongestInputWait : timeout);
    lock.lock();
    m_waitingOnSdl = false;
}

void SdlDisplay::Post(std::function<void()> work)
{
    bool wakeSdl = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(std::move(work));
        wakeSdl = m_waitingOnSdl;
    }
    m_wake.notify_all();
    if (wakeSdl && m_wakeEvent != Uint32(-1)) {
        SDL_Event wake{};
        wake.type = m_wakeEvent;
        SDL_PushEvent(&wake);
    }
}

void SdlDisplay::RunOnDisplay(const std::function<void()>& work)
{
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    Post([&] {
        work();
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneWake.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneWake.wait(lock, [&] { return done; });
}

void SdlDisplay::Present(std::vector<DesktopWindow> windows)
{
    auto shared = std::make_shared<std::vector<DesktopWindow>>(std::move(windows));
    Post([this, shared] { Apply(*shared); });
}

void SdlDisplay::Sync()
{
    RunOnDisplay([] {});
}

void SdlDisplay::ScreenSize(SInt16* width, SInt16* height)
{
    *width = SInt16(std::min(m_workArea.w / m_scale, 0x7FFF));
    *height = SInt16(std::min(m_workArea.h / m_scale, 0x7FFF));
}

bool SdlDisplay::Mouse(Point* global, bool* buttonDown)
{
    std::lock_guard<std::mutex> lock(m_pointerMutex);
    *global = m_pointer;
    *buttonDown = m_pointerDown;
    return true;
}

void SdlDisplay::ShowCursor(const QDShownCursor& cursor)
{
    Post([this, cursor] { SetCursorNow(cursor); });
}

SdlDisplay::Shown& SdlDisplay::Make(const DesktopWindow& d)
{
    Shown& s = m_shown[d.id];
    if (!s.window) {
        int w = std::max(1, d.structure.right - d.structure.left) * m_scale;
        int h = std::max(1, d.structure.bottom - d.structure.top) * m_scale;
        s.window = SDL_CreateWindow(d.title.c_str(), m_workArea.x + d.structure.left * m_scale,
                                    m_workArea.y + d.structure.top * m_scale, w, h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        s.structure = d.structure;
        s.title = d.title;
        if (s.window)
            m_bySdlId[SDL_GetWindowID(s.window)] = d.id;
    }
    return s;
}

void SdlDisplay::Place(Shown& s, const Rect& r)
{
    int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
    if (r.right - r.left != s.structure.right - s.structure.left || r.bottom - r.top != s.structure.bottom - s.structure.top)
        SDL_SetWindowSize(s.window, w * m_scale, h * m_scale);
    if (r.left != s.structure.left || r.top != s.structure.top)
        SDL_SetWindowPosition(s.window, m_workArea.x + r.left * m_scale, m_workArea.y + r.top * m_scale);
    s.structure = r;
}

void SdlDisplay::Paint(SDL_Window* window, const DesktopWindow& d) const
{
    int w = d.structure.right - d.structure.left, h = d.structure.bottom - d.structure.top;
    if (w <= 0 || h <= 0 || d.rgb.size() != size_t(w) * size_t(h) * 3)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(d.rgb.data()), w, h, 24, w * 3,
                                                             SDL_PIXELFORMAT_RGB24);
    if (source) {
        if (m_scale == 1) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
        } else {
            // Whole pixels: each stand-in pixel a square of the scale's size.
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_Rect to{0, 0, w * m_scale, h * m_scale};
            SDL_BlitScaled(source, nullptr, target, &to);
        }
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(window);
}

void SdlDisplay::Forget(const void* id)
{
    auto it = m_shown.find(id);
    if (it == m_shown.end())
        return;
    if (it->second.window) {
        m_bySdlId.erase(SDL_GetWindowID(it->second.window));
        SDL_DestroyWindow(it->second.window);
    }
    m_shown.erase(it);
}

void SdlDisplay::Apply(std::vector<DesktopWindow>& windows)
{
    std::vector<const void*> order;
    for (const DesktopWindow& d : windows) {
        Shown& s = Make(d);
        if (!s.window)
            continue;
        order.push_back(d.id);
        Place(s, d.structure);
        s.closeBox = d.closeBox;
        if (d.title != s.title) {
            SDL_SetWindowTitle(s.window, d.title.c_str());
            s.title = d.title;
        }
        if (!s.visible) {
            SDL_ShowWindow(s.window);
            s.visible = true;
        }
        if (d.pixelsChanged)
            Paint(s.window, d);
    }
    // Windows gone from the list are destroyed: a hidden window comes back with new pixels.
    std::vector<const void*> gone;
    for (auto& [id, s] : m_shown)
        if (!s.window || std::find(order.begin(), order.end(), id) == order.end())
            gone.push_back(id);
    for (const void* id : gone)
        Forget(id);
    if (order != m_order) {
        // Raised back to front, the front window ends on top.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            SDL_RaiseWindow(m_shown[*it].window);
        // Keys go to the front window while the application has the user's focus, as a
        // window manager would see to (there may be none).
        if (!order.empty() && m_appActive && (m_order.empty() || m_order.front() != order.front()))
            SDL_SetWindowInputFocus(m_shown[order.front()].window);
        m_order = order;
    }
}

namespace {

SDL_SystemCursor SystemCursorFor(ThemeCursor theme)
{
    switch (theme) {
    case kThemeIBeamCursor: return SDL_SYSTEM_CURSOR_IBEAM;
    case kThemeCrossCursor:
    case kThemePlusCursor: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kThemeWatchCursor:
    case kThemeSpinningCursor: return SDL_SYSTEM_CURSOR_WAIT;
    case kThemeCountingUpHandCursor:
    case kThemeCountingDownHandCursor:
    case kThemeCountingUpAndDownHandCursor: return SDL_SYSTEM_CURSOR_WAITARROW;
    case kThemeClosedHandCursor:
    case kThemeOpenHandCursor:
    case kThemePointingHandCursor: return SDL_SYSTEM_CURSOR_HAND;
    case kThemeResizeLeftCursor:
    case kThemeResizeRightCursor:
    case kThemeResizeLeftRightCursor: return SDL_SYSTEM_CURSOR_SIZEWE;
    case kThemeNotAllowedCursor: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// A 16 x 16 cursor image at the display's scale: data and mask black, mask only white, data
// only (the screen inverted on the Mac) black, neither clear.
SDL_Cursor* ImageCursor(const Cursor& c, int scale)
{
    const int size = 16 * scale;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < size; ++x) {
            const UInt16 bit = UInt16(0x8000u >> (x / scale));
            const bool data = c.data[y / scale] & bit, mask = c.mask[y / scale] & bit;
            row[x] = data ? 0xFF000000u : mask ? 0xFFFFFFFFu : 0u;
        }
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(s, std::clamp<int>(c.hotSpot.h, 0, 15) * scale,
                                               std::clamp<int>(c.hotSpot.v, 0, 15) * scale);
    SDL_FreeSurface(s);
    return cursor;
}

}  // namespace

void SdlDisplay::SetCursorNow(const QDShownCursor& cursor)
{
    if (cursor.hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* made = cursor.isTheme ? SDL_CreateSystemCursor(SystemCursorFor(cursor.themeCursor))
                                      : ImageCursor(cursor.image, m_scale);
    if (made) {
        SDL_SetCursor(made);
        if (m_cursor)
            SDL_FreeCursor(m_cursor);
        m_cursor = made;
    }
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace sdl

std::unique_ptr<DisplayBackend> OpenSdlDisplay(std::string* why)
{
    auto display = std::make_unique<sdl::SdlDisplay>();
    if (!display->Open(why))
        return nullptr;
    return display;
}

}  // namespace ui
