// The crop rectangle tracker: its zones and cursors, new frames in all four directions with and
// without a ratio (0.75 from (10, 10) dragged 100 right and 10 down gives 10, 10, 110, 85),
// resizing past the opposite edge, moves held inside the image, the click that removes the
// frame, the exact-size rule, attachments that veto, and the whole track from the mouse.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CRectTracker.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/events/EventsTestAPI.h"

namespace toolkittests {
namespace {

// Drags a crop frame over the view 'Crop', whose image is 1000 by 1000, and compares the resulting
// rectangles as text in image coordinates. Most tests step a track by hand through Drag, which
// sets the part and the ratio, starts the track and continues it twice; EndTrack follows where the
// selection itself is checked. The last two tests call DoTrack instead, which takes its steps from
// mouse events queued beforehand. Rectangles are written here as left, top, right, bottom, while
// Rect itself stores the top first.
Rect R(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) { return Rect{top, left, bottom, right}; }

// Prints in the order of R's arguments, so an expected string reads like the call that would build
// the rectangle.
std::string Str(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// An attachment built with false for its execute-host flag tells its host to skip the default
// action, here the track or the drawing. ExecuteSelf adds nothing to the veto; it counts the
// messages, which proves that the tracker asked.
class Refuser : public LAttachment {
public:
    explicit Refuser(MessageT inMessage) : LAttachment(inMessage, false) {}
    int seen = 0;

protected:
    void ExecuteSelf(MessageT, void*) override { ++seen; }
};

class RectTrackerTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    LView* view = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = MakeWindow(711);
        ASSERT_NE(window, nullptr);
        window->Activate();
        view = dynamic_cast<LView*>(window->FindPaneByID('Crop'));
        ASSERT_NE(view, nullptr);
    }
    // Local, Port and Global each go one conversion further from the image. ContinueTrack takes
    // local points, AdjustCursor, StartTrack and DoTrack take port points, and the simulated mouse
    // takes global ones.
    Point Local(SInt32 h, SInt32 v) const
    {
        Point p{};
        view->ImageToLocalPoint(SPoint32{h, v}, p);
        return p;
    }
    Point Port(SInt32 h, SInt32 v) const
    {
        Point p = Local(h, v);
        view->LocalToPortPoint(p);
        return p;
    }
    Point Global(SInt32 h, SInt32 v) const
    {
        Point p = Port(h, v);
        view->PortToGlobalPoint(p);
        return p;
    }
    // A drag from one image point to another in one step, as the track's loop makes them.
    Rect Drag(CRectTracker& t, UInt16 part, Point from, Point to, double ratio = 0.0)
    {
        // Set by hand in place of AdjustCursor; part 0 begins a new frame.
        t.SetHitPart(part);
        t.SetTrackRatio(ratio);
        t.StartTrack(Port(from.h, from.v));
        t.ContinueTrack(Local(from.h, from.v), true);
        t.ContinueTrack(Local(to.h, to.v), false);
        // EndTrack is left to the caller. Without it the selection stays as it was, so several
        // drags on one tracker all start from the same frame.
        const Rect track = t.GetTrackRect();
        t.SetTrackRatio(0.0);
        return track;
    }
    static Point P2(SInt16 h, SInt16 v) { return Point{v, h}; }
};

TEST_F(RectTrackerTest, ZonesFollowTheSelectionAndSetThePartUnderThePointer)
{
    CRectTracker t(view);
    for (int i = 0; i < CRectTracker::kZoneCount; ++i)
        EXPECT_TRUE(EmptyRect(&t.GetZone(i))) << "no selection, no zones";
    EXPECT_FALSE(t.AdjustCursor(Port(50, 50)));
    const Rect sel = R(100, 100, 200, 180);
    t.SetSelRect(&sel, false);
    // A corner's zone reaches 3 pixels to each side of the corner at 100, 100. An edge's zone
    // fills the gap between two corners: the bottom edge at 180 gives 177 to 183, from 103 to 197.
    EXPECT_EQ(Str(t.GetZone(0)), "97,97,103,103");
    EXPECT_EQ(Str(t.GetZone(3)), "103,177,197,183");
    struct Case {
        SInt32 h, v;
        UInt16 part;
    };
    // A part is a sum of edges: 1 top, 2 left, 4 bottom, 8 right, so 6 is the bottom-left corner;
    // 16 is a move and 0 is outside. A Rect does not contain its own right and bottom, which is
    // why 103, 103 is no longer in the corner's zone.
    const Case cases[] = {
        {100, 100, 3}, {98, 140, 2}, {100, 179, 6}, {150, 181, 4}, {201, 182, 12},
        {199, 150, 8}, {200, 98, 9}, {150, 102, 1}, {150, 150, 16}, {300, 300, 0},
        {103, 103, 16},  // just past a corner's zone, inside: a move
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.AdjustCursor(Port(c.h, c.v)), c.part != 0) << c.h << "," << c.v;
        EXPECT_EQ(t.GetHitPart(), c.part) << c.h << "," << c.v;
        EXPECT_EQ(t.IsSelected(), c.part != 0);
    }
}

TEST_F(RectTrackerTest, NewFramesInEveryDirection)
{
    struct Case {
        Point from, to;
        double ratio;
        const char* track;
        UInt16 edges;
    };
    // The edges are those the pointer pulls: left and down gives 2 + 4 = 6. With a ratio the
    // height is the width times the ratio, laid off in the direction of the drag: 100 wide at 0.5
    // going down from 200 ends at 250. In the last case the width is cut to 100 at the image's
    // edge before the height is taken, so the bottom is 110 and not 310.
    const Case cases[] = {
        {P2(10, 10), P2(110, 20), 0.75, "10,10,110,85", 12},  // the height follows dx alone
        {P2(10, 10), P2(110, 20), 0.0, "10,10,110,20", 12},
        {P2(200, 200), P2(100, 150), 0.0, "100,150,200,200", 3},
        {P2(200, 200), P2(100, 150), 0.5, "100,150,200,200", 3},
        {P2(200, 200), P2(100, 260), 0.0, "100,200,200,260", 6},
        {P2(200, 200), P2(100, 260), 0.5, "100,200,200,250", 6},
        {P2(200, 200), P2(300, 150), 0.0, "200,150,300,200", 9},
        {P2(200, 200), P2(300, 150), 0.5, "200,150,300,200", 9},
        {P2(900, 900), P2(1200, 1100), 0.0, "900,900,1000,1000", 12},  // cut to the image
        {P2(900, 10), P2(1200, 20), 1.0, "900,10,1000,110", 12},       // and to the ratio's limit
    };
    for (const Case& c : cases) {
        CRectTracker t(view);
        EXPECT_EQ(Str(Drag(t, 0, c.from, c.to, c.ratio)), c.track) << c.ratio << " to " << c.to.h << "," << c.to.v;
        EXPECT_EQ(t.GetTrackEdges(), c.edges);
    }
}

TEST_F(RectTrackerTest, ResizingKeepsTwoPixelsPastTheOppositeEdge)
{
    CRectTracker t(view);
    const Rect sel = R(100, 100, 200, 180);
    t.SetSelRect(&sel, false);
    struct Case {
        UInt16 part;
        Point to;
        const char* track;
    };
    // An edge pulled past its opposite stops 2 pixels short of it, so left ends at 200 - 2 = 198.
    // The frame does not flip over, and the track's edges remain the part that was grabbed.
    const Case cases[] = {
        {CRectTracker::kLeft, P2(260, 140), "198,100,200,180"},  // the left edge past the right
        {CRectTracker::kRight, P2(20, 140), "100,100,102,180"},
        {CRectTracker::kTop, P2(150, 300), "100,178,200,180"},
        {CRectTracker::kBottom, P2(150, 20), "100,100,200,102"},
        {CRectTracker::kBottom | CRectTracker::kRight, P2(250, 220), "100,100,250,220"},
        {CRectTracker::kTop | CRectTracker::kLeft, P2(-50, -50), "0,0,200,180"},  // cut to the image
    };
    for (const Case& c : cases) {
        const Point from = (c.part & CRectTracker::kLeft) ? P2(100, 140) : (c.part & CRectTracker::kRight) ? P2(200, 140) : (c.part & CRectTracker::kTop) ? P2(150, 100) : P2(150, 180);
        // A corner drag has to start on the corner itself; the point chosen above lies on one
        // edge.
        const Point start = c.part == (CRectTracker::kBottom | CRectTracker::kRight) ? P2(200, 180) : c.part == (CRectTracker::kTop | CRectTracker::kLeft) ? P2(100, 100) : from;
        EXPECT_EQ(Str(Drag(t, c.part, start, c.to)), c.track) << c.part;
        EXPECT_EQ(t.GetTrackEdges(), c.part);
    }
}

TEST_F(RectTrackerTest, ResizingWithARatioKeepsItsShape)
{
    CRectTracker t(view);
    const Rect sel = R(100, 100, 200, 150);  // 100 wide, ratio 0.5
    t.SetSelRect(&sel, false);
    EXPECT_EQ(Str(Drag(t, CRectTracker::kRight, P2(200, 120), P2(240, 120), 0.5)), "100,100,240,170");
    EXPECT_EQ(Str(Drag(t, CRectTracker::kLeft, P2(100, 120), P2(60, 120), 0.5)), "60,100,200,170");
    // The pull of 20 down is added to the width, giving 120, and the height follows as 60. The
    // bottom therefore ends at 160, not under the pointer at 170.
    EXPECT_EQ(Str(Drag(t, CRectTracker::kBottom, P2(150, 150), P2(150, 170), 0.5)), "100,100,220,160");
    EXPECT_EQ(Str(Drag(t, CRectTracker::kTop, P2(150, 100), P2(150, 80), 0.5)), "100,90,220,150");
    // The left follows the pointer to 80, and the height of 60 is measured up from the fixed
    // bottom at 150, so the top is 90.
    EXPECT_EQ(Str(Drag(t, CRectTracker::kTop | CRectTracker::kLeft, P2(100, 100), P2(80, 80), 0.5)), "80,90,200,150");
}

TEST_F(RectTrackerTest, MovesStayInsideTheImage)
{
    CRectTracker t(view);
    const Rect sel = R(100, 100, 200, 180);
    t.SetSelRect(&sel, false);
    EXPECT_EQ(Str(Drag(t, CRectTracker::kMove, P2(150, 150), P2(170, 160))), "120,110,220,190");
    EXPECT_EQ(Str(Drag(t, CRectTracker::kMove, P2(150, 150), P2(-200, 150))), "0,100,100,180") << "stops at left 0";
    EXPECT_EQ(Str(Drag(t, CRectTracker::kMove, P2(150, 150), P2(2000, 2000))), "900,920,1000,1000");
    // A move leaves the same edges as a drag of the bottom-right corner.
    EXPECT_EQ(t.GetTrackEdges(), 12);
    // Moved 10 right it would end at 1210. Pushed back to 1000 it would begin at -200, and the cut
    // leaves 0 to 1000.
    const Rect wide = R(0, 0, 1200, 100);  // wider than the image
    t.SetSelRect(&wide, false);
    EXPECT_EQ(Str(Drag(t, CRectTracker::kMove, P2(10, 10), P2(20, 10))), "0,0,1000,100") << "the right at the image's edge, cut";
}

TEST_F(RectTrackerTest, AClickWithoutADragRemovesTheFrameUntilTheModeIsOff)
{
    const Rect sel = R(100, 100, 200, 180);
    for (bool removal : {true, false}) {
        CRectTracker t(view);
        t.SetSelRect(&sel, false);
        // Passing true turns the removal off: GetRemovalCropMode then answers false.
        if (!removal)
            t.SetRemovalCropMode(true);
        EXPECT_EQ(t.GetRemovalCropMode(), removal);
        Drag(t, 0, P2(500, 500), P2(500, 500));
        t.EndTrack(false);
        Rect now{};
        t.GetSelRect(now);
        EXPECT_EQ(EmptyRect(&now), removal) << Str(now);
    }
}

TEST_F(RectTrackerTest, ExactSizeKeepsTheEdgesTheUserMoved)
{
    CRectTracker t(view);
    const Rect sel = R(100, 100, 200, 180);
    t.SetSelRect(&sel, false);
    Rect out{};
    t.SetCropSize(100, 50, out);
    EXPECT_EQ(Str(out), Str(sel)) << "never tracked: unchanged";
    // Out of the image at the left and at the bottom. From left 0 the width gives right 100, and
    // from bottom 1000 the height gives top 950.
    const Rect off = R(-20, 970, 80, 1050);
    t.SetSelRect(&off, false);
    t.SetCropSize(100, 50, out);
    EXPECT_EQ(Str(out), "0,950,100,1000") << "pushed inside the image, the size taken at its edges";

    // What holds still is the side opposite the one dragged. EndTrack has to come before
    // SetCropSize, since it makes the tracked rectangle the selection.
    t.SetSelRect(&sel, false);
    Drag(t, CRectTracker::kBottom | CRectTracker::kRight, P2(200, 180), P2(230, 200));
    t.EndTrack(false);
    t.SetCropSize(100, 50, out);
    EXPECT_EQ(Str(out), "100,100,200,150") << "the top-left corner stays";
    t.SetSelRect(&sel, false);
    Drag(t, CRectTracker::kTop, P2(150, 100), P2(150, 90));
    t.EndTrack(false);
    Rect after{};
    t.GetSelRect(after);
    t.SetCropSize(100, 50, out);
    EXPECT_EQ(out.bottom, after.bottom) << "the bottom stays";
    EXPECT_EQ(out.left, after.left) << "the left stays";
    // The top was dragged, so the new height is measured from the bottom: 180 - 50 = 130.
    EXPECT_EQ(Str(out), "100,130,200,180");
}

TEST_F(RectTrackerTest, AttachmentsVetoTheTrackAndTheDrawing)
{
    CRectTracker t(view);
    const Rect sel = R(100, 100, 200, 180);
    t.SetSelRect(&sel, false);
    auto* refuseTrack = new Refuser(CRectTracker::msg_TrackTracker);
    t.AddAttachment(refuseTrack);
    events_test::SetMouseLocation(Global(150, 150));
    events_test::SetButtonDown(true);
    events_test::PostMouseMoved(Global(300, 300));
    events_test::PostMouseUp(Global(300, 300));
    t.SetHitPart(CRectTracker::kMove);
    t.DoTrack(Port(150, 150), 0.0, nullptr, nullptr, false);
    Rect now{};
    t.GetSelRect(now);
    // Without the veto the frame would have moved by 150 both ways. The count of 1 shows that the
    // tracker asks once for the whole track, not at each step.
    EXPECT_EQ(Str(now), Str(sel));
    EXPECT_EQ(refuseTrack->seen, 1);
    events_test::Reset();

    auto* refuseDraw = new Refuser(CRectTracker::msg_DrawTracker);
    t.AddAttachment(refuseDraw);
    t.Draw();
    EXPECT_EQ(refuseDraw->seen, 1);
}

struct Reported {
    std::vector<std::string> rects;
    static void Note(const Rect* r, void* data)
    {
        static_cast<Reported*>(data)->rects.push_back(r ? Str(*r) : "null");
    }
};

TEST_F(RectTrackerTest, AWholeTrackFromTheMouseReportsEachStep)
{
    CRectTracker t(view);
    // A new frame: the reported rectangles grow with the pointer.
    events_test::SetMouseLocation(Global(20, 20));
    events_test::SetButtonDown(true);
    events_test::PostMouseMoved(Global(60, 40));
    events_test::PostMouseMoved(Global(120, 90));
    events_test::PostMouseUp(Global(120, 90));
    Reported seen;
    t.DoTrack(Port(20, 20), 0.0, &Reported::Note, &seen, true);
    Rect now{};
    t.GetSelRect(now);
    EXPECT_EQ(Str(now), "20,20,120,90");
    // The first report comes from the starting point, before the two moves checked below; the
    // mouse going up may add more.
    ASSERT_GE(seen.rects.size(), 3u);
    EXPECT_EQ(seen.rects[1], "20,20,60,40");
    EXPECT_EQ(seen.rects[2], "20,20,120,90");
    EXPECT_TRUE(EmptyRect(&t.GetTrackRect()));

    // A move: null on every step.
    ASSERT_TRUE(t.AdjustCursor(Port(70, 50)));
    ASSERT_EQ(t.GetHitPart(), CRectTracker::kMove);
    events_test::SetMouseLocation(Global(70, 50));
    events_test::SetButtonDown(true);
    events_test::PostMouseMoved(Global(80, 60));
    events_test::PostMouseUp(Global(90, 70));
    seen.rects.clear();
    t.DoTrack(Port(70, 50), 0.0, &Reported::Note, &seen, true);
    for (const std::string& r : seen.rects)
        EXPECT_EQ(r, "null");
    t.GetSelRect(now);
    // The pointer went from 70, 50 to 90, 70, so the frame shifts by 20 each way. The last step
    // comes from the place where the button went up, not from the last move at 80, 60.
    EXPECT_EQ(Str(now), "40,40,140,110");

    // The frame drawn with its pattern.
    UUI::UpdatePort(window);
    view->FocusDraw();
    t.Draw();
    Screenshot("toolkit_crop_frame.png");
    int w = 0, h = 0;
    const std::vector<UInt8> rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
    const Point top = Port(40, 40);
    int inked = 0;
    // The frame is 100 pixels wide. Stripes leave part of its top edge dark, while a solid line
    // would count near 100 and a missing one near 0, hence the two bounds.
    for (int x = top.h; x < top.h + 100; ++x)
        inked += rgb[size_t((top.v * w + x) * 3)] < 64;
    EXPECT_GT(inked, 30) << "the frame's top edge in the stripes of its pattern";
    EXPECT_LT(inked, 70);
}

}  // namespace
}  // namespace toolkittests
