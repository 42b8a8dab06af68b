// Classic Event Manager over the Carbon queue: EventRecord, WaitNextEvent and the mouse and
// keyboard state. Input comes from the scripted input of EventsTestAPI.h (headless).
#pragma once

#include "platform/events/CarbonEvents.h"

using EventKind = UInt16;
using EventMask = UInt16;
using EventModifiers = UInt16;

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
};

enum : EventMask {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    highLevelEventMask = 0x0400,
    osMask = 1 << osEvt,
    everyEvent = 0xFFFF,
};

enum : UInt32 {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
    adbAddrMask = 0x00FF0000,
    osEvtMessageMask = 0xFF000000,
    mouseMovedMessage = 0x00FA,
    suspendResumeMessage = 0x0001,
    resumeFlag = 1,
};

// Modifier bits of EventRecord.modifiers and of kEventParamKeyModifiers. btnState is set while
// the button is up, as on the Mac.
enum : UInt16 {
    activeFlagBit = 0,
    btnStateBit = 7,
    cmdKeyBit = 8,
    shiftKeyBit = 9,
    alphaLockBit = 10,
    optionKeyBit = 11,
    controlKeyBit = 12,
    rightShiftKeyBit = 13,
    rightOptionKeyBit = 14,
    rightControlKeyBit = 15,
};
enum : UInt16 {
    activeFlag = 1 << activeFlagBit,
    btnState = 1 << btnStateBit,
    cmdKey = 1 << cmdKeyBit,
    shiftKey = 1 << shiftKeyBit,
    alphaLock = 1 << alphaLockBit,
    optionKey = 1 << optionKeyBit,
    controlKey = 1 << controlKeyBit,
    rightShiftKey = 1 << rightShiftKeyBit,
    rightOptionKey = 1 << rightOptionKeyBit,
    rightControlKey = 1 << rightControlKeyBit,
};

// Character codes the driver's key handling looks at.
enum : UInt8 {
    kEnterCharCode = 3,
    kBackspaceCharCode = 8,
    kTabCharCode = 9,
    kReturnCharCode = 13,
    kEscapeCharCode = 27,
    kSpaceCharCode = 32,
};

// The message of update and activate events holds a window: it is pointer-sized here.
struct EventRecord {
    EventKind what;
    uintptr_t message;
    UInt32 when;  // ticks
    Point where;  // global coordinates
    EventModifiers modifiers;
};

// One bit per key code: byte (code >> 3), bit (code & 7).
using KeyMap = UInt32[4];
using KeyMapByteArray = UInt8[16];

struct MacRegion;
using RgnHandle = MacRegion**;

// Waits up to `sleep` ticks. Events with a Carbon handler are dispatched first; one that no
// handler takes and that has a classic form inside `mask` is returned (true). Events with no
// classic form are only dispatched. Timers fire meanwhile. False with a null event otherwise.
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle mouseRgn);
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
// Looks without removing and without dispatching.
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
// Removes the events of whichMask, up to the first of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent);

void GetMouse(Point* mouseLoc);
void GetGlobalMouse(Point* globalMouse);
Boolean Button();
// The button is down and no mouse-up waits in the queue.
Boolean StillDown();
Boolean WaitMouseUp();
void GetKeys(KeyMap theKeys);
UInt32 GetDblTime();
UInt32 GetCaretTime();
UInt32 GetCurrentKeyModifiers();
UInt32 GetCurrentEventKeyModifiers();
UInt32 GetCurrentButtonState();
UInt32 GetCurrentEventButtonState();

namespace platform::events {
// Where the mouse is in the current port: the QuickDraw family installs the conversion from
// global coordinates; without one, local equals global.
using GlobalToLocalProc = void (*)(Point* point);
void SetGlobalToLocalProc(GlobalToLocalProc proc);
}  // namespace platform::events
