// An open menu: drawn in the theme's look (white, the item under the pointer in blue with white
// text), and, on a desktop, chosen from by the person: a window of its own over every other,
// items followed by the pointer, a click or a release on one chooses it, a click elsewhere or
// Escape closes it, the arrow keys and Return choose by keyboard.
#include "platform/ui/UIInternal.h"

#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/quickdraw/QDSmooth.h"
#include "platform/ui/MouseTracking.h"
#include "platform/ui/ThemeInternal.h"

#include <algorithm>

namespace ui {
namespace {

using appearance::Hex;
using qdsmooth::Box;
using qdsmooth::Paint;

// Measures, draws and tracks an open menu. LayOutMenu works out the box and row height, and both
// DrawMenu and MenuItemAt rely on them, so what is drawn and what is hit agree. TrackPopUpMenu
// opens a window at that box and runs its own event loop, redrawing when the highlighted item
// changes. It returns the menu ID and item packed in one number, or 0 when nothing was chosen.
constexpr SInt16 kPad = 4;
constexpr UInt8 kUpArrow = 0x1E, kDownArrow = 0x1F;

// Constructing one changes the font, size and style of the current port, so its users save the
// drawing state beforehand and restore it afterwards. The measurements in fi remain usable after
// that.
struct MenuFont {
    MenuFont()
    {
        TextFont(systemFont);
        TextSize(13);
        TextFace(normal);
        GetFontInfo(&fi);
    }
    FontInfo fi{};
};

SInt16 LineHeight(const FontInfo& fi) { return SInt16(fi.ascent + fi.descent + 5); }

bool IsSeparator(MenuRef m, MenuItemIndex i)
{
    MenuItemAttributes attrs = 0;
    GetMenuItemAttributes(m, i, &attrs);
    return attrs & kMenuItemAttrSeparator;
}

bool ChoosableItem(MenuRef m, MenuItemIndex i)
{
    // The range test comes first, so the item calls are made only with an index the menu has.
    return i >= 1 && i <= CountMenuItems(m) && !IsSeparator(m, i) && IsMenuItemEnabled(m, i);
}

}  // namespace

MenuLayout LayOutMenu(MenuRef m, Point topLeft)
{
    ThemeDrawingState saved = nullptr;
    GetThemeDrawingState(&saved);
    MenuFont font;
    UInt16 n = CountMenuItems(m);
    SInt16 width = 60;
    for (MenuItemIndex i = 1; i <= n; ++i) {
        Str255 t{};
        GetMenuItemText(m, i, t);
        // The extra 90 pixels make room for the mark on the left and the command key on the right;
        // the text itself starts 20 pixels in.
        width = std::max<SInt16>(width, SInt16(StringWidth(t) + 90));
    }
    // The second argument also disposes of the saved state, so it can be used only once.
    SetThemeDrawingState(saved, true);
    SInt16 line = LineHeight(font.fi);
    // The padding counts at top and bottom: three rows of 20 make a box 68 high.
    return {Rect{topLeft.v, topLeft.h, SInt16(topLeft.v + 2 * kPad + line * n), SInt16(topLeft.h + width)}, line};
}

MenuItemIndex MenuItemAt(MenuRef m, const MenuLayout& layout, Point p)
{
    if (!PtInRect(p, &layout.box) || layout.lineHeight <= 0)
        return 0;
    // Integer division drops the fraction towards zero, so the top padding belongs to item 1. With
    // three rows of 20, a point 64 down gives (64 - 4) / 20 + 1 = 4, which ChoosableItem turns
    // down, so the bottom padding selects nothing.
    int index = (p.v - layout.box.top - kPad) / layout.lineHeight + 1;
    return ChoosableItem(m, MenuItemIndex(index)) ? MenuItemIndex(index) : MenuItemIndex(0);
}

void DrawMenu(MenuRef m, Point topLeft, MenuItemIndex highlighted)
{
    ThemeDrawingState saved = nullptr;
    GetThemeDrawingState(&saved);
    const MenuLayout layout = LayOutMenu(m, topLeft);
    MenuFont font;
    const Rect& box = layout.box;
    const SInt16 lineH = layout.lineHeight;
    RGBColor white = Hex(0xFFFFFF);
    RGBBackColor(&white);
    EraseRect(&box);
    qdsmooth::StrokeRoundRect(Box::Of(box), 0, 1, Paint::Solid(Hex(0x000000), 0.3f));
    for (MenuItemIndex i = 1; i <= CountMenuItems(m); ++i) {
        // Separators take a full row as well, which is what lets MenuItemAt find an item by a
        // plain division.
        SInt16 top = SInt16(box.top + kPad + (i - 1) * lineH);
        if (IsSeparator(m, i)) {
            qdsmooth::FillRoundRect({float(box.left + 1), float(top + lineH / 2), float(box.right - 1), float(top + lineH / 2 + 1)},
                                    0, Paint::Solid(Hex(0x000000), 0.12f));
            continue;
        }
        // A highlight asked for on a separator or disabled item is ignored.
        bool hot = i == highlighted && ChoosableItem(m, i);
        if (hot) {
            Box row{float(box.left + 1), float(top), float(box.right - 1), float(top + lineH)};
            qdsmooth::FillRoundRect(row, 0, Paint::Vertical(row.top, row.bottom, {{0, Hex(0x6D9CF2)}, {1, Hex(0x2F66E0)}}));
        }
        RGBColor text = hot ? Hex(0xFFFFFF) : IsMenuItemEnabled(m, i) ? Hex(0x000000) : Hex(0xA3A3A3);
        RGBForeColor(&text);
        CharParameter mark = 0;
        GetItemMark(m, i, &mark);
        // Whatever the mark character is, a tick is drawn from three points around the middle of
        // the row.
        if (mark) {
            float mid = top + lineH / 2.f;
            qdsmooth::StrokeLines({{box.left + 6.5f, mid}, {box.left + 9.5f, mid + 3.5f}, {box.left + 15.f, mid - 4.5f}}, 1.8f,
                                  Paint::Solid(text));
        }
        Style style = 0;
        GetItemStyle(m, i, &style);
        TextFace(style);
        Str255 t{};
        GetMenuItemText(m, i, t);
        MoveTo(SInt16(box.left + 20), SInt16(top + 2 + font.fi.ascent));
        DrawString(t);
        // Back to plain style, so the item's own style doesn't affect the width or look of the key
        // label.
        TextFace(normal);
        CharParameter key = 0;
        GetItemCmd(m, i, &key);
        if (key) {
            // A Pascal string: the 5 counts the four characters of "Cmd-" and the key.
            unsigned char label[8] = {5, 'C', 'm', 'd', '-', UInt8(key)};
            MoveTo(SInt16(box.right - 8 - StringWidth(label)), SInt16(top + 2 + font.fi.ascent));
            DrawString(label);
        }
    }
    SetThemeDrawingState(saved, true);
}

namespace {

// The next choosable item from one, going down (step 1) or up (-1), wrapping; 0 when none.
MenuItemIndex NextChoosable(MenuRef m, MenuItemIndex from, int step)
{
    int n = CountMenuItems(m);
    int at = from;
    // Takes at most n steps, so it ends even when no item can be chosen. The last step comes back
    // to the starting item, which is returned if it is the only choice.
    for (int tries = 0; tries < n; ++tries) {
        at += step;
        if (at < 1)
            at = n;
        if (at > n)
            at = 1;
        if (ChoosableItem(m, MenuItemIndex(at)))
            return MenuItemIndex(at);
    }
    return 0;
}

Point WhereOf(EventRef e)
{
    Point p{};
    GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof p, nullptr, &p);
    return p;
}

}  // namespace

SInt32 TrackPopUpMenu(MenuRef m, Point topLeft, MenuItemIndex current)
{
    if (!IsMenu(m) || CountMenuItems(m) == 0)
        return 0;
    // The current item over the place asked for, the menu kept on the screen.
    MenuLayout layout = LayOutMenu(m, topLeft);
    Rect screen = (**GetMainDevice()).gdRect;
    SInt16 height = SInt16(layout.box.bottom - layout.box.top), width = SInt16(layout.box.right - layout.box.left);
    // Moves the menu up so the current row starts at the requested point. With item 3, rows of 20
    // and a point at 100, top is 100 - 4 - 40 = 56, and row 3 starts at 56 + 4 + 40 = 100. No
    // current item counts as the first.
    SInt16 top = SInt16(topLeft.v - kPad - (std::max<int>(current, 1) - 1) * layout.lineHeight);
    // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // doesn't allow. A menu taller than the screen starts at its top.
    top = SInt16(std::clamp<int>(top, screen.top, std::max<int>(screen.top, screen.bottom - height)));
    SInt16 left = SInt16(std::clamp<int>(topLeft.h, screen.left, std::max<int>(screen.left, screen.right - width)));
    // Laid out again at the final place, because the window bounds and the hit tests both use this
    // box.
    layout = LayOutMenu(m, Point{top, left});
    WindowRef w = nullptr;
    if (CreateNewWindow(kOverlayWindowClass, 0, &layout.box, &w) != noErr || !w)
        return 0;
    Str255 title{};
    GetMenuTitle(m, title);
    SetWTitle(w, title[0] ? title : reinterpret_cast<ConstStr255Param>("\x04Menu"));
    // Drawing is in the window's own coordinates and starts at zero, while itemUnder tests global
    // points against the layout.
    const Point origin{0, 0};
    MenuItemIndex hot = 0;
    // Records the item before drawing, so hot matches what is on screen. The flush brings the
    // drawing to the screen at once.
    auto show = [&](MenuItemIndex item) {
        hot = item;
        PortSetter setter(GetWindowPort(w));
        DrawMenu(m, origin, hot);
        QDFlushPortBuffer(GetWindowPort(w), nullptr);
    };
    auto itemUnder = [&](Point global) { return MenuItemAt(m, layout, global); };
    ShowWindow(w);
    show(ChoosableItem(m, current) ? current : MenuItemIndex(0));  // the current item is under the pointer

    SInt32 chosen = 0;
    bool open = true;
    while (open) {
        EventRef e = nullptr;
        // Waits a tenth of a second at most; a timeout brings no event, so there is nothing to
        // release. An event received has been taken off the queue and is released at the end of
        // the pass.
        if (ReceiveNextEvent(0, nullptr, 0.1, true, &e) != noErr)
            continue;
        const UInt32 cls = GetEventClass(e), kind = GetEventKind(e);
        if (cls == kEventClassMouse) {
            Point p = WhereOf(e);
            if (kind == kEventMouseMoved || kind == kEventMouseDragged) {
                if (itemUnder(p) != hot)
                    show(itemUnder(p));
            } else if (kind == kEventMouseUp) {
                // The release of the click that opened the menu, dragged onto an item.
                if (MenuItemIndex item = itemUnder(p)) {
                    // Only a release over a choosable item gets here. Any other leaves the menu
                    // open, so the click that opened it doesn't close it straight away.
                    chosen = item;
                    open = false;
                }
            } else if (kind == kEventMouseDown) {
                if (!PtInRect(p, &layout.box)) {
                    open = false;  // a click elsewhere closes the menu and does nothing more
                } else {
                    Point end = TrackMouse([&](Point global) {
                        if (itemUnder(global) != hot)
                            show(itemUnder(global));
                    });
                    // Letting go away from any choosable item gives 0, and the menu closes without
                    // a choice.
                    chosen = itemUnder(end);
                    open = false;
                }
            }
        } else if (cls == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat)) {
            UInt8 c = 0;
            GetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
            if (c == kEscapeCharCode) {
                open = false;
            } else if (c == kReturnCharCode || c == kEnterCharCode) {
                chosen = hot;
                // With nothing highlighted, Return leaves the menu open.
                open = hot == 0;
            } else if (c == kUpArrow || c == kDownArrow) {
                // With no highlight, Down starts from the last item and wraps to the first, while
                // Up starts from the first and wraps to the last.
                show(NextChoosable(m, hot ? hot : (c == kDownArrow ? CountMenuItems(m) : 1), c == kDownArrow ? 1 : -1));
            }
        } else if (cls != kEventClassKeyboard) {
            SendEventToEventTarget(e, GetEventDispatcherTarget());  // updates, timers and the rest go on
        }
        ReleaseEvent(e);
    }
    DisposeWindow(w);
    // The menu ID goes in the high 16 bits and the item in the low ones: menu 128, item 3 gives
    // 0x00800003.
    return chosen ? (SInt32(GetMenuID(m)) << 16) | chosen : 0;
}

}  // namespace ui
