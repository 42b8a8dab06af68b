// Panes: partial refreshes, the cursor hooks, views hearing of panes that leave them, user
// constants wide enough for pointers, and reconciling a view's overhang.
#include "PaneTestSupport.h"

#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/UCarbonEvents.h"
#include "platform/powerplant/UCursor.h"

#include <cstring>

using namespace panetests;

namespace {

const RGBColor kRed{0xFFFF, 0, 0};

LWindow* ShownDoc(const Rect& bounds)
{
    auto* w = new LWindow(nullptr, bounds, nullptr, kDocAttrs);
    w->Show();
    w->UpdatePort();
    return w;
}

// The window's update region, in port coordinates.
RgnHandle PendingUpdate(LWindow* w)
{
    RgnHandle rgn = NewRgn();
    GetWindowRegion(w->GetMacWindow(), kWindowUpdateRgn, rgn);
    Rect content;
    w->GetGlobalBounds(content);
    OffsetRgn(rgn, SInt16(-content.left), SInt16(-content.top));
    return rgn;
}

Rect BoundsOf(RgnHandle rgn)
{
    Rect r;
    GetRegionBounds(rgn, &r);
    return r;
}

bool Same(const Rect& a, const Rect& b) { return EqualRect(&a, &b); }

using PaneRefresh = PaneTest;

TEST_F(PaneRefresh, ARectangleOrRegionInLocalCoordinatesBecomesItsExposedPortArea)
{
    LWindow* w = ShownDoc(R(100, 100, 300, 400));
    // A view scrolled by (10, 20): local (image) 0,0 lies at port (30 - 10, 40 - 20).
    auto* view = new ColorView(PaneInfo('view', w, 30, 40, 100, 80), ViewInfo(300, 300, 10, 20), kRed);
    RgnHandle before = PendingUpdate(w);
    EXPECT_TRUE(EmptyRgn(before));
    DisposeRgn(before);

    view->RefreshRect(R(25, 15, 35, 45));  // top, left, bottom, right in local coordinates
    RgnHandle pending = PendingUpdate(w);
    EXPECT_TRUE(Same(BoundsOf(pending), R(40 - 20 + 25, 30 - 10 + 15, 40 - 20 + 35, 30 - 10 + 45)));
    DisposeRgn(pending);

    // Only what the view shows is refreshed: the part beyond its frame is cut.
    w->UpdatePort();
    view->RefreshRect(R(90, 90, 200, 200));
    pending = PendingUpdate(w);
    EXPECT_TRUE(Same(BoundsOf(pending), R(40 - 20 + 90, 30 - 10 + 90, 120, 130)));
    DisposeRgn(pending);

    w->UpdatePort();
    RgnHandle oval = NewRgn();
    OpenRgn();
    Rect box = R(25, 15, 45, 55);  // inside what the view shows
    FrameOval(&box);
    CloseRgn(oval);
    view->RefreshRgn(oval);
    pending = PendingUpdate(w);
    RgnHandle expected = NewRgn();
    CopyRgn(oval, expected);
    OffsetRgn(expected, 30 - 10, 40 - 20);
    EXPECT_TRUE(EqualRgn(pending, expected));
    DisposeRgn(expected);
    DisposeRgn(pending);
    DisposeRgn(oval);

    // A nil region is the whole pane; a hidden pane refreshes nothing.
    w->UpdatePort();
    view->RefreshRgn(nullptr);
    pending = PendingUpdate(w);
    EXPECT_TRUE(Same(BoundsOf(pending), R(40, 30, 120, 130)));
    DisposeRgn(pending);
    w->UpdatePort();
    view->Hide();
    w->UpdatePort();
    view->RefreshRect(R(0, 0, 50, 50));
    pending = PendingUpdate(w);
    EXPECT_TRUE(EmptyRgn(pending));
    DisposeRgn(pending);
}

// A pane that sets a cursor resource over its top half and leaves the rest to the base.
class CursorPane : public LPane {
public:
    using LPane::LPane;
    int asked = 0;

protected:
    void AdjustMouseSelf(Point inPortPt, const EventRecord& inEvent, RgnHandle inRgn) override
    {
        ++asked;
        Point local = inPortPt;
        PortToLocalPoint(local);
        Rect frame;
        CalcLocalFrameRect(frame);
        if (local.v < (frame.top + frame.bottom) / 2)
            UCursor::SetTheCursor(crossCursor);
        else
            LPane::AdjustMouseSelf(inPortPt, inEvent, inRgn);
    }
};

class StopCursorAttachment : public LAttachment {
public:
    StopCursorAttachment() : LAttachment(msg_AdjustCursor, false) {}
};

using CursorHooks = PaneTest;

TEST_F(CursorHooks, MouseMovesReachThePaneUnderTheMouseThroughTheWindow)
{
    qdtest::ResetCursorState();
    LEventDispatcher dispatcher;
    LWindow* w = ShownDoc(R(100, 100, 300, 400));
    auto* view = new ColorView(PaneInfo('view', w, 0, 0, 300, 200), ViewInfo(300, 200), kRed);
    auto* pane = new CursorPane(PaneInfo('curs', view, 50, 50, 100, 60));
    Cursor cross = **GetCursor(crossCursor);

    auto moveTo = [&](SInt16 h, SInt16 v) {
        EventRef e = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, GetCurrentEventTime(), 0, &e);
        Point where{SInt16(100 + v), SInt16(100 + h)};
        SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
        EXPECT_EQ(UCarbonEvents::DoMouseMoved(nullptr, e, nullptr), eventNotHandledErr);
        ReleaseEvent(e);
    };
    moveTo(60, 55);  // the pane's top half
    EXPECT_EQ(pane->asked, 1);
    qdtest::CursorState state = qdtest::CurrentCursor();
    EXPECT_EQ(state.kind, qdtest::CursorKind::Custom);
    EXPECT_EQ(std::memcmp(&state.custom, &cross, sizeof cross), 0);

    moveTo(60, 100);  // its bottom half: the base sets the arrow
    EXPECT_EQ(pane->asked, 2);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);

    moveTo(60, 55);
    moveTo(250, 150);  // the view alone: the arrow
    EXPECT_EQ(pane->asked, 3);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);

    // An attachment of the pane that answers false keeps the pane's own choice away.
    StopCursorAttachment* stop = new StopCursorAttachment;
    pane->AddAttachment(stop);
    moveTo(60, 55);
    EXPECT_EQ(pane->asked, 3);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);

    // Over no window of the class library, and over an inactive window: the arrow.
    pane->RemoveAttachment(stop);
    delete stop;
    moveTo(60, 55);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Custom);
    moveTo(-90, -90);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);
    moveTo(60, 55);
    UDesktop::Deactivate();
    moveTo(60, 56);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);
    UDesktop::Activate();
}

TEST_F(CursorHooks, ClassicMouseMovedEventsAdjustTheCursorToo)
{
    qdtest::ResetCursorState();
    LEventDispatcher dispatcher;
    LWindow* w = ShownDoc(R(100, 100, 300, 400));
    auto* pane = new CursorPane(PaneInfo('curs', w, 50, 50, 100, 60));
    EventRecord moved{};
    moved.what = osEvt;
    moved.message = UInt32(mouseMovedMessage) << 24;
    moved.where = Point{SInt16(100 + 55), SInt16(100 + 60)};
    dispatcher.DispatchEvent(moved);
    EXPECT_EQ(pane->asked, 1);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Custom);
    UCursor::SetThemeCursor(kThemePointingHandCursor);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Theme);
    EXPECT_EQ(qdtest::CurrentCursor().theme, kThemePointingHandCursor);
    UCursor::SetTheCursor(29999);  // no such cursor: the arrow
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);
}

// A view that records the panes it loses, the way scrollers and multi-panel views must.
class RecordingView : public LView {
public:
    using LView::LView;
    std::vector<LPane*> removed;
    void RemoveSubPane(LPane* inSub) override
    {
        removed.push_back(inSub);
        LView::RemoveSubPane(inSub);
    }
};

using SubPaneRemoval = PaneTest;

TEST_F(SubPaneRemoval, DeletingOrMovingAPaneGoesThroughTheViewsRemoveSubPane)
{
    LWindow* w = ShownDoc(R(100, 100, 300, 400));
    auto* from = new RecordingView(PaneInfo('from', w, 0, 0, 100, 100), ViewInfo(100, 100));
    auto* to = new RecordingView(PaneInfo('to  ', w, 100, 0, 100, 100), ViewInfo(100, 100));
    auto* a = new ColorPane(PaneInfo('a', from, 0, 0, 10, 10), kRed);
    auto* b = new ColorPane(PaneInfo('b', from, 20, 0, 10, 10), kRed);
    auto* c = new ColorPane(PaneInfo('c', from, 40, 0, 10, 10), kRed);

    delete a;
    ASSERT_EQ(from->removed.size(), 1u);
    EXPECT_EQ(from->removed[0], a);
    EXPECT_EQ(from->GetSubPanes().GetCount(), 2u);

    b->PutInside(to);
    EXPECT_EQ(from->removed.back(), b);
    EXPECT_EQ(b->GetSuperView(), to);
    EXPECT_TRUE(to->GetSubPanes().ContainsItem(b));
    EXPECT_FALSE(from->GetSubPanes().ContainsItem(b));
    EXPECT_TRUE(b->IsVisible());

    from->RemoveSubPane(c);  // asked directly
    EXPECT_EQ(c->GetSuperView(), nullptr);
    EXPECT_EQ(from->GetSubPanes().GetCount(), 0u);
    EXPECT_FALSE(c->IsVisible());
    delete c;

    // Drawing order: a pane can be put anywhere among its view's sub-panes.
    auto* d = new ColorPane(PaneInfo('d', to, 0, 40, 10, 10), kRed);
    to->MoveSubPaneTo(d, 1);
    EXPECT_EQ(to->GetSubPanes()[1], d);
    to->MoveSubPaneTo(d, 99);
    EXPECT_EQ(to->GetSubPanes()[to->GetSubPanes().GetCount()], d);
}

TEST_F(SubPaneRemoval, UserConstantsHoldWholePointers)
{
    LWindow* w = ShownDoc(R(100, 100, 300, 400));
    auto* pane = new ColorPane(PaneInfo('p', w, 0, 0, 10, 10), kRed);
    static_assert(sizeof(pane->GetUserCon()) == sizeof(void*));
    LView* kept = w;
    pane->SetUserCon(reinterpret_cast<intptr_t>(kept));
    EXPECT_EQ(reinterpret_cast<LView*>(pane->GetUserCon()), kept);
    pane->SetUserCon(-1);
    EXPECT_EQ(pane->GetUserCon(), -1);
}

using Overhang = PaneTest;

TEST_F(Overhang, AGrownFrameScrollsTheImageBackOnlyWhileReconcilingIsOn)
{
    LWindow* w = ShownDoc(R(100, 100, 400, 500));
    SViewInfo info = ViewInfo(200, 200, 150, 150);  // scrolled to the image's far corner
    info.reconcileOverhang = 1;
    auto* view = new ColorView(PaneInfo('view', w, 0, 0, 50, 50), info, kRed);
    EXPECT_TRUE(view->GetReconcileOverhang());
    view->ResizeFrameBy(50, 50, false);  // the frame now shows 100 past a 200 image at 150
    SPoint32 pos;
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.h, 100);
    EXPECT_EQ(pos.v, 100);

    view->SetReconcileOverhang(false);
    view->ResizeFrameBy(50, 50, false);
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.h, 100);  // left overhanging
    EXPECT_EQ(pos.v, 100);
    view->SetReconcileOverhang(true);
    view->ReconcileFrameAndImage(false);
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.h, 50);
    EXPECT_EQ(pos.v, 50);
}

}  // namespace
