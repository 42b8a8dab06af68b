// The mouse and keyboard state and the scripted input that feeds it.

#include "platform/events/EventInternals.h"
#include "platform/events/EventsTestAPI.h"

#include <cstring>

namespace platform::events {
namespace {

struct InputState {
    Point mouse{0, 0};
    bool button = false;
    UInt32 modifiers = 0;
    KeyMapByteArray keys{};
    UInt32 doubleClickTicks = 30;
    UInt32 caretTicks = 32;
    EventTime lastUserEvent = 0;
    GlobalToLocalProc toLocal = nullptr;
};

std::mutex g_inputLock;
InputState& Input()
{
    static auto* input = new InputState;
    return *input;
}

template <typename T>
bool Param(EventRef e, EventParamName name, EventParamType type, T& value)
{
    return GetEventParameter(e, name, type, nullptr, sizeof(T), nullptr, &value) == noErr;
}

void SetKeyBit(UInt32 keyCode, bool down)
{
    if (keyCode >= 128)
        return;
    UInt8& byte = Input().keys[keyCode >> 3];
    const UInt8 bit = UInt8(1u << (keyCode & 7));
    byte = down ? UInt8(byte | bit) : UInt8(byte & ~bit);
}

void PostScripted(UInt32 cls, UInt32 kind, void (*fill)(EventRef, const void*), const void* data)
{
    EventRef e = nullptr;
    if (CreateEvent(nullptr, cls, kind, 0, kEventAttributeUserEvent, &e) != noErr)
        return;
    fill(e, data);
    PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
    ReleaseEvent(e);
}

struct MouseData {
    Point where;
    UInt32 modifiers;
    UInt32 clicks;
};
struct KeyData {
    UInt8 charCode;
    UInt32 keyCode;
    UInt32 modifiers;
};

void FillMouse(EventRef e, const void* data)
{
    const auto* m = static_cast<const MouseData*>(data);
    const EventMouseButton button = kEventMouseButtonPrimary;
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof m->where, &m->where);
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof m->modifiers, &m->modifiers);
    SetEventParameter(e, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    SetEventParameter(e, kEventParamClickCount, typeUInt32, sizeof m->clicks, &m->clicks);
}

void FillKey(EventRef e, const void* data)
{
    const auto* k = static_cast<const KeyData*>(data);
    SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &k->charCode);
    SetEventParameter(e, kEventParamKeyCode, typeUInt32, sizeof k->keyCode, &k->keyCode);
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof k->modifiers, &k->modifiers);
}

}  // namespace

void NoteEventConsumed(EventRef e)
{
    if (!e)
        return;
    const UInt32 cls = e->eventClass;
    if (cls != kEventClassMouse && cls != kEventClassKeyboard)
        return;
    Point where;
    UInt32 modifiers = 0;
    UInt32 keyCode = 0;
    const bool hasWhere = Param(e, kEventParamMouseLocation, typeQDPoint, where);
    const bool hasModifiers = Param(e, kEventParamKeyModifiers, typeUInt32, modifiers);
    const bool hasKey = Param(e, kEventParamKeyCode, typeUInt32, keyCode);
    std::lock_guard lock(g_inputLock);
    InputState& in = Input();
    in.lastUserEvent = e->when;
    if (hasModifiers)
        in.modifiers = modifiers;
    if (cls == kEventClassMouse) {
        if (hasWhere)
            in.mouse = where;
        if (e->kind == kEventMouseDown)
            in.button = true;
        else if (e->kind == kEventMouseUp)
            in.button = false;
    } else if (hasKey) {
        if (e->kind == kEventRawKeyDown || e->kind == kEventRawKeyRepeat)
            SetKeyBit(keyCode, true);
        else if (e->kind == kEventRawKeyUp)
            SetKeyBit(keyCode, false);
    }
}

void SetGlobalToLocalProc(GlobalToLocalProc proc)
{
    std::lock_guard lock(g_inputLock);
    Input().toLocal = proc;
}

}  // namespace platform::events

using namespace platform::events;

void GetGlobalMouse(Point* globalMouse)
{
    if (!globalMouse)
        return;
    std::lock_guard lock(g_inputLock);
    *globalMouse = Input().mouse;
}

void GetMouse(Point* mouseLoc)
{
    if (!mouseLoc)
        return;
    GlobalToLocalProc toLocal;
    {
        std::lock_guard lock(g_inputLock);
        *mouseLoc = Input().mouse;
        toLocal = Input().toLocal;
    }
    if (toLocal)
        toLocal(mouseLoc);
}

Boolean Button()
{
    std::lock_guard lock(g_inputLock);
    return Input().button;
}

void GetKeys(KeyMap theKeys)
{
    if (!theKeys)
        return;
    std::lock_guard lock(g_inputLock);
    std::memcpy(theKeys, Input().keys, sizeof(KeyMapByteArray));
}

UInt32 GetDblTime()
{
    std::lock_guard lock(g_inputLock);
    return Input().doubleClickTicks;
}

UInt32 GetCaretTime()
{
    std::lock_guard lock(g_inputLock);
    return Input().caretTicks;
}

UInt32 GetCurrentKeyModifiers()
{
    std::lock_guard lock(g_inputLock);
    return Input().modifiers & ~UInt32(btnState | activeFlag);
}

UInt32 GetCurrentEventKeyModifiers() { return GetCurrentKeyModifiers(); }

UInt32 GetCurrentButtonState() { return Button() ? 1 : 0; }
UInt32 GetCurrentEventButtonState() { return GetCurrentButtonState(); }

EventTime GetLastUserEventTime()
{
    std::lock_guard lock(g_inputLock);
    return Input().lastUserEvent;
}

namespace events_test {

void PostMouseDown(Point where, UInt32 modifiers, UInt32 clickCount)
{
    MouseData m{where, modifiers, clickCount};
    PostScripted(kEventClassMouse, kEventMouseDown, FillMouse, &m);
}

void PostMouseUp(Point where, UInt32 modifiers)
{
    MouseData m{where, modifiers, 1};
    PostScripted(kEventClassMouse, kEventMouseUp, FillMouse, &m);
}

void PostMouseMoved(Point where, UInt32 modifiers)
{
    MouseData m{where, modifiers, 0};
    PostScripted(kEventClassMouse, kEventMouseMoved, FillMouse, &m);
}

void PostKeyDown(UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    KeyData k{charCode, keyCode, modifiers};
    PostScripted(kEventClassKeyboard, kEventRawKeyDown, FillKey, &k);
}

void PostKeyRepeat(UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    KeyData k{charCode, keyCode, modifiers};
    PostScripted(kEventClassKeyboard, kEventRawKeyRepeat, FillKey, &k);
}

void PostKeyUp(UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    KeyData k{charCode, keyCode, modifiers};
    PostScripted(kEventClassKeyboard, kEventRawKeyUp, FillKey, &k);
}

void PostApplicationActivated(bool activated)
{
    PostScripted(kEventClassApplication, activated ? kEventAppActivated : kEventAppDeactivated,
                 [](EventRef, const void*) {}, nullptr);
}

void SetMouseLocation(Point where)
{
    std::lock_guard lock(g_inputLock);
    Input().mouse = where;
}

void SetButtonDown(bool down)
{
    std::lock_guard lock(g_inputLock);
    Input().button = down;
}

void SetModifiers(UInt32 modifiers)
{
    std::lock_guard lock(g_inputLock);
    Input().modifiers = modifiers;
}

void SetKeyDown(UInt16 keyCode, bool down)
{
    std::lock_guard lock(g_inputLock);
    SetKeyBit(keyCode, down);
}

void SetDoubleClickTime(UInt32 ticks)
{
    std::lock_guard lock(g_inputLock);
    Input().doubleClickTicks = ticks;
}

void SetCaretTime(UInt32 ticks)
{
    std::lock_guard lock(g_inputLock);
    Input().caretTicks = ticks;
}

void Reset()
{
    FlushEventQueue(GetMainEventQueue());
    std::lock_guard lock(g_inputLock);
    GlobalToLocalProc toLocal = Input().toLocal;
    Input() = InputState{};
    Input().toLocal = toLocal;
}

}  // namespace events_test
