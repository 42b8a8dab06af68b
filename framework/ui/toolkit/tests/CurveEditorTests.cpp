// The tone-curve editor: identity curves at the start, the point rules of a drag (the end
// points cannot cross, a point dragged onto another's input or out of the view goes), the
// 15-point limit, Control-click removing middle points only, the messages, a drag from the
// mouse, tiny frames, and both ways of painting the curve.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CCurveEditView.h"
#include "framework/ui/toolkit/UUI.h"

namespace toolkittests {
namespace {

// A Point holds v before h, so the output, which is vertical, goes first. Everywhere below h is
// the input level and v the output level.
Point Pt(SInt16 input, SInt16 output) { return Point{output, input}; }

class CurveEditorTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    CCurveEditView* curve = nullptr;
    Recorder heard;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        RegisterClass_(CCurveEditView);
        window = MakeWindow(712);
        ASSERT_NE(window, nullptr);
        window->Activate();
        curve = dynamic_cast<CCurveEditView*>(window->FindPaneByID('Curv'));
        ASSERT_NE(curve, nullptr);
        curve->AddListener(&heard);
    }
    // The local position of a curve point.
    Point LocalOf(Point curvePt) const
    {
        // Converts the by-value copy to a pixel offset, then adds the frame's corner and a margin
        // of 2 pixels. The tests aim their presses with this, so it has to agree with where the
        // editor looks for its points.
        curve->LPtoDP(curvePt);
        Rect frame{};
        curve->CalcLocalFrameRect(frame);
        return Point{SInt16(curvePt.v + frame.top + 2), SInt16(curvePt.h + frame.left + 2)};
    }
    void DragPoint(Point fromCurve, Point toLocal)
    {
        // A whole drag without the mouse. The press selects or adds a point, and the two later
        // calls act on that selection, so the order matters.
        curve->StartTrack(LocalOf(fromCurve));
        curve->ContinueTrack(toLocal);
        curve->EndTrack(toLocal);
    }
    std::vector<Point> PointsOf(SInt16 ch) const
    {
        const Point* p = nullptr;
        const SInt16 n = curve->GetPoints(ch, &p);
        // A copy, so a test can go on editing without its earlier list changing under it.
        return std::vector<Point>(p, p + n);
    }
};

TEST_F(CurveEditorTest, EveryChannelStartsWithTheIdentity)
{
    for (SInt16 ch = 0; ch < CCurveEditView::kChannels; ++ch) {
        const auto points = PointsOf(ch);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].h, 0);
        EXPECT_EQ(points[1].h, 255);
        const unsigned char* t = curve->GetGraphData(ch);
        const unsigned short* t16 = curve->GetGraphData16(ch);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(t[i], i);
        for (int i = 0; i < 65536; ++i)
            ASSERT_EQ(t16[i], i);
    }
    EXPECT_EQ(curve->GetActiveChannel(), 0);
    // The channels run from 0 to 3, and an index past them gives null instead of a table.
    EXPECT_EQ(curve->GetGraphData(4), nullptr);
}

TEST_F(CurveEditorTest, PointEditingKeepsTheListSortedAndAtMost15)
{
    SInt16 index = 0;
    curve->AddPoint(1, Pt(128, 200), &index);
    // The new point lands between the end points at 0 and 255, hence index 1.
    EXPECT_EQ(index, 1);
    // The channel holds 3 points here, so the first 12 of these, inputs 10 to 65, fill it to 15
    // and the other 8 are refused.
    for (int i = 0; i < 20; ++i)
        curve->AddPoint(1, Pt(SInt16(10 + i * 5), 50));
    EXPECT_EQ(PointsOf(1).size(), 15u);
    curve->AddPoint(1, Pt(3, 3), &index);
    // A refused point reports -1, not the place it would have had.
    EXPECT_EQ(index, -1);
    const auto points = PointsOf(1);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), [](Point a, Point b) { return a.h < b.h; }));
    // Indexes outside the list are ignored, below zero as well as past the end.
    curve->DeletePoint(1, 99);
    curve->DeletePoint(1, -1);
    EXPECT_EQ(PointsOf(1).size(), 15u);
    // Given out of order on purpose: the point at 128 is last here and must be found at index 1
    // afterwards.
    const Point three[] = {Pt(255, 255), Pt(0, 0), Pt(128, 200)};
    curve->SetPoints(1, three, 3);
    curve->GenerateCurve(1, false);
    EXPECT_EQ(curve->GetGraphData(1)[128], 200);
    EXPECT_EQ(PointsOf(1)[1].h, 128);
}

TEST_F(CurveEditorTest, AFullChannelTakesNoNewPointAndSaysNothing)
{
    // Inputs 18 to 234, which with the two end points make the full 15.
    for (int i = 1; i <= 13; ++i)
        curve->AddPoint(0, Pt(SInt16(i * 18), SInt16(i * 18)));
    ASSERT_EQ(PointsOf(0).size(), 15u);
    // Far from the nearest points, so this press asks for a new point instead of picking up an old
    // one.
    curve->StartTrack(LocalOf(Pt(10, 200)));
    EXPECT_EQ(curve->GetSelected(), -1);
    EXPECT_EQ(heard.Count(CCurveEditView::msg_CurveChanging), 0u);
}

TEST_F(CurveEditorTest, TheEndPointsCannotCross)
{
    Rect frame{};
    curve->CalcLocalFrameRect(frame);
    // Aims almost at the left end's column. The ends are then at 0 and 1, which leaves the left
    // one no room to move in the second drag.
    DragPoint(Pt(255, 255), Point{SInt16(frame.top + 100), SInt16(frame.left + 3)});
    auto points = PointsOf(0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].h, 1) << "one level right of the left end point";
    // One message of each kind for the three tracking calls together.
    EXPECT_EQ(heard.Count(CCurveEditView::msg_CurveChanging), 1u);
    EXPECT_EQ(heard.Count(CCurveEditView::msg_CurveChanged), 1u);
    DragPoint(Pt(0, 0), Point{SInt16(frame.top + 100), SInt16(frame.right + 40)});  // out of the view
    points = PointsOf(0);
    ASSERT_EQ(points.size(), 2u) << "with two points nothing goes";
    EXPECT_EQ(points[0].h, 0) << "the left end cannot pass the right one (at 1)";
}

TEST_F(CurveEditorTest, AMiddlePointDraggedOntoAnotherOrOutOfTheViewGoes)
{
    Rect frame{};
    curve->CalcLocalFrameRect(frame);
    // The input of the right end point but another output, so the handles do not touch: sharing
    // the input is enough for the dragged point to go.
    const Point onEnd = LocalOf(Pt(255, 100));
    for (Point to : {onEnd, Point{SInt16(frame.bottom + 30), SInt16(frame.left + 100)}}) {
        // Added anew in each round, because the drag of the round before removed it.
        curve->AddPoint(0, Pt(128, 200));
        curve->GenerateCurve(0, false);
        ASSERT_EQ(PointsOf(0).size(), 3u);
        DragPoint(Pt(128, 200), to);
        EXPECT_EQ(PointsOf(0).size(), 2u);
        EXPECT_EQ(curve->GetSelected(), -1);
        // Also shows that the drag rebuilt the table, as the point had set this entry to 200.
        EXPECT_EQ(curve->GetGraphData(0)[128], 128) << "the identity again";
    }
}

TEST_F(CurveEditorTest, ControlClickRemovesOnlyMiddlePoints)
{
    curve->AddPoint(0, Pt(128, 200));
    curve->GenerateCurve(0, false);
    curve->ControlClick(LocalOf(Pt(255, 255)));
    curve->ControlClick(LocalOf(Pt(0, 0)));
    EXPECT_EQ(PointsOf(0).size(), 3u);
    // A refused removal sends no message, so listeners do not recompute for nothing.
    EXPECT_TRUE(heard.heard.empty());
    curve->ControlClick(LocalOf(Pt(128, 200)));
    EXPECT_EQ(PointsOf(0).size(), 2u);
    ASSERT_EQ(heard.heard.size(), 2u);
    EXPECT_EQ(heard.heard[0].message, CCurveEditView::msg_CurveChanging);
    EXPECT_EQ(heard.heard[1].message, CCurveEditView::msg_CurveChanged);
    // The finished message carries the channel's table itself, not a copy of it.
    EXPECT_EQ(heard.heard[1].param, curve->GetGraphData(0));
}

TEST_F(CurveEditorTest, ADragFromTheMouseShapesTheCurve)
{
    // On the identity curve but on no point, so the press adds one there, at index 1.
    const Point from = LocalOf(Pt(128, 128));
    const Point to = LocalOf(Pt(128, 200));
    // The posted mouse events need screen positions. The point is taken by value, so from and to
    // stay local.
    auto global = [&](Point local) {
        curve->LocalToPortPoint(local);
        curve->PortToGlobalPoint(local);
        return local;
    };
    uitest::Drag(global(from), global(to));
    DispatchWaiting();
    const auto points = PointsOf(0);
    ASSERT_EQ(points.size(), 3u);
    // Levels are rounded to pixels on the way out and back, so an exact 200 cannot be expected.
    EXPECT_NEAR(points[1].v, 200, 2);
    EXPECT_NEAR(curve->GetGraphData(0)[128], 200, 2);
    EXPECT_EQ(curve->GetSelected(), 1) << "the handle stays selected after the drag";
    EXPECT_EQ(heard.Count(CCurveEditView::msg_CurveChanged), 1u);

    // The red, green and blue curves under an active blue one, and the small editor's stairs.
    const Point red[] = {Pt(0, 0), Pt(90, 160), Pt(255, 255)};
    const Point green[] = {Pt(0, 40), Pt(255, 220)};
    curve->SetPoints(1, red, 3);
    curve->SetPoints(2, green, 2);
    for (SInt16 ch = 1; ch <= 3; ++ch)
        curve->GenerateCurve(ch, false);
    curve->SetActiveChannel(3);
    auto* small = dynamic_cast<CCurveEditView*>(window->FindPaneByID('Smal'));
    ASSERT_NE(small, nullptr);
    small->SetPoints(0, red, 3);
    small->GenerateCurve(0, false);
    // Refresh only marks the window for drawing; the port must be updated before the picture is
    // taken.
    window->Refresh();
    UUI::UpdatePort(window);
    Screenshot("toolkit_curve_editor.png");
}

TEST_F(CurveEditorTest, TinyFramesConvertWithoutDividingByZero)
{
    auto* small = dynamic_cast<CCurveEditView*>(window->FindPaneByID('Smal'));
    ASSERT_NE(small, nullptr);
    // A margin of 2 pixels on each side uses up a frame of 4 entirely, and 3 and 0 are smaller
    // still, so the span to divide by would be zero or negative.
    for (SInt16 side : {SInt16(4), SInt16(3), SInt16(0)}) {
        small->ResizeFrameTo(side, side, false);
        Point p = Pt(255, 255);
        small->LPtoDP(p);
        small->DPtoLP(p);
        EXPECT_GE(p.h, 0) << side;
        // The table must also be buildable while the frame has no usable size.
        small->GenerateCurve(0, true);
    }
}

}  // namespace
}  // namespace toolkittests
