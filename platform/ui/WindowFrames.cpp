// The frames the window classes draw: title bars (22 pixels for documents, movable modals and
// movable alerts, 16 for floating and utility windows) lit from above with pinstripes, the close,
// minimise and zoom buttons as red, yellow and green beads (grey while the window is inactive),
// the title centred, a grip in a resizable window's corner, and a one-pixel border.
#include "platform/ui/UIInternal.h"

#include "platform/ui/ThemeInternal.h"

#include <algorithm>

namespace ui {
namespace {

constexpr SInt16 kBoxSize = 12;
constexpr SInt16 kGrowSize = 15;

// The attribute alone is not enough: a class without a title bar has nowhere to put the box, so it
// counts as having none.
bool HasBox(WindowRef w, WindowAttributes a)
{
    Rect t = TitleBarBounds(w);
    return (w->attributes & a) && !EmptyRect(&t);
}

// Slots are fixed by index, 20 pixels apart: lefts at 8, 28 and 48 from the bar's left edge. A
// missing button leaves its slot empty instead of shifting the others. In a 16-pixel bar the box
// starts 2 pixels down.
Rect BoxAt(WindowRef w, int index)
{
    Rect t = TitleBarBounds(w);
    SInt16 top = SInt16(t.top + (t.bottom - t.top - kBoxSize) / 2);
    SInt16 left = SInt16(t.left + 8 + index * (kBoxSize + 8));
    return Rect{top, left, SInt16(top + kBoxSize), SInt16(left + kBoxSize)};
}

}  // namespace

// A top inset above 1 is what marks a class as having a title bar; TitleBarBounds relies on that,
// and DrawFrame draws nothing at all for a top inset of 0.
FrameInsets Insets(WindowClass c)
{
    switch (c) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
        return {kWindowTitleBarHeight, 1, 1, 1};
    case kFloatingWindowClass:
    case kUtilityWindowClass:
        return {16, 1, 1, 1};
    case kAlertWindowClass:
    case kModalWindowClass:
    case kSheetWindowClass:
    case kSheetAlertWindowClass:
    case kToolbarWindowClass:
    case kDrawerWindowClass:
        return {1, 1, 1, 1};
    default:  // plain, help tags, overlays, simple windows: no frame
        return {0, 0, 0, 0};
    }
}

// The content rectangle is the one stored; the frame is derived from it each time. A floating
// window with content top 100, left 100, bottom 300, right 400 has the structure 84, 99, 301, 401.
Rect StructureBounds(WindowRef w)
{
    FrameInsets in = Insets(w->windowClass);
    return Rect{SInt16(w->content.top - in.top), SInt16(w->content.left - in.left),
                SInt16(w->content.bottom + in.bottom), SInt16(w->content.right + in.right)};
}

Rect TitleBarBounds(WindowRef w)
{
    FrameInsets in = Insets(w->windowClass);
    if (in.top <= 1)
        return Rect{};
    Rect s = StructureBounds(w);
    // The bar spans the full structure width, side borders included, and ends where the content
    // begins.
    return Rect{s.top, s.left, w->content.top, s.right};
}

Rect CloseBoxBounds(WindowRef w)
{
    return HasBox(w, kWindowCloseBoxAttribute) ? BoxAt(w, 0) : Rect{};
}

Rect CollapseBoxBounds(WindowRef w)
{
    return HasBox(w, kWindowCollapseBoxAttribute) ? BoxAt(w, 1) : Rect{};
}

Rect ZoomBoxBounds(WindowRef w)
{
    return HasBox(w, kWindowFullZoomAttribute) ? BoxAt(w, 2) : Rect{};
}

Rect GrowBoxBounds(WindowRef w)
{
    if (!(w->attributes & kWindowResizableAttribute))
        return Rect{};
    // The grow box lies inside the content, not in the frame, so the two overlap and HitPart must
    // test it first.
    return Rect{SInt16(w->content.bottom - kGrowSize), SInt16(w->content.right - kGrowSize), w->content.bottom,
                w->content.right};
}

// Finds the part by testing rectangles from the most specific to the least. Boxes the window lacks
// come back as empty rectangles, which contain no point, so they fall through without a separate
// check.
WindowPartCode HitPart(WindowRef w, Point p)
{
    Rect s = StructureBounds(w);
    if (!PtInRect(p, &s))
        return inNoWindow;
    Rect r = CloseBoxBounds(w);
    if (PtInRect(p, &r))
        return inGoAway;
    r = CollapseBoxBounds(w);
    if (PtInRect(p, &r))
        return inCollapseBox;
    r = ZoomBoxBounds(w);
    // The answer is inZoomIn whatever state the window is in; the code that handles the click
    // works out the direction.
    if (PtInRect(p, &r))
        return inZoomIn;
    // Tested after the three boxes because it covers them; asked earlier, it would turn their
    // clicks into drags.
    r = TitleBarBounds(w);
    if (PtInRect(p, &r))
        return inDrag;
    r = GrowBoxBounds(w);
    if (PtInRect(p, &r))
        return inGrow;
    if (PtInRect(p, &w->content))
        return inContent;
    // What is left is the border around the content.
    return inStructure;
}

namespace {

using qdsmooth::Box;
using qdsmooth::Paint;
using appearance::Hex;

// A title bar button: a lit coloured bead, grey in an inactive window, only a faint ring where
// the window lacks it.
struct Bead {
    RGBColor rim, top, bottom;
};

// Centres a bead of the given diameter on the hit box, which may be smaller: a 13-pixel bead on a
// box from 8 to 20 runs from 7.5 to 20.5. The click area stays the box itself.
void DrawBead(const Rect& hit, float diameter, const Bead& bead, bool present, bool active, bool pressed)
{
    Box at{(hit.left + hit.right - diameter) / 2.f, (hit.top + hit.bottom - diameter) / 2.f, 0, 0};
    at.right = at.left + diameter;
    at.bottom = at.top + diameter;
    if (!present) {
        qdsmooth::StrokeOval(at, 1, Paint::Solid(Hex(0x000000), 0.18f));
        return;
    }
    Bead b = active ? bead : Bead{Hex(0x9A9A9A), Hex(0xC4C4C4), Hex(0xEDEDED)};
    // Pressed colours replace the inactive greys too, so a press shows in a background window.
    // They are shades of red, which suits the close button, the one button DrawFrame passes as
    // pressed.
    if (pressed)
        b = {Hex(0x5A0C07), Hex(0x8E1F15), Hex(0xC9473A)};
    qdsmooth::FillOval(at.Offset(0, 0.5f), Paint::Solid(Hex(0xFFFFFF), 0.5f));  // the bar's emboss below it
    qdsmooth::FillOval(at, Paint::Vertical(at.top, at.bottom, {{0, b.top}, {1, b.bottom}}));
    qdsmooth::StrokeOval(at, 1, Paint::Solid(b.rim, 0.85f));
    float d = diameter;
    // The highlight covers the upper part of the bead and fades into its bottom colour.
    Box shine{at.left + d * 0.22f, at.top + d * 0.08f, at.right - d * 0.22f, at.top + d * 0.48f};
    qdsmooth::FillOval(shine, Paint::Vertical(shine.top, shine.bottom, {{0, Hex(0xFFFFFF)}, {1, b.bottom}}, 0.8f));
}

bool IsAlertClass(WindowClass c)
{
    // The fixed and sheet alerts have no title bar anyway, so for titles this test matters to the
    // movable alert.
    return c == kAlertWindowClass || c == kMovableAlertWindowClass || c == kSheetAlertWindowClass;
}

}  // namespace

// Paints border, title bar, buttons, title and grip, in that order, in the current port at global
// coordinates. The look follows hilited, not active, so HiliteWindow can change it on its own.
void DrawFrame(WindowRef w, bool closePressed)
{
    Rect s = StructureBounds(w);
    FrameInsets in = Insets(w->windowClass);
    if (in.top == 0)
        return;
    // Pen, font, text mode and colours are changed below; the state saved here is put back at the
    // end so the caller's drawing is not affected.
    ThemeDrawingState saved = nullptr;
    GetThemeDrawingState(&saved);
    PenNormal();
    const bool active = w->hilited;
    Box outline = Box::Of(s);
    qdsmooth::StrokeRoundRect(outline, 0, 1, Paint::Solid(active ? Hex(0x7A7A7A) : Hex(0xA6A6A6)));
    Rect t = TitleBarBounds(w);
    if (!EmptyRect(&t)) {
        // The title bar: brushed light grey, lit from above, with faint pinstripes.
        Box bar{float(t.left + 1), float(t.top + 1), float(t.right - 1), float(t.bottom - 1)};
        Paint lit = active ? Paint::Vertical(bar.top, bar.bottom, {{0, Hex(0xF4F4F4)}, {0.5f, Hex(0xE2E2E2)}, {1, Hex(0xCBCBCB)}})
                           : Paint::Vertical(bar.top, bar.bottom, {{0, Hex(0xF8F8F8)}, {1, Hex(0xEAEAEA)}});
        qdsmooth::FillRoundRect(bar, 0, lit);
        // A one-pixel stripe on every second row, fainter when inactive.
        for (float y = bar.top + 1; y < bar.bottom; y += 2)
            qdsmooth::FillRoundRect({bar.left, y, bar.right, y + 1}, 0, Paint::Solid(Hex(0x000000), active ? 0.025f : 0.012f));
        qdsmooth::FillRoundRect({bar.left, bar.top, bar.right, bar.top + 1}, 0, Paint::Solid(Hex(0xFFFFFF), 0.7f));
        qdsmooth::FillRoundRect({float(t.left), float(t.bottom - 1), float(t.right), float(t.bottom)}, 0,
                                Paint::Solid(active ? Hex(0x8C8C8C) : Hex(0xB4B4B4)));

        // Close, minimise and zoom, the document class showing all three.
        const bool small = in.top < kWindowTitleBarHeight;
        const float diameter = small ? 10.f : 13.f;
        const Bead beads[] = {{Hex(0x8E1A10), Hex(0xC8352A), Hex(0xFF8F80)},
                              {Hex(0x8C5A00), Hex(0xD39A12), Hex(0xFFE27A)},
                              {Hex(0x286311), Hex(0x3FA02A), Hex(0xA8F28E)}};
        const WindowAttributes which[] = {kWindowCloseBoxAttribute, kWindowCollapseBoxAttribute, kWindowFullZoomAttribute};
        // A document window keeps a faint ring for each button it lacks; other classes skip the
        // missing ones.
        const bool alwaysAll = w->windowClass == kDocumentWindowClass;
        SInt16 beadsEnd = 0;  // the title keeps clear of the buttons on both sides
        for (int i = 0; i < 3; ++i) {
            bool present = HasBox(w, which[i]);
            if (!present && !alwaysAll)
                continue;
            Rect at = BoxAt(w, i);
            DrawBead(at, diameter, beads[i], present, active, i == 0 && closePressed);
            // Measured from the bar's left edge. The last bead drawn wins, so with all three it is
            // 60.
            beadsEnd = SInt16(at.right - t.left);
        }

        // The title, centred and embossed; an alert's title names it only to the desktop.
        if (!IsAlertClass(w->windowClass) && w->title[0]) {
            TextFont(systemFont);
            TextSize(small ? 11 : 13);
            TextFace(normal);
            TextMode(srcOr);
            FontInfo fi{};
            GetFontInfo(&fi);
            Str255 title{};
            std::copy(w->title, w->title + w->title[0] + 1, title);
            // Reserves the button width plus 8 on both sides so the title stays centred: with
            // beadsEnd 60, a 300-pixel bar leaves 300 - 2 * 68 = 164.
            SInt16 room = SInt16(t.right - t.left - 2 * (beadsEnd + 8));
            // At least 20 pixels are allowed even when a narrow bar leaves less. Truncation works
            // on the copy, so the window's own title stays whole.
            TruncString(std::max<SInt16>(room, 20), title, truncEnd);
            SInt16 width = StringWidth(title);
            SInt16 h = SInt16(t.left + (t.right - t.left - width) / 2);
            SInt16 v = SInt16(t.top + (t.bottom - t.top + fi.ascent - fi.descent) / 2);
            RGBColor emboss{0xFFFF, 0xFFFF, 0xFFFF};
            RGBForeColor(&emboss);
            // The white copy goes one pixel lower and first, so the real text covers all but its
            // lower edge.
            MoveTo(h, SInt16(v + 1));
            DrawString(title);
            RGBColor text = active ? Hex(0x000000) : Hex(0x8C8C8C);
            RGBForeColor(&text);
            MoveTo(h, v);
            DrawString(title);
        }
    }
    if (w->attributes & kWindowResizableAttribute) {
        // The grip: three ridges across the corner.
        Rect g = GrowBoxBounds(w);
        // Three diagonals, 4, 8 and 12 pixels from the corner, each a dark line with a light one
        // beside it.
        for (float k = 4; k <= 12; k += 4) {
            qdsmooth::StrokeLines({{g.right - k - 0.5f, g.bottom - 1.5f}, {g.right - 1.5f, g.bottom - k - 0.5f}}, 1,
                                  Paint::Solid(Hex(0x000000), active ? 0.45f : 0.25f));
            qdsmooth::StrokeLines({{g.right - k + 0.5f, g.bottom - 1.5f}, {g.right - 1.5f, g.bottom - k + 0.5f}}, 1,
                                  Paint::Solid(Hex(0xFFFFFF), 0.8f));
        }
    }
    // Passing true also disposes the saved state.
    SetThemeDrawingState(saved, true);
}

}  // namespace ui
