// A window that uses what the driver's windows draw with: justified text in its three
// justifications, a colour icon from a 'cicn' resource (active and dimmed, placed by its
// alignment), and a pane that sets a cursor resource when the mouse moves over it. The screen
// is written out with the cursor, as pp_surface_window.png.
#include "PaneTestSupport.h"

#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/UCarbonEvents.h"
#include "platform/powerplant/UCursor.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UTextDrawing.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/ui/IconServices.h"
#include "platform/ui/TextEdit.h"

#include <cstring>
#include <string>

using namespace panetests;

namespace {

constexpr ResIDT kTraits = 16010;
const char kText[] = "The scan is ready: the preview shows the whole glass, and the crop frame can be "
                     "moved before the final scan.";

// A framed box with the text in it, in the traits and one justification.
class TextBox : public LPane {
public:
    TextBox(const SPaneInfo& info, SInt16 just) : LPane(info), m_just(just) {}

protected:
    void DrawSelf() override
    {
        Rect r;
        CalcLocalFrameRect(r);
        StColorPenState keep;
        const RGBColor frame{0x8888, 0x8888, 0x9999};
        RGBForeColor(&frame);
        FrameRect(&r);
        InsetRect(&r, 4, 4);
        UTextTraits::SetPortTextTraits(kTraits);
        std::string text = kText;
        UTextDrawing::DrawWithJustification(text.data(), SInt32(text.size()), r, m_just, true);
    }

private:
    SInt16 m_just;
};

// The colour icon twice: as the active window shows it and dimmed, each in the bottom right of
// a square larger than the icon.
class SizeBoxes : public LPane {
public:
    explicit SizeBoxes(const SPaneInfo& info) : LPane(info), m_icon(GetCIcon(19000)) {}
    ~SizeBoxes() override { DisposeCIcon(m_icon); }
    CIconHandle Icon() const { return m_icon; }

protected:
    void DrawSelf() override
    {
        Rect r;
        CalcLocalFrameRect(r);
        const Rect active{r.top, r.left, r.bottom, SInt16(r.left + 24)};
        const Rect dimmed{r.top, SInt16(r.left + 32), r.bottom, SInt16(r.left + 56)};
        PlotCIconHandle(&active, kAlignBottomRight, kTransformNone, m_icon);
        PlotCIconHandle(&dimmed, kAlignBottomRight, kTransformDisabled, m_icon);
    }

private:
    CIconHandle m_icon;
};

// A light area whose cursor is the move cursor.
class MoveArea : public LPane {
public:
    using LPane::LPane;

protected:
    void DrawSelf() override
    {
        Rect r;
        CalcLocalFrameRect(r);
        const RGBColor fill{0xDDDD, 0xEEEE, 0xFFFF};
        RGBForeColor(&fill);
        PaintRect(&r);
    }
    void AdjustMouseSelf(Point, const EventRecord&, RgnHandle) override { UCursor::SetTheCursor(16009); }
};

struct RGBAt {
    std::vector<UInt8> rgb;
    int width = 0, height = 0;
    RGB operator()(int h, int v) const
    {
        const UInt8* p = &rgb[size_t((v * width + h) * 3)];
        return RGB{p[0], p[1], p[2]};
    }
};

// The first and last columns holding dark ink in a part of the screen.
std::pair<int, int> InkColumns(const RGBAt& screen, int left, int top, int right, int bottom)
{
    int first = right, last = left - 1;
    for (int v = top; v < bottom; ++v)
        for (int h = left; h < right; ++h)
            if (screen(h, v).r < 0x80) {
                first = std::min(first, h);
                last = std::max(last, h);
            }
    return {first, last};
}

using SurfaceWindow = PaneTest;

TEST_F(SurfaceWindow, CursorsColourIconsAndJustifiedTextDrawnAndShown)
{
    const SInt16 file = OpenResourceFileAtPath(SURFACE_LAYOUTS, fsRdPerm);
    ASSERT_GT(file, 0) << ResError();
    qdtest::ResetCursorState();
    LEventDispatcher dispatcher;
    auto* w = new LWindow(nullptr, R(120, 100, 420, 560), nullptr, kDocAttrs);
    w->SetDescriptor(reinterpret_cast<const unsigned char*>("\x0ESurface Window"));
    new TextBox(PaneInfo('left', w, 10, 10, 140, 110), teFlushLeft);
    new TextBox(PaneInfo('cent', w, 160, 10, 140, 110), teCenter);
    new TextBox(PaneInfo('rght', w, 310, 10, 140, 110), teFlushRight);
    auto* area = new MoveArea(PaneInfo('move', w, 10, 140, 200, 100));
    auto* boxes = new SizeBoxes(PaneInfo('grip', w, 390, 264, 60, 30));
    ASSERT_NE(boxes->Icon(), nullptr) << "the 'cicn' did not load";
    w->Show();
    w->UpdatePort();

    // The mouse comes to rest over the move area.
    Point over{0, 0};
    {
        Rect frame;
        area->CalcPortFrameRect(frame);
        over = Point{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
        area->PortToGlobalPoint(over);
    }
    events_test::SetMouseLocation(over);
    EventRef moved = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, GetCurrentEventTime(), 0, &moved);
    SetEventParameter(moved, kEventParamMouseLocation, typeQDPoint, sizeof over, &over);
    UCarbonEvents::DoMouseMoved(nullptr, moved, nullptr);
    ReleaseEvent(moved);
    const qdtest::CursorState cursor = qdtest::CurrentCursor();
    ASSERT_EQ(cursor.kind, qdtest::CursorKind::Custom);
    EXPECT_EQ(cursor.custom.hotSpot.v, 6);
    EXPECT_EQ(cursor.custom.hotSpot.h, 7);
    EXPECT_EQ(cursor.custom.data[6], 0x7FF0);  // the cross bar of the move cursor

    uitest::ShowCursorOnScreen(true);
    EXPECT_EQ(uitest::WriteScreenPNG(BuildPath("pp_surface_window.png")), noErr);
    RGBAt screen;
    screen.rgb = uitest::ScreenRGB(&screen.width, &screen.height);
    uitest::ShowCursorOnScreen(false);

    // The cursor: black along its cross bar, at the mouse less the hot spot.
    EXPECT_EQ(screen(over.h - 7 + 3, over.v - 6 + 6), (RGB{0, 0, 0}));
    EXPECT_EQ(screen(over.h - 7 + 9, over.v - 6 + 6), (RGB{0, 0, 0}));
    EXPECT_EQ(screen(over.h - 7 + 14, over.v - 6 + 6), (RGB{0xDD, 0xEE, 0xFF}));  // clear there: the area

    // The icon at its own size in the bottom right of its square: a dark ridge runs through
    // (12, 15) of the icon; the dimmed copy is halfway to white.
    Rect grip;
    boxes->CalcPortFrameRect(grip);
    const Point g{SInt16(120 + grip.top), SInt16(100 + grip.left)};
    const int iconLeft = g.h + 24 - 16, iconTop = g.v + 30 - 16;
    const RGB dark = screen(iconLeft + 12, iconTop + 15);
    EXPECT_EQ(dark, (RGB{0x44, 0x55, 0x88}));
    const RGB dim = screen(iconLeft + 32 + 12, iconTop + 15);
    EXPECT_GT(dim.r, dark.r + 0x40);
    EXPECT_LT(dim.r, 0xFF);
    EXPECT_EQ(screen(iconLeft, iconTop), (RGB{255, 255, 255}));  // above the diagonal: nothing

    // The three texts: the left one starts at its box's left, the right one ends at its right,
    // the centred one leaves about as much on each side.
    auto box = [&](int left) { return InkColumns(screen, 100 + left + 4, 120 + 10 + 4, 100 + left + 136, 120 + 116); };
    const auto left = box(10), centred = box(160), right = box(310);
    EXPECT_LE(left.first - (100 + 14), 2);
    EXPECT_LE((100 + 310 + 136) - right.second, 3);
    EXPECT_LE(std::abs((centred.first - (100 + 164)) - ((100 + 296) - centred.second)), 4);

    delete w;
    CloseResFile(file);
}

}  // namespace
