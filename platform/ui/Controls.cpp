// Controls: the tree of each window, values, state, creation by procID or by the Appearance
// calls, hit testing and tracking. Drawing is in ControlDrawing.cpp, data tags in ControlData.cpp.
#include "platform/ui/UIInternal.h"

#include "platform/cf/CFString.h"
#include "platform/core/MacMemory.h"
#include "platform/core/PascalStrings.h"
#include "platform/events/EventTargetInternal.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/MouseTracking.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace ui {
namespace {

// The controls that exist now, in order of creation. MakeControl adds to the list, Destroy takes
// away, and IsControl trusts nothing else.
std::vector<ControlRef>& Live()
{
    static std::vector<ControlRef> live;
    return live;
}

// Maps a range of procIDs, both ends included, to one kind. The variants within a range are told
// apart later from the procID itself.
struct KindOfProc {
    SInt16 first, last;
    OSType kind;
};
// The ranges do not overlap, so their order has no effect. A new range must keep to that, as the
// first match wins.
constexpr KindOfProc kKinds[] = {
    {0, 0, kControlKindPushButton},       {1, 1, kControlKindCheckBox},
    {2, 2, kControlKindRadioButton},      {8, 8, kControlKindPushButton},
    {9, 9, kControlKindCheckBox},         {10, 10, kControlKindRadioButton},
    {16, 23, kControlKindScrollBar},      {32, 47, kControlKindBevelButton},
    {48, 63, kControlKindSlider},         {64, 71, 'dtri'},
    {80, 80, kControlKindProgressBar},    {96, 96, kControlKindLittleArrows},
    {112, 112, 'carr'},                   {128, 131, kControlKindTabs},
    {144, 144, kControlKindSeparator},    {160, 160, kControlKindGroupBox},
    {161, 161, kControlKindCheckGroupBox}, {162, 162, 'pgrp'},
    {164, 164, kControlKindGroupBox},     {165, 165, kControlKindCheckGroupBox},
    {166, 166, 'pgrp'},                   {176, 176, kControlKindImageWell},
    {192, 199, 'parr'},                   {224, 224, kControlKindPlacard},
    {240, 243, 'clck'},                   {256, 256, kControlKindUserPane},
    {272, 274, kControlKindEditText},     {288, 288, kControlKindStaticText},
    {304, 305, 'pict'},                   {320, 325, kControlKindIcon},
    {336, 337, 'whed'},                   {352, 353, 'lbox'},
    {368, 368, kControlKindPushButton},   {369, 369, kControlKindCheckBox},
    {370, 370, kControlKindRadioButton},  {371, 371, kControlKindCheckBox},
    {372, 372, kControlKindRadioButton},  {384, 387, kControlKindScrollBar},
    {400, 415, kControlKindPopupButton},  {1008, 1023, kControlKindPopupButton},
};

// 0 means no range holds the procID, as with 24, and NewControl then makes nothing.
OSType KindForProc(SInt16 procID)
{
    for (const auto& k : kKinds)
        if (procID >= k.first && procID <= k.last)
            return k.kind;
    return 0;
}

bool Is(ControlRef c, OSType kind) { return c->kind.kind == kind; }

// Takes the control out of its parent's list without disposing of it. EmbedControl uses it to move
// a control, Destroy to remove one.
void Unlink(ControlRef c)
{
    if (!c->parent)
        return;
    auto& kids = c->parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), c), kids.end());
    c->parent = nullptr;
}

// Tears down a control and everything inside it, from the leaves up. The control must be live, and
// the pointer is dead afterwards.
void Destroy(ControlRef c)
{
    // Each child unlinks itself from this list as it is destroyed, and that is what ends the loop.
    while (!c->children.empty())
        Destroy(c->children.back());
    EventRef e = nullptr;
    // Sent while the control is still whole and listed, so that handlers can read its data and
    // pass it to other calls.
    if (CreateEvent(nullptr, kEventClassControl, kEventControlDispose, GetCurrentEventTime(), 0, &e) == noErr) {
        SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
        SendEventToEventTarget(e, c->target);
        ReleaseEvent(e);
    }
    Unlink(c);
    ForgetHelpContent(c);
    // The window must not keep a pointer to a deleted control, neither as its focus nor, below, as
    // its root.
    if (c->window && c->window->focus == c)
        c->window->focus = nullptr;
    if (c->window && c->window->root == c)
        c->window->root = nullptr;
    auto& live = Live();
    // From here on IsControl answers false for this pointer.
    live.erase(std::remove(live.begin(), live.end(), c), live.end());
    if (c->te)
        TEDispose(c->te);
    // A menu found already loaded or supplied by a caller belongs to someone else, so just those
    // loaded by Initialize are disposed of.
    if (c->ownsMenu && c->menu)
        DisposeMenu(c->menu);
    platform::events::DisposeEventTargetForObject(c->target);
    c->magic = 0;
    delete c;
}

// Makes and registers a control without placing it in the tree. EnsureRoot stores the result as
// the root, while NewControl fills it in and links it under the root.
ControlRef MakeControl(WindowRef w, const Rect& bounds, OSType kind, SInt16 procID)
{
    auto* c = new OpaqueControlRef;
    c->window = w;
    c->bounds = bounds;
    c->kind = {kControlKindSignatureApple, kind};
    c->procID = procID;
    // The window's target becomes the parent of the control's own target.
    EventTargetRef parentTarget = w ? w->target : nullptr;
    c->target = platform::events::NewEventTargetForObject(platform::events::TargetKind::control, c, parentTarget);
    // Installed before the caller gets the control, so that handlers added later stand above it
    // and can replace or wrap the default drawing and tracking.
    InstallBasicControlHandler(c);
    Live().push_back(c);
    return c;
}

// The root comes into being with the first control, so a window without controls has none until
// CreateRootControl is called.
ControlRef EnsureRoot(WindowRef w)
{
    if (!w->root) {
        Rect all{};
        GetWindowPortBounds(w, &all);
        // The root spans the whole 16-bit coordinate range, so it does not have to follow the
        // window's size.
        w->root = MakeControl(w, Rect{-32768, -32768, 32767, 32767}, kControlKindUserPane, kControlUserPaneProc);
    }
    return w->root;
}

// Draws at once instead of marking the area for an update. The hidden ancestors that this test
// doesn't see are caught by Draw1Control.
void Redraw(ControlRef c)
{
    if (c->window && c->visible)
        Draw1Control(c);
}

// std::clamp needs its lower bound first, hence the min and max: with minimum 10 and maximum 0, a
// value of 15 becomes 10. Tabs without entries, with range 1 to 0, are covered too.
SInt32 Clamp(ControlRef c, SInt32 v)
{
    return std::clamp(v, std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
}

// Kind-specific set-up of a control made by NewControl.
void Initialize(ControlRef c, SInt16 value, SInt16 minimum, SInt16 maximum)
{
    // These are the plain meanings. Several kinds below use value, minimum or maximum to name a
    // resource or menu and then set a real range.
    c->value = value;
    c->minimum = minimum;
    c->maximum = maximum;
    // 371 and 372 are the check box and radio button that change their own value on a click; for
    // the others Complete leaves the value to the caller.
    c->autoToggle = c->procID == 371 || c->procID == 372;
    if (Is(c, kControlKindPopupButton)) {
        // The minimum names the menu; afterwards the range is the menu's items.
        c->menuID = minimum;
        // A menu already in use is shared. One that has to be loaded is owned by this control, and
        // Destroy disposes of it.
        c->menu = GetMenuHandle(minimum);
        if (!c->menu) {
            c->menu = GetMenu(minimum);
            c->ownsMenu = c->menu != nullptr;
        }
        c->minimum = 1;
        // Without a menu, or with an empty one, the maximum and the value are both 0, and DrawSelf
        // shows no item.
        c->maximum = c->menu ? SInt32(CountMenuItems(c->menu)) : 0;
        c->value = c->maximum > 0 ? 1 : 0;
    } else if (Is(c, kControlKindTabs)) {
        // The value names the 'tab#' list of the first tabs.
        c->minimum = 1;
        c->maximum = 0;
        c->value = 0;
        Handle h = GetResource('tab#', value);
        // More than 3 bytes are needed to reach the count, which stands in bytes 2 and 3, high
        // byte first.
        if (h && *h && GetHandleSize(h) > 3) {
            const auto* p = reinterpret_cast<const UInt8*>(*h);
            Size size = GetHandleSize(h);
            UInt16 count = UInt16((p[2] << 8) | p[3]);
            Size at = 4;
            for (UInt16 i = 0; i < count; ++i) {
                // The first test makes sure the length byte can be read before the second uses it.
                // An entry is a 2-byte icon id, a Pascal string and 6 more bytes: a 4-letter name
                // takes 3 + 4 + 6 = 13, so the entry at 4 is followed by one at 17.
                if (at + 3 > size || at + 2 + 1 + p[at + 2] + 6 > size)
                    break;  // a short list keeps the tabs read so far
                OpaqueControlRef::Tab tab;
                tab.iconSuiteID = SInt16((p[at] << 8) | p[at + 1]);
                UInt8 len = p[at + 2];
                // The name keeps its length byte in front, because it is passed on as a Pascal
                // string for measuring and drawing.
                tab.name.assign(p + at + 2, p + at + 3 + len);
                c->tabs.push_back(tab);
                at += 3 + len + 6;
            }
        }
        // The names have been copied out by now; p points into the handle and must not be used
        // after this.
        if (h)
            ReleaseResource(h);
        // The range covers the tabs that were read, which may be fewer than the list's count.
        c->maximum = SInt32(c->tabs.size());
        c->value = c->tabs.empty() ? 0 : 1;
    } else if (Is(c, kControlKindEditText)) {
        Rect text = c->bounds;
        InsetRect(&text, kEditTextPadH, kEditTextPadV);
        {
            // TENew ties the record to the current port, so the window's port has to be current.
            PortSetter setter(GetWindowPort(c->window));
            c->te = TENew(&text, &text);
        }
        c->password = c->procID == kControlEditTextPasswordProc;
        c->value = c->minimum = c->maximum = 0;
    } else if (Is(c, kControlKindBevelButton)) {
        // Bevel variants with a menu keep its id in the maximum.
        if (c->procID & 0x0C) {
            c->menuID = maximum;
            c->menu = GetMenuHandle(maximum);
        }
        c->value = value;
        // The maximum may have carried a menu id, so the range is set to off and on.
        c->minimum = 0;
        c->maximum = 1;
    } else if (Is(c, kControlKindCheckBox) || Is(c, kControlKindRadioButton)) {
        c->minimum = 0;
        // Both states must be reachable, so the maximum is at least 1; a caller passing 2 allows
        // the mixed state as well. The value is then brought into range, for example 5 to 1.
        c->maximum = std::max<SInt16>(maximum, 1);
        c->value = Clamp(c, value);
    }
}

}  // namespace

// Searches the list by address and does not follow the pointer, so a pointer to a deleted control
// can be passed in. The public calls use it as their first check.
bool IsControl(ControlRef c)
{
    if (!c)
        return false;
    auto& live = Live();
    return std::find(live.begin(), live.end(), c) != live.end();
}

void DisposeControlsOfWindow(WindowRef w)
{
    if (w->root)
        Destroy(w->root);
    // Controls never embedded in the root.
    std::vector<ControlRef> rest;
    // Gathered first, because Destroy removes entries from the very list this loop walks.
    for (ControlRef c : Live())
        if (c->window == w && !c->parent)
            rest.push_back(c);
    // Destroying one control runs its handlers, which may dispose of others in the list, so each
    // is checked again.
    for (ControlRef c : rest)
        if (IsControl(c))
            Destroy(c);
}

// The order of the tests is the order of precedence: disabled, then inactive, then pressed, then
// active. A disabled control that is hilited therefore still looks disabled.
UInt32 DrawStateOf(ControlRef c, ControlPartCode part)
{
    // A control without a window, or in a window that takes no part in activation, is treated as
    // if its window were active.
    bool windowActive = !c->window || IsWindowActive(c->window) || c->window->scope == kWindowActivationScopeNone;
    if (!IsControlEnabled(c) || c->hilite == kControlDisabledPart)
        return windowActive ? kThemeStateUnavailable : kThemeStateUnavailableInactive;
    if (!IsControlActive(c) || !windowActive || c->hilite == kControlInactivePart)
        return kThemeStateInactive;
    // kControlNoPart asks about the whole control, so any hilited part counts; a given part must
    // be the hilited one.
    if (c->hilite != kControlNoPart && (part == kControlNoPart || part == c->hilite))
        return kThemeStatePressed;
    return kThemeStateActive;
}

// Tabs run from 8 pixels inside the left edge, each as wide as its label plus 24. Labels of 30 and
// 40 pixels put the first tab at 8 to 62 and the second at 62 to 126. An index past the end gives
// an empty rectangle.
Rect TabBounds(ControlRef c, size_t index)
{
    SInt16 height = c->procID == kControlTabSmallProc ? 19 : 20;
    SInt16 left = SInt16(c->bounds.left + 8);
    for (size_t i = 0; i < c->tabs.size(); ++i) {
        SInt16 width = SInt16(appearance::LabelWidth(c->tabs[i].name.data(), kThemeSmallSystemFont) + 24);
        if (i == index)
            return Rect{c->bounds.top, left, SInt16(c->bounds.top + height), SInt16(left + width)};
        left = SInt16(left + width);
    }
    return Rect{};
}

// The pane below the tabs, less 4 pixels on each side: a large-tab control 300 wide and 200 high
// at (0, 0) gives left 4, top 24, right 296, bottom 196.
Rect TabContentRect(ControlRef c)
{
    SInt16 height = c->procID == kControlTabSmallProc ? 19 : 20;
    Rect r = c->bounds;
    r.top = SInt16(r.top + height);
    InsetRect(&r, 4, 4);
    return r;
}

}  // namespace ui

using namespace ui;

ControlRef NewControl(WindowRef w, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 value,
                      SInt16 minimum, SInt16 maximum, SInt16 procID, SInt32 refCon)
{
    if (!IsWindow(w) || !boundsRect)
        return nullptr;
    // Settled before EnsureRoot, so an unknown procID does not leave a root behind in the window.
    OSType kind = KindForProc(procID);
    if (!kind)
        return nullptr;
    ControlRef root = EnsureRoot(w);
    ControlRef c = MakeControl(w, *boundsRect, kind, procID);
    c->refCon = refCon;
    c->visible = visible != 0;
    if (title)
        CopyPascalString(c->title, sizeof c->title, title);
    Initialize(c, value, minimum, maximum);
    // Linked before the drawing below: visibility is checked up the parent chain, and the colour
    // behind the control is found by walking the tree from the root.
    c->parent = root;
    root->children.push_back(c);
    if (c->visible)
        Redraw(c);
    return c;
}

// 'CNTL': bounds, value, visible, filler, maximum, minimum, procID, refCon, title.
ControlRef GetNewControl(SInt16 resourceID, WindowRef owningWindow)
{
    Handle h = GetResource('CNTL', resourceID);
    if (!h || !*h)
        return nullptr;
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    Size size = GetHandleSize(h);
    // The fixed part is 22 bytes, then comes the length byte and the title, so a title of two
    // letters needs 25. The first test keeps p[22] from being read out of a shorter resource.
    if (size < 23 || size < 23 + Size(p[22])) {
        ReleaseResource(h);
        return nullptr;
    }
    // Resource numbers are stored high byte first whatever the machine; the cast brings negative
    // values back.
    auto be16 = [&](int at) { return SInt16((p[at] << 8) | p[at + 1]); };
    Rect bounds{be16(0), be16(2), be16(4), be16(6)};
    SInt16 value = be16(8);
    bool visible = p[10] != 0;
    SInt16 maximum = be16(12), minimum = be16(14), procID = be16(16);
    SInt32 refCon = SInt32((UInt32(p[18]) << 24) | (UInt32(p[19]) << 16) | (UInt32(p[20]) << 8) | p[21]);
    Str255 title{};
    std::memcpy(title, p + 22, size_t(p[22]) + 1);
    // The title and numbers are copies by now, and p is no longer valid after this.
    ReleaseResource(h);
    return NewControl(owningWindow, &bounds, title, visible, value, minimum, maximum, procID, refCon);
}

void DisposeControl(ControlRef c)
{
    if (!IsControl(c))
        return;
    // Window and bounds are read now because Destroy deletes the control. The window is checked
    // again below, as a dispose handler might have closed it.
    WindowRef w = c->window;
    Rect r = c->bounds;
    Destroy(c);
    if (IsWindow(w))
        InvalWindowRect(w, &r);
}

// The root goes as well, so the next NewControl in this window makes a new one.
void KillControls(WindowRef w)
{
    if (IsWindow(w))
        DisposeControlsOfWindow(w);
}

OSErr CreateRootControl(WindowRef w, ControlRef* out)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    // The root may also exist because NewControl made it, so this call has to come before the
    // first control.
    if (w->root)
        return errRootAlreadyExists;
    ControlRef root = EnsureRoot(w);
    if (out)
        *out = root;
    return noErr;
}

OSErr GetRootControl(WindowRef w, ControlRef* out)
{
    if (!IsWindow(w) || !out)
        return paramErr;
    *out = w->root;
    return w->root ? OSErr(noErr) : OSErr(errNoRootControl);
}

// Moves a control, with everything in it, to another container of the same window. Its bounds
// don't change and nothing is redrawn.
OSErr EmbedControl(ControlRef c, ControlRef container)
{
    if (!IsControl(c) || !IsControl(container))
        return errUnknownControl;
    if (c == container)
        return errCantEmbedIntoSelf;
    if (c->window && c->window->root == c)
        return errCantEmbedRoot;
    if (container->window != c->window)
        return paramErr;
    // Putting a control inside one of its own descendants would make a loop in the tree, and the
    // recursive walks would not end.
    for (ControlRef p = container; p; p = p->parent)
        if (p == c)
            return errCantEmbedIntoSelf;
    Unlink(c);
    c->parent = container;
    // At the end of the list it is drawn after its siblings and, in Deepest, tested before them.
    container->children.push_back(c);
    return noErr;
}

OSErr GetSuperControl(ControlRef c, ControlRef* out)
{
    if (!IsControl(c) || !out)
        return errUnknownControl;
    *out = c->parent;
    // A control without a parent, such as the root, stores null in *out and returns an error.
    return c->parent ? OSErr(noErr) : OSErr(errControlIsNotEmbedder);
}

// Counts direct children, not the controls inside them.
OSErr CountSubControls(ControlRef c, UInt16* out)
{
    if (!IsControl(c) || !out)
        return errUnknownControl;
    *out = UInt16(c->children.size());
    return noErr;
}

OSErr GetIndexedSubControl(ControlRef c, UInt16 index, ControlRef* out)
{
    if (!IsControl(c) || !out)
        return errUnknownControl;
    // Indexes start at 1; 0 is refused here, which also keeps the subtraction below from wrapping.
    if (index < 1 || index > c->children.size())
        return paramErr;
    *out = c->children[index - 1];
    return noErr;
}

// Where several controls of the window share an ID, the one created first is returned. A miss
// stores null.
OSStatus GetControlByID(WindowRef w, const ControlID* id, ControlRef* out)
{
    if (!IsWindow(w) || !id || !out)
        return paramErr;
    for (ControlRef c : Live()) {
        if (c->window == w && c->id.signature == id->signature && c->id.id == id->id) {
            *out = c;
            return noErr;
        }
    }
    *out = nullptr;
    return errUnknownControl;
}

OSStatus SetControlID(ControlRef c, const ControlID* id)
{
    if (!IsControl(c) || !id)
        return errUnknownControl;
    c->id = *id;
    return noErr;
}

OSStatus GetControlID(ControlRef c, ControlID* id)
{
    if (!IsControl(c) || !id)
        return errUnknownControl;
    *id = c->id;
    return noErr;
}

namespace {

// The buffer holds a length byte and up to 255 characters. If the conversion fails, the title
// stays as it was.
void TitleFromCF(ControlRef c, const void* title)
{
    if (!title)
        return;
    Str255 p{};
    if (CFStringGetPascalString(static_cast<CFStringRef>(title), p, 256, kCFStringEncodingMacRoman))
        CopyPascalString(c->title, sizeof c->title, p);
}

// Shared start of the calls that create one kind of control. *out is cleared before the other
// checks, so a failure leaves null there rather than an old pointer.
OSStatus Create(WindowRef w, const Rect* r, SInt16 procID, const void* title, SInt16 value, SInt16 minimum,
                SInt16 maximum, ControlRef* out)
{
    if (!out)
        return paramErr;
    *out = nullptr;
    if (!IsWindow(w))
        return errInvalidWindowRef;
    if (!r)
        return paramErr;
    // Made hidden so that NewControl doesn't draw it before its title and the caller's further
    // settings are in. The flag set afterwards draws nothing by itself.
    ControlRef c = NewControl(w, r, nullptr, false, value, minimum, maximum, procID, 0);
    if (!c)
        return paramErr;
    TitleFromCF(c, title);
    c->visible = true;
    *out = c;
    return noErr;
}

}  // namespace

OSStatus CreatePushButtonControl(WindowRef w, const Rect* r, const void* title, ControlRef* out)
{
    return Create(w, r, kControlPushButtonProc, title, 0, 0, 1, out);
}

OSStatus CreateCheckBoxControl(WindowRef w, const Rect* r, const void* title, SInt32 value, Boolean autoToggle,
                               ControlRef* out)
{
    // procID 371 makes Initialize set autoToggle. The maximum of 2 leaves room for the mixed
    // state.
    return Create(w, r, autoToggle ? 371 : kControlCheckBoxProc, title, SInt16(value), 0, 2, out);
}

OSStatus CreateEditTextControl(WindowRef w, const Rect* r, const void* text, Boolean isPassword, Boolean,
                               const ControlFontStyleRec* style, ControlRef* out)
{
    OSStatus err = Create(w, r, isPassword ? kControlEditTextPasswordProc : kControlEditTextProc, nullptr, 0, 0, 0, out);
    if (err != noErr)
        return err;
    if (style)
        SetControlFontStyle(*out, style);
    if (text) {
        // Four bytes per character plus a terminator is ample for MacRoman. If the conversion
        // fails the field stays empty and the call still succeeds.
        std::vector<char> buf(size_t(CFStringGetLength(static_cast<CFStringRef>(text))) * 4 + 1, 0);
        if (CFStringGetCString(static_cast<CFStringRef>(text), buf.data(), CFIndex(buf.size()), kCFStringEncodingMacRoman))
            SetControlData(*out, kControlEntireControl, kControlEditTextTextTag, Size(std::strlen(buf.data())), buf.data());
    }
    return noErr;
}

OSStatus CreateStaticTextControl(WindowRef w, const Rect* r, const void* text, const ControlFontStyleRec* style,
                                 ControlRef* out)
{
    OSStatus err = Create(w, r, kControlStaticTextProc, text, 0, 0, 0, out);
    if (err == noErr && style)
        SetControlFontStyle(*out, style);
    return err;
}

OSStatus CreateProgressBarControl(WindowRef w, const Rect* r, SInt32 value, SInt32 minimum, SInt32 maximum,
                                  Boolean indeterminate, ControlRef* out)
{
    // NewControl takes 16-bit numbers, so the range is passed as 0 and the 32-bit values are
    // written below. A maximum of 100000 would not survive the other way.
    OSStatus err = Create(w, r, kControlProgressBarProc, nullptr, 0, 0, 0, out);
    if (err != noErr)
        return err;
    (*out)->minimum = minimum;
    (*out)->maximum = maximum;
    (*out)->value = Clamp(*out, value);
    (*out)->indeterminate = indeterminate != 0;
    return noErr;
}

OSStatus CreateLittleArrowsControl(WindowRef w, const Rect* r, SInt32 value, SInt32 minimum, SInt32 maximum,
                                   SInt32 increment, ControlRef* out)
{
    // As with the progress bar, the full range is written afterwards, with the bounds before the
    // value because Clamp reads them. The increment is the step that Complete applies on a click.
    OSStatus err = Create(w, r, kControlLittleArrowsProc, nullptr, 0, 0, 0, out);
    if (err != noErr)
        return err;
    (*out)->minimum = minimum;
    (*out)->maximum = maximum;
    (*out)->value = Clamp(*out, value);
    (*out)->increment = increment;
    return noErr;
}

OSStatus CreatePopupButtonControl(WindowRef w, const Rect* r, const void* title, SInt16 menuID, Boolean, SInt16,
                                  SInt16, Style, ControlRef* out)
{
    // The menu id travels in the minimum, where Initialize looks for it and then replaces it by
    // the range of items. The unnamed parameters have no effect.
    return Create(w, r, kControlPopupButtonProc, title, 0, menuID, 0, out);
}

OSStatus CreateTabsControl(WindowRef w, const Rect* r, UInt16 size, UInt16, UInt16 numTabs,
                           const ControlTabEntry* tabArray, ControlRef* out)
{
    OSStatus err = Create(w, r, size == 1 ? kControlTabSmallProc : kControlTabLargeProc, nullptr, 0, 0, 0, out);
    if (err != noErr)
        return err;
    ControlRef c = *out;
    // Without an array the tabs are still made, blank and enabled, so the count agrees with the
    // maximum set below.
    for (UInt16 i = 0; i < numTabs; ++i) {
        OpaqueControlRef::Tab tab;
        Str255 name{};
        if (tabArray && tabArray[i].name)
            CFStringGetPascalString(static_cast<CFStringRef>(tabArray[i].name), name, 256, kCFStringEncodingMacRoman);
        // Stored with the length byte in front, in the same form as the names read from a 'tab#'
        // list.
        tab.name.assign(name, name + name[0] + 1);
        tab.enabled = tabArray ? tabArray[i].enabled != 0 : true;
        c->tabs.push_back(tab);
    }
    c->minimum = 1;
    c->maximum = numTabs;
    c->value = numTabs ? 1 : 0;
    return noErr;
}

SInt32 GetControl32BitValue(ControlRef c) { return IsControl(c) ? c->value : 0; }
void SetControl32BitValue(ControlRef c, SInt32 v)
{
    if (!IsControl(c))
        return;
    SInt32 nv = Clamp(c, v);
    // An unchanged value causes no drawing and no event, so a handler that sets the same value
    // again does not set off another round.
    if (nv == c->value)
        return;
    c->value = nv;
    if (Is(c, kControlKindPopupButton) && c->menu) {
        // The checked item follows the value.
        for (MenuItemIndex i = 1; i <= CountMenuItems(c->menu); ++i)
            if (c->checkCurrent)
                CheckMenuItem(c->menu, i, SInt32(i) == nv);
    }
    Redraw(c);
    // Sent after the redraw, so handlers find the new value both stored and drawn.
    EventRef e = nullptr;
    if (CreateEvent(nullptr, kEventClassControl, kEventControlValueFieldChanged, GetCurrentEventTime(), 0, &e) == noErr) {
        SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
        SendEventToEventTarget(e, c->target);
        ReleaseEvent(e);
    }
}
SInt32 GetControl32BitMinimum(ControlRef c) { return IsControl(c) ? c->minimum : 0; }
void SetControl32BitMinimum(ControlRef c, SInt32 v)
{
    if (!IsControl(c))
        return;
    c->minimum = v;
    // The maximum gives way when the minimum passes it: range 0 to 10 with value 5 and a new
    // minimum of 20 becomes 20 to 20 with value 20. No value-changed event is sent for this.
    if (c->maximum < v)
        c->maximum = v;
    c->value = Clamp(c, c->value);
    Redraw(c);
}
SInt32 GetControl32BitMaximum(ControlRef c) { return IsControl(c) ? c->maximum : 0; }
void SetControl32BitMaximum(ControlRef c, SInt32 v)
{
    if (!IsControl(c))
        return;
    c->maximum = v;
    // The mirror case: range 0 to 10 with a new maximum of -5 becomes -5 to -5.
    if (c->minimum > v)
        c->minimum = v;
    c->value = Clamp(c, c->value);
    Redraw(c);
}
// The 16-bit calls stop at the limits instead of wrapping, so 40000 is reported as 32767.
SInt16 GetControlValue(ControlRef c) { return SInt16(std::clamp<SInt32>(GetControl32BitValue(c), -32768, 32767)); }
void SetControlValue(ControlRef c, SInt16 v) { SetControl32BitValue(c, v); }
SInt16 GetControlMinimum(ControlRef c) { return SInt16(std::clamp<SInt32>(GetControl32BitMinimum(c), -32768, 32767)); }
void SetControlMinimum(ControlRef c, SInt16 v) { SetControl32BitMinimum(c, v); }
SInt16 GetControlMaximum(ControlRef c) { return SInt16(std::clamp<SInt32>(GetControl32BitMaximum(c), -32768, 32767)); }
void SetControlMaximum(ControlRef c, SInt16 v) { SetControl32BitMaximum(c, v); }
SInt32 GetControlViewSize(ControlRef c) { return IsControl(c) ? c->viewSize : 0; }
void SetControlViewSize(ControlRef c, SInt32 v)
{
    // Stored without a redraw.
    if (IsControl(c))
        c->viewSize = v;
}

void GetControlTitle(ControlRef c, Str255 title)
{
    if (!title)
        return;
    // The caller's buffer must hold 256 bytes. It is emptied first, so an invalid control yields
    // an empty title.
    title[0] = 0;
    if (IsControl(c))
        CopyPascalString(title, 256, c->title);
}

void SetControlTitle(ControlRef c, ConstStr255Param title)
{
    if (!IsControl(c))
        return;
    CopyPascalString(c->title, sizeof c->title, title);
    Redraw(c);
}

SInt32 GetControlReference(ControlRef c) { return IsControl(c) ? c->refCon : 0; }
void SetControlReference(ControlRef c, SInt32 data)
{
    if (IsControl(c))
        c->refCon = data;
}

OSStatus GetControlKind(ControlRef c, ControlKind* out)
{
    if (!IsControl(c))
        return errUnknownControl;
    if (!out)
        return paramErr;
    *out = c->kind;
    return noErr;
}

WindowRef GetControlOwner(ControlRef c) { return IsControl(c) ? c->window : nullptr; }

// Returns the pointer it was given, with an all-zero rectangle for an invalid control, and null
// when there is nowhere to write.
Rect* GetControlBounds(ControlRef c, Rect* bounds)
{
    if (!bounds)
        return nullptr;
    *bounds = IsControl(c) ? c->bounds : Rect{};
    return bounds;
}

// Moves or resizes a control, taking its text and its children along. The areas before and after
// are both marked for update; nothing is drawn here.
void SetControlBounds(ControlRef c, const Rect* bounds)
{
    if (!IsControl(c) || !bounds)
        return;
    if (c->window)
        InvalWindowRect(c->window, &c->bounds);
    // Measured before the bounds are overwritten, since the text and the children move by this
    // difference.
    SInt16 dh = SInt16(bounds->left - c->bounds.left), dv = SInt16(bounds->top - c->bounds.top);
    c->bounds = *bounds;
    if (c->te) {
        Rect text = *bounds;
        InsetRect(&text, kEditTextPadH, kEditTextPadV);
        (**c->te).viewRect = text;
        // The text's own rectangle is shifted rather than set to the view, so a scrolled field
        // stays scrolled. Just its right edge follows the new width, which is why the lines are
        // worked out again.
        OffsetRect(&(**c->te).destRect, dh, dv);
        (**c->te).destRect.right = text.right;
        TECalText(c->te);
    }
    // Children keep their sizes and move with the top left corner: from left 10 to left 30 is 20
    // for each. A change of size alone leaves them where they are.
    for (ControlRef k : c->children) {
        Rect r = k->bounds;
        OffsetRect(&r, dh, dv);
        SetControlBounds(k, &r);
    }
    if (c->window)
        InvalWindowRect(c->window, &c->bounds);
}

void MoveControl(ControlRef c, SInt16 h, SInt16 v)
{
    if (!IsControl(c))
        return;
    Rect r = c->bounds;
    // Turns the new position into an offset, so the size is kept.
    OffsetRect(&r, SInt16(h - r.left), SInt16(v - r.top));
    SetControlBounds(c, &r);
}

void SizeControl(ControlRef c, SInt16 w, SInt16 h)
{
    if (!IsControl(c))
        return;
    Rect r{c->bounds.top, c->bounds.left, SInt16(c->bounds.top + h), SInt16(c->bounds.left + w)};
    SetControlBounds(c, &r);
}

// Each ancestor must be visible as well, so hiding a container hides what it holds without
// changing the children's own flags.
Boolean IsControlVisible(ControlRef c)
{
    if (!IsControl(c))
        return false;
    for (ControlRef p = c; p; p = p->parent)
        if (!p->visible)
            return false;
    return true;
}

OSErr SetControlVisibility(ControlRef c, Boolean visible, Boolean draw)
{
    if (!IsControl(c))
        return errUnknownControl;
    // Nothing to do when the flag already has this value, whatever draw says.
    if (c->visible == (visible != 0))
        return noErr;
    c->visible = visible != 0;
    if (draw && c->window) {
        // A control that appears can be drawn on the spot; for one that goes, the window must
        // repaint what was behind it.
        if (visible)
            Draw1Control(c);
        else
            InvalWindowRect(c->window, &c->bounds);
    }
    return noErr;
}

void ShowControl(ControlRef c) { SetControlVisibility(c, true, true); }
void HideControl(ControlRef c) { SetControlVisibility(c, false, true); }

// Like visibility, this runs up the parent chain: an inactive container makes its contents
// inactive.
Boolean IsControlActive(ControlRef c)
{
    if (!IsControl(c))
        return false;
    for (ControlRef p = c; p; p = p->parent)
        if (!p->active)
            return false;
    return true;
}

// Changes this control's flag alone. The children follow through IsControlActive, and the redraw
// covers them as well.
OSErr ActivateControl(ControlRef c)
{
    if (!IsControl(c))
        return errUnknownControl;
    if (!c->active) {
        c->active = true;
        Redraw(c);
    }
    return noErr;
}

OSErr DeactivateControl(ControlRef c)
{
    if (!IsControl(c))
        return errUnknownControl;
    if (c->active) {
        c->active = false;
        Redraw(c);
    }
    return noErr;
}

// A disabled ancestor disables everything inside it, and the children's own flags survive for when
// it is enabled again.
Boolean IsControlEnabled(ControlRef c)
{
    if (!IsControl(c))
        return false;
    for (ControlRef p = c; p; p = p->parent)
        if (!p->enabled)
            return false;
    return true;
}

OSStatus EnableControl(ControlRef c)
{
    if (!IsControl(c))
        return errUnknownControl;
    if (!c->enabled) {
        c->enabled = true;
        Redraw(c);
    }
    return noErr;
}

OSStatus DisableControl(ControlRef c)
{
    if (!IsControl(c))
        return errUnknownControl;
    if (c->enabled) {
        c->enabled = false;
        Redraw(c);
    }
    return noErr;
}

void HiliteControl(ControlRef c, ControlPartCode state)
{
    // Tracking may ask for the same state repeatedly; an unchanged one is not redrawn.
    if (!IsControl(c) || c->hilite == state)
        return;
    c->hilite = state;
    Redraw(c);
}

Boolean IsControlHilited(ControlRef c)
{
    // The codes from kControlDisabledPart up stand for states of the whole control, not for a
    // pressed part, and don't count.
    return IsControl(c) && c->hilite != kControlNoPart && c->hilite < kControlDisabledPart;
}

ControlPartCode GetControlHilite(ControlRef c) { return IsControl(c) ? c->hilite : ControlPartCode(kControlNoPart); }

void SetControlAction(ControlRef c, ControlActionUPP actionProc)
{
    if (IsControl(c))
        c->action = actionProc;
}

ControlActionUPP GetControlAction(ControlRef c) { return IsControl(c) ? c->action : nullptr; }

EventTargetRef GetControlEventTarget(ControlRef c) { return IsControl(c) ? c->target : nullptr; }

OSErr SetControlFontStyle(ControlRef c, const ControlFontStyleRec* style)
{
    if (!IsControl(c) || !style)
        return errUnknownControl;
    // The whole record is kept, but just the fields with their flag set reach the text record. Its
    // lines are then worked out again for the new font.
    c->fontStyle = *style;
    if (c->te) {
        if (style->flags & kControlUseFontMask)
            (**c->te).txFont = style->font;
        if (style->flags & kControlUseSizeMask)
            (**c->te).txSize = style->size;
        if (style->flags & kControlUseFaceMask)
            (**c->te).txFace = style->style;
        TECalText(c->te);
    }
    Redraw(c);
    return noErr;
}

MenuRef GetControlPopupMenuHandle(ControlRef c) { return IsControl(c) ? c->menu : nullptr; }

void SetControlPopupMenuHandle(ControlRef c, MenuRef menu)
{
    if (!IsControl(c))
        return;
    // An owned menu is disposed of unless the same one is being set again.
    if (c->ownsMenu && c->menu && c->menu != menu)
        DisposeMenu(c->menu);
    c->menu = menu;
    // The caller's menu remains the caller's to dispose of, even if it is the one this control had
    // loaded itself.
    c->ownsMenu = false;
    if (Is(c, kControlKindPopupButton)) {
        // A shorter menu pulls the value in: value 7 with a new menu of 3 items becomes 3.
        c->maximum = menu ? SInt32(CountMenuItems(menu)) : 0;
        c->value = Clamp(c, c->value);
    }
    Redraw(c);
}

SInt16 GetControlPopupMenuID(ControlRef c) { return IsControl(c) ? c->menuID : 0; }

// Hit testing -----------------------------------------------------------------------------------

ControlPartCode TestControl(ControlRef c, Point p)
{
    // Hidden, disabled and inactive controls have no parts to hit, whether by themselves or
    // through a container.
    if (!IsControl(c) || !IsControlVisible(c) || !IsControlEnabled(c) || !IsControlActive(c))
        return kControlNoPart;
    if (!PtInRect(p, &c->bounds))
        return kControlNoPart;
    EventRef e = nullptr;
    if (CreateEvent(nullptr, kEventClassControl, kEventControlHitTest, GetCurrentEventTime(), 0, &e) == noErr) {
        SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
        SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof p, &p);
        ControlPartCode part = kControlNoPart;
        // A handler's answer counts when it both returns noErr and sets the part, and
        // kControlNoPart is a valid answer too. Otherwise the built-in rules below decide.
        bool handled = SendEventToEventTarget(e, c->target) == noErr &&
                       GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr,
                                         &part) == noErr;
        ReleaseEvent(e);
        if (handled)
            return part;
    }
    const Rect& b = c->bounds;
    OSType k = c->kind.kind;
    switch (k) {
    case kControlKindPushButton: return kControlButtonPart;
    case kControlKindCheckBox: return kControlCheckBoxPart;
    case kControlKindRadioButton: return kControlRadioButtonPart;
    case kControlKindPopupButton: return kControlMenuPart;
    case kControlKindEditText: return kControlEditTextPart;
    case kControlKindImageWell: return kControlImageWellPart;
    case 'dtri': return kControlTrianglePart;
    case kControlKindIcon: return kControlIconPart;
    case kControlKindCheckGroupBox: {
        // Just the top 18 pixels, where the check box and title stand, react to a click; the rest
        // of the box gives no part.
        Rect title{b.top, b.left, SInt16(b.top + 18), b.right};
        return PtInRect(p, &title) ? kControlCheckBoxPart : kControlNoPart;
    }
    case kControlKindBevelButton: {
        if (c->menu && (c->procID & 0x04)) {  // menu on the right: the arrow part opens it
            Rect arrow{b.top, SInt16(b.right - 16), b.bottom, b.right};
            if (PtInRect(p, &arrow))
                return kControlMenuPart;
        }
        return c->menu ? kControlMenuPart : kControlButtonPart;
    }
    case kControlKindTabs:
        for (size_t i = 0; i < c->tabs.size(); ++i) {
            Rect t = TabBounds(c, i);
            // A disabled tab gives no part. The others give their index plus 1, which Complete
            // stores unchanged as the new value.
            if (PtInRect(p, &t))
                return c->tabs[i].enabled ? ControlPartCode(i + 1) : ControlPartCode(kControlNoPart);
        }
        return kControlNoPart;
    case kControlKindLittleArrows:
        // The middle row belongs to the lower arrow: from 10 to 32 the split is at 21, so 20 is up
        // and 21 is down.
        return p.v < b.top + (b.bottom - b.top) / 2 ? kControlUpButtonPart : kControlDownButtonPart;
    case kControlKindScrollBar:
    case kControlKindSlider: {
        bool horizontal = (b.right - b.left) > (b.bottom - b.top);
        SInt32 along = horizontal ? p.h - b.left : p.v - b.top;
        SInt32 length = horizontal ? b.right - b.left : b.bottom - b.top;
        // Each arrow takes 16 pixels, or half the length of a bar too short for two: at 20 long
        // they get 10 each. A slider has none, and since the point is inside the bounds, neither
        // arrow test below can then succeed.
        SInt32 arrows = k == kControlKindScrollBar ? std::min<SInt32>(16, length / 2) : 0;
        if (along < arrows)
            return kControlUpButtonPart;
        if (along >= length - arrows)
            return kControlDownButtonPart;
        // The thumb where the theme draws it.
        ThemeTrackDrawInfo track{};
        track.kind = k == kControlKindScrollBar ? kThemeScrollBar : kThemeSlider;
        track.bounds = b;
        track.min = c->minimum;
        track.max = c->maximum;
        track.value = c->value;
        track.attributes = horizontal ? kThemeTrackHorizontal : 0;
        Rect thumb = appearance::ThumbBounds(track);
        SInt32 from = horizontal ? thumb.left - b.left : thumb.top - b.top;
        SInt32 to = horizontal ? thumb.right - b.left : thumb.bottom - b.top;
        // The thumb's far edge is outside it: with a thumb from 40 to 56, position 39 pages up, 40
        // to 55 is the thumb and 56 pages down.
        if (along >= from && along < to)
            return kControlIndicatorPart;
        return along < from ? kControlPageUpPart : kControlPageDownPart;
    }
    default:
        return kControlNoPart;
    }
}

namespace {

// Finds the front control under a point. With needPart a control that yields no part is passed
// over and the search goes on behind it. *part is written just when a control is returned.
ControlRef Deepest(ControlRef c, Point p, bool needPart, ControlPartCode* part)
{
    if (!c->visible)
        return nullptr;
    // The reverse of the drawing order, so the control painted last is found first. Children are
    // tried before the parent's bounds are looked at, so one that sticks out of its container can
    // still be hit.
    for (auto it = c->children.rbegin(); it != c->children.rend(); ++it)
        if (ControlRef hit = Deepest(*it, p, needPart, part))
            return hit;
    // The root covers everything and would otherwise be reported for any point that misses the
    // other controls.
    if (c->window && c->window->root == c)
        return nullptr;
    if (!PtInRect(p, &c->bounds))
        return nullptr;
    ControlPartCode found = TestControl(c, p);
    if (needPart && found == kControlNoPart)
        return nullptr;
    *part = found;
    return c;
}

}  // namespace

ControlPartCode FindControl(Point p, WindowRef w, ControlRef* out)
{
    if (out)
        *out = nullptr;
    if (!IsWindow(w) || !w->root)
        return kControlNoPart;
    ControlPartCode part = kControlNoPart;
    // Asking for a part means disabled and inactive controls are passed over, unlike in
    // FindControlUnderMouse.
    ControlRef c = Deepest(w->root, p, true, &part);
    if (out)
        *out = c;
    return c ? part : ControlPartCode(kControlNoPart);
}

ControlRef FindControlUnderMouse(Point p, WindowRef w, ControlPartCode* outPart)
{
    if (outPart)
        *outPart = kControlNoPart;
    if (!IsWindow(w) || !w->root)
        return nullptr;
    ControlPartCode part = kControlNoPart;
    // Here a control counts even without a part, so a disabled one is returned with
    // kControlNoPart.
    ControlRef c = Deepest(w->root, p, false, &part);
    if (outPart)
        *outPart = part;
    return c;
}

// Tracking --------------------------------------------------------------------------------------

namespace {

// Control bounds are measured from the window's content corner. With the content at top 100 and
// left 50, the global point v 130, h 80 becomes v 30, h 30. The current port plays no part in
// this.
Point ToLocal(ControlRef c, Point global)
{
    Rect content{};
    GetWindowBounds(c->window, kWindowContentRgn, &content);
    return Point{SInt16(global.v - content.top), SInt16(global.h - content.left)};
}

// For these kinds the action procedure runs during the press; the others call it once, after the
// release.
bool Repeats(ControlRef c)
{
    return Is(c, kControlKindLittleArrows) || Is(c, kControlKindScrollBar) || Is(c, kControlKindSlider);
}

void SendHit(ControlRef c, ControlPartCode part, EventModifiers mods)
{
    EventRef e = nullptr;
    if (CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), 0, &e) != noErr)
        return;
    SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
    SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    // The parameter is declared as 32 bits, so the modifiers are widened before their address and
    // size are passed.
    UInt32 m = mods;
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof m, &m);
    SendEventToEventTarget(e, c->target);
    ReleaseEvent(e);
}

// What a completed click does to the control itself.
ControlPartCode Complete(ControlRef c, ControlPartCode part, Point local)
{
    switch (c->kind.kind) {
    case kControlKindCheckBox:
    case kControlKindCheckGroupBox:
        // Value 1 turns to 0 and anything else to 1, so a mixed box becomes checked. A check group
        // box toggles without needing autoToggle.
        if (c->autoToggle || Is(c, kControlKindCheckGroupBox))
            SetControl32BitValue(c, c->value == 1 ? 0 : 1);
        return part;
    case kControlKindRadioButton:
        // A click switches a radio button on and not off; the other buttons are not touched here.
        if (c->autoToggle)
            SetControl32BitValue(c, 1);
        return part;
    case 'dtri':
        SetControl32BitValue(c, c->value ? 0 : 1);
        return part;
    case kControlKindTabs:
        SetControl32BitValue(c, part);
        return part;
    case kControlKindPopupButton: {
        if (!c->menu)
            return kControlNoPart;
        Rect content{};
        GetWindowBounds(c->window, kWindowContentRgn, &content);
        // The menu is placed in global coordinates, with the current item handed over as the one
        // to pop up at that point. Item 1 stands in when the value is 0.
        SInt32 chosen = PopUpMenuSelect(c->menu, SInt16(content.top + c->bounds.top),
                                        SInt16(content.left + c->bounds.left), MenuItemIndex(std::max<SInt32>(c->value, 1)));
        // The low 16 bits hold the chosen item. 0 means nothing was chosen: the value stays and
        // DefaultTrack sends no hit event.
        if (!(chosen & 0xFFFF))
            return kControlNoPart;
        SetControl32BitValue(c, chosen & 0xFFFF);
        return part;
    }
    case kControlKindBevelButton:
        if (c->menu) {
            Rect content{};
            GetWindowBounds(c->window, kWindowContentRgn, &content);
            // This menu opens below the button. The choice goes to menuValue, and the button's own
            // value is not changed.
            SInt32 chosen = PopUpMenuSelect(c->menu, SInt16(content.top + c->bounds.bottom),
                                            SInt16(content.left + c->bounds.left), 1);
            if (!(chosen & 0xFFFF))
                return kControlNoPart;
            c->menuValue = SInt16(chosen & 0xFFFF);
            return part;
        }
        // Either the procID's bit or the mere presence of a 'bebk' entry, whatever it contains,
        // makes the button stay in or out.
        if (c->procID & kControlBehaviorToggles || c->extraData.count({0, 'bebk'}))
            SetControl32BitValue(c, c->value ? 0 : 1);
        return part;
    case kControlKindLittleArrows:
    case kControlKindScrollBar:
        // With an increment of 2, a value of 5 goes to 7 or 3, within the range. An increment of 0
        // changes nothing here.
        if (c->increment && part == kControlUpButtonPart)
            SetControl32BitValue(c, c->value + c->increment);
        else if (c->increment && part == kControlDownButtonPart)
            SetControl32BitValue(c, c->value - c->increment);
        return part;
    default:
        (void)local;
        return part;
    }
}

// The Control Manager's own tracking of a press in a part.
ControlPartCode DefaultTrack(ControlRef c, Point start, ControlPartCode part, ControlActionUPP actionProc)
{
    // -1 is the Control Manager's way of asking for the procedure set with SetControlAction.
    if (actionProc == reinterpret_cast<ControlActionUPP>(-1))
        actionProc = c->action;
    // These icons report the part at once, with no hilite, no action and no hit event.
    if (c->procID == kControlIconNoTrackProc || c->procID == kControlIconSuiteNoTrackProc ||
        c->procID == kControlIconRefNoTrackProc)
        return part;
    if (Is(c, kControlKindEditText)) {
        PortSetter setter(GetWindowPort(c->window));
        // The focus comes first, so the text record is active when TEClick places the caret. With
        // Shift held the click extends the selection.
        SetKeyboardFocus(c->window, c, kControlEditTextPart);
        TEClick(start, (GetCurrentKeyModifiers() & shiftKey) != 0, c->te);
        TrackMouse(nullptr);
        Draw1Control(c);
        return part;
    }
    bool repeats = Repeats(c);
    HiliteControl(c, part);
    // The first action comes with the press itself, before any tracking.
    if (repeats && actionProc)
        actionProc(c, part);
    ControlPartCode current = part;
    Point end = TrackMouse([&](Point global) {
        Point local = ToLocal(c, global);
        // Just the part first pressed counts. Sliding from one arrow to the other gives no part,
        // and coming back hilites it again.
        ControlPartCode now = TestControl(c, local) == part ? part : ControlPartCode(kControlNoPart);
        if (now != current) {
            current = now;
            HiliteControl(c, now);
        }
        // Nothing is repeated while the mouse is off the part, though the tracking goes on.
        if (repeats && actionProc && now != kControlNoPart)
            actionProc(c, now);
    });
    HiliteControl(c, kControlNoPart);
    Point local = ToLocal(c, end);
    // Releasing outside the part cancels the click. Pop-ups and bevel buttons are let through
    // here, and the next test stops those that have no menu.
    if (TestControl(c, local) != part && !(Is(c, kControlKindPopupButton) || Is(c, kControlKindBevelButton)))
        return kControlNoPart;
    if (TestControl(c, local) != part && !c->menu)
        return kControlNoPart;
    // The value is not changed yet at this point; Complete does that next.
    if (!repeats && actionProc)
        actionProc(c, part);
    ControlPartCode result = Complete(c, part, local);
    // A menu closed without a choice comes back as kControlNoPart and sends no hit.
    if (result != kControlNoPart)
        SendHit(c, result, EventModifiers(GetCurrentKeyModifiers()));
    return result;
}

// The bottom handler of every control: the default tracking and drawing, so that a handler
// above it may wrap them (CallNextEventHandler) or replace them.
OSStatus BasicControlHandler(EventHandlerCallRef, EventRef e, void*)
{
    if (GetEventKind(e) == kEventControlDraw) {
        ControlRef drawn = nullptr;
        GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof drawn, nullptr, &drawn);
        // Without a live control in a window there is nothing to draw, and the event is reported
        // as not handled.
        if (!IsControl(drawn) || !drawn->window)
            return eventNotHandledErr;
        DrawControlDefault(drawn);
        // Tells DrawTree that the drawing is done; any other result would make it call
        // DrawControlDefault again.
        return noErr;
    }
    // Parameters missing from the event leave these at null and zero, and a null control is turned
    // away below.
    ControlRef c = nullptr;
    Point start{};
    ControlActionUPP action = nullptr;
    GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c);
    GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof start, nullptr, &start);
    GetEventParameter(e, kEventParamControlAction, typeControlActionUPP, nullptr, sizeof action, nullptr, &action);
    if (!IsControl(c) || !c->window)
        return eventNotHandledErr;
    // The part is worked out afresh from the start point, since the track event does not carry it.
    ControlPartCode part = TestControl(c, start);
    if (part != kControlNoPart)
        part = DefaultTrack(c, start, part, action);
    // The answer travels back inside the event, where TrackControl reads it, even when no part was
    // hit.
    SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
}

}  // namespace

void ui::InstallBasicControlHandler(ControlRef c)
{
    // BasicControlHandler takes anything other than a draw event for a track event, so another
    // entry here needs a branch there.
    static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlTrack},
                                           {kEventClassControl, kEventControlDraw}};
    InstallEventHandler(c->target, BasicControlHandler, std::size(kTypes), kTypes, nullptr, nullptr);
}

// Follows a press from start, in local coordinates, until the release and returns the part that
// was clicked, or kControlNoPart when the press was cancelled or missed.
ControlPartCode TrackControl(ControlRef c, Point start, ControlActionUPP actionProc)
{
    if (!IsControl(c) || !c->window)
        return kControlNoPart;
    ControlPartCode part = TestControl(c, start);
    if (part == kControlNoPart)
        return kControlNoPart;
    // The track event runs the handlers on the control, the default tracking below them all.
    EventRef e = nullptr;
    // If no event can be made the control still tracks, without its handlers.
    if (CreateEvent(nullptr, kEventClassControl, kEventControlTrack, GetCurrentEventTime(), 0, &e) != noErr)
        return DefaultTrack(c, start, part, actionProc);
    SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof start, &start);
    SetEventParameter(e, kEventParamControlAction, typeControlActionUPP, sizeof actionProc, &actionProc);
    const OSStatus handled = SendEventToEventTarget(e, c->target);
    ControlPartCode answered = kControlNoPart;
    // Read before the event is released. A handler that returns noErr without setting a part
    // leaves kControlNoPart.
    GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof answered, nullptr, &answered);
    ReleaseEvent(e);
    if (handled == noErr)
        return answered;
    // Unhandled tracking falls back to the default, but a handler may have disposed of the control
    // first.
    return IsControl(c) ? DefaultTrack(c, start, part, actionProc) : ControlPartCode(kControlNoPart);
}

ControlPartCode HandleControlClick(ControlRef c, Point where, EventModifiers, ControlActionUPP action)
{
    return TrackControl(c, where, action);
}

ControlPartCode HandleControlKey(ControlRef c, SInt16 keyCode, SInt16 charCode, EventModifiers modifiers)
{
    if (!IsControl(c) || !IsControlEnabled(c) || !IsControlActive(c))
        return kControlNoPart;
    if (Is(c, kControlKindEditText) && c->te) {
        if (c->keyFilter) {
            // The filter works on copies. Just the character is taken back, because TEKey needs
            // nothing else; changes to the key code or the modifiers are dropped.
            SInt16 kc = keyCode, ch = charCode;
            EventModifiers m = modifiers;
            if (c->keyFilter(c, &kc, &ch, &m) == kControlKeyFilterBlockKey)
                return kControlNoPart;
            charCode = ch;
        }
        // Tested after the filter, so the filter sees the keys of a locked field too.
        if (c->locked)
            return kControlNoPart;
        PortSetter setter(GetWindowPort(c->window));
        TEKey(charCode, c->te);
        Draw1Control(c);
        return kControlEditTextPart;
    }
    // The space bar acts as a click on buttons, check boxes and radio buttons.
    if ((Is(c, kControlKindPushButton) || Is(c, kControlKindCheckBox) || Is(c, kControlKindRadioButton)) &&
        charCode == ' ') {
        // The top left corner lies inside the bounds, so this finds the part a click would. The
        // value change and the hit event follow, but not the action procedure.
        ControlPartCode part = TestControl(c, Point{c->bounds.top, c->bounds.left});
        Complete(c, part, Point{});
        SendHit(c, part, modifiers);
        return part;
    }
    return kControlNoPart;
}

void IdleControls(WindowRef w)
{
    if (!IsWindow(w) || !w->focus || !w->focus->te)
        return;
    PortSetter setter(GetWindowPort(w));
    // TEIdle blinks the caret when its time has come, so this has to be called regularly; just the
    // field with the focus needs it.
    TEIdle(w->focus->te);
}

OSErr SetKeyboardFocus(WindowRef w, ControlRef c, ControlFocusPart part)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    // Asking for no part, or for no control, takes the focus away instead.
    if (part == kControlFocusNoPart || !c) {
        return ClearKeyboardFocus(w);
    }
    if (!IsControl(c) || c->window != w)
        return errUnknownControl;
    // Edit fields and list boxes are the two kinds that accept the focus.
    if (!Is(c, kControlKindEditText) && c->kind.kind != 'lbox')
        return errControlDoesntSupportFocus;
    if (!IsControlVisible(c) || !IsControlEnabled(c))
        return errCouldntSetFocus;
    // Leaves the caret and selection alone and saves a redraw when the control already has the
    // focus.
    if (w->focus == c)
        return noErr;
    // The old field is deactivated and redrawn without its ring before the new one takes over.
    ClearKeyboardFocus(w);
    w->focus = c;
    if (c->te) {
        PortSetter setter(GetWindowPort(w));
        TEActivate(c->te);
    }
    Draw1Control(c);
    return noErr;
}

OSErr GetKeyboardFocus(WindowRef w, ControlRef* out)
{
    if (!IsWindow(w) || !out)
        return paramErr;
    *out = w->focus;
    return noErr;
}

OSErr ClearKeyboardFocus(WindowRef w)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    ControlRef old = w->focus;
    // Emptied before the redraw below, because DrawSelf draws the ring for whichever control this
    // field names.
    w->focus = nullptr;
    if (old && old->te) {
        PortSetter setter(GetWindowPort(w));
        TEDeactivate(old->te);
        Draw1Control(old);
    }
    return noErr;
}

OSErr AdvanceKeyboardFocus(WindowRef w)
{
    if (!IsWindow(w))
        return errInvalidWindowRef;
    std::vector<ControlRef> order;
    // Collects the edit fields in tree order, a container's content following the container. List
    // boxes are left out here although SetKeyboardFocus accepts them.
    std::function<void(ControlRef)> walk = [&](ControlRef c) {
        if (Is(c, kControlKindEditText) && IsControlVisible(c) && IsControlEnabled(c))
            order.push_back(c);
        for (ControlRef k : c->children)
            walk(k);
    };
    if (w->root)
        walk(w->root);
    if (order.empty())
        return errControlDoesntSupportFocus;
    auto it = std::find(order.begin(), order.end(), w->focus);
    // After the last field the first one follows, and so it does when nothing in the list has the
    // focus. With a single field that already has it, SetKeyboardFocus returns without a change.
    ControlRef next = (it == order.end() || it + 1 == order.end()) ? order.front() : *(it + 1);
    return SetKeyboardFocus(w, next, kControlEditTextPart);
}
