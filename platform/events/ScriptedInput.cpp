// The mouse and keyboard state and the scripted input that feeds it.

#include "platform/events/EventInternals.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/events/UserInput.h"

#include <atomic>
#include <cstring>

namespace platform::events {
namespace {

// The last input state the application has seen, shared by the classic calls and guarded by
// g_inputLock. A posted event does not touch it: NoteEventConsumed copies an event's values in
// later, so Button and GetKeys stay in step with consumed events, not with what still waits in the
// queue.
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
    // Allocated on first use and never deleted, so a call made during static destruction still
    // finds a live object.
    static auto* input = new InputState;
    return *input;
}

template <typename T>
bool Param(EventRef e, EventParamName name, EventParamType type, T& value)
{
    return GetEventParameter(e, name, type, nullptr, sizeof(T), nullptr, &value) == noErr;
}

// The caller holds g_inputLock. Codes from 128 up would index past the 16 bytes and are ignored.
// Key code 53 lands in byte 6 (53 >> 3), bit 5 (53 & 7).
void SetKeyBit(UInt32 keyCode, bool down)
{
    if (keyCode >= 128)
        return;
    UInt8& byte = Input().keys[keyCode >> 3];
    const UInt8 bit = UInt8(1u << (keyCode & 7));
    byte = down ? UInt8(byte | bit) : UInt8(byte & ~bit);
}

// fill runs before the event is posted, because another thread may take it from the queue right
// after. It also runs before this function returns, so data may point at the caller's stack. If
// the event cannot be created, nothing is posted.
void PostScripted(UInt32 cls, UInt32 kind, void (*fill)(EventRef, const void*), const void* data)
{
    EventRef e = nullptr;
    if (CreateEvent(nullptr, cls, kind, 0, kEventAttributeUserEvent, &e) != noErr)
        return;
    fill(e, data);
    PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
    // Drops the reference from CreateEvent; the queue keeps its own.
    ReleaseEvent(e);
}

struct MouseData {
    Point where;
    UInt32 modifiers;
    UInt32 clicks;
    EventMouseButton button;
};
struct KeyData {
    UInt8 charCode;
    UInt32 keyCode;
    UInt32 modifiers;
};

void FillMouse(EventRef e, const void* data)
{
    const auto* m = static_cast<const MouseData*>(data);
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof m->where, &m->where);
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof m->modifiers, &m->modifiers);
    SetEventParameter(e, kEventParamMouseButton, typeMouseButton, sizeof m->button, &m->button);
    SetEventParameter(e, kEventParamClickCount, typeUInt32, sizeof m->clicks, &m->clicks);
}

void FillKey(EventRef e, const void* data)
{
    const auto* k = static_cast<const KeyData*>(data);
    SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &k->charCode);
    SetEventParameter(e, kEventParamKeyCode, typeUInt32, sizeof k->keyCode, &k->keyCode);
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof k->modifiers, &k->modifiers);
}

void FillModifiers(EventRef e, const void* data)
{
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof(UInt32), data);
}

std::atomic<DeviceMouseProc> g_deviceMouse{nullptr};
std::atomic<EventLoopPassHook> g_passHook{nullptr};

}  // namespace

// Moves the state on to the moment of event e. Events of classes other than mouse and keyboard
// change nothing, not even the time of the last user event.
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
    // The parameters are read before the lock is taken, so g_inputLock is not held across calls
    // into the event code.
    const bool hasWhere = Param(e, kEventParamMouseLocation, typeQDPoint, where);
    const bool hasModifiers = Param(e, kEventParamKeyModifiers, typeUInt32, modifiers);
    const bool hasKey = Param(e, kEventParamKeyCode, typeUInt32, keyCode);
    std::lock_guard lock(g_inputLock);
    InputState& in = Input();
    in.lastUserEvent = e->when;
    // A parameter the event lacks leaves the earlier value in place. A modifiers-changed event,
    // for one, carries no key code and so updates the modifiers and the time but no key bit.
    if (hasModifiers)
        in.modifiers = modifiers;
    if (cls == kEventClassMouse) {
        if (hasWhere)
            in.mouse = where;
        // Moves and drags leave the button as it was; a press or a release changes it.
        if (e->kind == kEventMouseDown)
            in.button = true;
        else if (e->kind == kEventMouseUp)
            in.button = false;
    } else if (hasKey) {
        // A repeat also sets the bit, so the key reads as held even if its key-down was never
        // consumed.
        if (e->kind == kEventRawKeyDown || e->kind == kEventRawKeyRepeat)
            SetKeyBit(keyCode, true);
        else if (e->kind == kEventRawKeyUp)
            SetKeyBit(keyCode, false);
    }
}

void PostUserMouse(UInt32 kind, Point where, UInt32 modifiers, UInt32 clickCount, EventMouseButton button)
{
    MouseData m{where, modifiers, clickCount, button};
    PostScripted(kEventClassMouse, kind, FillMouse, &m);
}

void PostUserKey(UInt32 kind, UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    KeyData k{charCode, keyCode, modifiers};
    PostScripted(kEventClassKeyboard, kind, FillKey, &k);
}

void PostUserModifiersChanged(UInt32 modifiers)
{
    PostScripted(kEventClassKeyboard, kEventRawKeyModifiersChanged, FillModifiers, &modifiers);
}

void PostApplicationActivation(bool activated)
{
    PostScripted(kEventClassApplication, activated ? kEventAppActivated : kEventAppDeactivated,
                 [](EventRef, const void*) {}, nullptr);
}

void SetDeviceMouse(DeviceMouseProc proc)
{
    g_deviceMouse = proc;
}

bool LiveInput()
{
    return g_deviceMouse.load() != nullptr;
}

// True needs three things: a device proc, its success and a pressed button. Unlike Button, this
// does not depend on which events were consumed.
bool DeviceButtonDown()
{
    DeviceMouseProc proc = g_deviceMouse.load();
    Point where{};
    bool down = false;
    return proc && proc(&where, &down) && down;
}

void SetEventLoopPassHook(EventLoopPassHook hook)
{
    g_passHook = hook;
}

void RunEventLoopPassHook()
{
    // Loaded once into a local, so a hook removed by another thread between the test and the call
    // cannot turn into a null call.
    if (EventLoopPassHook hook = g_passHook.load())
        hook();
}

void SetGlobalToLocalProc(GlobalToLocalProc proc)
{
    std::lock_guard lock(g_inputLock);
    Input().toLocal = proc;
}

}  // namespace platform::events

using namespace platform::events;

namespace {

// A live device answers where its mouse is now; else the last position the application saw.
Point CurrentMouse()
{
    Point where{};
    bool down = false;
    // The proc is called without g_inputLock held. When it returns false, whatever it wrote is
    // dropped and the stored position is used.
    if (DeviceMouseProc proc = g_deviceMouse.load(); proc && proc(&where, &down))
        return where;
    std::lock_guard lock(g_inputLock);
    return Input().mouse;
}

}  // namespace

void GetGlobalMouse(Point* globalMouse)
{
    if (globalMouse)
        *globalMouse = CurrentMouse();
}

void GetMouse(Point* mouseLoc)
{
    if (!mouseLoc)
        return;
    *mouseLoc = CurrentMouse();
    GlobalToLocalProc toLocal;
    {
        // The proc is copied under the lock and called after it is released: g_inputLock is not
        // recursive, so a conversion that asked for the mouse or the keys would otherwise
        // deadlock.
        std::lock_guard lock(g_inputLock);
        toLocal = Input().toLocal;
    }
    if (toLocal)
        toLocal(mouseLoc);
}

// The button as of the last consumed event, even while a device is set. A press that still waits
// in the queue does not show here.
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
    // Copied byte for byte, so the byte and bit layout of KeyMap holds whatever the byte order of
    // its UInt32 elements. Both types are 16 bytes long.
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

// Leaves out the two bits that are not keys: a stored cmdKey | btnState (0x180) comes back as
// 0x100.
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

// Like the other Post functions here, this queues an event and leaves the state alone; Button
// turns true once the event is consumed.
void PostMouseDown(Point where, UInt32 modifiers, UInt32 clickCount)
{
    PostUserMouse(kEventMouseDown, where, modifiers, clickCount);
}

void PostMouseUp(Point where, UInt32 modifiers)
{
    PostUserMouse(kEventMouseUp, where, modifiers, 1);
}

void PostMouseMoved(Point where, UInt32 modifiers)
{
    PostUserMouse(kEventMouseMoved, where, modifiers, 0);
}

void PostKeyDown(UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    PostUserKey(kEventRawKeyDown, charCode, keyCode, modifiers);
}

void PostKeyRepeat(UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    PostUserKey(kEventRawKeyRepeat, charCode, keyCode, modifiers);
}

void PostKeyUp(UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    PostUserKey(kEventRawKeyUp, charCode, keyCode, modifiers);
}

void PostApplicationActivated(bool activated)
{
    PostApplicationActivation(activated);
}

// Writes the state directly and queues no event. While a device proc answers, GetMouse and
// GetGlobalMouse do not look at this value.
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

// Takes the lock itself because SetKeyBit relies on its caller for that.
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

// Empties the main queue and returns the state to the InputState defaults, with the times back at
// 30 and 32 ticks. The device mouse and the pass hook stay as they are.
void Reset()
{
    FlushEventQueue(GetMainEventQueue());
    std::lock_guard lock(g_inputLock);
    // The conversion proc is installed from outside, not scripted, so it is carried over the
    // reset; without this GetMouse would return global coordinates from then on.
    GlobalToLocalProc toLocal = Input().toLocal;
    Input() = InputState{};
    Input().toLocal = toLocal;
}

}  // namespace events_test
