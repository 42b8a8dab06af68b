#include "PaneTestSupport.h"

#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/UWindows.h"

#include <fstream>

using namespace panetests;

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace window_tests {

const RGBColor kRed{0xFFFF, 0, 0}, kBlue{0, 0, 0xFFFF}, kGreen{0, 0xFFFF, 0};

bool NextMouseDown(EventRecord* e)
{
    // Releases of earlier clicks that nothing tracked are passed over.
    for (int i = 0; i < 50; ++i)
        if (WaitNextEvent(mDownMask | mUpMask, e, 0, nullptr) && e->what == mouseDown)
            return true;
    return false;
}

// Clicks at a global point and hands the mouse-down to the window it falls in, the way the
// application's dispatcher does.
LWindow* ClickAt(Point global)
{
    uitest::Click(global);
    EventRecord e{};
    if (!NextMouseDown(&e))
        return nullptr;
    WindowRef mac = nullptr;
    SInt16 part = FindWindow(e.where, &mac);
    LWindow* w = LWindow::FetchWindowObject(mac);
    if (w)
        w->HandleClick(e, part);
    return w;
}

Point GlobalOf(LPane* pane, SInt16 h, SInt16 v)  // a point of the pane's local frame
{
    Rect r;
    pane->CalcLocalFrameRect(r);
    Point p{SInt16(r.top + v), SInt16(r.left + h)};
    pane->LocalToPortPoint(p);
    pane->PortToGlobalPoint(p);
    return p;
}

LWindow* NewDoc(const Rect& bounds, PaneIDT id, UInt32 attrs = kDocAttrs)
{
    auto* w = new LWindow(nullptr, bounds, nullptr, attrs);
    w->SetPaneID(id);
    return w;
}

using Windows = PaneTest;

TEST_F(Windows, PanesDrawIntoThePortClippedToTheirViews)
{
    LWindow* w = NewDoc(R(100, 100, 400, 500), 'draw');
    auto* view = new ColorView(PaneInfo('view', w, 20, 30, 200, 100), ViewInfo(400, 300, 40, 0), kBlue);
    // Pane a lies partly left of what the view shows (image 10..60 behind a view at 40).
    auto* a = new ColorPane(PaneInfo('a', view, 10, 5, 50, 40), kRed);
    auto* b = new ColorPane(PaneInfo('b', view, 150, 60, 100, 80), kGreen);
    auto* hidden = new ColorPane(PaneInfo('h', view, 60, 10, 20, 20), kGreen);
    hidden->Hide();
    w->Show();
    w->UpdatePort();
    uitest::PumpEvents();

    const RGB red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    EXPECT_EQ(PortPixel(w, 5, 5), white);       // erased window background
    EXPECT_EQ(PortPixel(w, 21, 36), red);       // a, from the view's left edge on
    EXPECT_EQ(PortPixel(w, 20 + 60 - 40 + 1, 36), blue);  // right of a: the view
    EXPECT_EQ(PortPixel(w, 20 + 60 - 40 + 40, 50), blue); // the hidden pane does not draw
    EXPECT_EQ(PortPixel(w, 20 + 150 - 40 + 5, 30 + 65), green);
    EXPECT_EQ(PortPixel(w, 219, 129), green);   // b is cut at the view's bottom right
    EXPECT_EQ(PortPixel(w, 221, 129), white);
    EXPECT_EQ(PortPixel(w, 219, 131), white);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(hidden->draws, 0);

    std::string path = BuildPath("pp_panes_in_window.png");
    ASSERT_EQ(uitest::WriteScreenPNG(path), noErr);
    std::ifstream png(path, std::ios::binary);
    char sig[8]{};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    // Scrolled, the panes draw at their new places.
    view->ScrollImageBy(-40, 0, true);
    EXPECT_TRUE(IsWindowUpdatePending(w->GetMacWindow()));
    w->UpdatePort();
    EXPECT_EQ(PortPixel(w, 20 + 10 + 1, 36), red);
    EXPECT_EQ(PortPixel(w, 20 + 5, 36), blue);
}

TEST_F(Windows, ShowHideSelectAndCloseKeepOneActiveWindow)
{
    LWindow* a = NewDoc(R(100, 100, 300, 400), 'a');
    LWindow* b = NewDoc(R(150, 150, 350, 450), 'b');
    LWindow* f = NewDoc(R(100, 700, 200, 850), 'f', windAttr_Floating | windAttr_TitleBar | windAttr_Enabled);
    EXPECT_EQ(f->GetWindowClassOf(), kFloatingWindowClass);
    EXPECT_EQ(a->GetWindowClassOf(), kDocumentWindowClass);
    EXPECT_EQ(a->GetWindowKindOf(), PP_Window_Kind);
    EXPECT_EQ(LWindow::FetchWindowObject(a->GetMacWindow()), a);
    SetWindowKind(a->GetMacWindow(), 19999);  // an owner's own kind keeps the window its object
    EXPECT_EQ(LWindow::FetchWindowObject(a->GetMacWindow()), a);
    EXPECT_EQ(UDesktop::FetchTopRegular(), nullptr);  // none shown yet

    a->Show();
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(a->IsTarget());
    b->Show();
    f->Show();
    EXPECT_EQ(UDesktop::FetchTopRegular(), b);
    EXPECT_EQ(UDesktop::FetchTopFloater(), f);
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(f->IsActive());  // floaters are active with the application
    EXPECT_TRUE(b->IsTarget());
    EXPECT_EQ(FrontNonFloatingWindow(), b->GetMacWindow());

    a->Select();
    EXPECT_EQ(FrontNonFloatingWindow(), a->GetMacWindow());
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    EXPECT_TRUE(a->IsTarget());

    a->Hide();
    EXPECT_FALSE(IsWindowVisible(a->GetMacWindow()));
    EXPECT_EQ(UDesktop::FetchTopRegular(), b);
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(a->IsActive());

    // Closing the active window leaves the other one active, and the window list without it.
    WindowRef bMac = b->GetMacWindow();
    b->ProcessCommand(cmd_Close);
    EXPECT_FALSE(IsValidWindowPtr(bMac));
    EXPECT_EQ(LWindow::FindWindowByID('b'), nullptr);
    EXPECT_EQ(UDesktop::FetchTopRegular(), nullptr);  // a is hidden
    a->Show();
    EXPECT_TRUE(a->IsActive());
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        EXPECT_NE(w, bMac);

    UDesktop::Deactivate();
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(f->IsActive());
    UDesktop::Activate();
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(f->IsActive());
}

TEST_F(Windows, AModalWindowTakesActivationFromTheOthers)
{
    LWindow* doc = NewDoc(R(100, 100, 300, 400), 'doc');
    LWindow* other = NewDoc(R(120, 120, 320, 420), 'oth');
    doc->Show();
    other->Show();
    LWindow* modal = NewDoc(R(200, 300, 300, 600), 'mod', windAttr_Modal | windAttr_TitleBar |
                                                            windAttr_Enabled | windAttr_Targetable);
    EXPECT_EQ(modal->GetWindowClassOf(), kMovableModalWindowClass);
    modal->Show();
    EXPECT_TRUE(modal->IsActive());
    EXPECT_FALSE(other->IsActive());
    EXPECT_TRUE(UDesktop::FrontWindowIsModal());
    EXPECT_EQ(UDesktop::FetchTopModal(), modal);
    EXPECT_EQ(UDesktop::FetchBottomModal(), modal);

    doc->Select();  // comes to the top of the regular windows, still below the modal one
    EXPECT_EQ(UDesktop::FetchTopRegular(), doc);
    EXPECT_FALSE(doc->IsActive());
    EXPECT_TRUE(modal->IsActive());
    EXPECT_TRUE(UDesktop::FrontWindowIsModal());

    delete modal;
    EXPECT_TRUE(doc->IsActive());
    EXPECT_FALSE(other->IsActive());
    EXPECT_TRUE(doc->IsTarget());
}

TEST_F(Windows, ClicksReachTheTopmostPaneUnderThePoint)
{
    LWindow* w = NewDoc(R(100, 100, 400, 500), 'clk');
    auto* view = new ColorView(PaneInfo('view', w, 20, 30, 200, 100), ViewInfo(400, 300, 10, 0), kBlue);
    auto* low = new ColorPane(PaneInfo('low', view, 20, 10, 60, 60), kRed);
    auto* high = new ColorPane(PaneInfo('hi', view, 50, 20, 60, 60), kGreen);  // overlaps low
    auto* off = new ColorPane(PaneInfo('off', view, 120, 10, 30, 30), kGreen);
    off->Disable();
    w->Show();

    EXPECT_EQ(ClickAt(GlobalOf(low, 5, 5)), w);
    ASSERT_EQ(low->clicks.size(), 1u);
    EXPECT_EQ(low->clicks[0].h, 20 + 5);  // local: the view's image coordinates
    EXPECT_EQ(low->clicks[0].v, 10 + 5);

    ClickAt(GlobalOf(high, 2, 2));  // in the overlap: the later pane is on top
    EXPECT_EQ(high->clicks.size(), 1u);
    EXPECT_EQ(low->clicks.size(), 1u);
    EXPECT_EQ(LPane::GetLastPaneClicked(), high);

    ClickAt(GlobalOf(off, 5, 5));  // disabled: nothing, not even the view takes it
    EXPECT_TRUE(off->clicks.empty());
    EXPECT_TRUE(view->clicks.empty());

    ClickAt(GlobalOf(view, 190, 90));  // empty spot of the view
    ASSERT_EQ(view->clicks.size(), 1u);
    EXPECT_EQ(view->clicks[0].h, 10 + 190);

    // A click on an inactive window only brings it forward.
    LWindow* w2 = NewDoc(R(150, 600, 350, 900), 'w2');
    auto* p2 = new ColorPane(PaneInfo('p2', w2, 10, 10, 50, 50), kRed);
    w2->Show();
    w->Select();
    EXPECT_FALSE(w2->IsActive());
    EXPECT_EQ(ClickAt(GlobalOf(p2, 5, 5)), w2);
    EXPECT_TRUE(w2->IsActive());
    EXPECT_TRUE(p2->clicks.empty());
    ClickAt(GlobalOf(p2, 5, 5));
    EXPECT_EQ(p2->clicks.size(), 1u);

    // The close box closes the window through cmd_Close.
    WindowRef mac2 = w2->GetMacWindow();
    Rect box;
    ASSERT_EQ(GetWindowBounds(mac2, kWindowCloseBoxRgn, &box), noErr);
    uitest::Click(Point{SInt16((box.top + box.bottom) / 2), SInt16((box.left + box.right) / 2)});
    EventRecord e{};
    ASSERT_TRUE(NextMouseDown(&e));
    WindowRef hit = nullptr;
    SInt16 part = FindWindow(e.where, &hit);
    ASSERT_EQ(hit, mac2);
    ASSERT_EQ(part, inGoAway);
    w2->HandleClick(e, part);
    EXPECT_EQ(LWindow::FindWindowByID('w2'), nullptr);
    EXPECT_TRUE(w->IsActive());
}

// A pane that is also a commander, as edit fields are: the window deletes it once.
class CommanderPane : public LPane, public LCommander {
public:
    CommanderPane(const SPaneInfo& info, LCommander* super, int* deaths)
        : LPane(info), LCommander(super), deaths_(deaths) {}
    ~CommanderPane() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST_F(Windows, CommanderPanesGoOnceWithTheirWindow)
{
    int deaths = 0;
    LWindow* w = NewDoc(R(100, 100, 300, 400), 'cmd');
    auto* field = new CommanderPane(PaneInfo('fld', w, 10, 10, 100, 20), w, &deaths);
    w->Show();
    LCommander::SwitchTarget(field);
    EXPECT_TRUE(field->IsTarget());
    delete w;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(LCommander::GetTarget(), nullptr);
}

TEST_F(Windows, ResizingTheWindowResizesItsFrameAndBoundPanes)
{
    LWindow* w = NewDoc(R(100, 100, 300, 400), 'rsz', kDocAttrs | windAttr_Resizable);
    auto* fill = new ColorPane(PaneInfo('fill', w, 0, 0, 300, 200, {true, true, true, true}), kRed);
    w->ResizeWindowTo(400, 250);
    SDimension16 size;
    w->GetFrameSize(size);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 250);
    fill->GetFrameSize(size);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 250);
    w->MoveWindowTo(50, 80);
    Rect g;
    w->GetGlobalBounds(g);
    EXPECT_EQ(g.left, 50);
    EXPECT_EQ(g.top, 80);
    EXPECT_EQ(g.right, 450);
}

TEST(UWindowsTest, CenterBoundsOnRect)
{
    struct Case {
        Rect bounds, on, expect;
    } cases[] = {
        {R(0, 0, 100, 200), R(0, 0, 300, 400), R(100, 100, 200, 300)},
        {R(50, 50, 60, 60), R(10, 20, 30, 40), R(15, 25, 25, 35)},
        {R(0, 0, 500, 500), R(0, 0, 100, 100), R(-200, -200, 300, 300)},  // larger: overhangs evenly
    };
    for (const Case& c : cases) {
        Rect r = c.bounds;
        UWindows::CenterBoundsOnRect(r, c.on);
        EXPECT_EQ(r.top, c.expect.top);
        EXPECT_EQ(r.left, c.expect.left);
        EXPECT_EQ(r.bottom, c.expect.bottom);
        EXPECT_EQ(r.right, c.expect.right);
    }
}

// Hands every classic event waiting to the dispatcher.
void DispatchWaiting(LEventDispatcher& dispatcher)
{
    EventRecord e{};
    for (int i = 0; i < 50; ++i)
        if (WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what != nullEvent)
            dispatcher.DispatchEvent(e);
}

TEST_F(Windows, TheDispatcherDeliversUpdatesAndClicksToWindows)
{
    LEventDispatcher dispatcher;
    LWindow* w = NewDoc(R(100, 100, 400, 500), 'dsp');
    auto* pane = new ColorPane(PaneInfo('p', w, 10, 10, 50, 50), kRed);
    w->Show();
    DispatchWaiting(dispatcher);
    EXPECT_GE(pane->draws, 1);  // the update event drew it
    EXPECT_FALSE(IsWindowUpdatePending(w->GetMacWindow()));
    EXPECT_TRUE(w->IsActive());

    uitest::Click(GlobalOf(pane, 3, 4));
    DispatchWaiting(dispatcher);
    ASSERT_EQ(pane->clicks.size(), 1u);
    EXPECT_EQ(pane->clicks[0].h, 13);
    EXPECT_EQ(pane->clicks[0].v, 14);

    // A modal window up: clicks on the document are refused.
    LWindow* modal = NewDoc(R(200, 600, 300, 900), 'mod', windAttr_Modal | windAttr_TitleBar | windAttr_Enabled);
    modal->Show();
    DispatchWaiting(dispatcher);
    uitest::Click(GlobalOf(pane, 3, 4));
    DispatchWaiting(dispatcher);
    EXPECT_EQ(pane->clicks.size(), 1u);
    EXPECT_TRUE(modal->IsActive());
    EXPECT_FALSE(w->IsActive());
    delete modal;
    DispatchWaiting(dispatcher);
    EXPECT_TRUE(w->IsActive());
}

TEST_F(Windows, SuspendHidesWhatAsksForItAndResumeBringsItBack)
{
    LWindow* doc = NewDoc(R(100, 100, 300, 400), 'doc');
    LWindow* palette = NewDoc(R(100, 700, 200, 850), 'pal',
                              windAttr_Floating | windAttr_TitleBar | windAttr_Enabled | windAttr_HideOnSuspend);
    LWindow* gone = NewDoc(R(220, 700, 300, 850), 'gon',
                           windAttr_Floating | windAttr_TitleBar | windAttr_Enabled | windAttr_HideOnSuspend);
    for (LWindow* w : {doc, palette, gone})
        w->Show();
    UDesktop::Suspend();
    EXPECT_TRUE(doc->IsVisible());
    EXPECT_FALSE(doc->IsActive());
    EXPECT_FALSE(palette->IsVisible());
    EXPECT_FALSE(IsWindowVisible(palette->GetMacWindow()));
    delete gone;  // closed while in the background
    UDesktop::Resume();
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_TRUE(palette->IsActive());
    EXPECT_TRUE(doc->IsActive());
    EXPECT_TRUE(doc->IsTarget());
}

}  // namespace window_tests
