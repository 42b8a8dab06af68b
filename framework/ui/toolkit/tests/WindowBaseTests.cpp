// The window base: groups and kind, clicks offered to the source controller's attachments
// (every attachment sees each one), the close, zoom and drag boxes under a modal window, a close
// click that deletes the window inside its own handler, activation under modal and floating
// windows, and the control handlers.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CLVAttachmentOffer.h"
#include "platform/powerplant/LPushButton.h"

using namespace toolkittests;

namespace {

Point Center(const Rect& r) { return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)}; }

Rect PartBounds(LWindow* w, WindowRegionCode code)
{
    Rect r{};
    GetWindowBounds(w->GetMacWindow(), code, &r);
    return r;
}

// A movable modal window of the host in front of everything.
WindowRef ShowHostModal()
{
    Rect bounds = R(300, 300, 400, 500);
    WindowRef modal = nullptr;
    EXPECT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &bounds, &modal), noErr);
    ShowWindow(modal);
    SelectWindow(modal);
    return modal;
}

// Records whether the click flag was up while it saw a mouse-down.
class ClickFlagSpy : public LAttachment {
public:
    ClickFlagSpy() : LAttachment(msg_Event, true) {}
    std::vector<bool> flags;

protected:
    void ExecuteSelf(MessageT, void* ioParam) override
    {
        if (static_cast<const EventRecord*>(ioParam)->what == mouseDown)
            flags.push_back(CLVWindow::IsClickContent());
    }
};

using WindowBase = ToolkitTest;

TEST_F(WindowBase, WindowsJoinTheDriversGroupsAndCarryItsKind)
{
    CLVWindow* regular = MakeWindow(700);
    CLVWindow* floating = MakeWindow(701);
    CLVWindow* plain = MakeWindow(702);
    ASSERT_TRUE(regular && floating && plain);
    EXPECT_EQ(GetWindowGroup(regular->GetMacWindow()), CLVWindow::GetMainWindowGroup());
    EXPECT_EQ(GetWindowGroup(floating->GetMacWindow()), CLVWindow::GetFloatingWindowGroup());
    EXPECT_NE(GetWindowGroup(plain->GetMacWindow()), CLVWindow::GetMainWindowGroup());  // the system's
    EXPECT_NE(GetWindowGroup(plain->GetMacWindow()), CLVWindow::GetFloatingWindowGroup());
    for (CLVWindow* w : {regular, floating, plain}) {
        EXPECT_EQ(GetWindowKind(w->GetMacWindow()), kLVWindowKind);
        WindowAttributes attributes = 0;
        GetWindowAttributes(w->GetMacWindow(), &attributes);
        EXPECT_EQ(attributes & kWindowCollapseBoxAttribute, 0u);
    }
    // Both groups hang below the host's movable modals; regular windows lie behind floating ones.
    EXPECT_EQ(GetWindowGroupParent(CLVWindow::GetMainWindowGroup()), GetWindowGroupOfClass(kMovableModalWindowClass));
    EXPECT_EQ(GetWindowGroupParent(CLVWindow::GetFloatingWindowGroup()),
              GetWindowGroupOfClass(kMovableModalWindowClass));
    std::vector<WindowRef> order;
    for (WindowRef each = GetWindowList(); each; each = GetNextWindow(each))
        order.push_back(each);
    EXPECT_LT(std::find(order.begin(), order.end(), floating->GetMacWindow()) - order.begin(),
              std::find(order.begin(), order.end(), regular->GetMacWindow()) - order.begin());
    Screenshot("toolkit_window_groups.png");
}

TEST_F(WindowBase, GroupsAreMadeOnceAndReleasedWhenTheLastDriverWindowGoes)
{
    WindowGroupRef main = CLVWindow::GetMainWindowGroup();
    WindowGroupRef floating = CLVWindow::GetFloatingWindowGroup();
    ASSERT_TRUE(main && floating);
    CLVWindow::Initialize();  // the next enable of the source: the same groups
    EXPECT_EQ(CLVWindow::GetMainWindowGroup(), main);
    EXPECT_EQ(CLVWindow::GetFloatingWindowGroup(), floating);

    CLVWindow* w = MakeWindow(700);
    CLVWindow::Terminate();  // a window is left: its group stays
    EXPECT_EQ(CLVWindow::GetMainWindowGroup(), main);
    EXPECT_EQ(GetWindowGroup(w->GetMacWindow()), main);
    delete w;
    EXPECT_EQ(CLVWindow::GetMainWindowGroup(), nullptr);
    EXPECT_EQ(CLVWindow::GetFloatingWindowGroup(), nullptr);

    CLVWindow::Initialize();
    EXPECT_NE(CLVWindow::GetMainWindowGroup(), nullptr);
    CLVWindow::Terminate();  // no window left: released at once
    EXPECT_EQ(CLVWindow::GetMainWindowGroup(), nullptr);
    CLVWindow::Initialize();
}

TEST_F(WindowBase, ClicksGoThroughTheControllersAttachmentsWhichMaySwallowThem)
{
    CLVWindow* w = MakeWindow(700);
    auto* ok = dynamic_cast<LPushButton*>(w->FindPaneByID('OKbt'));
    ASSERT_NE(ok, nullptr);
    Recorder recorder;
    ok->AddListener(&recorder);
    EventSpy spy;
    ClickFlagSpy flags;
    controller.AddAttachment(&spy, nullptr, false);
    controller.AddAttachment(&flags, nullptr, false);

    ClickAt(CenterOf(ok));
    EXPECT_EQ(recorder.Count('OKbt'), 1u);
    // The mouse-down reaches them twice (its Carbon event and the content click); the button's
    // tracking takes the release.
    EXPECT_EQ(std::count(spy.seen.begin(), spy.seen.end(), mouseDown), 2);
    EXPECT_EQ(flags.flags, (std::vector<bool>{false, true}));
    spy.seen.clear();
    ClickAt(GlobalOf(w, 20, 130));  // on no pane: the release comes to them too
    EXPECT_EQ(std::count(spy.seen.begin(), spy.seen.end(), mouseDown), 2);
    EXPECT_EQ(std::count(spy.seen.begin(), spy.seen.end(), mouseUp), 1);
    EXPECT_FALSE(CLVWindow::IsClickContent());

    spy.swallowClicks = true;
    spy.seen.clear();
    ClickAt(CenterOf(ok));
    EXPECT_EQ(recorder.Count('OKbt'), 1u);  // the button never saw it
    EXPECT_GE(std::count(spy.seen.begin(), spy.seen.end(), mouseDown), 1);
    controller.RemoveAttachment(&spy);
    controller.RemoveAttachment(&flags);
}

TEST_F(WindowBase, EveryAttachmentSeesTheEventThoughAnEarlierOneSwallowsIt)
{
    EventSpy first, second;
    first.swallowClicks = true;
    controller.AddAttachment(&first, nullptr, false);
    controller.AddAttachment(&second, nullptr, false);
    EventRecord click{};
    click.what = mouseDown;
    EXPECT_FALSE(OfferToEveryAttachment(&controller, msg_Event, &click));
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    EventRecord idle{};
    EXPECT_TRUE(OfferToEveryAttachment(&controller, msg_Event, &idle));
    EXPECT_EQ(second.seen.size(), 2u);
    EXPECT_TRUE(OfferToEveryAttachment(nullptr, msg_Event, &idle));
    controller.RemoveAttachment(&first);
    controller.RemoveAttachment(&second);
}

TEST_F(WindowBase, CloseAndZoomBoxesDoNothingUnderAModalWindow)
{
    CLVWindow* w = MakeWindow(700);
    Rect before{};
    w->GetGlobalBounds(before);
    WindowRef modal = ShowHostModal();
    DispatchWaiting();
    ClickAt(Center(PartBounds(w, kWindowCloseBoxRgn)));
    EXPECT_EQ(LWindow::FindWindowByID(700), w);
    ClickAt(Center(PartBounds(w, kWindowZoomBoxRgn)));
    Rect after{};
    w->GetGlobalBounds(after);
    EXPECT_TRUE(EqualRect(&before, &after));
    DisposeWindow(modal);
    DispatchWaiting();

    // Nothing modal in front: the zoom box zooms, and the close box closes the window from
    // inside its own handler, which the window's deletion must survive.
    w->Select();
    DispatchWaiting();
    ClickAt(Center(PartBounds(w, kWindowZoomBoxRgn)));
    w->GetGlobalBounds(after);
    EXPECT_FALSE(EqualRect(&before, &after));
    ClickAt(Center(PartBounds(w, kWindowCloseBoxRgn)));
    EXPECT_EQ(LWindow::FindWindowByID(700), nullptr);
    ClickAt(Point{200, 200});  // events go on being handled
}

TEST_F(WindowBase, ADragEventAfterTheButtonWasReleasedStartsNoDrag)
{
    CLVWindow* w = MakeWindow(700);
    Rect before{};
    w->GetGlobalBounds(before);
    EventRef drag = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowClickDragRgn, GetCurrentEventTime(), 0, &drag), noErr);
    const Point where = uitest::TitleBarPoint(w->GetMacWindow());
    SetEventParameter(drag, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    EXPECT_EQ(SendEventToEventTarget(drag, GetWindowEventTarget(w->GetMacWindow())), noErr);
    ReleaseEvent(drag);
    Rect after{};
    w->GetGlobalBounds(after);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(WindowBase, RegularWindowsStayInactiveUnderAModalOneAndFloatersKeepTheirWindowActive)
{
    CLVWindow* regular = MakeWindow(700);
    ASSERT_TRUE(IsWindowActive(regular->GetMacWindow()));
    WindowRef modal = ShowHostModal();
    regular->Activate();
    EXPECT_FALSE(IsWindowActive(regular->GetMacWindow()));
    DisposeWindow(modal);

    CLVWindow* floating = MakeWindow(701);
    ActivateWindow(regular->GetMacWindow(), false);
    floating->Activate();
    EXPECT_TRUE(IsWindowActive(regular->GetMacWindow()));
}

TEST_F(WindowBase, SystemControlsGetAHandlerThatHasTheirPaneDrawThem)
{
    CLVWindow* w = MakeWindow(700);
    // Three fields and a push button are Control Manager controls; the captions are too.
    EXPECT_GE(w->CountControlHandlers(), 4u);
    auto* ok = dynamic_cast<LControlPane*>(w->FindPaneByID('OKbt'));
    ControlRef control = dynamic_cast<LAMControlImp*>(ok->GetControlImp())->GetMacControl();
    EventRef draw = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassControl, kEventControlDraw, GetCurrentEventTime(), 0, &draw), noErr);
    SetEventParameter(draw, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    ControlPartCode part = 0;
    SetEventParameter(draw, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    EXPECT_EQ(SendEventToEventTarget(draw, GetControlEventTarget(control)), noErr);  // drawn by its pane
    ReleaseEvent(draw);
}

}  // namespace
