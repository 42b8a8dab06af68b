// SDL2 display backend, its input: what the user does in the desktop windows becomes the Mac
// events the application reads (UserInput.h), in the order it happened. Runs on the display
// thread after each piece of work.
#include "platform/ui/SdlDisplayInternal.h"
#include "platform/ui/SdlKeys.h"
#include "platform/ui/SdlX11Pointer.h"

#include "platform/events/UserInput.h"
#include "platform/files/MacNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace ui::sdl {
namespace {

using namespace platform::events;

double Seconds()
{
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

// Division that rounds towards minus infinity, so points left of a window stay left of it.
int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

EventMouseButton MacButton(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_RIGHT: return kEventMouseButtonSecondary;
    case SDL_BUTTON_MIDDLE: return kEventMouseButtonTertiary;
    default: return kEventMouseButtonPrimary;
    }
}

UInt32 ModifiersNow()
{
    return MacModifiers(Uint16(SDL_GetModState()));
}

// The pointer may leave the window it was pressed in; more than this many stand-in pixels from
// the last click and the next one starts a new count.
constexpr int kClickSlop = 4;
// A lost focus that no window of ours takes back within this time is the application's.
constexpr double kFocusSettle = 0.15;
// While the pointer is outside every window of ours no event tells where it goes: it is read
// this often (seconds).
constexpr double kReadAgain = 0.1;
// While a button is held the pointer is read this often (seconds): a drag at the display's pace.
constexpr double kHeldPointerInterval = 1.0 / 60;

}  // namespace

const SdlDisplay::Shown* SdlDisplay::ShownFor(Uint32 sdlWindowId) const
{
    auto id = m_bySdlId.find(sdlWindowId);
    if (id == m_bySdlId.end())
        return nullptr;
    auto s = m_shown.find(id->second);
    return s == m_shown.end() ? nullptr : &s->second;
}

Point SdlDisplay::ToGlobal(const Shown& s, int x, int y) const
{
    return Point{SInt16(s.structure.top + FloorDiv(y, m_scale)), SInt16(s.structure.left + FloorDiv(x, m_scale))};
}

Point SdlDisplay::PointerNow(bool* buttonDown) const
{
    int x = 0, y = 0;
    bool down = false;
    if (m_shown.empty() || !QueryX11Pointer(m_shown.begin()->second.window, &x, &y, &down))
        down = SDL_GetGlobalMouseState(&x, &y) != 0;
    if (buttonDown)
        *buttonDown = down;
    return Point{SInt16(FloorDiv(y - m_workArea.y, m_scale)), SInt16(FloorDiv(x - m_workArea.x, m_scale))};
}

void SdlDisplay::ReadInput()
{
    SDL_PumpEvents();
    std::vector<SDL_Event> events;
    SDL_Event batch[64];
    int n;
    while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        events.insert(events.end(), batch, batch + n);
    bool mouseMoved = false;
    for (const SDL_Event& e : events)
        mouseMoved = mouseMoved || e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                     e.type == SDL_MOUSEBUTTONUP;
    // Before the events go out: whoever reads one may ask where the mouse is.
    NotePointer(mouseMoved);
    for (size_t i = 0; i < events.size(); ++i) {
        bool tookNext = false;
        Handle(events[i], i + 1 < events.size() ? &events[i + 1] : nullptr, &tookNext);
        if (tookNext)
            ++i;
    }
    FollowHeldPointer();
    PostPendingMotion();
    CheckApplicationFocus();
}

// While a button is held the window under the pointer may move with it (a window dragged by its
// title bar), and the desktop then reports no move when the pointer keeps its place in the
// window: the pointer itself is read, and each new place is a drag.
void SdlDisplay::FollowHeldPointer()
{
    if (!m_held || m_motionPending)
        return;
    bool down = false;
    const Point where = PointerNow(&down);
    if (!down) {
        m_held = false;  // the release comes as its own event
        return;
    }
    if (where.h == m_lastMotion.h && where.v == m_lastMotion.v)
        return;
    m_motionAt = where;
    m_motionDragged = true;
    m_motionPending = true;
    std::lock_guard<std::mutex> lock(m_pointerMutex);
    m_pointer = where;
    m_pointerDown = true;
}

// Read again whenever the mouse did something, and now and then while it is outside every
// window of ours.
void SdlDisplay::NotePointer(bool mouseMoved)
{
    const double now = Seconds();
    if (!mouseMoved && m_pointerReadAt >= 0 && (m_pointerInside || now - m_pointerReadAt < kReadAgain))
        return;
    m_pointerReadAt = now;
    bool down = false;
    Point where = PointerNow(&down);
    const bool globalMoved = !m_globalReadValid || where.h != m_globalRead.h || where.v != m_globalRead.v;
    m_globalRead = where;
    m_globalReadValid = true;
    if (globalMoved)
        m_windowMotionNewer = false;
    else if (m_windowMotionNewer)
        where = m_windowMotion;
    std::lock_guard<std::mutex> lock(m_pointerMutex);
    m_pointer = where;
    m_pointerDown = down;
}

void SdlDisplay::Handle(const SDL_Event& e, const SDL_Event* next, bool* tookNext)
{
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        const Shown* s = ShownFor(e.motion.windowID);
        if (!s)
            break;
        // While a button is held the window under the pointer may be moving with it: the
        // pointer's own place is the one to trust, not the place inside the window.
        m_motionDragged = e.motion.state != 0;
        m_motionAt = m_motionDragged ? PointerNow(nullptr) : ToGlobal(*s, e.motion.x, e.motion.y);
        m_motionPending = true;
        if (!m_motionDragged) {
            m_windowMotion = m_motionAt;
            m_windowMotionNewer = true;
            std::lock_guard<std::mutex> lock(m_pointerMutex);
            m_pointer = m_motionAt;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleMouseButton(e.button);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(e.key, next, tookNext);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
    default:
        break;  // text input comes with its key; quit requests are the close boxes'
    }
}

void SdlDisplay::PostPendingMotion()
{
    if (!m_motionPending)
        return;
    m_motionPending = false;
    m_lastMotion = m_motionAt;
    PostUserMouse(m_motionDragged ? kEventMouseDragged : kEventMouseMoved, m_motionAt, ModifiersNow(), 0);
}

void SdlDisplay::HandleMouseButton(const SDL_MouseButtonEvent& b)
{
    const Shown* s = ShownFor(b.windowID);
    if (!s)
        return;
    PostPendingMotion();
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    // A press is where it happened in its window; a release may end a drag that moved it.
    const Point where = down ? ToGlobal(*s, b.x, b.y) : PointerNow(nullptr);
    m_held = down;
    m_lastMotion = where;
    if (!down) {
        PostUserMouse(kEventMouseUp, where, ModifiersNow(), m_lastClick.count, MacButton(b.button));
        return;
    }
    // Clicks count up while they come within the double-click time, near the last one, with
    // the same button.
    const double now = Seconds();
    const double doubleClick = GetDblTime() / 60.0;
    const bool again = m_lastClick.when >= 0 && now - m_lastClick.when <= doubleClick &&
                       m_lastClick.button == b.button && std::abs(where.h - m_lastClick.where.h) <= kClickSlop &&
                       std::abs(where.v - m_lastClick.where.v) <= kClickSlop;
    m_lastClick = Click{now, where, b.button, again ? m_lastClick.count + 1 : 1};
    PostUserMouse(kEventMouseDown, where, ModifiersNow(), m_lastClick.count, MacButton(b.button));
}

void SdlDisplay::HandleKey(const SDL_KeyboardEvent& k, const SDL_Event* next, bool* tookNext)
{
    PostPendingMotion();
    const SDL_Scancode scancode = k.keysym.scancode;
    const UInt32 modifiers = MacModifiers(k.keysym.mod);
    if (IsModifierKey(scancode)) {
        PostUserModifiersChanged(modifiers);
        return;
    }
    const UInt32 keyCode = MacKeyCode(scancode);
    if (keyCode == kNoMacKey)
        return;
    if (k.type == SDL_KEYUP) {
        auto typed = m_keyChars.find(scancode);
        UInt8 charCode = typed != m_keyChars.end() ? typed->second : MacControlCharCode(scancode);
        if (typed != m_keyChars.end())
            m_keyChars.erase(typed);
        PostUserKey(kEventRawKeyUp, charCode, keyCode, modifiers);
        return;
    }
    // The character: what the layout typed (the text that follows the key), a control key's
    // own code, or with a shortcut modifier held (no text comes) the key's plain character.
    std::string macRoman;
    UInt8 charCode = MacControlCharCode(scancode);
    if (!charCode && next && next->type == SDL_TEXTINPUT) {
        *tookNext = true;
        if (!platform::files::Utf8ToMacRoman(next->text.text, macRoman) || macRoman.empty())
            return;  // nothing the Mac character set can hold
        charCode = UInt8(macRoman[0]);
    }
    if (!charCode && k.keysym.sym >= 0x20 && k.keysym.sym < 0x7F)
        charCode = UInt8(k.keysym.sym);
    if (!charCode)
        return;
    m_keyChars[scancode] = charCode;
    PostUserKey(k.repeat ? kEventRawKeyRepeat : kEventRawKeyDown, charCode, keyCode, modifiers);
    // An input method may type more than one character for one key.
    for (size_t i = 1; i < macRoman.size(); ++i) {
        PostUserKey(kEventRawKeyDown, UInt8(macRoman[i]), keyCode, modifiers);
        PostUserKey(kEventRawKeyUp, UInt8(macRoman[i]), keyCode, modifiers);
    }
}

void SdlDisplay::HandleWindowEvent(const SDL_WindowEvent& w)
{
    const Shown* s = ShownFor(w.windowID);
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // The window manager's close button is a click in the window's close box.
        if (s && s->closeBox.right > s->closeBox.left && s->closeBox.bottom > s->closeBox.top) {
            PostPendingMotion();
            const Point box{SInt16((s->closeBox.top + s->closeBox.bottom) / 2),
                            SInt16((s->closeBox.left + s->closeBox.right) / 2)};
            PostUserMouse(kEventMouseDown, box, 0, 1);
            PostUserMouse(kEventMouseUp, box, 0, 1);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_focusLostAt = -1;
        if (s && !m_appActive) {
            m_appActive = true;
            PostApplicationActivation(true);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (s)  // a window we took away gives up its focus without the user doing anything
            m_focusLostAt = Seconds();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // Another window went from over this one: the desktop asks for the pixels again (the
        // window's surface still holds them).
        if (s && s->window)
            SDL_UpdateWindowSurface(s->window);
        break;
    case SDL_WINDOWEVENT_ENTER:
        m_pointerInside = s != nullptr;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        m_pointerInside = false;
        m_pointerReadAt = -1;  // where it went is read at once
        break;
    default:
        break;
    }
}

int SdlDisplay::InputTimeout() const
{
    int timeout = -1;
    auto sooner = [&](double seconds) {
        const int ms = std::max(1, int(std::ceil(seconds * 1000)));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    };
    const double now = Seconds();
    if (m_focusLostAt >= 0)
        sooner(m_focusLostAt + kFocusSettle - now);
    if (!m_pointerInside && !m_shown.empty())
        sooner(m_pointerReadAt < 0 ? 0 : m_pointerReadAt + kReadAgain - now);
    if (m_held)
        sooner(kHeldPointerInterval);
    return timeout;
}

void SdlDisplay::CheckApplicationFocus()
{
    if (!m_appActive || m_focusLostAt < 0 || Seconds() - m_focusLostAt < kFocusSettle)
        return;
    m_focusLostAt = -1;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (focus && ShownFor(SDL_GetWindowID(focus)))
        return;
    m_appActive = false;
    PostApplicationActivation(false);
}

}  // namespace ui::sdl
