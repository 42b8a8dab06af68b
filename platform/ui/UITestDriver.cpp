/*
 * Posts scripted mouse and key input, drains the event queue through the dispatcher, and paints
 * the whole screen into one private port that can be saved or read back. Input helpers work in
 * global coordinates, which the point helpers derive from windows and controls. A screenshot call
 * repaints everything from the current window list first, so it needs no earlier drawing call. The
 * port, the menu to show open and the cursor flag are function-local statics that persist between
 * calls; Reset clears the last two and keeps the port.
 */
#include "platform/ui/UITestDriver.h"

#include "platform/events/EventsTestAPI.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/UIInternal.h"

#include <algorithm>

namespace uitest {
namespace {

CGrafPtr ScreenPort()
{
    // Made on first use and then reused by all later screenshots.
    static CGrafPtr port = CreateNewPort();
    return port;
}

struct OpenMenu {
    MenuRef menu = nullptr;
    Point where{};
};
bool& CursorShown()
{
    static bool shown = false;
    return shown;
}

// The cursor at the mouse: its image where the mask is set (black or white), inverted where
// only the image is; the arrow stands for theme cursors, which have no image here.
void DrawCursor()
{
    const qdtest::CursorState state = qdtest::CurrentCursor();
    if (state.hideLevel > 0 || state.obscured)
        return;
    Cursor image = state.custom;
    if (state.kind != qdtest::CursorKind::Custom)
        GetQDGlobalsArrow(&image);
    Point mouse{};
    GetGlobalMouse(&mouse);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Bit 15 is the leftmost pixel of a row: x = 0 shifts by 15, x = 15 by 0.
            const bool data = (image.data[y] >> (15 - x)) & 1, mask = (image.mask[y] >> (15 - x)) & 1;
            if (!data && !mask)
                continue;
            // Puts the hot spot on the mouse: with the mouse at 100 and a hot spot of 3, column 0
            // lands at 97.
            const SInt16 h = SInt16(mouse.h - image.hotSpot.h + x), v = SInt16(mouse.v - image.hotSpot.v + y);
            RGBColor c;
            if (mask) {
                c = data ? black : white;
            } else {
                // Reads back what is already painted, so the cursor has to be drawn after the
                // windows and menus.
                GetCPixel(h, v, &c);
                c = RGBColor{UInt16(~c.red), UInt16(~c.green), UInt16(~c.blue)};
            }
            SetCPixel(h, v, &c);
        }
}

OpenMenu& Shown()
{
    static OpenMenu m;
    return m;
}

void DrawMenuBar()
{
    Rect screen = (**GetMainDevice()).gdRect;
    Rect bar{screen.top, screen.left, SInt16(screen.top + GetMBarHeight()), screen.right};
    RGBColor face{0xF6F6, 0xF6F6, 0xF6F6}, line{0xAAAA, 0xAAAA, 0xAAAA};
    RGBForeColor(&face);
    PaintRect(&bar);
    RGBForeColor(&line);
    MoveTo(bar.left, SInt16(bar.bottom - 1));
    LineTo(SInt16(bar.right - 1), SInt16(bar.bottom - 1));
    TextFont(systemFont);
    TextSize(13);
    TextFace(bold);
    FontInfo fi{};
    GetFontInfo(&fi);
    SInt16 h = 16;
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    for (MenuRef m : ui::MenuBarMenus()) {
        Str255 title{};
        GetMenuTitle(m, title);
        // Centres the text on its ascent and descent: a bar of 22 with ascent 12 and descent 4
        // puts the baseline 15 down, leaving 3 pixels above and below.
        MoveTo(h, SInt16(bar.top + (bar.bottom - bar.top + fi.ascent - fi.descent) / 2));
        DrawString(title);
        h = SInt16(h + StringWidth(title) + 20);
        // The first title alone is bold; the rest follow in the normal face.
        TextFace(normal);
    }
}

void DrawOpenMenu(MenuRef m, Point at)
{
    ui::DrawMenu(m, at, 0);
}

}  // namespace

Point GlobalPoint(WindowRef w, Point local)
{
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    // Point takes v before h, here and in the functions below.
    return Point{SInt16(local.v + content.top), SInt16(local.h + content.left)};
}

Point ControlCenter(ControlRef c)
{
    Rect b{};
    GetControlBounds(c, &b);
    return GlobalPoint(GetControlOwner(c), Point{SInt16((b.top + b.bottom) / 2), SInt16((b.left + b.right) / 2)});
}

Point TitleBarPoint(WindowRef w)
{
    Rect t{};
    GetWindowBounds(w, kWindowTitleBarRgn, &t);
    return Point{SInt16((t.top + t.bottom) / 2), SInt16(t.left + (t.right - t.left) * 3 / 4)};
}

void Click(Point global, UInt32 modifiers, UInt32 clickCount)
{
    events_test::PostMouseDown(global, modifiers, clickCount);
    events_test::PostMouseUp(global, modifiers);
}

void Drag(Point from, Point to, int steps, UInt32 modifiers)
{
    // At least one step, since the loop divides by it.
    steps = std::max(steps, 1);
    events_test::PostMouseDown(from, modifiers, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: 0 to 10 in 4
        // steps gives 2, 5, 7, 10.
        Point p{SInt16(from.v + (to.v - from.v) * i / steps), SInt16(from.h + (to.h - from.h) * i / steps)};
        events_test::PostMouseMoved(p, modifiers);
    }
    events_test::PostMouseUp(to, modifiers);
}

UInt32 KeyCodeFor(UInt8 ch)
{
    switch (ch) {
    case '\r': return 36;
    case '\t': return 48;
    case ' ': return 49;
    case 8: return 51;
    case 27: return 53;
    case 3: return 76;
    case 28: return 123;
    case 29: return 124;
    case 31: return 125;
    case 30: return 126;
    // Letters and digits also end here, so handlers must tell those keys apart by character code.
    default: return 0;
    }
}

void PressKey(UInt8 charCode, UInt32 keyCode, UInt32 modifiers)
{
    events_test::PostKeyDown(charCode, keyCode, modifiers);
    events_test::PostKeyUp(charCode, keyCode, modifiers);
}

void Type(const std::string& text, UInt32 modifiers)
{
    for (unsigned char ch : text)
        PressKey(ch, KeyCodeFor(ch), modifiers);
}

int PumpEvents()
{
    int taken = 0;
    // The limit ends the loop when handlers keep posting new events.
    for (int guard = 0; guard < 100000; ++guard) {
        EventRef e = nullptr;
        if (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &e) != noErr)
            break;
        if (SendEventToEventTarget(e, GetEventDispatcherTarget()) == noErr)
            ++taken;
        // The event was pulled off the queue, so this function owns it and must release it.
        ReleaseEvent(e);
    }
    return taken;
}

void CompositeScreen()
{
    CGrafPtr port = ScreenPort();
    ui::PortSetter setter(port);
    Rect screen = (**GetMainDevice()).gdRect;
    // With the port's bounds equal to the screen's, windows, menus and cursor draw at their global
    // coordinates.
    SetPortBounds(port, &screen);
    ClipRect(&screen);
    RGBColor desk{0x5A5A, 0x7A7A, 0x9E9E};
    RGBForeColor(&desk);
    PaintRect(&screen);
    auto list = ui::WindowList();
    // The list runs front to back, so it is walked backwards to let nearer windows cover farther
    // ones.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        WindowRef w = *it;
        if (!w->visible)
            continue;
        ui::DrawStructure(w);
    }
    DrawMenuBar();
    // The menu may have been disposed since it was set, hence the second test.
    if (Shown().menu && ui::IsMenu(Shown().menu))
        DrawOpenMenu(Shown().menu, Shown().where);
    if (CursorShown())
        DrawCursor();
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

OSErr WriteScreenPNG(const std::string& path)
{
    CompositeScreen();
    return qdtest::WritePortPNG(ScreenPort(), path);
}

OSErr WriteWindowPNG(WindowRef window, const std::string& path)
{
    if (!ui::IsWindow(window))
        return paramErr;
    GWorldPtr world = ui::StructureImage(window);
    if (!world)
        return memFullErr;
    OSErr err = qdtest::WritePortPNG(world, path);
    // Reached whether or not the write succeeded, so the image is freed either way.
    DisposeGWorld(world);
    return err;
}

std::vector<UInt8> ScreenRGB(int* width, int* height)
{
    CompositeScreen();
    return qdtest::PortRGB(ScreenPort(), width, height);
}

void ShowMenuOnScreen(MenuRef menu, Point topLeft)
{
    Shown() = {menu, topLeft};
}

void ShowCursorOnScreen(bool show)
{
    CursorShown() = show;
}

void Reset()
{
    // WindowList returns a copy, so disposing windows does not disturb this loop.
    for (WindowRef w : ui::WindowList())
        DisposeWindow(w);
    ResetMenus();
    ui::DisposeAllMenus();
    Shown() = {};
    CursorShown() = false;
    hmtest::Reset();
    navtest::Reset();
    events_test::Reset();
}

}  // namespace uitest
