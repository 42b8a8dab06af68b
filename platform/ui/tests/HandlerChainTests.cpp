// Handlers that wrap the Toolbox's own work: a control's tracking and drawing seen from a
// handler above them, the zoom box of a window with the standard handler, and colour icons
// plotted with an alignment and a transform.
#include "UITestSupport.h"

#include "platform/quickdraw/ColorIconFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/IconServices.h"

using namespace uitests;

namespace {

struct TrackWrap {
    SInt32 valueBefore = -1;
    SInt32 valueInside = -1;  // what the tracking underneath left, seen before returning
    OSStatus nextResult = 1;
    ControlPartCode part = -1;
};

OSStatus WrapTracking(EventHandlerCallRef next, EventRef e, void* data)
{
    auto* wrap = static_cast<TrackWrap*>(data);
    ControlRef c = nullptr;
    GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c);
    wrap->valueBefore = GetControl32BitValue(c);
    wrap->nextResult = CallNextEventHandler(next, e);
    wrap->valueInside = GetControl32BitValue(c);
    GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof wrap->part, nullptr, &wrap->part);
    return wrap->nextResult;
}

using HandlerChain = UITest;

TEST_F(HandlerChain, AHandlerAboveTheTrackingRunsItThroughCallNextEventHandler)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400), kWindowStandardHandlerAttribute);
    ShowWindow(w);
    Rect b = R(20, 20, 40, 200);
    ControlRef check = NewControl(w, &b, P("Check"), true, 0, 0, 1, 371, 0);  // auto-toggling
    TrackWrap wrap;
    static const EventTypeSpec kTrack{kEventClassControl, kEventControlTrack};
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(check), WrapTracking, 1, &kTrack, &wrap, nullptr), noErr);
    uitest::Click(uitest::ControlCenter(check));
    uitest::PumpEvents();
    EXPECT_EQ(wrap.valueBefore, 0);
    EXPECT_EQ(wrap.valueInside, 1);  // the tracking ran inside the handler's call
    EXPECT_EQ(wrap.nextResult, noErr);
    EXPECT_EQ(wrap.part, kControlCheckBoxPart);
    EXPECT_EQ(GetControl32BitValue(check), 1);
}

struct DrawSeen {
    ControlRef control = nullptr;
    ControlPartCode part = -1;
    OSStatus partResult = 1;
};

// Lets the Control Manager draw, then marks the control's top left corner over its drawing.
OSStatus SeeDraw(EventHandlerCallRef next, EventRef e, void* data)
{
    auto* seen = static_cast<DrawSeen*>(data);
    GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof seen->control, nullptr,
                      &seen->control);
    seen->partResult = GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof seen->part,
                                         nullptr, &seen->part);
    const OSStatus result = CallNextEventHandler(next, e);
    Rect bounds;
    GetControlBounds(seen->control, &bounds);
    const Rect mark{bounds.top, bounds.left, SInt16(bounds.top + 3), SInt16(bounds.left + 3)};
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&mark);
    return result;
}

TEST_F(HandlerChain, TheDrawEventNamesTheControlAndThePartToDraw)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400));
    ShowWindow(w);
    Rect b = R(20, 20, 40, 120);
    ControlRef push = NewControl(w, &b, P("OK"), true, 0, 0, 1, kControlPushButtonProc, 0);
    DrawSeen seen;
    static const EventTypeSpec kDraw{kEventClassControl, kEventControlDraw};
    InstallEventHandler(GetControlEventTarget(push), SeeDraw, 1, &kDraw, &seen, nullptr);
    SetPortWindowPort(w);
    Draw1Control(push);
    EXPECT_EQ(seen.control, push);
    EXPECT_EQ(seen.partResult, noErr);
    EXPECT_EQ(seen.part, kControlEntireControl);
    // The default drawing ran inside CallNextEventHandler: the mark drawn after it stays, and
    // the button's face is there beside it.
    int width = 0, height = 0;
    auto rgb = qdtest::PortRGB(GetWindowPort(w), &width, &height);
    auto at = [&](int h, int v) { return &rgb[size_t((v * width + h) * 3)]; };
    EXPECT_EQ(at(21, 21)[0], 255);
    EXPECT_EQ(at(21, 21)[1], 0);
    const UInt8* background = at(150, 60);
    int drawn = 0;
    for (int v = 20; v < 40; ++v)
        for (int h = 24; h < 120; ++h)
            drawn += std::memcmp(at(h, v), background, 3) != 0;
    EXPECT_GT(drawn, 200);
}

// Lets the Control Manager draw, then leaves the port focused elsewhere, as a pane that draws
// itself leaves it focused on its view.
OSStatus FocusElsewhere(EventHandlerCallRef next, EventRef e, void*)
{
    const OSStatus result = CallNextEventHandler(next, e);
    SetOrigin(-150, -90);
    const Rect corner = R(-90, -150, -80, -140);
    ClipRect(&corner);
    return result;
}

// Someone drew last with the port focused on a view of theirs (origin moved, clip small), and a
// draw handler focuses again: the window's controls, drawn whole (the window deactivated under a
// new front window) or one by one, still land on their bounds, and the port is given back as it
// was.
TEST_F(HandlerChain, ControlsDrawAtTheirBoundsWhateverOriginAndClipThePortWasLeftWith)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400));
    ShowWindow(w);
    const Rect pushBounds = R(20, 20, 40, 200), popupBounds = R(60, 20, 80, 200);
    ControlRef push = NewControl(w, &pushBounds, P("First"), true, 0, 0, 1, kControlPushButtonProc, 0);
    ControlRef popup = NewControl(w, &popupBounds, P(""), true, 0, 0, 0, kControlPopupButtonProc, 0);
    static const EventTypeSpec kDraw{kEventClassControl, kEventControlDraw};
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(push), FocusElsewhere, 1, &kDraw, nullptr, nullptr), noErr);

    CGrafPtr port = GetWindowPort(w);
    const Rect staleClip = R(-90, -150, -80, -140);
    auto leaveFocusedElsewhere = [&] {
        SetPortWindowPort(w);
        SetOrigin(0, 0);
        const Rect all = R(0, 0, 200, 300);
        ClipRect(&all);
        const RGBColor sentinel{0xFFFF, 0, 0xFFFF};
        RGBForeColor(&sentinel);
        PaintRect(&all);
        SetOrigin(-150, -90);
        ClipRect(&staleClip);
    };
    auto drawnIn = [&](const Rect& r) {
        int width = 0, height = 0;
        const auto rgb = qdtest::PortRGB(port, &width, &height);
        int drawn = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                const UInt8* px = &rgb[size_t((v * width + h) * 3)];
                drawn += !(px[0] == 255 && px[1] == 0 && px[2] == 255);
            }
        return drawn;
    };
    auto expectPortGivenBack = [&] {
        Rect bounds{};
        GetPortBounds(port, &bounds);
        EXPECT_EQ(bounds.left, -150);
        EXPECT_EQ(bounds.top, -90);
        RgnHandle clip = NewRgn();
        GetClip(clip);
        Rect clipBounds{};
        GetRegionBounds(clip, &clipBounds);
        DisposeRgn(clip);
        EXPECT_TRUE(EqualRect(&clipBounds, &staleClip));
    };
    const int area = (pushBounds.bottom - pushBounds.top) * (pushBounds.right - pushBounds.left);

    {
        SCOPED_TRACE("the whole window, on its deactivation");
        leaveFocusedElsewhere();
        WindowRef front = NewDoc(R(400, 500, 500, 700));
        ShowWindow(front);
        ASSERT_FALSE(IsWindowActive(w));
        EXPECT_GT(drawnIn(pushBounds), area / 3);
        EXPECT_GT(drawnIn(popupBounds), area / 3);
        EXPECT_EQ(drawnIn(R(100, 20, 200, 300)), 0) << "drawn where the stale origin put it";
        SetPort(port);
        expectPortGivenBack();
        DisposeWindow(front);
    }
    {
        SCOPED_TRACE("one control, its clip kept on the same pixels");
        leaveFocusedElsewhere();
        const Rect leftHalf = R(popupBounds.top, popupBounds.left, popupBounds.bottom, 110);
        const Rect rightHalf = R(popupBounds.top, 110, popupBounds.bottom, popupBounds.right);
        const Rect leftHalfLocal = R(leftHalf.top - 90, leftHalf.left - 150, leftHalf.bottom - 90, leftHalf.right - 150);
        ClipRect(&leftHalfLocal);  // the popup's left half, in the stale coordinates
        Draw1Control(popup);
        EXPECT_GT(drawnIn(leftHalf), area / 6);
        EXPECT_EQ(drawnIn(rightHalf), 0) << "drawn outside the clip";
        Rect bounds{};
        GetPortBounds(port, &bounds);
        EXPECT_EQ(bounds.left, -150);
        EXPECT_EQ(bounds.top, -90);
    }
}

TEST_F(HandlerChain, TheStandardHandlerZoomsToTheScreenAndBack)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400), kWindowStandardHandlerAttribute | kWindowFullZoomAttribute);
    ShowWindow(w);
    Rect zoom{};
    ASSERT_EQ(GetWindowBounds(w, kWindowZoomBoxRgn, &zoom), noErr);
    EXPECT_FALSE(IsWindowInStandardState(w, nullptr, nullptr));
    uitest::Click(Point{SInt16((zoom.top + zoom.bottom) / 2), SInt16((zoom.left + zoom.right) / 2)});
    uitest::PumpEvents();
    Rect content{}, standard{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_TRUE(IsWindowInStandardState(w, nullptr, &standard));
    EXPECT_TRUE(EqualRect(&content, &standard));
    Rect avail{};
    GetAvailableWindowPositioningBounds(nullptr, &avail);
    Rect structure{};
    GetWindowBounds(w, kWindowStructureRgn, &structure);
    EXPECT_TRUE(EqualRect(&structure, &avail));  // the whole frame fills the available screen

    ASSERT_EQ(GetWindowBounds(w, kWindowZoomBoxRgn, &zoom), noErr);
    uitest::Click(Point{SInt16((zoom.top + zoom.bottom) / 2), SInt16((zoom.left + zoom.right) / 2)});
    uitest::PumpEvents();
    GetWindowBounds(w, kWindowContentRgn, &content);
    const Rect before = R(100, 100, 300, 400);
    EXPECT_TRUE(EqualRect(&content, &before));
    ZoomWindow(w, inZoomIn, false);  // at the user state already: stays
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_TRUE(EqualRect(&content, &before));
}

TEST_F(HandlerChain, FloatingWindowsHideAndShowAsOneLayer)
{
    WindowRef doc = NewDoc(R(100, 100, 300, 400));
    WindowRef a = NewDoc(R(100, 500, 200, 600), 0, kFloatingWindowClass);
    WindowRef b = NewDoc(R(220, 500, 300, 600), 0, kFloatingWindowClass);
    WindowRef hiddenBefore = NewDoc(R(320, 500, 400, 600), 0, kFloatingWindowClass);
    for (WindowRef w : {doc, a, b})
        ShowWindow(w);
    EXPECT_TRUE(AreFloatingWindowsVisible());
    HideFloatingWindows();
    EXPECT_FALSE(AreFloatingWindowsVisible());
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_TRUE(IsWindowVisible(doc));
    DisposeWindow(b);  // gone meanwhile: not shown again, nothing touched
    ShowFloatingWindows();
    EXPECT_TRUE(AreFloatingWindowsVisible());
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_FALSE(IsWindowVisible(hiddenBefore));  // only what the hiding hid comes back
}

// A 4 x 2 icon: the left column red, the others blue, the top right pixel a hole.
CIconHandle SampleIcon()
{
    std::vector<uint8_t> indexes{1, 2, 2, 2, 1, 2, 2, 2};
    std::vector<uint8_t> mask{1, 1, 1, 0, 1, 1, 1, 1};
    std::vector<RGBColor> colours{RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, RGBColor{0xFFFF, 0, 0}, RGBColor{0, 0, 0xFFFF}};
    const std::vector<uint8_t> bytes = cicn::Encode8(4, 2, indexes, colours, mask, mask);
    return NewCIconFromData(bytes.data(), Size(bytes.size()));
}

TEST_F(HandlerChain, ColourIconsArePlacedByTheAlignmentAndDimmedByTheTransform)
{
    CIconHandle icon = SampleIcon();
    ASSERT_NE(icon, nullptr);
    Canvas canvas(40, 20);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    Rect box = R(0, 0, 16, 16);
    canvas.Fill(R(0, 0, 20, 40), white);
    ASSERT_EQ(PlotCIconHandle(&box, kAlignBottomRight, kTransformNone, icon), noErr);
    auto px = canvas.Pixels();
    auto at = [&](const std::vector<UInt8>& p, int x, int y) {
        const UInt8* c = &p[size_t((y * canvas.Width() + x) * 3)];
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    // At its own size in the bottom right corner: columns 12..15, rows 14..15.
    EXPECT_EQ(at(px, 12, 14), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(px, 13, 15), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(px, 15, 14), (std::array<int, 3>{255, 255, 255}));  // the hole
    EXPECT_EQ(at(px, 11, 14), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(at(px, 12, 13), (std::array<int, 3>{255, 255, 255}));

    canvas.Fill(R(0, 0, 20, 40), white);
    Rect small = R(0, 20, 1, 22);  // smaller than the icon: made to fit
    ASSERT_EQ(PlotCIconHandle(&small, kAlignNone, kTransformDisabled, icon), noErr);
    px = canvas.Pixels();
    const auto dim = at(px, 20, 0);
    EXPECT_GT(dim[0], 200);  // red lightened halfway to white
    EXPECT_GT(dim[1], 64);
    EXPECT_LT(dim[1], 255);
    EXPECT_EQ(at(px, 22, 0), (std::array<int, 3>{255, 255, 255}));

    DisposeCIcon(icon);
    EXPECT_EQ(PlotCIconHandle(&box, kAlignNone, kTransformNone, icon), invalidIconRefErr);
}

}  // namespace
