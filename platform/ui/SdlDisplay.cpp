// SDL2 display backend. The display thread owns SDL: it opens the video subsystem, makes,
// places, paints and stacks the desktop windows, and keeps the connection serviced. Present
// and Sync only queue work for it.
#include "platform/ui/SdlDisplay.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace ui {
namespace {

class SdlDisplay final : public DisplayBackend {
public:
    SdlDisplay() = default;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;
    ~SdlDisplay() override;

    bool Open(std::string* why);
    void Present(std::vector<DesktopWindow> windows) override;
    void Sync() override;

private:
    struct Shown {
        SDL_Window* window = nullptr;
        Rect structure{};
        std::string title;
        bool visible = false;
    };

    void Run();
    void Post(std::function<void()> work);
    void Apply(std::vector<DesktopWindow>& windows);  // on the display thread
    Shown& Make(const DesktopWindow& d);
    void Place(Shown& s, const Rect& structure);
    static void Paint(SDL_Window* window, const DesktopWindow& d);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stop = false;
    bool m_opened = false;
    bool m_openDone = false;
    std::string m_openError;

    // Display thread only.
    std::map<const void*, Shown> m_shown;
    std::vector<const void*> m_order;  // front to back, as last stacked
    SDL_Rect m_workArea{0, 0, 0, 0};
};

SdlDisplay::~SdlDisplay()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool SdlDisplay::Open(std::string* why)
{
    m_thread = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_openDone; });
    if (!m_opened && why)
        *why = m_openError;
    return m_opened;
}

void SdlDisplay::Run()
{
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = ok;
        if (!ok)
            m_openError = SDL_GetError();
        else if (SDL_GetDisplayUsableBounds(0, &m_workArea) != 0)
            SDL_GetDisplayBounds(0, &m_workArea);
        m_openDone = true;
    }
    m_wake.notify_all();
    if (!ok)
        return;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop || !m_work.empty(); });
            if (m_work.empty() && m_stop)
                break;
            if (!m_work.empty()) {
                work = std::move(m_work.front());
                m_work.pop_front();
            }
        }
        if (work)
            work();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    for (auto& [id, s] : m_shown)
        SDL_DestroyWindow(s.window);
    m_shown.clear();
    // The video subsystem stays open until the process ends: quitting it unloads the X
    // libraries SDL opened, which the leak checker then cannot follow.
}

void SdlDisplay::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_all();
}

void SdlDisplay::Present(std::vector<DesktopWindow> windows)
{
    auto shared = std::make_shared<std::vector<DesktopWindow>>(std::move(windows));
    Post([this, shared] { Apply(*shared); });
}

void SdlDisplay::Sync()
{
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    Post([&] {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneWake.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneWake.wait(lock, [&] { return done; });
}

SdlDisplay::Shown& SdlDisplay::Make(const DesktopWindow& d)
{
    Shown& s = m_shown[d.id];
    if (!s.window) {
        int w = std::max(1, d.structure.right - d.structure.left);
        int h = std::max(1, d.structure.bottom - d.structure.top);
        s.window = SDL_CreateWindow(d.title.c_str(), m_workArea.x + d.structure.left, m_workArea.y + d.structure.top, w,
                                    h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        s.structure = d.structure;
        s.title = d.title;
    }
    return s;
}

void SdlDisplay::Place(Shown& s, const Rect& r)
{
    int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
    if (r.right - r.left != s.structure.right - s.structure.left || r.bottom - r.top != s.structure.bottom - s.structure.top)
        SDL_SetWindowSize(s.window, w, h);
    if (r.left != s.structure.left || r.top != s.structure.top)
        SDL_SetWindowPosition(s.window, m_workArea.x + r.left, m_workArea.y + r.top);
    s.structure = r;
}

void SdlDisplay::Paint(SDL_Window* window, const DesktopWindow& d)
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
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(window);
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
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        bool listed = std::find(order.begin(), order.end(), it->first) != order.end();
        if (!listed || !it->second.window) {
            if (it->second.window)
                SDL_DestroyWindow(it->second.window);
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    if (order != m_order) {
        // Raised back to front, the front window ends on top.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            SDL_RaiseWindow(m_shown[*it].window);
        m_order = order;
    }
}

}  // namespace

std::unique_ptr<DisplayBackend> OpenSdlDisplay(std::string* why)
{
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Open(why))
        return nullptr;
    return display;
}

}  // namespace ui
