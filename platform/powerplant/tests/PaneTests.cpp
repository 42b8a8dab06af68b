#include "PaneTestSupport.h"

using namespace panetests;

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace pane_tests {

const RGBColor kRed{0xFFFF, 0, 0}, kBlue{0, 0, 0xFFFF}, kGreen{0, 0xFFFF, 0};

// A window at content (100, 200) with a view at image (20, 30) of 200 x 100 showing an image of
// 400 x 300, and two panes in the view.
struct Scene {
    LWindow* window;
    ColorView* view;
    ColorPane* a;
    ColorPane* b;
};

Scene MakeScene()
{
    Scene s{};
    s.window = new LWindow(nullptr, R(100, 200, 400, 600), nullptr, kDocAttrs);
    s.window->SetPaneID('WIND');
    s.view = new ColorView(PaneInfo('view', s.window, 20, 30, 200, 100), ViewInfo(400, 300), kBlue);
    s.a = new ColorPane(PaneInfo('pnlA', s.view, 10, 5, 50, 40), kRed);
    s.b = new ColorPane(PaneInfo('pnlB', s.view, 150, 60, 100, 80), kGreen);
    return s;
}

using Panes = PaneTest;

TEST_F(Panes, FindByIDSearchesTheWholeTree)
{
    Scene s = MakeScene();
    EXPECT_EQ(s.window->FindPaneByID('WIND'), s.window);
    EXPECT_EQ(s.window->FindPaneByID('view'), s.view);
    EXPECT_EQ(s.window->FindPaneByID('pnlB'), s.b);
    EXPECT_EQ(s.view->FindPaneByID('pnlA'), s.a);
    EXPECT_EQ(s.a->FindPaneByID('pnlB'), nullptr);  // a pane does not look sideways
    EXPECT_EQ(s.window->FindPaneByID('none'), nullptr);
    EXPECT_EQ(LWindow::FindWindowByID('WIND'), s.window);
    EXPECT_EQ(LWindow::FindWindowByID('none'), nullptr);
    EXPECT_EQ(s.a->GetSuperView(), s.view);
    EXPECT_EQ(s.view->GetSubPanes().GetCount(), 2u);
}

TEST_F(Panes, FramesAndCoordinatesFollowImageAndScroll)
{
    Scene s = MakeScene();
    s.window->Show();
    Rect r;
    ASSERT_TRUE(s.view->CalcPortFrameRect(r));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 220);
    EXPECT_EQ(r.bottom, 130);
    ASSERT_TRUE(s.a->CalcPortFrameRect(r));
    EXPECT_EQ(r.left, 30);  // view image at (20, 30) plus (10, 5)
    EXPECT_EQ(r.top, 35);
    s.a->CalcLocalFrameRect(r);  // in the view's image coordinates
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 45);

    Point p{35, 30};  // v, h in port coordinates
    s.a->PortToLocalPoint(p);
    EXPECT_EQ(p.h, 10);
    EXPECT_EQ(p.v, 5);
    s.a->LocalToPortPoint(p);
    EXPECT_EQ(p.h, 30);
    EXPECT_EQ(p.v, 35);
    Point g = p;
    s.a->PortToGlobalPoint(g);
    Rect content;
    s.window->GetGlobalBounds(content);
    EXPECT_EQ(g.h, content.left + 30);
    EXPECT_EQ(g.v, content.top + 35);
    s.a->GlobalToPortPoint(g);
    EXPECT_EQ(g.h, 30);
    EXPECT_EQ(g.v, 35);

    // Scrolled by (40, 10): sub-panes move up and left in the port, their image place stays.
    s.view->ScrollImageBy(40, 10, false);
    SPoint32 pos;
    s.view->GetScrollPosition(pos);
    EXPECT_EQ(pos.h, 40);
    EXPECT_EQ(pos.v, 10);
    ASSERT_TRUE(s.b->CalcPortFrameRect(r));
    EXPECT_EQ(r.left, 20 + 150 - 40);
    EXPECT_EQ(r.top, 30 + 60 - 10);
    s.b->CalcLocalFrameRect(r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 60);
    Point origin = s.view->GetPortOrigin();
    EXPECT_EQ(origin.h, 40 - 20);
    EXPECT_EQ(origin.v, 10 - 30);

    // Pane a (image 10..60) has scrolled partly out of the view's left edge (image 40): what
    // shows is clipped to the view.
    ASSERT_TRUE(s.a->CalcPortExposedRect(r));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.right, 20 + 60 - 40);
    s.view->ScrollImageTo(100, 0, false);
    EXPECT_FALSE(s.a->CalcPortExposedRect(r));  // wholly out of sight
    EXPECT_TRUE(s.a->IsVisible());
}

TEST_F(Panes, PinnedScrollingKeepsTheImageOverTheFrame)
{
    // The image is 400 x 300 behind a 200 x 100 frame: positions 0..200 and 0..200.
    struct Case {
        SInt32 startH, startV, dh, dv;
        bool moved;
        SInt32 endH, endV;
    } cases[] = {
        {0, 0, 50, 20, true, 50, 20},
        {0, 0, -10, -10, false, 0, 0},
        {150, 190, 100, 100, true, 200, 200},
        {200, 200, 1, 1, false, 200, 200},
        {10, 10, -30, 5, true, 0, 15},
    };
    for (const Case& c : cases) {
        Scene s = MakeScene();
        s.view->ScrollImageTo(c.startH, c.startV, false);
        EXPECT_EQ(s.view->ScrollPinnedImageBy(c.dh, c.dv, false), c.moved) << c.startH << "," << c.dh;
        SPoint32 pos;
        s.view->GetScrollPosition(pos);
        EXPECT_EQ(pos.h, c.endH) << c.startH << "," << c.dh;
        EXPECT_EQ(pos.v, c.endV) << c.startV << "," << c.dv;
        delete s.window;
    }
}

TEST_F(Panes, ScrollToPanelAndReconcileAfterGrowth)
{
    Scene s = MakeScene();
    EXPECT_FALSE(s.view->ScrollToPanel(10, 10, 100, 50, false));  // already revealed
    EXPECT_TRUE(s.view->ScrollToPanel(300, 250, 380, 290, false));
    SPoint32 pos;
    s.view->GetScrollPosition(pos);
    EXPECT_EQ(pos.h, 380 - 200);
    EXPECT_EQ(pos.v, 290 - 100);
    // The frame grows by 100 x 50: with reconciling on, the image scrolls back so that it
    // still covers it.
    s.view->SetReconcileOverhang(true);
    s.view->ResizeFrameBy(100, 50, false);
    s.view->GetScrollPosition(pos);
    EXPECT_EQ(pos.h, 400 - 300);
    EXPECT_EQ(pos.v, 300 - 150);
}

TEST_F(Panes, BindingsFollowTheSuperViewsSize)
{
    Scene s = MakeScene();
    auto* grow = new ColorPane(PaneInfo('grow', s.view, 0, 0, 50, 50, {true, true, true, true}), kRed);
    auto* pinned = new ColorPane(PaneInfo('pin', s.view, 150, 80, 40, 10, {false, false, true, true}), kRed);
    s.view->ResizeFrameBy(30, 20, false);
    SDimension16 size;
    grow->GetFrameSize(size);
    EXPECT_EQ(size.width, 80);
    EXPECT_EQ(size.height, 70);
    Rect r;
    pinned->CalcLocalFrameRect(r);
    EXPECT_EQ(r.left, 180);
    EXPECT_EQ(r.top, 100);
    pinned->GetFrameSize(size);
    EXPECT_EQ(size.width, 40);
    s.a->GetFrameSize(size);  // unbound: unchanged
    EXPECT_EQ(size.width, 50);
}

TEST_F(Panes, StatesFollowTheSuperView)
{
    Scene s = MakeScene();
    // The window is hidden: its panes wait, latent.
    EXPECT_EQ(s.a->GetVisibleState(), triState_Latent);
    s.window->Show();
    EXPECT_TRUE(s.a->IsVisible());
    EXPECT_TRUE(s.a->IsActive());
    EXPECT_TRUE(s.a->IsEnabled());
    s.view->Hide();
    EXPECT_EQ(s.view->GetVisibleState(), triState_Off);
    EXPECT_EQ(s.a->GetVisibleState(), triState_Latent);
    s.a->Hide();  // its own flag now off too: showing the view leaves it hidden
    s.view->Show();
    EXPECT_FALSE(s.a->IsVisible());
    EXPECT_TRUE(s.b->IsVisible());
    s.a->Show();
    EXPECT_TRUE(s.a->IsVisible());

    s.view->Disable();
    EXPECT_EQ(s.b->GetEnabledState(), triState_Latent);
    s.view->Enable();
    EXPECT_TRUE(s.b->IsEnabled());

    // A pane added to a hidden view is not shown; moved to a shown one it is, at the same
    // place in the image.
    auto* hidden = new ColorView(PaneInfo('hid', s.window, 0, 200, 50, 50), ViewInfo(50, 50), kRed);
    hidden->Hide();
    auto* p = new ColorPane(PaneInfo('p', hidden, 5, 5, 10, 10), kRed);
    EXPECT_EQ(p->GetVisibleState(), triState_Latent);
    p->PutInside(s.view);
    EXPECT_TRUE(p->IsVisible());
    Rect r;
    p->CalcLocalFrameRect(r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(hidden->GetSubPanes().GetCount(), 0u);
    EXPECT_EQ(s.window->FindPaneByID('p'), p);
}

TEST_F(Panes, DeletingPanesAndViewsKeepsTheTreeSound)
{
    Scene s = MakeScene();
    delete s.a;  // leaves its view
    EXPECT_EQ(s.view->GetSubPanes().GetCount(), 1u);
    EXPECT_EQ(s.window->FindPaneByID('pnlA'), nullptr);
    delete s.view;  // takes pane b with it
    EXPECT_EQ(s.window->GetSubPanes().GetCount(), 0u);
    EXPECT_EQ(s.window->FindPaneByID('pnlB'), nullptr);
}

TEST_F(Panes, FrameCoordinatesBeyondSixteenBitsAreReported)
{
    Scene s = MakeScene();
    auto* big = new LView(PaneInfo('big', s.view, 0, 0, 100, 100), ViewInfo(100, 100000));
    auto* far = new ColorPane(PaneInfo('far', big, 0, 90000, 10, 10), kRed);
    Rect r;
    EXPECT_FALSE(far->CalcPortFrameRect(r));
    EXPECT_FALSE(far->CalcPortExposedRect(r));
    big->ScrollImageTo(0, 89990, false);
    ASSERT_TRUE(far->CalcPortFrameRect(r));
    EXPECT_EQ(r.top, 30 + 10);  // big's frame top in the port, plus what is left of the offset
}

TEST_F(Panes, FocusSetsPortOriginAndClipOfTheView)
{
    Scene s = MakeScene();
    s.window->Show();
    s.view->ScrollImageBy(40, 10, false);
    ASSERT_TRUE(s.b->FocusDraw());  // a pane focuses its super view
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, s.window->GetMacPort());
    Rect bounds;
    GetPortBounds(s.window->GetMacPort(), &bounds);
    EXPECT_EQ(bounds.left, 40 - 20);  // local (image) 20 is port 0
    EXPECT_EQ(bounds.top, 10 - 30);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect c;
    GetRegionBounds(clip, &c);
    DisposeRgn(clip);
    EXPECT_EQ(c.left, 40);  // the view's frame in its own image coordinates
    EXPECT_EQ(c.top, 10);
    EXPECT_EQ(c.right, 240);
    EXPECT_EQ(c.bottom, 110);
    EXPECT_EQ(LView::GetInFocusView(), s.view);

    // A view hidden by its super views reveals nothing: the focus clips everything away.
    s.view->Hide();
    EXPECT_FALSE(s.view->FocusDraw());
    delete s.view;
    EXPECT_EQ(LView::GetInFocusView(), nullptr);

    // A Window Manager window made without the class library has no object.
    WindowRef plain = nullptr;
    Rect r = R(50, 50, 100, 100);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &plain), noErr);
    EXPECT_EQ(LWindow::FetchWindowObject(plain), nullptr);
    EXPECT_EQ(LWindow::FetchWindowObject(nullptr), nullptr);
    DisposeWindow(plain);
}

}  // namespace pane_tests
