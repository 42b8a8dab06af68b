// The SDL2 backend's state, shared by its window half (SdlDisplay.cpp: windows, pixels, order,
// cursor) and its input half (SdlInput.cpp: the user's mouse and keys as Mac events). Every
// SDL call runs on the display thread; the public calls only queue work for it.
#pragma once

#include "platform/ui/DisplayBackend.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace ui::sdl {

class SdlDisplay final : public DisplayBackend {
public:
    SdlDisplay() = default;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;
    ~SdlDisplay() override;

    bool Open(std::string* why);
    void Present(std::vector<DesktopWindow> windows) override;
    void Sync() override;
    void ScreenSize(SInt16* width, SInt16* height) override;
    bool Mouse(Point* global, bool* buttonDown) override;
    void ShowCursor(const QDShownCursor& cursor) override;

private:
    struct Shown {
        SDL_Window* window = nullptr;
        Rect structure{};
        Rect closeBox{};
        std::string title;
        bool visible = false;
    };

    void Run();
    void WaitForInputOrWork();
    void Post(std::function<void()> work);
    void RunOnDisplay(const std::function<void()>& work);  // waits until it ran
    int ScaleFor() const;

    // SdlDisplay.cpp
    void Apply(std::vector<DesktopWindow>& windows);
    Shown& Make(const DesktopWindow& d);
    void Place(Shown& s, const Rect& structure);
    void Paint(SDL_Window* window, const DesktopWindow& d) const;
    void SetCursorNow(const QDShownCursor& cursor);
    void Forget(const void* id);

    // SdlInput.cpp
    void ReadInput();
    void Handle(const SDL_Event& e, const SDL_Event* next, bool* tookNext);
    void HandleMouseButton(const SDL_MouseButtonEvent& b);
    void HandleKey(const SDL_KeyboardEvent& k, const SDL_Event* next, bool* tookNext);
    void HandleWindowEvent(const SDL_WindowEvent& w);
    void PostPendingMotion();
    void FollowHeldPointer();
    void NotePointer(bool mouseMoved);
    void CheckApplicationFocus();
    // Milliseconds until ReadInput has something to look at without an event (the pointer
    // outside every window, a lost focus settling), -1 for none.
    int InputTimeout() const;
    const Shown* ShownFor(Uint32 sdlWindowId) const;
    Point ToGlobal(const Shown& s, int x, int y) const;
    Point PointerNow(bool* buttonDown) const;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stop = false;
    bool m_finished = false;         // the display thread has left Run (guarded by m_mutex)
    bool m_waitingOnSdl = false;     // the display thread sleeps in SDL (guarded by m_mutex)
    Uint32 m_wakeEvent = Uint32(-1); // the event that wakes it there
    // A sleep in SDL ends at least this often (milliseconds), whatever comes.
    static constexpr int kLongestInputWait = 1000;
    bool m_opened = false;
    bool m_openDone = false;
    std::string m_openError;
    SDL_Rect m_workArea{0, 0, 0, 0};  // set before Open returns, then fixed
    int m_scale = 1;

    // The pointer as the display thread last read it: Mouse answers from here without waiting
    // for the display thread (its callers may hold the event loop's lock the thread needs).
    std::mutex m_pointerMutex;
    Point m_pointer{};
    bool m_pointerDown = false;
    double m_pointerReadAt = -1;  // display thread only
    // The global state as last read, and the place of the last motion over a window: a server
    // that moves the pointer without raw motion (a warp, a test's fake motion) leaves the global
    // state behind, and the window's motion is then the newer news. Display thread only.
    Point m_globalRead{};
    bool m_globalReadValid = false;
    Point m_windowMotion{};
    bool m_windowMotionNewer = false;

    // Display thread only.
    std::map<const void*, Shown> m_shown;
    std::map<Uint32, const void*> m_bySdlId;
    std::vector<const void*> m_order;  // front to back, as last stacked
    SDL_Cursor* m_cursor = nullptr;

    struct Click {
        double when = -1;
        Point where{};
        Uint8 button = 0;
        UInt32 count = 0;
    } m_lastClick;
    bool m_motionPending = false;
    Point m_motionAt{};
    bool m_motionDragged = false;
    Point m_lastMotion{};  // where the last mouse event posted put the pointer
    bool m_held = false;   // a button went down in one of our windows and is not up yet
    std::map<SDL_Scancode, UInt8> m_keyChars;  // the character each held key typed
    bool m_appActive = true;
    double m_focusLostAt = -1;
    bool m_pointerInside = false;  // in one of our windows, as their enter and leave events say
};

}  // namespace ui::sdl
