// Windows: creation, class and attributes, order, visibility, activation, geometry, ports,
// updates and properties.
#include "platform/ui/UIInternal.h"

#include "platform/ui/DisplayBackend.h"

#include "platform/cf/CFString.h"
#include "platform/core/MacMemory.h"
#include "platform/core/PascalStrings.h"
#include "platform/events/EventTargetInternal.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/MouseTracking.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ui {
namespace {

// Windows made and not yet disposed, in order of creation. IsWindow and GetWindowFromPort search
// it; front-to-back order is kept in the groups instead.
std::vector<WindowRef>& Live()
{
    static std::vector<WindowRef> live;
    return live;
}

Rect ScreenRect()
{
    return (**GetMainDevice()).gdRect;
}

SInt16 Width(const Rect& r) { return SInt16(r.right - r.left); }
SInt16 Height(const Rect& r) { return SInt16(r.bottom - r.top); }

// Points the window's port at its backing pixels, the content's own size: local (0,0) is the
// content's top left, and the port's screen origin (the content's global top left) keeps
// LocalToGlobal answering screen coordinates.
void AttachPort(WindowRef w)
{
    PixMapHandle own = GetPortPixMap(w->port);
    PixMapHandle back = GetGWorldPixMap(w->backing);
    // Copying the whole map record would overwrite the port's own colour table handle with the
    // backing's. It is kept here and put back after the copy.
    CTabHandle keep = (**own).pmTable;
    **own = **back;
    (**own).pmTable = keep;
    // The backing map was made with global bounds, so the copied bounds are replaced by ones that
    // start at 0,0. A content of 100, 50, 300, 450 becomes 0, 0, 200, 400.
    Rect portRect{0, 0, Height(w->content), Width(w->content)};
    (**own).bounds = portRect;
    SetPortBounds(w->port, &portRect);
    SetPortScreenOrigin(w->port, Point{w->content.top, w->content.left});
    // All of the content is visible to the port, because windows draw into their own pixels and
    // overlap is settled when the screen is put together.
    RgnHandle vis = NewRgn();
    RectRgn(vis, &portRect);
    SetPortVisibleRegion(w->port, vis);
    DisposeRgn(vis);
}

// The backing store follows the content rectangle. A move only places the port elsewhere on
// the screen; a new size makes new pixels (white), and what the old content showed stays at
// the same local position.
OSStatus Reback(WindowRef w, const Rect& newContent)
{
    // The move path needs existing pixels of the same size; a window being created has none and so
    // goes on to the allocation.
    if (w->backing && Width(newContent) == Width(w->content) && Height(newContent) == Height(w->content)) {
        // The port keeps its origin (SetOrigin); its map's top-left pixel is now here.
        w->content = newContent;
        SetPortScreenOrigin(w->port, Point{newContent.top, newContent.left});
        DisplayMoved();
        return noErr;
    }
    GWorldPtr fresh = nullptr;
    OSErr err = NewGWorld(&fresh, 32, &newContent, nullptr, nullptr, 0);
    // A null world without an error is reported as lack of memory. Nothing in the window has
    // changed yet, so after a failure it keeps its old pixels and bounds.
    if (err != noErr || !fresh)
        return err != noErr ? err : OSErr(memFullErr);
    PixMapHandle fm = GetGWorldPixMap(fresh);
    LockPixels(fm);
    {
        // New pixels take the content colour.
        PortSetter setter(fresh);
        // The erase uses the content's global rectangle because that is the coordinate system the
        // new world was created with.
        RGBBackColor(&w->contentColor);
        Rect all = newContent;
        EraseRect(&all);
    }
    if (w->backing) {
        PixMapHandle om = GetGWorldPixMap(w->backing);
        // Only the area common to both sizes is copied: going from 300 by 200 to 250 by 400 copies
        // 250 columns and 200 rows, and the rest keeps the content colour.
        SInt16 cw = std::min(Width(w->content), Width(newContent));
        SInt16 ch = std::min(Height(w->content), Height(newContent));
        auto* src = reinterpret_cast<UInt8*>(GetPixBaseAddr(om));
        auto* dst = reinterpret_cast<UInt8*>(GetPixBaseAddr(fm));
        SInt32 srb = GetPixRowBytes(om), drb = GetPixRowBytes(fm);
        // Copied row by row, as the two worlds can have different row lengths. Each pixel takes 4
        // bytes at depth 32.
        for (SInt16 y = 0; y < ch; ++y)
            std::memcpy(dst + SInt32(y) * drb, src + SInt32(y) * srb, size_t(std::max<SInt16>(cw, 0)) * 4);
        // Freed after its pixels were copied. The port still describes these pixels until
        // AttachPort runs below, so nothing may draw through it in between.
        DisposeGWorld(w->backing);
    }
    w->backing = fresh;
    w->content = newContent;
    AttachPort(w);
    DisplayChanged();
    return noErr;
}

// Decides how a class takes part in activation: independent windows can be active beside the main
// one, scope none is left out, and the rest compete for the single active place in
// ReconcileActivation.
WindowActivationScope DefaultScope(WindowClass c)
{
    switch (c) {
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass:
        return kWindowActivationScopeIndependent;
    case kHelpWindowClass:
    case kOverlayWindowClass:
        return kWindowActivationScopeNone;
    default:
        return kWindowActivationScopeAll;
    }
}

void SetActive(WindowRef w, bool active)
{
    // Without a change nothing is drawn or posted, so ReconcileActivation can run often without
    // repeating events.
    if (w->active == active)
        return;
    w->active = active;
    // The frame follows activation here, though HiliteWindow may set it apart afterwards.
    w->hilited = active;
    DrawWindowControls(w);  // controls show the window's state at once
    DisplayChanged();       // and the frame its hilite
    // The event is queued, not sent, so handlers hear of the change after the current call has
    // finished.
    PostWindowEvent(w, active ? kEventWindowActivated : kEventWindowDeactivated);
}

// The frontmost visible window of scope "all" is the active one; the others of that scope are not.
void ReconcileActivation()
{
    WindowRef front = nullptr;
    for (WindowRef w : WindowList()) {
        // Hidden windows and those that refuse activation are passed over, and the next one behind
        // is considered.
        if (w->visible && w->scope == kWindowActivationScopeAll && !(w->attributes & kWindowNoActivatesAttribute)) {
            front = w;
            break;
        }
    }
    // The others are switched off before the front window is switched on, so deactivation events
    // are queued ahead of the activation event. Windows of other scopes are not touched.
    for (WindowRef w : WindowList())
        if (w->scope == kWindowActivationScopeAll && w != front)
            SetActive(w, false);
    if (front)
        SetActive(front, true);
}

// Matches a window named as direct object, as in window events, or as window parameter, which
// ResolveTarget adds to mouse events. DisposeWindow uses it to clear the queue.
Boolean RefersToWindow(EventRef e, void* window)
{
    WindowRef w = nullptr;
    if (GetEventParameter(e, kEventParamDirectObject, typeWindowRef, nullptr, sizeof w, nullptr, &w) == noErr &&
        w == window)
        return true;
    w = nullptr;
    return GetEventParameter(e, kEventParamWindowRef, typeWindowRef, nullptr, sizeof w, nullptr, &w) == noErr &&
           w == window;
}

struct UpdateMatch {
    WindowRef window;
};
// Narrows RefersToWindow to update events, so BeginUpdate drops those and leaves other events of
// the window queued.
Boolean IsUpdateOf(EventRef e, void* data)
{
    return GetEventClass(e) == kEventClassWindow && GetEventKind(e) == kEventWindowUpdate && RefersToWindow(e, data);
}

void PostUpdateIfNeeded(WindowRef w)
{
    // Four reasons not to post: one is already pending, the window is hidden, nothing is invalid,
    // or the window wants no updates. The flag keeps repeated invalidation down to one queued
    // event until BeginUpdate clears it.
    if (w->updatePosted || !w->visible || EmptyRgn(w->updateRgn) || (w->attributes & kWindowNoUpdatesAttribute))
        return;
    w->updatePosted = true;
    PostWindowEvent(w, kEventWindowUpdate);
}

EventTargetRef ResolveTarget(EventRef e);
OSStatus StandardWindowHandler(EventHandlerCallRef next, EventRef e, void* data);
OSStatus BasicWindowHandler(EventHandlerCallRef next, EventRef e, void* data);

// Every window: a mouse-down in a window without the standard handler becomes the click event
// of its part, so handlers on the window see close, zoom and drag clicks; one nobody takes
// comes back as a classic mouse-down. Installed first, it lies below every other handler.
void InstallBasicHandler(WindowRef w)
{
    static const EventTypeSpec kTypes[] = {{kEventClassMouse, kEventMouseDown}};
    InstallEventHandler(w->target, BasicWindowHandler, std::size(kTypes), kTypes, w, &w->basicHandler);
}

void InstallStandardHandler(WindowRef w)
{
    // Runs both at creation and after attribute changes; the stored reference prevents a second
    // installation.
    if (w->standardHandler || !(w->attributes & kWindowStandardHandlerAttribute))
        return;
    static const EventTypeSpec kTypes[] = {
        {kEventClassMouse, kEventMouseDown},         {kEventClassKeyboard, kEventRawKeyDown},
        {kEventClassKeyboard, kEventRawKeyRepeat},   {kEventClassWindow, kEventWindowUpdate},
        {kEventClassWindow, kEventWindowClickDragRgn}, {kEventClassWindow, kEventWindowClickCloseRgn},
        {kEventClassWindow, kEventWindowClickContentRgn}, {kEventClassWindow, kEventWindowClickResizeRgn},
        {kEventClassWindow, kEventWindowClickZoomRgn}, {kEventClassWindow, kEventWindowClose},
    };
    InstallEventHandler(w->target, StandardWindowHandler, std::size(kTypes), kTypes, w,
                        &w->standardHandler);
}

RGBColor DefaultContentColor(WindowClass c)
{
    ThemeBrush brush = kThemeBrushDocumentWindowBackground;
    switch (c) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kSheetAlertWindowClass: brush = kThemeBrushAlertBackgroundActive; break;
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
    case kDrawerWindowClass:
    case kToolbarWindowClass: brush = kThemeBrushDialogBackgroundActive; break;
    case kFloatingWindowClass:
    case kUtilityWindowClass: brush = kThemeBrushUtilityWindowBackgroundActive; break;
    default: break;
    }
    // Starts as white, the colour that remains should the brush lookup leave it unset.
    RGBColor color{0xFFFF, 0xFFFF, 0xFFFF};
    GetThemeBrushAsColor(brush, 32, true, &color);
    return color;
}

// Builds a window in stages: record, port and region, pixels, event target, lists, handlers.
// Nothing is registered until the steps that can fail have passed, so the error paths just free
// what was made. The window starts hidden, in front of its class's layer.
OSStatus MakeWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                    WindowRef* outWindow)
{
    if (!outWindow || !contentBounds)
        return paramErr;
    *outWindow = nullptr;
    if (!IsKnownClass(windowClass))
        return errUnrecognizedWindowClass;
    // An empty rectangle is allowed; one with its edges reversed is not.
    if (contentBounds->right < contentBounds->left || contentBounds->bottom < contentBounds->top)
        return paramErr;
    auto* w = new OpaqueWindowPtr;
    w->windowClass = windowClass;
    w->attributes = attributes;
    w->scope = DefaultScope(windowClass);
    w->contentColor = DefaultContentColor(windowClass);
    w->port = CreateNewPort();
    w->updateRgn = NewRgn();
    if (!w->port || !w->updateRgn) {
        if (w->port)
            DisposePort(w->port);
        delete w;
        return memFullErr;
    }
    // With no backing yet, this allocates the pixels and attaches the port to them.
    if (OSStatus err = Reback(w, *contentBounds); err != noErr) {
        DisposePort(w->port);
        DisposeRgn(w->updateRgn);
        delete w;
        return err;
    }
    {
        // Erasing in the window's port later gives the content colour as well.
        PortSetter setter(w->port);
        RGBBackColor(&w->contentColor);
    }
    // The target must exist before the handlers below are installed on it.
    w->target = platform::events::NewEventTargetForObject(platform::events::TargetKind::window, w);
    Live().push_back(w);
    AddWindowToGroup(w, StandardGroup(windowClass), true);
    InstallBasicHandler(w);
    InstallStandardHandler(w);
    // These hooks serve all windows, so setting them again for each new one changes nothing.
    platform::events::SetEventTargetResolver(ResolveTarget);
    // GetMouse answers in the current port's coordinates.
    platform::events::SetGlobalToLocalProc([](Point* p) { GlobalToLocal(p); });
    *outWindow = w;
    return noErr;
}

// Window procIDs onto classes and attributes.
void ClassForProc(SInt16 procID, Boolean goAway, WindowClass* c, WindowAttributes* a)
{
    // The low four bits are the variant and the rest the base: 1032 splits into base 1024 and
    // variant 8.
    SInt16 variant = SInt16(procID & 0x0F);
    SInt16 base = SInt16(procID & ~0x0F);
    *a = goAway ? WindowAttributes(kWindowCloseBoxAttribute) : 0u;
    if (procID >= 1984 && procID <= 1999) {  // floating windows
        *c = kFloatingWindowClass;
        // For example, 1986 has variant 2 and gets a resizable floating window, while 1984 has
        // variant 0 and does not.
        if (variant & 0x2)
            *a |= kWindowResizableAttribute;
        return;
    }
    // Any other base falls through to a document window with a close box at most.
    if (base == 1024 || base == 0) {
        switch (variant) {
        // The dialog variants drop the close box even when the caller asked for one; the document
        // variants keep it.
        case dBoxProc: *c = kModalWindowClass; *a = 0; return;
        case plainDBox: *c = kPlainWindowClass; *a = 0; return;
        case altDBoxProc: *c = kPlainWindowClass; *a = 0; return;
        case movableDBoxProc: *c = kMovableModalWindowClass; *a &= ~kWindowCloseBoxAttribute; return;
        case noGrowDocProc: *c = kDocumentWindowClass; return;
        case zoomDocProc: *c = kDocumentWindowClass; *a |= kWindowResizableAttribute | kWindowFullZoomAttribute; return;
        case zoomNoGrow: *c = kDocumentWindowClass; *a |= kWindowFullZoomAttribute; return;
        default: *c = kDocumentWindowClass; *a |= kWindowResizableAttribute; return;
        }
    }
    *c = kDocumentWindowClass;
}

}  // namespace

bool IsWindow(WindowRef w)
{
    if (!w)
        return false;
    auto& live = Live();
    // A pointer search that never reads through w, so null and already disposed windows are
    // answered with false. Most calls below rely on it as their first check.
    return std::find(live.begin(), live.end(), w) != live.end();
}

// The same sixteen classes as in kLayerOrder. A class added here needs a layer there as well, or
// StandardGroup gives null and MakeWindow has no group to put the window in.
bool IsKnownClass(WindowClass c)
{
    switch (c) {
    case kAlertWindowClass: case kMovableAlertWindowClass: case kModalWindowClass:
    case kMovableModalWindowClass: case kFloatingWindowClass: case kDocumentWindowClass:
    case kUtilityWindowClass: case kHelpWindowClass: case kSheetWindowClass: case kToolbarWindowClass:
    case kPlainWindowClass: case kOverlayWindowClass: case kSheetAlertWindowClass:
    case kAltPlainWindowClass: case kSimpleWindowClass: case kDrawerWindowClass:
        return true;
    default:
        return false;
    }
}

void PostWindowEvent(WindowRef w, UInt32 kind)
{
    EventRef e = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), kEventAttributeNone, &e) != noErr)
        return;
    SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    // Names the window's own target in the event, so it need not be found by mouse position or
    // keyboard focus.
    SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof w->target, &w->target);
    PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
    // The queue holds its own reference; this gives up the creator's.
    ReleaseEvent(e);
}

namespace {

// Finds the target for events that do not name one: mouse events go to the window under the point,
// keys to the active window, and all others get none.
EventTargetRef ResolveTarget(EventRef e)
{
    if (GetEventClass(e) == kEventClassMouse) {
        Point where{};
        if (GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) != noErr)
            return nullptr;
        WindowRef w = nullptr;
        FindWindow(where, &w);
        // Over the menu bar or the desktop there is no window and therefore no target.
        if (!w)
            return nullptr;
        // Records the window in the event, which lets DisposeWindow recognise it through
        // RefersToWindow.
        SetEventParameter(e, kEventParamWindowRef, typeWindowRef, sizeof w, &w);
        return w->target;
    }
    if (GetEventClass(e) == kEventClassKeyboard) {
        // Needs scope "all", so an active floating window does not take the keys away from the
        // document window.
        for (WindowRef w : WindowList())
            if (w->visible && w->active && w->scope == kWindowActivationScopeAll)
                return w->target;
    }
    return nullptr;
}

OSStatus SendWindowClick(WindowRef w, UInt32 kind, EventRef mouse);

// The click event of a window part, 0 for parts that have none.
UInt32 ClickKindOfPart(WindowPartCode part)
{
    switch (part) {
    case inDrag: return kEventWindowClickDragRgn;
    case inGoAway: return kEventWindowClickCloseRgn;
    case inZoomIn:
    case inZoomOut: return kEventWindowClickZoomRgn;
    case inGrow: return kEventWindowClickResizeRgn;
    case inCollapseBox: return kEventWindowClickCollapseRgn;
    case inProxyIcon: return kEventWindowClickProxyIconRgn;
    case inContent: return kEventWindowClickContentRgn;
    case inStructure: return kEventWindowClickStructureRgn;
    default: return 0;
    }
}

OSStatus BasicWindowHandler(EventHandlerCallRef, EventRef e, void* data)
{
    auto* w = static_cast<WindowRef>(data);
    // Windows with the standard handler get their click events from that one; acting here too
    // would send them twice.
    if (!IsWindow(w) || (w->attributes & kWindowStandardHandlerAttribute))
        return eventNotHandledErr;
    Point where{};
    GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    WindowRef hit = nullptr;
    const UInt32 kind = ClickKindOfPart(FindWindow(where, &hit));
    // The window is hit-tested afresh, and a point that now belongs to another window is declined.
    if (hit != w || kind == 0)
        return eventNotHandledErr;
    return SendWindowClick(w, kind, e);
}

// Wraps a mouse-down in a window click event and sends it at once. The original event, place and
// modifiers travel with it, and the handler's result is returned, so a click nobody takes leaves
// the mouse-down unhandled.
OSStatus SendWindowClick(WindowRef w, UInt32 kind, EventRef mouse)
{
    EventRef e = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), 0, &e);
    SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    SetEventParameter(e, kEventParamEventRef, typeEventRef, sizeof mouse, &mouse);
    Point where{};
    GetEventParameter(mouse, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    UInt32 modifiers = 0;
    if (GetEventParameter(mouse, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers) ==
        noErr)
        SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    OSStatus result = SendEventToEventTarget(e, w->target);
    ReleaseEvent(e);
    return result;
}

OSStatus StandardWindowHandler(EventHandlerCallRef next, EventRef e, void* data)
{
    auto* w = static_cast<WindowRef>(data);
    // Handlers further down the chain get the event first; the standard behaviour applies to what
    // they decline.
    OSStatus result = CallNextEventHandler(next, e);
    // The handler just called may have disposed the window, so it is checked again before any use.
    if (result != eventNotHandledErr || !IsWindow(w))
        return result;
    Point where{};
    GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    UInt32 cls = GetEventClass(e), kind = GetEventKind(e);
    if (cls == kEventClassMouse) {
        WindowRef hit = nullptr;
        WindowPartCode part = FindWindow(where, &hit);
        // As in the basic handler, the event is declined when the point lies in another window.
        if (hit != w)
            return eventNotHandledErr;
        switch (part) {
        case inDrag: return SendWindowClick(w, kEventWindowClickDragRgn, e);
        case inGoAway: return SendWindowClick(w, kEventWindowClickCloseRgn, e);
        case inGrow: return SendWindowClick(w, kEventWindowClickResizeRgn, e);
        case inZoomIn:
        case inZoomOut: return SendWindowClick(w, kEventWindowClickZoomRgn, e);
        case inContent:
            // Windows of scope none never become active, so their clicks go straight through
            // instead of being used up on selection.
            if (!w->active && w->scope != kWindowActivationScopeNone) {
                SelectWindow(w);
                return noErr;  // the first click only brings the window forward
            }
            return SendWindowClick(w, kEventWindowClickContentRgn, e);
        default: return eventNotHandledErr;
        }
    }
    if (cls == kEventClassKeyboard) {
        ControlRef focus = nullptr;
        // Without a focused control the key stays unhandled and others may take it.
        if (GetKeyboardFocus(w, &focus) != noErr || !focus)
            return eventNotHandledErr;
        UInt8 ch = 0;
        UInt32 code = 0, mods = 0;
        GetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &ch);
        GetEventParameter(e, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &code);
        GetEventParameter(e, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &mods);
        HandleControlKey(focus, SInt16(code), SInt16(ch), EventModifiers(mods));
        // Once a control has the focus the key counts as taken, whatever the control did with it.
        return noErr;
    }
    if (cls != kEventClassWindow)
        return eventNotHandledErr;
    switch (kind) {
    case kEventWindowUpdate: {
        // Drawing is bracketed by BeginUpdate and EndUpdate, which limit it to the invalid area
        // and then restore the port.
        BeginUpdate(w);
        EventRef draw = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kEventWindowDrawContent, GetCurrentEventTime(), 0, &draw);
        SetEventParameter(draw, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
        {
            PortSetter setter(w->port);
            // A handler that takes the draw event is responsible for the whole content, controls
            // included; they are drawn here only when nobody took it.
            if (SendEventToEventTarget(draw, w->target) == eventNotHandledErr)
                DrawControls(w);
        }
        ReleaseEvent(draw);
        EndUpdate(w);
        return noErr;
    }
    case kEventWindowClickDragRgn: {
        Rect limit = ScreenRect();
        DragWindow(w, where, &limit);
        return noErr;
    }
    case kEventWindowClickCloseRgn:
        // Closing is sent as an event of its own, so a handler can take it and keep the window
        // open. If none does, it returns to this function and the close case below disposes the
        // window.
        if (TrackGoAway(w, where)) {
            EventRef close = nullptr;
            CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, GetCurrentEventTime(), 0, &close);
            SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
            SendEventToEventTarget(close, w->target);
            // The window may be gone by now, so from here on only the event is touched.
            ReleaseEvent(close);
        }
        return noErr;
    case kEventWindowClickResizeRgn: {
        Rect newContent{};
        ResizeWindow(w, where, nullptr, &newContent);
        return noErr;
    }
    case kEventWindowClickZoomRgn:
        // Acts if the mouse is released inside the zoom box. A window already at its standard size
        // goes back to the user's, any other goes to the standard size.
        if (TrackBox(w, where, inZoomOut))
            ZoomWindow(w, IsWindowInStandardState(w, nullptr, nullptr) ? inZoomIn : inZoomOut, false);
        return noErr;
    case kEventWindowClickContentRgn: {
        // GlobalToLocal converts for the current port, so the window's port has to be set before
        // the point is converted.
        PortSetter setter(w->port);
        Point local = where;
        GlobalToLocal(&local);
        ControlPartCode part = kControlNoPart;
        ControlRef c = FindControlUnderMouse(local, w, &part);
        // A click on bare content stays unhandled and travels back as the mouse-down's result,
        // leaving it to the application.
        if (!c)
            return eventNotHandledErr;
        UInt32 mods = 0;
        GetEventParameter(e, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &mods);
        // The value -1 asks for the control's own action procedure while the mouse is held.
        HandleControlClick(c, local, EventModifiers(mods), reinterpret_cast<ControlActionUPP>(-1));
        return noErr;
    }
    case kEventWindowClose:
        DisposeWindow(w);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

}  // namespace
}  // namespace ui

using namespace ui;

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow)
{
    return MakeWindow(windowClass, attributes, contentBounds, outWindow);
}

WindowRef NewCWindow(void*, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowRef behind, Boolean goAwayFlag, SInt32 refCon)
{
    WindowClass c;
    WindowAttributes a;
    // Old-style windows do not get the standard handler attribute, so their events are left to the
    // application.
    ClassForProc(procID, goAwayFlag, &c, &a);
    WindowRef w = nullptr;
    if (MakeWindow(c, a, boundsRect, &w) != noErr)
        return nullptr;
    if (title)
        SetWTitle(w, title);
    w->refCon = refCon;
    // Behind (WindowRef)-1 means in front; null, at the back of the layer.
    if (behind != reinterpret_cast<WindowRef>(-1))
        MoveWindowBehind(w, IsWindow(behind) ? behind : nullptr);
    // Shown last, when title, reference value and order are set, so the first activation sees the
    // finished window.
    if (visible)
        ShowWindow(w);
    return w;
}

WindowRef NewWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                    WindowRef behind, Boolean goAwayFlag, SInt32 refCon)
{
    return NewCWindow(storage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon);
}

// Reads a window template field by field: 18 fixed bytes, a Pascal title, then an optional
// position word on an even offset. The output stays untouched on failure.
bool platform::ui::GetWindowTemplate(SInt16 windowID, WindowTemplate& out)
{
    Handle h = GetResource('WIND', windowID);
    if (!h || !*h)
        return false;
    Size size = GetHandleSize(h);
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    // Resource data is big-endian, so words are put together byte by byte whatever the machine's
    // order.
    auto be16 = [&](Size at) { return SInt16((p[at] << 8) | p[at + 1]); };
    // The first test must come first: the title length at byte 18 can be read only when 19 bytes
    // exist. The second makes sure the title fits.
    if (size < 19 || size < 19 + Size(p[18])) {
        ReleaseResource(h);
        return false;
    }
    out.bounds = Rect{be16(0), be16(2), be16(4), be16(6)};
    out.procID = be16(8);
    out.visible = be16(10) != 0;
    out.goAway = be16(12) != 0;
    out.refCon = SInt32((UInt32(p[14]) << 24) | (UInt32(p[15]) << 16) | (UInt32(p[16]) << 8) | p[17]);
    std::memcpy(out.title, p + 18, size_t(p[18]) + 1);
    Size posAt = 19 + p[18];
    // Rounds up to an even offset: a title of 4 ends at 23 and the word is at 24, a title of 5
    // ends at 24 and needs no padding.
    posAt += posAt & 1;
    // Templates without the trailing word get 0, which GetNewCWindow takes as no automatic
    // placement.
    out.position = size >= posAt + 2 ? UInt16(be16(posAt)) : 0;
    ReleaseResource(h);
    return true;
}

WindowRef GetNewCWindow(SInt16 windowID, void* storage, WindowRef behind)
{
    platform::ui::WindowTemplate wind;
    if (!platform::ui::GetWindowTemplate(windowID, wind))
        return nullptr;
    // Made hidden whatever the template says, so that it can be placed before it is first seen.
    WindowRef w = NewCWindow(storage, &wind.bounds, wind.title, false, wind.procID, behind, wind.goAway, wind.refCon);
    if (w && wind.position)
        RepositionWindow(w, nullptr, wind.position);
    if (w && wind.visible)
        ShowWindow(w);
    return w;
}

OSStatus CreateWindowFromResource(SInt16 resID, WindowRef* outWindow)
{
    if (!outWindow)
        return paramErr;
    *outWindow = GetNewCWindow(resID, nullptr, reinterpret_cast<WindowRef>(-1));
    // Any failure is reported as resNotFound, even when the template was found but the window
    // could not be made.
    return *outWindow ? OSStatus(noErr) : OSStatus(resNotFound);
}

namespace {
// The floating windows HideFloatingWindows hid, and whether they are hidden.
struct FloatersState {
    bool hidden = false;
    std::vector<WindowRef> windows;
};
FloatersState& Floaters()
{
    static FloatersState state;
    return state;
}
}  // namespace

OSStatus HideFloatingWindows()
{
    FloatersState& f = Floaters();
    f.hidden = true;
    for (WindowRef w : WindowList())
        if (w->windowClass == kFloatingWindowClass && w->visible) {
            // Only windows visible now are remembered, so those the application had hidden itself
            // stay hidden later.
            f.windows.push_back(w);
            HideWindow(w);
        }
    return noErr;
}

OSStatus ShowFloatingWindows()
{
    FloatersState& f = Floaters();
    f.hidden = false;
    std::vector<WindowRef> hidden;
    // Takes the list over before showing anything: the shared one is empty for the next hiding and
    // cannot change under this loop.
    hidden.swap(f.windows);
    for (WindowRef w : hidden)
        if (IsWindow(w))
            ShowWindow(w);
    return noErr;
}

Boolean AreFloatingWindowsVisible()
{
    // Reports the state set by the last hide or show call, without looking at the windows
    // themselves.
    return !Floaters().hidden;
}

static void ForgetHiddenFloater(WindowRef w)
{
    // Keeps a disposed window's pointer from lingering in the list, where a new window at the same
    // address would be mistaken for it.
    auto& windows = Floaters().windows;
    windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
}

// Takes a window apart from the outside in: controls and help, queued events, lists, handlers and
// target, then port, pixels and regions. Calling it with null or an already disposed window does
// nothing.
void DisposeWindow(WindowRef w)
{
    if (!IsWindow(w))
        return;
    // Remembered because the flag is cleared next; the end of the function needs it to choose a
    // successor.
    bool wasActive = w->active;
    w->visible = false;
    w->active = false;
    DisposeControlsOfWindow(w);
    ForgetHelpContent(w);
    // Queued events carry the bare window pointer and would otherwise be delivered after it is
    // freed.
    FlushSpecificEventsFromQueue(GetMainEventQueue(), RefersToWindow, w);
    RemoveWindowFromGroup(w);
    ForgetHiddenFloater(w);
    auto& live = Live();
    // From here on IsWindow answers false for this window.
    live.erase(std::remove(live.begin(), live.end(), w), live.end());
    if (w->standardHandler)
        RemoveEventHandler(w->standardHandler);
    if (w->basicHandler)
        RemoveEventHandler(w->basicHandler);
    platform::events::DisposeEventTargetForObject(w->target);
    GrafPtr current = nullptr;
    GetPort(&current);
    // The port must not stay current once it is disposed.
    if (current == w->port)
        SetPort(nullptr);
    DisposePort(w->port);
    DisposeGWorld(w->backing);
    DisposeRgn(w->updateRgn);
    // Exists only if the window went through BeginUpdate.
    if (w->savedVis)
        DisposeRgn(w->savedVis);
    w->magic = 0;
    delete w;
    // Runs after the window has left the lists, so it cannot be chosen again. The disposed window
    // itself gets no deactivation event.
    if (wasActive)
        ReconcileActivation();
}

Boolean IsValidWindowPtr(WindowRef w) { return IsWindow(w); }

OSStatus GetWindowClass(WindowRef w, WindowClass* outClass)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!outClass)
        return paramErr;
    *outClass = w->windowClass;
    return noErr;
}

OSStatus HIWindowChangeClass(WindowRef w, WindowClass newClass)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!IsKnownClass(newClass))
        return errUnrecognizedWindowClass;
    if (newClass == w->windowClass)
        return noErr;
    // A window in its class's standard group moves to the new class's group; one the
    // application put in its own group stays there.
    WindowGroupRef old = StandardGroup(w->windowClass);
    w->windowClass = newClass;
    w->scope = DefaultScope(newClass);
    if (w->group == old) {
        RemoveWindowFromGroup(w);
        AddWindowToGroup(w, StandardGroup(newClass), true);
    }
    // The content rectangle is the same, so this just refreshes the port's place while the frame
    // changes around it: from a floating to a document window, the structure grows upwards.
    Rect content = w->content;
    Reback(w, content);
    // The new class can bring another scope or layer, and either may change which window is
    // active.
    ReconcileActivation();
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef w, WindowAttributes* outAttributes)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!outAttributes)
        return paramErr;
    *outAttributes = w->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef w, WindowAttributes setThese, WindowAttributes clearThese)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (setThese & clearThese)
        return paramErr;
    w->attributes = (w->attributes | setThese) & ~clearThese;
    // Lets the standard handler attribute take effect when it is added after creation.
    InstallStandardHandler(w);
    return noErr;
}

SInt16 GetWindowKind(WindowRef w) { return IsWindow(w) ? w->kind : 0; }
void SetWindowKind(WindowRef w, SInt16 kind)
{
    if (IsWindow(w))
        w->kind = kind;
}

void SetWTitle(WindowRef w, ConstStr255Param title)
{
    if (!IsWindow(w))
        return;
    CopyPascalString(w->title, sizeof w->title, title);
    DisplayChanged();
}

void GetWTitle(WindowRef w, Str255 title)
{
    if (!title)
        return;
    // Cleared first, so an invalid window gives an empty title, not leftover bytes.
    title[0] = 0;
    if (IsWindow(w))
        CopyPascalString(title, 256, w->title);
}

OSStatus SetWindowTitleWithCFString(WindowRef w, const void* title)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    Str255 p{};
    // A null title clears the window's title. Text that cannot be converted to Mac Roman is an
    // error and leaves the old title in place.
    if (title && !CFStringGetPascalString(static_cast<CFStringRef>(title), p, 256, kCFStringEncodingMacRoman))
        return paramErr;
    CopyPascalString(w->title, sizeof w->title, p);
    DisplayChanged();
    return noErr;
}

OSStatus SetWindowContentColor(WindowRef w, const RGBColor* color)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!color)
        return paramErr;
    w->contentColor = *color;
    PortSetter setter(w->port);
    // Affects later erasing; pixels already drawn keep their colour until the content is drawn
    // again.
    RGBBackColor(color);
    return noErr;
}

OSStatus GetWindowContentColor(WindowRef w, RGBColor* color)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!color)
        return paramErr;
    *color = w->contentColor;
    return noErr;
}

OSStatus SetThemeWindowBackground(WindowRef w, SInt16 brush, Boolean update)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    RGBColor color{};
    if (OSStatus err = GetThemeBrushAsColor(ThemeBrush(brush), 32, true, &color); err != noErr)
        return err;
    SetWindowContentColor(w, &color);
    // On request the whole content is invalidated, so the new background appears with the next
    // update.
    if (update) {
        Rect all{0, 0, Height(w->content), Width(w->content)};
        PortSetter setter(w->port);
        InvalWindowRect(w, &all);
    }
    return noErr;
}

SInt32 GetWRefCon(WindowRef w) { return IsWindow(w) ? w->refCon : 0; }
void SetWRefCon(WindowRef w, SInt32 refCon)
{
    if (IsWindow(w))
        w->refCon = refCon;
}

WindowRef GetWindowList()
{
    auto list = WindowList();
    // Includes hidden windows, unlike FrontWindow.
    return list.empty() ? nullptr : list.front();
}

WindowRef GetNextWindow(WindowRef w)
{
    if (!IsWindow(w))
        return nullptr;
    auto list = WindowList();
    auto it = std::find(list.begin(), list.end(), w);
    // Null for the last window as well as for one not in the list.
    return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
}

WindowRef FrontWindow()
{
    for (WindowRef w : WindowList())
        if (w->visible)
            return w;
    return nullptr;
}

WindowRef FrontNonFloatingWindow()
{
    for (WindowRef w : WindowList()) {
        if (!w->visible)
            continue;
        // Classes that float above the documents are skipped, so a visible palette does not count
        // as the front window.
        switch (w->windowClass) {
        case kFloatingWindowClass: case kUtilityWindowClass: case kHelpWindowClass:
        case kToolbarWindowClass: case kOverlayWindowClass:
            continue;
        default:
            return w;
        }
    }
    return nullptr;
}

WindowRef GetFrontWindowOfClass(WindowClass c, Boolean mustBeVisible)
{
    // kAllWindowClasses matches any class, and hidden windows count unless the caller asks for
    // visible ones.
    for (WindowRef w : WindowList())
        if ((c == kAllWindowClasses || w->windowClass == c) && (!mustBeVisible || w->visible))
            return w;
    return nullptr;
}

WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass c, Boolean mustBeVisible)
{
    auto list = WindowList();
    auto it = std::find(list.begin(), list.end(), inWindow);
    // An unknown or null starting window ends the search here, so no separate IsWindow check is
    // needed.
    if (it == list.end())
        return nullptr;
    for (++it; it != list.end(); ++it)
        if ((c == kAllWindowClasses || (*it)->windowClass == c) && (!mustBeVisible || (*it)->visible))
            return *it;
    return nullptr;
}

void ShowWindow(WindowRef w)
{
    if (!IsWindow(w) || w->visible)
        return;
    w->visible = true;
    Rect all{0, 0, Height(w->content), Width(w->content)};
    // Must follow the visible flag: PostUpdateIfNeeded ignores hidden windows, so invalidating
    // earlier would queue no update.
    InvalWindowRect(w, &all);
    DisplayChanged();
    PostWindowEvent(w, kEventWindowShown);
    // The newly shown window takes over activation only if it is now the frontmost candidate.
    ReconcileActivation();
}

void HideWindow(WindowRef w)
{
    if (!IsWindow(w) || !w->visible)
        return;
    w->visible = false;
    DisplayChanged();
    // Windows outside scope "all" are deactivated alone, before the hidden event; no other window
    // takes their place.
    if (w->active && w->scope != kWindowActivationScopeAll)
        SetActive(w, false);
    PostWindowEvent(w, kEventWindowHidden);
    if (w->scope == kWindowActivationScopeAll) {
        // Here the deactivation follows the hidden event, and then the next visible window of the
        // scope becomes active.
        SetActive(w, false);
        ReconcileActivation();
    }
}

void ShowHide(WindowRef w, Boolean showFlag)
{
    showFlag ? ShowWindow(w) : HideWindow(w);
}

Boolean IsWindowVisible(WindowRef w) { return IsWindow(w) && w->visible; }

void SelectWindow(WindowRef w)
{
    if (!IsWindow(w))
        return;
    // Raised even while hidden, so it has its place in front when it is shown later; activation is
    // left for visible windows.
    MoveWindowToFront(w);
    if (!w->visible || (w->attributes & kWindowNoActivatesAttribute))
        return;
    // An independent window becomes active without switching any other off, and one of scope none
    // is only raised.
    if (w->scope == kWindowActivationScopeAll)
        ReconcileActivation();
    else if (w->scope == kWindowActivationScopeIndependent)
        SetActive(w, true);
}

void BringToFront(WindowRef w)
{
    // Changes the order alone; SelectWindow is the call that also activates.
    if (IsWindow(w))
        MoveWindowToFront(w);
}

void SendBehind(WindowRef w, WindowRef behindWindow)
{
    if (!IsWindow(w))
        return;
    // Null or a stale reference sends the window to the back of its group, never out of it.
    MoveWindowBehind(w, IsWindow(behindWindow) ? behindWindow : nullptr);
    if (w->scope == kWindowActivationScopeAll)
        ReconcileActivation();
}

OSStatus ActivateWindow(WindowRef w, Boolean activate)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    // Sets the state directly, regardless of order. For scope "all" it lasts until the next
    // ReconcileActivation, which goes by the front window again.
    SetActive(w, activate != 0);
    return noErr;
}

Boolean IsWindowActive(WindowRef w) { return IsWindow(w) && w->active; }
Boolean IsWindowHilited(WindowRef w) { return IsWindow(w) && w->hilited; }
void HiliteWindow(WindowRef w, Boolean fHilite)
{
    if (!IsWindow(w) || w->hilited == (fHilite != 0))
        return;
    // Changes the look of the frame without activating the window or posting an event.
    w->hilited = fHilite != 0;
    DisplayChanged();
}

OSStatus SetWindowActivationScope(WindowRef w, WindowActivationScope scope)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    // Relies on "all" being the highest scope value.
    if (scope > kWindowActivationScopeAll)
        return paramErr;
    // Takes effect when activation is next worked out; nothing is activated or deactivated here.
    w->scope = scope;
    return noErr;
}

OSStatus GetWindowActivationScope(WindowRef w, WindowActivationScope* scope)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!scope)
        return paramErr;
    *scope = w->scope;
    return noErr;
}

OSStatus GetWindowBounds(WindowRef w, WindowRegionCode regionCode, Rect* globalBounds)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!globalBounds)
        return paramErr;
    switch (regionCode) {
    case kWindowStructureRgn: *globalBounds = StructureBounds(w); return noErr;
    case kWindowContentRgn:
    case kWindowGlobalPortRgn: *globalBounds = w->content; return noErr;
    // The drag region is the whole title bar, its buttons included. Parts the window lacks give an
    // empty rectangle and noErr.
    case kWindowTitleBarRgn:
    case kWindowDragRgn: *globalBounds = TitleBarBounds(w); return noErr;
    case kWindowCloseBoxRgn: *globalBounds = CloseBoxBounds(w); return noErr;
    case kWindowZoomBoxRgn: *globalBounds = ZoomBoxBounds(w); return noErr;
    case kWindowCollapseBoxRgn: *globalBounds = CollapseBoxBounds(w); return noErr;
    case kWindowGrowRgn: *globalBounds = GrowBoxBounds(w); return noErr;
    case kWindowUpdateRgn: {
        GetRegionBounds(w->updateRgn, globalBounds);
        // The update region is kept in local coordinates, so the content's corner is added to make
        // it global.
        OffsetRect(globalBounds, w->content.left, w->content.top);
        return noErr;
    }
    default:
        return paramErr;
    }
}

// The one place where geometry changes for moves, sizes and zooms. It turns the request into a
// content rectangle, lets Reback move or rebuild the pixels, invalidates what is newly uncovered
// and posts the change event.
OSStatus SetWindowBounds(WindowRef w, WindowRegionCode regionCode, const Rect* globalBounds)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!globalBounds || globalBounds->right < globalBounds->left || globalBounds->bottom < globalBounds->top)
        return paramErr;
    Rect content = *globalBounds;
    if (regionCode == kWindowStructureRgn) {
        FrameInsets in = Insets(w->windowClass);
        // Takes the frame off: for a floating window, a structure of 84, 99, 301, 401 becomes the
        // content 100, 100, 300, 400.
        content = {SInt16(content.top + in.top), SInt16(content.left + in.left),
                   SInt16(content.bottom - in.bottom), SInt16(content.right - in.right)};
        // The requested structure is too small to hold even the frame.
        if (content.right < content.left || content.bottom < content.top)
            return paramErr;
    } else if (regionCode != kWindowContentRgn && regionCode != kWindowGlobalPortRgn) {
        return paramErr;
    }
    // Compared, and the old rectangle kept, before Reback replaces the content.
    bool resized = Width(content) != Width(w->content) || Height(content) != Height(w->content);
    Rect old = w->content;
    if (OSStatus err = Reback(w, content); err != noErr)
        return err;
    if (resized) {
        Rect all{0, 0, Height(content), Width(content)};
        RgnHandle fresh = NewRgn();
        RectRgn(fresh, &all);
        Rect kept{0, 0, Height(old), Width(old)};
        RgnHandle keptRgn = NewRgn();
        RectRgn(keptRgn, &kept);
        // Leaves the new area minus the old: widening from 300 to 350 invalidates the strip from
        // 300 to 350, while shrinking invalidates nothing. The old part was copied and needs no
        // redrawing.
        DiffRgn(fresh, keptRgn, fresh);
        InvalWindowRgn(w, fresh);
        DisposeRgn(fresh);
        DisposeRgn(keptRgn);
    }
    // Posted for a move as well as a resize, and even when the rectangle did not change.
    PostWindowEvent(w, kEventWindowBoundsChanged);
    return noErr;
}

OSStatus GetWindowRegion(WindowRef w, WindowRegionCode code, RgnHandle ioWinRgn)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!ioWinRgn)
        return paramErr;
    // Gives the real shape of the update area, where GetWindowBounds gives just its enclosing
    // rectangle.
    if (code == kWindowUpdateRgn) {
        CopyRgn(w->updateRgn, ioWinRgn);
        OffsetRgn(ioWinRgn, w->content.left, w->content.top);
        return noErr;
    }
    Rect r{};
    // Treated as fully opaque, so the opaque region is the structure.
    if (code == kWindowOpaqueRgn)
        code = kWindowStructureRgn;
    if (OSStatus err = GetWindowBounds(w, code, &r); err != noErr)
        return err;
    RectRgn(ioWinRgn, &r);
    return noErr;
}

Rect* GetWindowPortBounds(WindowRef w, Rect* bounds)
{
    if (!bounds)
        return nullptr;
    *bounds = Rect{};
    if (IsWindow(w))
        GetPortBounds(w->port, bounds);
    return bounds;
}

void MoveWindow(WindowRef w, SInt16 hGlobal, SInt16 vGlobal, Boolean front)
{
    if (!IsWindow(w))
        return;
    Rect r = w->content;
    // The position is that of the content's top left, not the frame's; MoveWindowStructure is the
    // one that places the frame.
    OffsetRect(&r, SInt16(hGlobal - r.left), SInt16(vGlobal - r.top));
    SetWindowBounds(w, kWindowContentRgn, &r);
    if (front)
        SelectWindow(w);
}

OSStatus MoveWindowStructure(WindowRef w, SInt16 hGlobal, SInt16 vGlobal)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    Rect s = StructureBounds(w);
    Rect r = w->content;
    // Shifts the content by the distance the frame has to travel, so both move together: a
    // structure at left 99 sent to 109 moves the content by 10.
    OffsetRect(&r, SInt16(hGlobal - s.left), SInt16(vGlobal - s.top));
    return SetWindowBounds(w, kWindowContentRgn, &r);
}

void SizeWindow(WindowRef w, SInt16 width, SInt16 height, Boolean)
{
    // Negative sizes are ignored; 0 is allowed. The top left corner stays where it is.
    if (!IsWindow(w) || width < 0 || height < 0)
        return;
    Rect r{w->content.top, w->content.left, SInt16(w->content.top + height), SInt16(w->content.left + width)};
    SetWindowBounds(w, kWindowContentRgn, &r);
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect)
{
    if (!outAvailableRect)
        return paramErr;
    GDHandle device = inDevice ? inDevice : GetMainDevice();
    // Only the main device is known; null stands for it and any other is an error.
    if (device != GetMainDevice())
        return paramErr;
    *outAvailableRect = (**device).gdRect;
    outAvailableRect->top = SInt16(outAvailableRect->top + GetMBarHeight());  // the menu bar
    return noErr;
}

OSStatus GetWindowGreatestAreaDevice(WindowRef w, WindowRegionCode, GDHandle* outDevice, Rect* outRect)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    // With one screen the answer does not depend on where the window lies. Either output may be
    // null.
    if (outDevice)
        *outDevice = GetMainDevice();
    if (outRect)
        *outRect = ScreenRect();
    return noErr;
}

// Places a window by method: the high bit picks the parent over the screen as the frame of
// reference, and the bits under 0x3800 pick the placement in it. Sizes are those of the structure,
// so the frame is counted.
OSStatus RepositionWindow(WindowRef w, WindowRef parent, WindowPositionMethod method)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    Rect avail{};
    GetAvailableWindowPositioningBounds(nullptr, &avail);
    Rect around = avail;
    UInt16 m = UInt16(method);
    // Without a valid parent the placement falls back to the screen area below the menu bar.
    bool onParent = (m & 0x8000) != 0 && IsWindow(parent);
    if (onParent)
        around = StructureBounds(parent);
    Rect s = StructureBounds(w);
    SInt16 sw = Width(s), sh = Height(s);
    // Centred in all but the staggered case: a 400-pixel window in 1024 starts 312 from the left.
    SInt16 left = SInt16(around.left + (Width(around) - sw) / 2);
    SInt16 top;
    switch (m & 0x3800) {
    case 0x2800: top = SInt16(around.top + (Height(around) - sh) / 2); break;        // centred
    // Leaves a third of the spare height above: a window of 300 in an area of 600 starts 100 down.
    case 0x3000: top = SInt16(around.top + (Height(around) - sh) / 3); break;        // alert position
    case 0x3800: {                                                                   // staggered
        left = SInt16(around.left + 10);
        top = SInt16(around.top + 10);
        if (onParent) {
            left = SInt16(around.left + 20);
            top = SInt16(around.top + 20);
        }
        break;
    }
    // An unknown method leaves the window where it is and still succeeds.
    default: return noErr;
    }
    // Keeps the top left corner in the available area, so a window larger than its surroundings
    // overflows to the right and bottom and its title bar stays below the menu bar.
    left = std::max<SInt16>(left, avail.left);
    top = std::max<SInt16>(top, avail.top);
    return MoveWindowStructure(w, left, top);
}

CGrafPtr GetWindowPort(WindowRef w) { return IsWindow(w) ? w->port : nullptr; }

WindowRef GetWindowFromPort(CGrafPtr port)
{
    for (WindowRef w : Live())
        if (w->port == port)
            return w;
    return nullptr;
}

void SetPortWindowPort(WindowRef w)
{
    if (IsWindow(w))
        SetPort(w->port);
}

EventTargetRef GetWindowEventTarget(WindowRef w) { return IsWindow(w) ? w->target : nullptr; }

WindowPartCode FindWindow(Point thePoint, WindowRef* window)
{
    if (window)
        *window = nullptr;
    // The menu bar wins over any window beneath it, whatever the horizontal position.
    if (thePoint.v >= 0 && thePoint.v < GetMBarHeight())
        return inMenuBar;
    for (WindowRef w : WindowList()) {
        // Windows that ignore clicks are seen through, and the search goes on to those behind.
        if (!w->visible || (w->attributes & kWindowIgnoreClicksAttribute))
            continue;
        // Walking front to back, the first window with a part at the point is the answer, so
        // covered windows are not reported.
        WindowPartCode part = HitPart(w, thePoint);
        if (part != inNoWindow) {
            if (window)
                *window = w;
            return part;
        }
    }
    return inDesk;
}

Boolean TrackGoAway(WindowRef w, Point thePt)
{
    if (!IsWindow(w))
        return false;
    Rect box = CloseBoxBounds(w);
    if (!PtInRect(thePt, &box))
        return false;
    // Waits for the mouse to end its press. Releasing outside the box cancels the click.
    Point up = TrackMouse(nullptr);
    return PtInRect(up, &box);
}

Boolean TrackBox(WindowRef w, Point thePt, WindowPartCode partCode)
{
    if (!IsWindow(w))
        return false;
    // Any part other than the collapse box means the zoom box, so inZoomIn and inZoomOut behave
    // alike here.
    Rect box = partCode == inCollapseBox ? CollapseBoxBounds(w) : ZoomBoxBounds(w);
    if (!PtInRect(thePt, &box))
        return false;
    Point up = TrackMouse(nullptr);
    return PtInRect(up, &box);
}

namespace {
// The content the standard state gives: the available screen less the window's frame.
Rect StandardContent(WindowRef w)
{
    Rect avail{};
    GetAvailableWindowPositioningBounds(nullptr, &avail);
    // The frame's thickness on each side is taken from the present structure, so the framed window
    // fills the available area exactly.
    const Rect s = StructureBounds(w);
    return Rect{SInt16(avail.top + (w->content.top - s.top)), SInt16(avail.left + (w->content.left - s.left)),
                SInt16(avail.bottom - (s.bottom - w->content.bottom)),
                SInt16(avail.right - (s.right - w->content.right))};
}
}  // namespace

Boolean IsWindowInStandardState(WindowRef w, Point* inIdealSize, Rect* outIdealStandardState)
{
    if (!IsWindow(w))
        return false;
    Rect standard = StandardContent(w);
    if (inIdealSize) {
        // An ideal size can only make the standard state smaller; it never reaches past the
        // available screen.
        standard.right = std::min<SInt16>(standard.right, SInt16(standard.left + inIdealSize->h));
        standard.bottom = std::min<SInt16>(standard.bottom, SInt16(standard.top + inIdealSize->v));
    }
    // Filled in whether or not the window is in that state; ZoomWindow depends on this.
    if (outIdealStandardState)
        *outIdealStandardState = standard;
    return EqualRect(&standard, &w->content);
}

void ZoomWindow(WindowRef w, WindowPartCode partCode, Boolean front)
{
    if (!IsWindow(w) || (partCode != inZoomIn && partCode != inZoomOut))
        return;
    Rect target;
    if (partCode == inZoomOut) {
        // One call does two jobs: it fills in the target and tells whether the present place is
        // worth saving. A window already in the standard state keeps its earlier user state, which
        // zooming out twice would otherwise overwrite.
        if (!IsWindowInStandardState(w, nullptr, &target))
            w->userState = w->content;
    } else {
        if (EmptyRect(&w->userState))
            return;  // never zoomed out
        target = w->userState;
    }
    SetWindowBounds(w, kWindowContentRgn, &target);
    if (front)
        SelectWindow(w);
}

void DragWindow(WindowRef w, Point startPt, const Rect* boundsRect)
{
    if (!IsWindow(w))
        return;
    // Copied before tracking, as is the starting content below, so later moves are measured from
    // fixed values and rounding or pinning does not add up.
    const Rect limit = boundsRect ? *boundsRect : ScreenRect();
    const Rect start = w->content;
    // Dragging with the command key moves a window without bringing it forward.
    if (!(GetCurrentKeyModifiers() & cmdKey))
        SelectWindow(w);
    // The window follows the mouse, pinned to the limit, and stays where it is released.
    auto follow = [&](Point at) {
        // The window may be disposed while the mouse is still down.
        if (!IsWindow(w))
            return;
        // It is the mouse that is pinned, not the window, so parts of the window may leave the
        // limit. The right edge is exclusive, hence the minus 1, and the max keeps the upper bound
        // from falling below the lower, which clamp requires.
        at.h = std::clamp<SInt16>(at.h, limit.left, SInt16(std::max(limit.left, SInt16(limit.right - 1))));
        at.v = std::clamp<SInt16>(at.v, limit.top, SInt16(std::max(limit.top, SInt16(limit.bottom - 1))));
        // Start position plus mouse travel: a window at 100, grabbed at 130 and now at 150, goes
        // to 120.
        const SInt16 left = SInt16(start.left + at.h - startPt.h), top = SInt16(start.top + at.v - startPt.v);
        // Skipped when nothing changed, so a still mouse posts no bounds events.
        if (left != w->content.left || top != w->content.top)
            MoveWindow(w, left, top, false);
    };
    TrackMouse(follow);
}

// Works out a new size from the mouse's travel but does not apply it; ResizeWindow does that.
SInt32 GrowWindow(WindowRef w, Point startPt, const Rect* bBox)
{
    if (!IsWindow(w))
        return 0;
    Point end = TrackMouse(nullptr);
    SInt32 width = Width(w->content) + (end.h - startPt.h);
    SInt32 height = Height(w->content) + (end.v - startPt.v);
    // The rectangle holds limits, not a place: left and right are the least and greatest width,
    // top and bottom the least and greatest height.
    if (bBox) {
        width = std::clamp<SInt32>(width, bBox->left, std::max<SInt32>(bBox->left, bBox->right));
        height = std::clamp<SInt32>(height, bBox->top, std::max<SInt32>(bBox->top, bBox->bottom));
    }
    width = std::max<SInt32>(width, 0);
    height = std::max<SInt32>(height, 0);
    if (width == Width(w->content) && height == Height(w->content))
        return 0;
    // Height goes in the high word and width in the low: 300 wide by 200 high gives 200 * 65536 +
    // 300 = 13107500. Zero is kept for "no change".
    return (height << 16) | (width & 0xFFFF);
}

Boolean ResizeWindow(WindowRef w, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect)
{
    SInt32 size = GrowWindow(w, startPoint, sizeConstraints);
    if (size)
        SizeWindow(w, SInt16(size & 0xFFFF), SInt16(size >> 16), true);
    // Checked again since the window may have gone during tracking. The rectangle is filled in
    // even when the size stayed the same.
    if (newContentRect && IsWindow(w))
        *newContentRect = w->content;
    return size != 0;
}

void BeginUpdate(WindowRef w)
{
    if (!IsWindow(w))
        return;
    // Nested calls just count; the outermost one sets up the clipping.
    if (w->updateDepth++ > 0)
        return;
    // Update events still queued are dropped because this update covers them. Clearing the flag
    // lets a new one be posted later.
    FlushSpecificEventsFromQueue(GetMainEventQueue(), IsUpdateOf, w);
    w->updatePosted = false;
    if (!w->savedVis)
        w->savedVis = NewRgn();
    // The full visible region is kept for EndUpdate to restore; the region is allocated once and
    // reused.
    GetPortVisibleRegion(w->port, w->savedVis);
    RgnHandle vis = NewRgn();
    // Drawing is confined to what is both visible and invalid.
    SectRgn(w->savedVis, w->updateRgn, vis);
    SetPortVisibleRegion(w->port, vis);
    DisposeRgn(vis);
    // Emptied now, not at the end, so areas invalidated during drawing are kept for another
    // update.
    SetEmptyRgn(w->updateRgn);
}

void EndUpdate(WindowRef w)
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth cannot fall below zero.
    if (!IsWindow(w) || w->updateDepth == 0)
        return;
    if (--w->updateDepth > 0)
        return;
    // Must come before any further drawing, which would otherwise stay clipped to the area just
    // updated.
    SetPortVisibleRegion(w->port, w->savedVis);
    DisplayFlushed(w);
    PostUpdateIfNeeded(w);  // invalidated again while drawing
}

OSStatus InvalWindowRect(WindowRef w, const Rect* bounds)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    RgnHandle r = NewRgn();
    RectRgn(r, bounds);
    OSStatus err = InvalWindowRgn(w, r);
    DisposeRgn(r);
    return err;
}

OSStatus InvalWindowRgn(WindowRef w, RgnHandle region)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!region)
        return paramErr;
    // The region is in local coordinates and is clipped to the content: an area wholly outside
    // adds nothing and still returns noErr.
    Rect all{0, 0, Height(w->content), Width(w->content)};
    RgnHandle clipped = NewRgn();
    RectRgn(clipped, &all);
    SectRgn(clipped, region, clipped);
    UnionRgn(w->updateRgn, clipped, w->updateRgn);
    DisposeRgn(clipped);
    // During an update the event is held back, and EndUpdate posts it once the outermost level
    // closes.
    if (w->updateDepth == 0)
        PostUpdateIfNeeded(w);
    return noErr;
}

OSStatus ValidWindowRect(WindowRef w, const Rect* bounds)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    RgnHandle r = NewRgn();
    RectRgn(r, bounds);
    // Takes the area off the invalid region. An update event already queued stays and then finds
    // less, or nothing, to draw.
    DiffRgn(w->updateRgn, r, w->updateRgn);
    DisposeRgn(r);
    return noErr;
}

OSStatus ValidWindowRgn(WindowRef w, RgnHandle region)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!region)
        return paramErr;
    DiffRgn(w->updateRgn, region, w->updateRgn);
    return noErr;
}

// Answers from the region, not the queue, so a hidden window with an invalid area counts as
// pending.
Boolean IsWindowUpdatePending(WindowRef w) { return IsWindow(w) && !EmptyRgn(w->updateRgn); }

void DrawGrowIcon(WindowRef) {}  // the frame draws the grow box

OSStatus SetWindowProperty(WindowRef w, PropertyCreator creator, PropertyTag tag, UInt32 size, const void* buffer)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (size && !buffer)
        return paramErr;
    auto* p = static_cast<const UInt8*>(buffer);
    // Keeps its own copy of the bytes, so the caller may reuse the buffer. An existing value under
    // the same creator and tag is replaced, and size 0 stores an empty property that still counts
    // as present.
    w->properties[{creator, tag}] = std::vector<UInt8>(p, p + size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef w, PropertyCreator creator, PropertyTag tag, UInt32 bufferSize,
                           UInt32* actualSize, void* buffer)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    auto it = w->properties.find({creator, tag});
    if (it == w->properties.end())
        return errWindowPropertyNotFound;
    // A buffer that is too small gets nothing, not even the actual size; GetWindowPropertySize is
    // the way to ask for it first.
    if (bufferSize < it->second.size())
        return errDataSizeMismatch;
    // A null buffer is accepted if bufferSize is large enough, and then only the size is reported.
    if (buffer && !it->second.empty())
        std::memcpy(buffer, it->second.data(), it->second.size());
    if (actualSize)
        *actualSize = UInt32(it->second.size());
    return noErr;
}

OSStatus GetWindowPropertySize(WindowRef w, PropertyCreator creator, PropertyTag tag, UInt32* size)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    auto it = w->properties.find({creator, tag});
    if (it == w->properties.end())
        return errWindowPropertyNotFound;
    if (size)
        *size = UInt32(it->second.size());
    return noErr;
}

OSStatus RemoveWindowProperty(WindowRef w, PropertyCreator creator, PropertyTag tag)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    // erase returns the number of entries removed, 0 or 1, which separates success from a missing
    // property.
    return w->properties.erase({creator, tag}) ? OSStatus(noErr) : OSStatus(errWindowPropertyNotFound);
}

SInt16 GetMBarHeight() { return kMenuBarHeight; }
