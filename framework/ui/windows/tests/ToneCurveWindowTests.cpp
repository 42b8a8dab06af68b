// The tone curve window: a preset chosen on one channel leaves the others alone, a point of a
// preset dragged makes the curve the user's own without rebuilding it, the "Custom" kind chosen
// gives the straight line, records of the tone section (a damaged curve kept out), and the
// reset.
#include "ToneTestSupport.h"

#include "framework/ui/toolkit/CCurveEditView.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CToneCurveWindow.h"
#include "framework/ui/windows/ToneMessages.h"

namespace tonetests {
namespace {

using PointList = std::vector<std::pair<int, int>>;  // (input, output)

// Drives the window through its popups, its reset button and the mouse, then reads the outcome
// from both the window and its curve editor. Channels count from 0 (the master) to 3, while menu
// items count from 1. ToneSection() keeps a log of recomputations, so a test clears it after its
// preparation and counts just what the step under test causes.
class ToneCurveWindow : public ToneWindowTest {
protected:
    CToneCurveWindow* window = nullptr;
    CCurveEditView* editor = nullptr;

    void SetUp() override
    {
        ToneWindowTest::SetUp();
        window = MakeToneWindow<CToneCurveWindow>(CToneCurveWindow::kWindowID);
        ASSERT_NE(window, nullptr);
        editor = window->GetCurveEditor();
        ASSERT_NE(editor, nullptr);
        // Whatever building the window sent is dropped, so a test starts with an empty log.
        ToneSection().Clear();
    }
    void ChooseChannel(SInt16 inChannel)
    {
        // The choice has to be queued before the click, because the click is what opens the menu
        // that takes it. Channel 0 is menu item 1, so blue, channel 3, is item 4.
        uitest::QueueMenuChoice(CToneWindow::MENU_ColorToneChannel, MenuItemIndex(inChannel + 1));
        ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kChannelPopup)));
    }
    void ChooseKind(SInt32 inKind)
    {
        uitest::QueueMenuChoice(CToneCurveWindow::kCurveKindMenu, MenuItemIndex(inKind));
        ClickAt(CenterOf(window->FindPaneByID(CToneCurveWindow::kCurveKindPopup)));
    }
    // Returns the channel's points as (input, output) pairs, h being the input and v the output.
    // The list is a copy, so a test can hold it and compare it with the points after later
    // changes.
    PointList PointsOf(SInt16 inChannel) const
    {
        const Point* points = nullptr;
        const SInt16 count = editor->GetPoints(inChannel, &points);
        PointList list;
        for (SInt16 i = 0; i < count; ++i)
            list.emplace_back(points[i].h, points[i].v);
        return list;
    }
    // Copies the channel's whole table of 256 outputs, indexed by input level, so CurveOf(1)[155]
    // is what red level 155 becomes.
    Curve CurveOf(SInt16 inChannel) const
    {
        Curve curve{};
        std::copy_n(editor->GetGraphData(inChannel), 256, curve.begin());
        return curve;
    }
    static Curve Straight()
    {
        Curve curve{};
        for (int i = 0; i < 256; ++i)
            curve[size_t(i)] = UInt8(i);
        return curve;
    }
    // The global point over a curve point (input, output).
    Point Over(int inInput, int inOutput) const
    {
        // Point lists v first, so the output goes before the input here; LPtoDP then converts the
        // point in place.
        Point device{SInt16(inOutput), SInt16(inInput)};
        editor->LPtoDP(device);
        return GlobalOf(editor, SInt16(device.h + 2), SInt16(device.v + 2));
    }
};

TEST_F(ToneCurveWindow, APresetOnRedLeavesTheOtherCurvesAlone)
{
    ChooseChannel(1);
    // Cleared after the channel change, so the count of one further down belongs to the preset
    // alone.
    ToneSection().Clear();
    ChooseKind(3);
    EXPECT_EQ(window->GetCurveKind(1), 3);
    EXPECT_EQ(PointsOf(1), (PointList{{0, 0}, {155, 131}, {255, 255}}));
    // The table has to pass through the preset's middle point: input 155 comes out as 131, which
    // darkens red, while both ends stay fixed.
    EXPECT_EQ(CurveOf(1)[155], 131);
    EXPECT_EQ(CurveOf(1)[0], 0);
    EXPECT_EQ(CurveOf(1)[255], 255);
    for (SInt16 channel : {0, 2, 3}) {
        EXPECT_EQ(CurveOf(channel), Straight()) << channel;
        EXPECT_EQ(window->GetCurveKind(channel), 1) << channel;
    }
    EXPECT_EQ(ToneSection().recomputations.size(), 1u);
    Screenshot("tone_curve_red_darker.png");

    // Each channel shows its own kind in the menu.
    ChooseChannel(0);
    EXPECT_EQ(UUI::GetValue(window, CToneCurveWindow::kCurveKindPopup), 1);
    ChooseChannel(1);
    EXPECT_EQ(UUI::GetValue(window, CToneCurveWindow::kCurveKindPopup), 3);

    // The other presets' points.
    const struct {
        SInt32 kind;
        PointList points;
    } presets[] = {
        {2, {{0, 0}, {30, 103}, {100, 195}, {255, 255}}},
        {4, {{0, 0}, {75, 40}, {175, 225}, {255, 255}}},
        {1, {{0, 0}, {255, 255}}},
    };
    // Red is still the active channel here. The straight line comes last, so going from four
    // points back to two shows that a preset replaces the earlier points instead of adding to
    // them.
    for (const auto& p : presets) {
        ChooseKind(p.kind);
        EXPECT_EQ(PointsOf(1), p.points) << p.kind;
    }
}

TEST_F(ToneCurveWindow, DraggingAPresetsPointMakesTheCurveTheUsersOwn)
{
    ChooseKind(2);
    ToneSection().Clear();
    // Pulls the third point of preset 2 down from output 195 to 150 in six steps, with the input
    // unchanged.
    uitest::Drag(Over(100, 195), Over(100, 150), 6);
    DispatchWaiting();
    EXPECT_EQ(UUI::GetValue(window, CToneCurveWindow::kCurveKindPopup), 5);
    EXPECT_EQ(window->GetCurveKind(0), 5);
    const PointList points = PointsOf(0);
    // Must stop the test on failure, since points[1] and points[2] are read below.
    ASSERT_EQ(points.size(), 4u) << "the preset's points stay: the curve is not rebuilt";
    EXPECT_EQ(points[1], (std::pair<int, int>{30, 103}));
    EXPECT_NEAR(points[2].second, 150, 2);
    // Looked up at the input where the point really landed, as the mouse may leave it slightly off
    // 100; the table must follow the moved point, not the preset.
    EXPECT_NEAR(CurveOf(0)[size_t(points[2].first)], points[2].second, 1);
    EXPECT_EQ(ToneSection().recomputations.size(), 1u) << "one recomputation, when the drag ends";
    Screenshot("tone_curve_custom.png");

    // "Custom" chosen again leaves the user's curve; chosen from a preset it gives the straight
    // line and keeps the menu there.
    ChooseKind(5);
    EXPECT_EQ(PointsOf(0), points);
    // Preset 4 replaces the user's curve, so the next choice of kind 5 starts from a preset.
    ChooseKind(4);
    ChooseKind(5);
    EXPECT_EQ(PointsOf(0), (PointList{{0, 0}, {255, 255}}));
    EXPECT_EQ(CurveOf(0), Straight());
    EXPECT_EQ(UUI::GetValue(window, CToneCurveWindow::kCurveKindPopup), 5);
    // The points are now those of kind 1, yet the kind stays 5: it is stored per channel and not
    // worked out from the points.
    EXPECT_EQ(window->GetCurveKind(0), 5);
}

TEST_F(ToneCurveWindow, RecordsBringTheirCurvesAndKinds)
{
    SToneInfo info = DefaultToneInfo();
    info.curveChannel = 3;
    // A record's points are in Point order, so {100, 64} means input 64 gives output 100 and is
    // read back below as (64, 100).
    const Point blue[] = {{0, 0}, {100, 64}, {160, 192}, {255, 255}};  // (output, input)
    std::copy(std::begin(blue), std::end(blue), info.points[3]);
    info.pointCount[3] = 4;
    info.curveKind[3] = 5;
    // Green's curve is damaged (its inputs fall), red's kind unknown.
    info.points[2][0] = Point{200, 200};
    // The input drops from 200 to 10 between green's first two points.
    info.points[2][1] = Point{20, 10};
    info.points[1][1] = Point{255, 255};
    info.curveKind[1] = 9;
    // The record as a whole fails the check, yet the window is still expected to take its good
    // channels, judging them one by one.
    EXPECT_FALSE(IsToneInfoSound(info));
    ChooseKind(4);  // the master's
    ChooseChannel(2);
    ChooseKind(2);  // green's
    // Kept from before the record arrives, to show later that green still has its own preset.
    const PointList green = PointsOf(2);

    ToneSection().Clear();
    SendToneInfo(info, false);
    EXPECT_EQ(window->GetCurrentChannel(), 2) << "without the flag the channel stays";
    EXPECT_TRUE(ToneSection().recomputations.empty()) << "the tone section recomputes itself";
    SendToneInfo(info, true);
    EXPECT_EQ(window->GetCurrentChannel(), 3);
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 4);
    EXPECT_EQ(UUI::GetValue(window, CToneCurveWindow::kCurveKindPopup), 5);
    EXPECT_EQ(PointsOf(3), (PointList{{0, 0}, {64, 100}, {192, 160}, {255, 255}}));
    EXPECT_EQ(CurveOf(3)[64], 100);
    EXPECT_EQ(CurveOf(3)[192], 160);
    EXPECT_EQ(window->GetCurveKind(3), 5);
    EXPECT_EQ(PointsOf(2), green) << "a damaged curve is not taken";
    EXPECT_EQ(window->GetCurveKind(2), 2);
    EXPECT_EQ(window->GetCurveKind(1), 5) << "an unknown kind holds the record's curve as the user's own";
    // The master had preset 4; the record's straight line and kind 1 have replaced it, so an
    // undamaged channel is taken even beside a damaged one.
    EXPECT_EQ(PointsOf(0), (PointList{{0, 0}, {255, 255}}));
    EXPECT_EQ(window->GetCurveKind(0), 1);
    Screenshot("tone_curve_record.png");
}

TEST_F(ToneCurveWindow, ResetStraightensEveryCurve)
{
    // Two channels are bent and blue is left active, so the reset has to reach beyond the visible
    // channel and also switch back to the master.
    ChooseKind(4);
    ChooseChannel(3);
    ChooseKind(2);
    ToneSection().Clear();
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    EXPECT_EQ(window->GetCurrentChannel(), 0);
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 1);
    EXPECT_EQ(UUI::GetValue(window, CToneCurveWindow::kCurveKindPopup), 1);
    for (SInt16 channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(PointsOf(channel), (PointList{{0, 0}, {255, 255}})) << channel;
        EXPECT_EQ(CurveOf(channel), Straight()) << channel;
        EXPECT_EQ(window->GetCurveKind(channel), 1) << channel;
    }
    EXPECT_EQ(editor->GetActiveChannel(), 0);
    // One recomputation covers all four channels, not one for each.
    EXPECT_EQ(ToneSection().recomputations.size(), 1u);
    // The tone section's reset does the same.
    ChooseKind(3);
    SendToneMessage(tonemsg::kResetToneCurve);
    EXPECT_EQ(window->GetCurveKind(0), 1);
}

}  // namespace
}  // namespace tonetests
