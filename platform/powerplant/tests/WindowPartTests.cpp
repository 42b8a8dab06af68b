// Windows: each window part has its own click function, the zoom box's standard bounds, the grow
// box's size limits, per-window suspend and resume, and the window click events that handlers
// on a class-library window see before the click becomes a classic mouse-down.
#include "PaneTestSupport.h"

#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LEventDispatcher.h"

using namespace panetests;

namespace {

constexpr UInt32 kZoomDocAttrs = kDocAttrs | windAttr_Zoomable | windAttr_Resizable | windAttr_SizeBox;

// Records which click functions ran, and lets the close box be refused.
class PartWindow : public LWindow {
public:
    PartWindow(const Rect& bounds, UInt32 attrs) : LWindow(nullptr, bounds, nullptr, attrs) {}
    std::vector<std::string> calls;
    bool refuseClose = false;
    int suspends = 0, resumes = 0, sizeBoxes = 0;

    void ClickInGoAway(const EventRecord& e) override
    {
        calls.push_back("goaway");
        if (!refuseClose)
            LWindow::ClickInGoAway(e);
    }
    void ClickInZoom(const EventRecord& e, SInt16 dir) override
    {
        calls.push_back("zoom");
        LWindow::ClickInZoom(e, dir);
    }
    void ClickInTitleBar(const EventRecord& e, SInt16 part) override
    {
        calls.push_back(part == inDrag ? "title:drag" : "title:other");
        LWindow::ClickInTitleBar(e, part);
    }
    void ClickInDrag(const EventRecord& e) override
    {
        calls.push_back("drag");
        LWindow::ClickInDrag(e);
    }
    void ClickInGrow(const EventRecord& e) override
    {
        calls.push_back("grow");
        LWindow::ClickInGrow(e);
    }
    void DrawSizeBox() override
    {
        ++sizeBoxes;
        LWindow::DrawSizeBox();
    }
    void Suspend() override
    {
        ++suspends;
        LWindow::Suspend();
    }
    void Resume() override
    {
        ++resumes;
        LWindow::Resume();
    }
};

Point Center(const Rect& r) { return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)}; }

Rect PartBounds(LWindow* w, WindowRegionCode code)
{
    Rect r{};
    GetWindowBounds(w->GetMacWindow(), code, &r);
    return r;
}

// Takes the next mouse-down the Event Manager hands out (releases before it are passed over).
bool NextMouseDown(EventRecord& e)
{
    for (int i = 0; i < 50; ++i)
        if (WaitNextEvent(mDownMask | mUpMask, &e, 0, nullptr) && e.what == mouseDown)
            return true;
    return false;
}

void ClickPart(LWindow* w, Point global)
{
    uitest::Click(global);
    EventRecord e{};
    ASSERT_TRUE(NextMouseDown(e));
    WindowRef hit = nullptr;
    const SInt16 part = FindWindow(e.where, &hit);
    ASSERT_EQ(hit, w->GetMacWindow());
    w->HandleClick(e, part);
}

using WindowParts = PaneTest;

TEST_F(WindowParts, EachPartOfTheFrameHasItsClickFunction)
{
    auto* w = new PartWindow(R(100, 100, 300, 400), kZoomDocAttrs);
    w->SetPaneID('part');
    w->Show();
    ClickPart(w, uitest::TitleBarPoint(w->GetMacWindow()));
    ClickPart(w, Center(PartBounds(w, kWindowZoomBoxRgn)));
    ClickPart(w, Center(PartBounds(w, kWindowGrowRgn)));
    w->refuseClose = true;
    ClickPart(w, Center(PartBounds(w, kWindowCloseBoxRgn)));
    EXPECT_EQ(w->calls, (std::vector<std::string>{"title:drag", "drag", "zoom", "grow", "goaway"}));
    EXPECT_EQ(LWindow::FindWindowByID('part'), w);  // the refused close left it open

    w->refuseClose = false;
    ClickPart(w, Center(PartBounds(w, kWindowCloseBoxRgn)));
    EXPECT_EQ(LWindow::FindWindowByID('part'), nullptr);
}

TEST_F(WindowParts, TheZoomBoxTogglesBetweenTheStandardBoundsAndTheUsers)
{
    auto* w = new PartWindow(R(100, 100, 300, 400), kZoomDocAttrs);
    w->SetStandardSize(SDimension16{500, 400});
    w->Show();
    Rect standard;
    EXPECT_FALSE(w->CalcStandardBounds(standard));
    EXPECT_EQ(standard.right - standard.left, 500);
    EXPECT_EQ(standard.bottom - standard.top, 400);
    EXPECT_EQ(standard.left, 100);  // the top left stays where it fits
    EXPECT_EQ(standard.top, 100);

    ClickPart(w, Center(PartBounds(w, kWindowZoomBoxRgn)));
    Rect now;
    w->GetGlobalBounds(now);
    EXPECT_TRUE(EqualRect(&now, &standard));
    SDimension16 frame;
    w->GetFrameSize(frame);
    EXPECT_EQ(frame.width, 500);
    EXPECT_TRUE(w->CalcStandardBounds(standard));

    ClickPart(w, Center(PartBounds(w, kWindowZoomBoxRgn)));
    w->GetGlobalBounds(now);
    const Rect user = R(100, 100, 300, 400);
    EXPECT_TRUE(EqualRect(&now, &user));
}

TEST_F(WindowParts, StandardBoundsStayOnTheScreenWithinTheSizeLimits)
{
    auto* w = new PartWindow(R(600, 900, 700, 1000), kZoomDocAttrs);
    const Rect content = PartBounds(w, kWindowContentRgn), structure = PartBounds(w, kWindowStructureRgn);
    // The frame around the content: the title bar above, the edges at the sides.
    const int mt = content.top - structure.top, ml = content.left - structure.left;
    const int mb = structure.bottom - content.bottom, mr = structure.right - content.right;
    auto Rm = [](int t, int l, int b, int r) { return R(t, l, b, r); };
    struct Case {
        SInt16 stdWidth, stdHeight;
        Rect limits;  // left/top minimum width/height, right/bottom maximum
        Rect screen;
        Rect expected;
    };
    const Case cases[] = {
        // Fits as it is: the top left stays.
        {200, 100, R(0, 0, 32767, 32767), R(0, 0, 1000, 1200), R(600, 900, 700, 1100)},
        // Wider than the room right of the window's left: moved left to end at the screen's edge.
        {600, 100, R(0, 0, 32767, 32767), R(0, 0, 1000, 1200), Rm(600, 600 - mr, 700, 1200 - mr)},
        // Larger than the screen: cut to it, the frame inside it.
        {3000, 3000, R(0, 0, 32767, 32767), R(22, 0, 800, 1200), Rm(22 + mt, ml, 800 - mb, 1200 - mr)},
        // The size limits hold over the standard size.
        {50, 40, R(80, 120, 32767, 32767), R(0, 0, 1000, 1200), R(600, 900, 680, 1020)},
        {900, 900, R(0, 0, 300, 250), R(0, 0, 1000, 1200), R(600, 900, 900, 1150)},
    };
    for (const Case& c : cases) {
        w->SetStandardSize(SDimension16{c.stdWidth, c.stdHeight});
        w->SetMinMaxSize(c.limits);
        Rect out;
        w->CalcStandardBoundsForScreen(c.screen, out);
        EXPECT_TRUE(EqualRect(&out, &c.expected))
            << c.stdWidth << "x" << c.stdHeight << ": " << out.top << "," << out.left << "," << out.bottom << ","
            << out.right;
    }
}

TEST_F(WindowParts, TheGrowBoxKeepsTheSizeLimits)
{
    auto* w = new PartWindow(R(100, 100, 300, 400), kZoomDocAttrs);
    w->SetMinMaxSize(R(150, 200, 250, 350));  // widths 200..350, heights 150..250
    w->Show();
    const Point grow = Center(PartBounds(w, kWindowGrowRgn));
    uitest::Drag(grow, Point{SInt16(grow.v + 400), SInt16(grow.h + 400)});
    EventRecord e{};
    ASSERT_TRUE(NextMouseDown(e));
    w->HandleClick(e, inGrow);
    SDimension16 frame;
    w->GetFrameSize(frame);
    EXPECT_EQ(frame.width, 350);
    EXPECT_EQ(frame.height, 250);
    uitest::Drag(grow, Point{SInt16(grow.v - 600), SInt16(grow.h - 600)});
    ASSERT_TRUE(NextMouseDown(e));
    w->HandleClick(e, inGrow);
    w->GetFrameSize(frame);
    EXPECT_EQ(frame.width, 200);
    EXPECT_EQ(frame.height, 150);
}

TEST_F(WindowParts, AWindowWithASizeBoxDrawsItAfterItsContent)
{
    auto* boxed = new PartWindow(R(100, 100, 300, 400), kZoomDocAttrs);
    auto* plain = new PartWindow(R(100, 500, 300, 800), kDocAttrs);
    boxed->Show();
    plain->Show();
    boxed->UpdatePort();
    plain->UpdatePort();
    EXPECT_EQ(boxed->sizeBoxes, 1);
    EXPECT_EQ(plain->sizeBoxes, 0);
}

TEST_F(WindowParts, EveryWindowHearsOfSuspendAndResume)
{
    auto* doc = new PartWindow(R(100, 100, 300, 400), kDocAttrs);
    auto* palette = new PartWindow(R(100, 700, 200, 850), windAttr_Floating | windAttr_TitleBar | windAttr_Enabled |
                                                              windAttr_HideOnSuspend);
    doc->Show();
    palette->Show();
    UDesktop::Suspend();
    EXPECT_EQ(doc->suspends, 1);
    EXPECT_EQ(palette->suspends, 1);
    EXPECT_FALSE(palette->IsVisible());
    EXPECT_TRUE(doc->IsVisible());
    UDesktop::Resume();
    EXPECT_EQ(doc->resumes, 1);
    EXPECT_EQ(palette->resumes, 1);
    EXPECT_TRUE(palette->IsVisible());
    // A second resume shows nothing it did not hide.
    palette->Hide();
    UDesktop::Resume();
    EXPECT_FALSE(palette->IsVisible());
}

struct ClickSeen {
    UInt32 kind = 0;
    EventRecord record{};
    OSStatus answer = noErr;
};

OSStatus RecordClick(EventHandlerCallRef, EventRef e, void* data)
{
    auto* seen = static_cast<ClickSeen*>(data);
    seen->kind = GetEventKind(e);
    ConvertEventRefToEventRecord(e, &seen->record);
    return seen->answer;
}

TEST_F(WindowParts, HandlersOnTheWindowSeeClicksInItsPartsFirst)
{
    auto* w = new PartWindow(R(100, 100, 300, 400), kZoomDocAttrs);
    w->SetPaneID('evts');
    w->Show();
    ClickSeen seen;
    static const EventTypeSpec kTypes[] = {{kEventClassWindow, kEventWindowClickCloseRgn},
                                           {kEventClassWindow, kEventWindowClickZoomRgn},
                                           {kEventClassWindow, kEventWindowClickDragRgn}};
    EventHandlerRef handler = nullptr;
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(w->GetMacWindow()), RecordClick, 3, kTypes, &seen, &handler),
              noErr);

    // Taken by the handler: no classic mouse-down comes out, the window stays.
    const Point close = Center(PartBounds(w, kWindowCloseBoxRgn));
    uitest::Click(close);
    EventRecord e{};
    EXPECT_FALSE(NextMouseDown(e));
    EXPECT_EQ(seen.kind, UInt32(kEventWindowClickCloseRgn));
    EXPECT_EQ(seen.record.what, mouseDown);  // the click event reads as its mouse-down
    EXPECT_EQ(seen.record.where.h, close.h);
    EXPECT_EQ(seen.record.where.v, close.v);
    EXPECT_EQ(LWindow::FindWindowByID('evts'), w);

    // Passed on: the click comes back as a classic mouse-down for the class library.
    seen = ClickSeen{};
    seen.answer = eventNotHandledErr;
    uitest::Click(Center(PartBounds(w, kWindowZoomBoxRgn)));
    ASSERT_TRUE(NextMouseDown(e));
    EXPECT_EQ(seen.kind, UInt32(kEventWindowClickZoomRgn));
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(e.where, &hit), inZoomIn);

    RemoveEventHandler(handler);
    uitest::Click(close);
    ASSERT_TRUE(NextMouseDown(e));
    LEventDispatcher dispatcher;
    dispatcher.DispatchEvent(e);
    EXPECT_EQ(LWindow::FindWindowByID('evts'), nullptr);
}

}  // namespace
