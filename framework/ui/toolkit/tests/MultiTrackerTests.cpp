// Multiple-crop frames: which detected rectangles may stand as crops, the frame under the
// pointer when zones overlap, moves and drags stopped by neighbours, focus by click and
// Shift-click, the outline's march only while the commander is the target, and rotated
// (polygon) frames that keep their corners through a track and stay inside the image.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CMultiPolyTracker.h"
#include "framework/ui/toolkit/CMultiRectTracker.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/core/MacTime.h"
#include "platform/events/EventsTestAPI.h"

#include <memory>

namespace toolkittests {
namespace {

// The tests build crop frames on one view and play the mouse by hand: AdjustCursor or SetHitPart
// chooses the part, then StartTrack, ContinueTrack and EndTrack run the drag. Trackers enter a
// shared list when built and leave it when destroyed, so the frames alive in a test are each
// other's neighbours and the order of building settles overlaps. The modifier keys and the command
// target are shared state too. Positions are written in image coordinates and converted by the
// fixture, and rectangles are given as left, top, right, bottom, unlike the field order of Rect.
Rect R(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) { return Rect{top, left, bottom, right}; }

class MultiTrackerTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    LView* view = nullptr;
    LCommander* commander = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = MakeWindow(711);
        ASSERT_NE(window, nullptr);
        window->Activate();
        view = dynamic_cast<LView*>(window->FindPaneByID('Crop'));
        ASSERT_NE(view, nullptr);
        // The window serves as the frames' commander, so a click on a frame should make the window
        // the target.
        commander = window;
    }
    void TearDown() override
    {
        events_test::Reset();
        ToolkitTest::TearDown();
    }
    // Image to port coordinates, as AdjustCursor, StartTrack and FindTracker are given them here.
    Point Port(SInt32 h, SInt32 v) const
    {
        Point p{};
        view->ImageToLocalPoint(SPoint32{h, v}, p);
        view->LocalToPortPoint(p);
        return p;
    }
    // Stops at the view's local coordinates, which ContinueTrack is given. Passing a port point
    // there would shift the drag by the view's place in the window.
    Point Local(SInt32 h, SInt32 v) const
    {
        Point p{};
        view->ImageToLocalPoint(SPoint32{h, v}, p);
        return p;
    }
    // The caller owns the tracker, and the frame counts as a neighbour for as long as the pointer
    // holds it.
    std::unique_ptr<CMultiRectTracker> Frame(const Rect& r)
    {
        auto t = std::make_unique<CMultiRectTracker>(view, commander);
        t->SetSelRect(&r, false);
        return t;
    }
    // A click on a frame (no drag).
    void ClickOn(CMultiRectTracker& t, SInt32 h, SInt32 v, bool shift)
    {
        events_test::SetModifiers(shift ? shiftKey : 0);
        // Comes before StartTrack because it finds the part of the frame under the pointer, which
        // the track then works with.
        t.AdjustCursor(Port(h, v));
        t.StartTrack(Port(h, v));
        // True marks the first call of a track; the later calls in these tests pass false.
        t.ContinueTrack(Local(h, v), true);
        t.EndTrack(false);
        // Without this, later steps of the same test would still count as Shift-clicks.
        events_test::SetModifiers(0);
    }
};

TEST_F(MultiTrackerTest, WhichDetectedRectanglesMayStandAsCrops)
{
    struct Case {
        const char* name;
        std::vector<Rect> crops;
        std::vector<bool> valid;
    };
    // The rule behind the table: when two rectangles overlap, one gives way. If exactly one is
    // thin, it is the thin one; if neither or both are, it is the first. So in "B thin" the first
    // entry stands, although it would lose to an ordinary second one.
    const Case cases[] = {
        {"apart", {R(0, 0, 100, 100), R(200, 0, 300, 100)}, {true, true}},
        {"B inside A", {R(0, 0, 200, 200), R(50, 50, 100, 100)}, {false, true}},
        {"partly overlapping", {R(0, 0, 100, 100), R(50, 50, 150, 150)}, {false, true}},
        {"B thin", {R(0, 0, 100, 100), R(50, 50, 450, 90)}, {true, false}},
        {"A thin", {R(0, 0, 400, 90), R(50, 50, 150, 150)}, {false, true}},
        {"both thin", {R(0, 0, 400, 90), R(50, 50, 450, 120)}, {false, true}},
        {"touching edges do not meet", {R(0, 0, 100, 100), R(100, 0, 200, 100)}, {true, true}},
    };
    for (const Case& c : cases) {
        // TArray counts from 1, hence the loop from 1 and valid[i - 1]. Entry 0 and the entry past
        // the end are answered with false.
        TArray<Rect> crops;
        for (const Rect& r : c.crops)
            crops.AddItem(r);
        for (SInt16 i = 1; i <= SInt16(c.crops.size()); ++i)
            EXPECT_EQ(bool(CMultiRectTracker::IsValidCrop(crops, i)), c.valid[size_t(i - 1)]) << c.name << " entry " << i;
        EXPECT_FALSE(CMultiRectTracker::IsValidCrop(crops, 0));
        EXPECT_FALSE(CMultiRectTracker::IsValidCrop(crops, SInt16(c.crops.size() + 1)));
    }
}

TEST_F(MultiTrackerTest, TheFrameUnderThePointerWhenZonesOverlap)
{
    auto a = Frame(R(100, 100, 200, 200));
    // Only 2 pixels separate the frames, so the edge zones of both reach over the gap. At h = 200
    // the point is inside neither frame and the first built wins; at h = 202 it is also inside the
    // second, which then takes it.
    auto b = Frame(R(202, 100, 300, 200));
    EXPECT_EQ(CMultiRectTracker::FindTracker(view, Port(200, 150)), a.get()) << "both zones: the first frame";
    EXPECT_EQ(CMultiRectTracker::FindTracker(view, Port(202, 150)), b.get()) << "also inside the second";
    EXPECT_EQ(CMultiRectTracker::FindTracker(view, Port(98, 98)), a.get()) << "the outer part of a corner zone";
    EXPECT_EQ(CMultiRectTracker::FindTracker(view, Port(250, 150)), b.get()) << "inside only";
    EXPECT_EQ(CMultiRectTracker::FindTracker(view, Port(500, 500)), nullptr);
    // No frame is under this point, and the call has to cope with that.
    CMultiRectTracker::AdjustCursorAll(view, Port(500, 500));
    EXPECT_EQ(CMultiRectTracker::GetTrackers().GetCount(), 2u);
    b.reset();
    EXPECT_EQ(CMultiRectTracker::GetTrackers().GetCount(), 1u);
}

TEST_F(MultiTrackerTest, NeighboursStopMovesAndDrags)
{
    auto a = Frame(R(100, 100, 200, 200));
    auto b = Frame(R(300, 100, 400, 200));
    a->SetHitPart(CRectTracker::kMove);
    a->StartTrack(Port(150, 150));
    a->ContinueTrack(Local(150, 150), true);
    a->ContinueTrack(Local(250, 150), false);
    // The pointer has gone 180 to the right, which would put the frame at 280 to 380, across the
    // neighbour that begins at 300. It stays at 200 to 300, so its left edge ends at 200.
    a->ContinueTrack(Local(330, 150), false);
    EXPECT_EQ(a->GetTrackRect().right, 300) << "stops at the neighbour's edge";
    a->EndTrack(false);
    Rect moved{};
    a->GetSelRect(moved);
    EXPECT_EQ(moved.left, 200);

    // The right edge dragged towards the neighbour.
    const Rect back = R(100, 100, 200, 200);
    a->SetSelRect(&back, false);
    a->SetHitPart(CRectTracker::kRight);
    a->StartTrack(Port(200, 150));
    a->ContinueTrack(Local(200, 150), true);
    // Unhindered, the right edge would follow the pointer to 360; the neighbour holds it at 300.
    a->ContinueTrack(Local(360, 150), false);
    EXPECT_EQ(a->GetTrackRect().right, 300);
    a->EndTrack(false);

    b.reset();
    auto alone = Frame(R(100, 100, 200, 200));
    // The old frame must be gone before the track starts, or it would still be a neighbour of the
    // new one.
    a.reset();
    alone->SetHitPart(CRectTracker::kMove);
    alone->StartTrack(Port(150, 150));
    alone->ContinueTrack(Local(150, 150), true);
    // A move by 1850 would bring the right edge to 2050; the image's edge at 1000 stops it.
    alone->ContinueTrack(Local(2000, 150), false);
    EXPECT_EQ(alone->GetTrackRect().right, 1000) << "no neighbours: the whole image";
    alone->EndTrack(false);
}

TEST_F(MultiTrackerTest, ClicksAndShiftClicksFocusFrames)
{
    auto a = Frame(R(100, 100, 200, 200));
    auto b = Frame(R(300, 100, 400, 200));
    ClickOn(*a, 150, 150, false);
    EXPECT_TRUE(a->IsFocus());
    EXPECT_TRUE(commander->IsTarget());
    ClickOn(*b, 350, 150, false);
    EXPECT_FALSE(a->IsFocus()) << "a plain click focuses the frame alone";
    EXPECT_TRUE(b->IsFocus());
    ClickOn(*a, 150, 150, true);
    EXPECT_TRUE(a->IsFocus() && b->IsFocus()) << "Shift adds";
    ClickOn(*a, 150, 150, true);
    EXPECT_FALSE(a->IsFocus()) << "Shift on a focused frame removes it";
    EXPECT_TRUE(b->IsFocus());
    // UnfocusAll looks at the Shift key itself, so the modifiers have to be set before the call.
    events_test::SetModifiers(shiftKey);
    CMultiRectTracker::UnfocusAll();
    EXPECT_TRUE(b->IsFocus()) << "Shift-click on empty space changes nothing";
    events_test::SetModifiers(0);
    CMultiRectTracker::UnfocusAll();
    EXPECT_FALSE(b->IsFocus());
}

TEST_F(MultiTrackerTest, TheOutlineMarchesOnlyWhileTheCommanderIsTheTarget)
{
    auto a = Frame(R(100, 100, 200, 200));
    a->SetFocus(true);
    // Idling follows the focus and not the target: the frame goes on receiving SpendTime below
    // while another commander is the target, it just does not step.
    EXPECT_TRUE(a->IsIdling());
    LCommander::SwitchTarget(&controller);
    EventRecord idle{};
    a->SpendTime(idle);
    EXPECT_EQ(a->GetPatPhase(), 0);
    EXPECT_EQ(a->GetTrackerPatID(), 16000);
    LCommander::SwitchTarget(commander);
    a->SpendTime(idle);
    EXPECT_EQ(a->GetPatPhase(), 1);
    // The pattern ID is 16000 plus the phase.
    EXPECT_EQ(a->GetTrackerPatID(), 16001);
    a->SpendTime(idle);
    EXPECT_EQ(a->GetPatPhase(), 1) << "not before 6 ticks";
    // One tick more than the step time, so the step is surely due.
    Delay(CMultiRectTracker::kPhaseTicks + 1, nullptr);
    a->SpendTime(idle);
    EXPECT_EQ(a->GetPatPhase(), 2);
    a->SetFocus(false);
    EXPECT_FALSE(a->IsIdling());
}

TEST_F(MultiTrackerTest, APolygonFrameKeepsItsCornersAndStaysInsideTheImage)
{
    // Makes the image 300 wide, so the corner at h = 300 lies exactly on its right edge.
    view->ResizeImageTo(300, 200, false);
    CMultiPolyTracker poly(view, commander);
    SPoly outline;
    // The fraction .7 shows later that corners are kept as doubles and not cut to whole pixels.
    outline.corners[0] = {40.7, 60.0};
    outline.corners[1] = {300.0, 20.0};  // at the image's right edge
    outline.corners[2] = {260.0, 190.0};
    outline.corners[3] = {20.0, 150.0};
    poly.SetSelPoly(outline, true);
    // A polygon frame has no zones for dragging edges or corners, so a hit inside the outline is
    // always a move.
    for (int i = 0; i < CRectTracker::kZoneCount; ++i)
        EXPECT_TRUE(EmptyRect(&poly.GetZone(i)));
    EXPECT_TRUE(poly.AdjustCursor(Port(150, 100)));
    EXPECT_EQ(poly.GetHitPart(), CRectTracker::kMove);
    EXPECT_FALSE(poly.AdjustCursor(Port(5, 5)));
    EXPECT_EQ(CMultiRectTracker::FindTracker(view, Port(150, 100)), &poly);

    // A track focuses it and leaves the corners.
    poly.AdjustCursor(Port(150, 100));
    poly.StartTrack(Port(150, 100));
    poly.ContinueTrack(Local(150, 100), true);
    // The pointer moves by 30 and 20, yet the corners read below are the ones set above.
    poly.ContinueTrack(Local(180, 120), false);
    poly.EndTrack(false);
    EXPECT_TRUE(poly.IsFocus());
    EXPECT_DOUBLE_EQ(poly.GetCorner(0).h, 40.7);
    EXPECT_DOUBLE_EQ(poly.GetCorner(1).h, 300.0);
    Rect sel{};
    poly.GetSelRect(sel);
    // The outline lives in the corners alone; the rectangle selection stays empty.
    EXPECT_TRUE(EmptyRect(&sel));

    UUI::UpdatePort(window);
    // Draw is called directly and not through the window's update, so the view must first set
    // port, origin and clipping.
    view->FocusDraw();
    poly.Draw();
    Screenshot("toolkit_crop_polygon.png");
    int w = 0, h = 0;
    const std::vector<UInt8> rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
    // Finds the pixel of an image point in the port's copy, three bytes each in rows of w pixels,
    // and calls it dark when its red is below 128.
    auto dark = [&](SInt32 ih, SInt32 iv) {
        const Point p = Port(ih, iv);
        const UInt8* px = &rgb[size_t((p.v * w + p.h) * 3)];
        return px[0] < 128;
    };
    int inside = 0, outside = 0;
    // Rows 18 to 25 surround the corner at v = 20. Columns 298 and 299 are the last two of the
    // image, 300 and 301 the first two beyond it.
    for (SInt32 v = 18; v < 26; ++v)
        for (SInt32 dh = 0; dh < 2; ++dh) {
            inside += dark(298 + dh, v);
            outside += dark(300 + dh, v);
        }
    EXPECT_EQ(outside, 0) << "nothing past the image's right edge";
    EXPECT_GT(inside, 0) << "the corner drawn 2 pixels inside";
}

TEST_F(MultiTrackerTest, PatternDirectionFollowsTheSlope)
{
    // Points are h, v with v growing downwards, so this line climbs as it goes right and gives
    // true. Falling and level lines give false, as do two equal points; a vertical line is judged
    // by its direction.
    EXPECT_TRUE(CMultiPolyTracker::GetPatDirection({0, 10}, {10, 0}));
    EXPECT_FALSE(CMultiPolyTracker::GetPatDirection({0, 0}, {10, 10}));
    EXPECT_FALSE(CMultiPolyTracker::GetPatDirection({0, 0}, {10, 0}));
    EXPECT_TRUE(CMultiPolyTracker::GetPatDirection({5, 10}, {5, 0})) << "vertical, going up";
    EXPECT_FALSE(CMultiPolyTracker::GetPatDirection({5, 0}, {5, 10}));
    EXPECT_FALSE(CMultiPolyTracker::GetPatDirection({5, 5}, {5, 5}));
}

}  // namespace
}  // namespace toolkittests
