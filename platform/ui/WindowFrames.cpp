// The frames the window classes draw: title bars (22 pixels for documents, movable modals and
// movable alerts, 16 for floating and utility windows) with their boxes, and a one-pixel border.
#include "platform/ui/UIInternal.h"

namespace ui {
namespace {

constexpr SInt16 kBoxSize = 12;
constexpr SInt16 kGrowSize = 15;

bool HasBox(WindowRef w, WindowAttributes a)
{
    Rect t = TitleBarBounds(w);
    return (w->attributes & a) && !EmptyRect(&t);
}

Rect BoxAt(WindowRef w, int index)
{
    Rect t = TitleBarBounds(w);
    SInt16 top = SInt16(t.top + (t.bottom - t.top - kBoxSize) / 2);
    SInt16 left = SInt16(t.left + 8 + index * (kBoxSize + 8));
    return Rect{top, left, SInt16(top + kBoxSize), SInt16(left + kBoxSize)};
}

}  // namespace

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
    return Rect{SInt16(w->content.bottom - kGrowSize), SInt16(w->content.right - kGrowSize), w->content.bottom,
                w->content.right};
}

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
    if (PtInRect(p, &r))
        return inZoomIn;
    r = TitleBarBounds(w);
    if (PtInRect(p, &r))
        return inDrag;
    r = GrowBoxBounds(w);
    if (PtInRect(p, &r))
        return inGrow;
    if (PtInRect(p, &w->content))
        return inContent;
    return inStructure;
}

void DrawFrame(WindowRef w, bool closePressed)
{
    Rect s = StructureBounds(w);
    FrameInsets in = Insets(w->windowClass);
    if (in.top == 0)
        return;
    PenNormal();
    RGBColor frame{0x5555, 0x5555, 0x5555};
    RGBForeColor(&frame);
    FrameRect(&s);
    Rect t = TitleBarBounds(w);
    if (EmptyRect(&t))
        return;
    // Title bar: a light band, striped while the window is active.
    Rect band = t;
    InsetRect(&band, 1, 1);
    band.bottom = SInt16(band.bottom + 1);
    RGBColor face = w->hilited ? RGBColor{0xDDDD, 0xDDDD, 0xDDDD} : RGBColor{0xF0F0, 0xF0F0, 0xF0F0};
    RGBForeColor(&face);
    PaintRect(&band);
    if (w->hilited) {
        RGBColor stripe{0xCCCC, 0xCCCC, 0xCCCC};
        RGBForeColor(&stripe);
        for (SInt16 y = SInt16(band.top + 1); y < band.bottom; y = SInt16(y + 2)) {
            MoveTo(band.left, y);
            LineTo(SInt16(band.right - 1), y);
        }
    }
    RGBForeColor(&frame);
    MoveTo(t.left, SInt16(t.bottom - 1));
    LineTo(SInt16(t.right - 1), SInt16(t.bottom - 1));
    struct Box {
        Rect r;
        RGBColor c;
    };
    Box boxes[] = {{CloseBoxBounds(w), {0xE000, 0x3000, 0x3000}},
                   {CollapseBoxBounds(w), {0xE800, 0xB000, 0x2000}},
                   {ZoomBoxBounds(w), {0x3000, 0xB000, 0x3000}}};
    for (size_t i = 0; i < 3; ++i) {
        if (EmptyRect(&boxes[i].r))
            continue;
        RGBColor c = w->hilited ? boxes[i].c : RGBColor{0xBBBB, 0xBBBB, 0xBBBB};
        if (i == 0 && closePressed)
            c = {0x8000, 0x1000, 0x1000};
        RGBForeColor(&c);
        PaintOval(&boxes[i].r);
        RGBForeColor(&frame);
        FrameOval(&boxes[i].r);
    }
    // The title, centred.
    RGBColor text = w->hilited ? RGBColor{0, 0, 0} : RGBColor{0x8888, 0x8888, 0x8888};
    RGBForeColor(&text);
    TextFont(systemFont);
    TextSize(in.top >= kWindowTitleBarHeight ? 13 : 11);
    TextFace(normal);
    TextMode(srcOr);
    FontInfo fi{};
    GetFontInfo(&fi);
    SInt16 width = StringWidth(w->title);
    SInt16 h = SInt16(t.left + (t.right - t.left - width) / 2);
    SInt16 v = SInt16(t.top + (t.bottom - t.top + fi.ascent - fi.descent) / 2);
    MoveTo(h, v);
    DrawString(w->title);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    if (w->attributes & kWindowResizableAttribute) {
        Rect g = GrowBoxBounds(w);
        RGBColor grip{0x8888, 0x8888, 0x8888};
        RGBForeColor(&grip);
        for (SInt16 k = 4; k <= 12; k = SInt16(k + 4)) {
            MoveTo(SInt16(g.right - k), SInt16(g.bottom - 2));
            LineTo(SInt16(g.right - 2), SInt16(g.bottom - k));
        }
        RGBForeColor(&black);
    }
}

}  // namespace ui
