// The histogram window: typed points that keep black + 10 <= white and black + 5 <= middle <=
// white - 5 (the nearest allowed value otherwise), the handles dragged, the eyedroppers picking
// on a preview (a black pick in colour setting every colour's black, the limit taken where the
// pixel passes it; a grey pick setting the balance; the grey modes), the readout of the pixel
// under the pointer, the histograms of the crop, resets and records of the tone section.
#include "ToneTestSupport.h"

#include "framework/image/UImage.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CHistControl.h"
#include "framework/ui/windows/CHistWindow.h"
#include "framework/ui/windows/ToneMessages.h"

#include <numeric>

namespace tonetests {
namespace {

// The curve of a channel's points, as the window shows it (the master with no grey balance).
Curve PointsCurve(SInt16 inChannel, UInt32 inBlack, UInt32 inMiddle, UInt32 inWhite, const UInt32 (&inBalance)[4])
{
    // Grey balance value 128 is the neutral one, the value a reset restores. Channel 0 is computed
    // with it whatever balance the caller passes, so a test can hand over a window's full balance
    // array and still get the master's unbent curve.
    static constexpr UInt32 kNeutral[4] = {128, 128, 128, 128};
    Curve red{}, green{}, blue{};
    // The library call fills three curves at once and one is returned. Channels 0 and 1 both come
    // back as the red curve; what tells them apart is the balance used to compute it.
    UImage::CurveFromBlackMiddleWhite(red.data(), green.data(), blue.data(), inBlack, inMiddle, inWhite,
                                      inChannel == 0 ? kNeutral : inBalance, nullptr);
    return inChannel <= 1 ? red : inChannel == 2 ? green : blue;
}

// Sets up a histogram window beside a preview for the tests below, with the tone section's records
// emptied so that counts start from zero. The pane pointers are looked up once and used without
// further null checks, which the assertions in SetUp make possible.
class HistWindow : public ToneWindowTest {
protected:
    CHistWindow* window = nullptr;
    CHistControl* handles = nullptr;
    CGammaView* curves = nullptr;

    void SetUp() override
    {
        ToneWindowTest::SetUp();
        ShowPreview(true, SpotsRaw, SpotsShown);
        window = MakeToneWindow<CHistWindow>(CHistWindow::kWindowID);
        ASSERT_NE(window, nullptr);
        relay.histogram = window;
        handles = dynamic_cast<CHistControl*>(window->FindPaneByID(CHistWindow::kHandles));
        curves = dynamic_cast<CGammaView*>(window->FindPaneByID(CHistWindow::kCurveView));
        // dynamic_cast gives null for a missing pane as well as for one of another type. A fatal
        // failure in SetUp keeps GoogleTest from running the test body, so no test goes on to use
        // a null pane.
        ASSERT_TRUE(handles && curves);
        // Building the window may leave deferred messages waiting. They are delivered first and
        // the records cleared afterwards; the other way round, their traces would be counted in
        // the first check of a test.
        DeliverAllDeferred();
        ToneSection().Clear();
    }
    // Menu items count from 1 and channels from 0, so the master is item 1 and blue, channel 3, is
    // item 4. The choice is queued before the click because the click is what opens the popup and
    // uses it.
    void ChooseChannel(SInt16 inChannel)
    {
        uitest::QueueMenuChoice(CToneWindow::MENU_ColorToneChannel, MenuItemIndex(inChannel + 1));
        ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kChannelPopup)));
    }
    void ClickEyedropper(PaneIDT inButton) { ClickAt(CenterOf(window->FindPaneByID(inButton))); }
    // A channel's three points as one value. The defaulted comparison lets a test check them in a
    // single EXPECT_EQ and tell whether an entry changed anything.
    struct Points {
        UInt32 black, middle, white;
        bool operator==(const Points&) const = default;
    };
    Points PointsOf(SInt16 inChannel) const
    {
        return {window->GetBlackPoint(inChannel), window->GetMiddlePoint(inChannel), window->GetWhitePoint(inChannel)};
    }
};

TEST_F(HistWindow, TypedPointsKeepTheirDistances)
{
    struct Case {
        PaneIDT field;
        const char* typed;
        bool accepted;
        Points after;
    };
    // The rows build on one another: they run on one window, and each starts from the points the
    // row before left. After white 10 is taken, the middle's range runs from 0 + 5 to 10 - 5, so 5
    // is its only value, and black's limit is 10 - 10 = 0, which is why 1 is refused. Moving or
    // adding a row changes what the later ones should expect.
    const Case cases[] = {
        {CHistWindow::kBlackField, "250", false, {0, 128, 255}},  // the limit is 245
        {CHistWindow::kBlackField, "245", true, {245, 250, 255}},  // the middle carried along
        {CHistWindow::kBlackField, "0", true, {0, 128, 255}},   // back at its place between the ends
        {CHistWindow::kMiddleField, "5", true, {0, 5, 255}},
        {CHistWindow::kMiddleField, "4", false, {0, 5, 255}},
        {CHistWindow::kMiddleField, "251", false, {0, 5, 255}},
        {CHistWindow::kWhiteField, "9", false, {0, 5, 255}},
        {CHistWindow::kWhiteField, "10", true, {0, 5, 10}},
        {CHistWindow::kBlackField, "1", false, {0, 5, 10}},  // white 10 leaves the black no room
        {CHistWindow::kWhiteField, "256", false, {0, 5, 10}},
        {CHistWindow::kMiddleField, "005", true, {0, 5, 10}},  // the same value, tidied
    };
    // A running total, not a count per row, since the alerts are not reset between rows. Six of
    // the eleven rows are refused, so it ends at 6.
    size_t alerts = 0;
    for (const Case& c : cases) {
        // The points are saved and the records cleared before the typing, so that the checks below
        // see the effect of this row alone.
        const Points before = PointsOf(0);
        ToneSection().Clear();
        TypeOver(window, c.field, c.typed);
        if (!c.accepted)
            ++alerts;
        EXPECT_TRUE(RangeAlertsShown(alerts)) << c.typed;
        // The points, the three fields and the handles must agree after every row. For a refused
        // entry the expected points are the earlier ones, so these checks also prove that the
        // refused text was replaced in the field.
        EXPECT_EQ(PointsOf(0), c.after) << c.typed;
        EXPECT_EQ(FieldText(window, CHistWindow::kBlackField), std::to_string(c.after.black)) << c.typed;
        EXPECT_EQ(FieldText(window, CHistWindow::kMiddleField), std::to_string(c.after.middle)) << c.typed;
        EXPECT_EQ(FieldText(window, CHistWindow::kWhiteField), std::to_string(c.after.white)) << c.typed;
        EXPECT_EQ(handles->GetShadow(), c.after.black) << c.typed;
        EXPECT_EQ(handles->GetMidtone(), c.after.middle) << c.typed;
        EXPECT_EQ(handles->GetHighlight(), c.after.white) << c.typed;
        // Accepted is not the same as changed: "005" is accepted, but the middle is already 5, so
        // no recomputation may be queued for it.
        const bool changed = !(PointsOf(0) == before);
        // The queue has to be examined before DeliverDeferred empties it; the recomputation itself
        // is recorded only by that delivery.
        EXPECT_EQ(OnlyQueued(tonemsg::kRecalcHistogram), changed) << c.typed;
        DeliverDeferred();
        EXPECT_EQ(ToneSection().recomputations.size(), changed ? 1u : 0u) << c.typed;
    }
    EXPECT_EQ(CurveShown(curves, 0), PointsCurve(0, 0, 5, 10, {128, 128, 128, 128}));
}

TEST_F(HistWindow, TheSettersAnswerTheNearestAllowedValue)
{
    // Straight calls, as the picks make them: nothing wraps below 10.
    EXPECT_EQ(window->SetWhitePoint(0, 12, false, true), 12u);
    EXPECT_EQ(PointsOf(0), (Points{0, 6, 12})) << "the middle carried along";
    // From here the calls only ask, with storing off. The points are 0, 6, 12, so black may reach
    // 12 - 10 = 2, the middle lies between 0 + 5 = 5 and 12 - 5 = 7, and white between 0 + 10 = 10
    // and 255.
    EXPECT_EQ(window->SetBlackPoint(0, 5, false, false), 2u);
    EXPECT_EQ(window->SetMiddlePoint(0, 0, false, false), 5u);
    EXPECT_EQ(window->SetMiddlePoint(0, 200, false, false), 7u);
    EXPECT_EQ(window->SetWhitePoint(0, 300, false, false), 255u);
    EXPECT_EQ(window->SetWhitePoint(0, 9, false, false), 10u);
    // None of the five questions above moved a point.
    EXPECT_EQ(PointsOf(0), (Points{0, 6, 12}));
    EXPECT_TRUE(RangeAlertsShown(0)) << "the alert only when asked";
    // The same limit as before, 2 for an asked 3, but with the alert flag set: the answer is still
    // returned and one alert appears.
    EXPECT_EQ(window->SetBlackPoint(0, 3, true, false), 2u);
    EXPECT_TRUE(RangeAlertsShown(1));
}

TEST_F(HistWindow, DraggingAHandleSetsThePointWhenReleased)
{
    Recorder heard(true);
    handles->AddListener(&heard);
    // Both ends of the drag are worked out from point values through PositionOf, so the test does
    // not depend on the width of the handle strip or the scale it uses.
    uitest::Drag(GlobalOf(handles, SInt16(handles->PositionOf(255)), 8), GlobalOf(handles, SInt16(handles->PositionOf(200)), 8), 8);
    DispatchWaiting();
    EXPECT_EQ(FieldText(window, CHistWindow::kWhiteField), "200");
    EXPECT_EQ(FieldText(window, CHistWindow::kMiddleField), std::to_string(handles->GetMidtone()));
    // White moves from 255 to 200, and the middle with it: 128 * 200 / 255 is about 100.4, hence
    // 100.
    EXPECT_EQ(PointsOf(0), (Points{0, 100, 200})) << "the midtone keeps its place between the ends";
    EXPECT_EQ(ToneSection().recomputations.size(), 1u) << "one recomputation, at the release";
    EXPECT_EQ(CurveShown(curves, 0), PointsCurve(0, 0, 100, 200, {128, 128, 128, 128}));
    Screenshot("tone_histogram_dragged.png");
}

TEST_F(HistWindow, ABlackPickInColourSetsEveryColoursBlackToThePixel)
{
    // Master current, white points at 255: the master's black goes to 0, each colour's to the
    // picked pixel's (250 is beyond red's limit of 245, which is taken instead).
    ClickEyedropper(CHistWindow::kBlackDropper);
    // Pressing the eyedropper must reach both the tone section's record and the preview itself,
    // since it is the preview that takes the next click as a pick.
    EXPECT_EQ(ToneSection().viewState, kViewBlackPoint);
    EXPECT_EQ(preview->GetViewState(), kViewBlackPoint);
    // The pixel here is red 250, green 30, blue 60.
    ClickAt(OverPreview(10, 10));
    EXPECT_EQ(window->GetBlackPoint(0), 0u);
    EXPECT_EQ(window->GetBlackPoint(1), 245u);
    EXPECT_EQ(window->GetBlackPoint(2), 30u);
    EXPECT_EQ(window->GetBlackPoint(3), 60u);
    // Moving the blacks must not touch the whites, and the middles have to give way so that the
    // distances still hold in the master and in the three colours.
    for (SInt16 c = 0; c < 4; ++c) {
        EXPECT_EQ(window->GetWhitePoint(c), 255u);
        EXPECT_TRUE(AreTonePointsSound(SInt32(window->GetBlackPoint(c)), SInt32(window->GetMiddlePoint(c)), 255)) << c;
    }
    // With black at 245 and white at 255, 250 is the one middle that keeps 5 from both.
    EXPECT_EQ(window->GetMiddlePoint(1), 250u);
    EXPECT_TRUE(RangeAlertsShown(0)) << "picks never alert";
    EXPECT_EQ(ToneSection().viewsTargeted, std::vector<CImageView*>{preview});
    EXPECT_EQ(preview->GetViewState(), kViewCrop) << "back to the tool before";
    EXPECT_EQ(UUI::GetValue(window, CHistWindow::kBlackDropper), 0) << "the eyedropper comes up";
    EXPECT_EQ(FieldText(window, CHistWindow::kBlackField), "0");

    // With red current only red is picked; a middle pick below its black + 5 takes that limit.
    const UInt32 greenMiddle = window->GetMiddlePoint(2);
    ChooseChannel(1);
    ClickEyedropper(CHistWindow::kMiddleDropper);
    ClickAt(OverPreview(100, 100));
    // Guards the meaning of the next check: only if the picked red lies below 250 does a middle of
    // 250 show that the limit, 245 + 5, was taken instead of the pixel's value.
    ASSERT_LT(SpotsRaw(100, 100, 0), 250u);
    EXPECT_EQ(window->GetMiddlePoint(1), 250u);
    EXPECT_EQ(window->GetMiddlePoint(2), greenMiddle);
    EXPECT_EQ(window->GetMiddlePoint(0), 128u);
    EXPECT_EQ(FieldText(window, CHistWindow::kMiddleField), "250");
    EXPECT_EQ(handles->GetMidtone(), 250);
}

TEST_F(HistWindow, AGreyPickBalancesTheColours)
{
    ClickEyedropper(CHistWindow::kGreyDropper);
    EXPECT_EQ(ToneSection().viewState, kViewGrayPoint);
    ClickAt(OverPreview(220, 10));
    // The picked pixel's red, green and blue become the balances of channels 1 to 3. Entry 0
    // belongs to the master and is expected to be 0; its curve does not use it, as the next check
    // shows.
    const UInt32 balance[4] = {0, 200, 180, 160};
    for (SInt16 c = 0; c < 4; ++c)
        EXPECT_EQ(window->GetGreyBalance(c), balance[c]) << c;
    EXPECT_EQ(CurveShown(curves, 0), PointsCurve(0, 0, 128, 255, balance)) << "the master stays neutral";
    EXPECT_EQ(ToneSection().recomputations.size(), 2u) << "the pick's, and the rebuild's";
    EXPECT_EQ(preview->GetViewState(), kViewCrop);

    // The colours' curves bend with it; a drag's end shows the dragged channel's own curve.
    ChooseChannel(3);
    // Blue's balance is 160 and red's 200, so with the same points, 0, 128 and 255, the two curves
    // must still differ.
    EXPECT_EQ(CurveShown(curves, 3), PointsCurve(3, 0, 128, 255, balance));
    EXPECT_NE(CurveShown(curves, 3), CurveShown(curves, 1));
    uitest::Drag(GlobalOf(handles, SInt16(handles->PositionOf(0)), 8), GlobalOf(handles, SInt16(handles->PositionOf(40)), 8), 6);
    DispatchWaiting();
    EXPECT_EQ(window->GetBlackPoint(3), 40u);
    // The middle is read back from the window because it moved along with the black. What is
    // tested is that the balance still bends the curve after the drag.
    EXPECT_EQ(CurveShown(curves, 3), PointsCurve(3, 40, window->GetMiddlePoint(3), 255, balance));
}

TEST_F(HistWindow, InTheGreyModesAPickSetsTheMasterAlone)
{
    SetColorMode(kColorModeGray8);
    SendToneMessage(tonemsg::kChangeToneMode, 0);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(window->FindPaneByID(CToneWindow::kColorPart)->IsVisible());
    EXPECT_TRUE(window->FindPaneByID(CToneWindow::kGrayPart)->IsVisible());
    // The picture is colour, but the mode says grey: the grey value is the green sample.
    window->SetBlackMiddleWhitePoint(0, 0, 100, 255, nullptr, true, false);
    window->UpdateBlackMiddleWhiteControls(0, true);
    UUI::SetValue(window, CHistWindow::kWhiteDropper, 1);
    ClickAt(OverPreview(220, 10));
    // The pixel at this spot is 200, 180, 160, so 180 is its green sample. The middle must then
    // stay at or below 180 - 5 = 175.
    EXPECT_EQ(window->GetWhitePoint(0), 180u);
    EXPECT_LE(window->GetMiddlePoint(0), 175u);
    for (SInt16 c = 1; c < 4; ++c)
        EXPECT_EQ(window->GetWhitePoint(c), 255u);
    // In black and white the window hides.
    SetColorMode(kColorModeBlackWhite);
    SendToneMessage(tonemsg::kChangeToneMode, 0);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(HistWindow, ThePixelUnderThePointerIsShownInAPointTool)
{
    PointAt(10, 10);
    EXPECT_EQ(FieldText(window, CHistWindow::kRedValue), "") << "only with an eyedropper";
    ClickEyedropper(CHistWindow::kMiddleDropper);
    // The pointer is placed again because the first visit came before an eyedropper was pressed
    // and left the readout empty.
    PointAt(10, 10);
    EXPECT_EQ(FieldText(window, CHistWindow::kRedValue), "250");
    EXPECT_EQ(FieldText(window, CHistWindow::kGreenValue), "30");
    EXPECT_EQ(FieldText(window, CHistWindow::kBlueValue), "60");
    Screenshot("tone_histogram_readout.png");
    // Off the preview, the readout empties.
    EventRecord away{};
    away.where = GlobalOf(window->FindPaneByID(CHistWindow::kCurveView), 5, 5);
    preview->SpendTime(away);
    EXPECT_EQ(FieldText(window, CHistWindow::kRedValue), "");
    SetColorMode(kColorModeGray8);
    PointAt(220, 10);
    EXPECT_EQ(FieldText(window, CHistWindow::kGreyValue), "180");
}

TEST_F(HistWindow, TheHistogramsAreThoseOfTheCrop)
{
    const TRect<double> crop(0, 0, 120, 80);
    preview->SetCropRect(crop, false);
    SendToneMessage(tonemsg::kUpdateHistogram, reinterpret_cast<uintptr_t>(picture.get()), 0);
    EXPECT_TRUE(OnlyQueued(tonemsg::kCalcHistogram));
    DeliverDeferred();
    unsigned long expected[4][256];
    // A Rect lists top, left, bottom, right, so 80 is the height and 120 the width, the same area
    // as the crop of 120 by 80 above.
    picture->GetHistogram(Rect{0, 0, 80, 120}, expected[0], expected[1], expected[2], expected[3]);
    UInt32 shown[4][256];
    for (SInt16 c = 0; c < 4; ++c)
        curves->GetHistogram(c, shown[c]);
    // The colours are compared bin by bin with the picture's own counts. The master is not
    // compared with expected[0] but with the sum of the three colours shown.
    for (int i = 0; i < 256; ++i) {
        for (int c = 1; c < 4; ++c)
            ASSERT_EQ(shown[c][i], expected[c][i]) << c << " " << i;
        ASSERT_EQ(shown[0][i], shown[1][i] + shown[2][i] + shown[3][i]) << "the master sums the colours, bin " << i;
    }
    // Without this, two empty histograms would match and the test would pass without proving
    // anything.
    EXPECT_GT(std::accumulate(std::begin(shown[1]), std::end(shown[1]), 0ull), 0ull);
    Screenshot("tone_histogram_crop.png");

    // A clear flag empties them, shown or not.
    SendToneMessage(tonemsg::kUpdateHistogram, reinterpret_cast<uintptr_t>(picture.get()), 1);
    curves->GetHistogram(1, shown[1]);
    EXPECT_EQ(std::accumulate(std::begin(shown[1]), std::end(shown[1]), 0ull), 0ull);
    EXPECT_EQ(sender->GetMsgQCount(), 0u);
}

TEST_F(HistWindow, ResetAndHidingPutTheEyedroppersAway)
{
    // Moves the master and the colours off their defaults, so that the reset has something to undo
    // in every channel. The grey pick below does the same for the balances.
    for (SInt16 c = 0; c < 4; ++c)
        window->SetBlackMiddleWhitePoint(c, 20, 60, 200, nullptr, true, false);
    ClickEyedropper(CHistWindow::kGreyDropper);
    ClickAt(OverPreview(220, 10));
    // This eyedropper is left pressed on purpose, so that the reset must also release it and give
    // the preview its former tool back.
    ClickEyedropper(CHistWindow::kBlackDropper);
    ToneSection().Clear();
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    for (SInt16 c = 0; c < 4; ++c) {
        EXPECT_EQ(PointsOf(c), (Points{0, 128, 255})) << c;
        EXPECT_EQ(window->GetGreyBalance(c), 128u) << c;
    }
    // Four channels are reset, yet the curves are recomputed once, not once per channel.
    EXPECT_EQ(ToneSection().recomputations.size(), 1u);
    EXPECT_EQ(preview->GetViewState(), kViewCrop);
    EXPECT_EQ(UUI::GetValue(window, CHistWindow::kBlackDropper), 0);

    // Pressing one eyedropper lets the other up; pressing it again leaves the tool.
    ClickEyedropper(CHistWindow::kWhiteDropper);
    ClickEyedropper(CHistWindow::kMiddleDropper);
    EXPECT_EQ(UUI::GetValue(window, CHistWindow::kWhiteDropper), 0);
    EXPECT_EQ(preview->GetViewState(), kViewMiddlePoint);
    ClickEyedropper(CHistWindow::kMiddleDropper);
    EXPECT_EQ(preview->GetViewState(), kViewCrop);

    // Hiding, and the main window's thumbnail tool (5305), leave the tool too.
    ClickEyedropper(CHistWindow::kWhiteDropper);
    window->Hide();
    EXPECT_EQ(preview->GetViewState(), kViewCrop);
    EXPECT_EQ(UUI::GetValue(window, CHistWindow::kWhiteDropper), 0);
    // The window has to be visible again before its eyedropper can be clicked for the message's
    // turn.
    window->Show();
    ClickEyedropper(CHistWindow::kBlackDropper);
    SendToneMessage(tonemsg::kLeavePointTool);
    EXPECT_EQ(preview->GetViewState(), kViewCrop);
}

TEST_F(HistWindow, RecordsAreTakenChannelByChannelWhereSound)
{
    SToneInfo info = DefaultToneInfo();
    info.histogramChannel = 2;
    // Read down the columns, one per channel. Red has 250, 252, 5, a white below its black; the
    // other three columns are in order. Among the balances, 300 and -1 fall outside 0 to 255,
    // while 90 is valid.
    const SInt32 black[4] = {10, 250, 30, 0}, middle[4] = {100, 252, 90, 128}, white[4] = {240, 5, 200, 255};
    const SInt32 balance[4] = {128, 300, 90, -1};
    std::copy_n(black, 4, info.black);
    std::copy_n(middle, 4, info.middle);
    std::copy_n(white, 4, info.white);
    std::copy_n(balance, 4, info.greyBalance);
    // The record as a whole is unsound, but it is not thrown away: the checks below expect its
    // sound parts to be taken and the window's own values kept for the rest.
    EXPECT_FALSE(IsToneInfoSound(info));
    SendToneInfo(info, true);
    EXPECT_EQ(PointsOf(0), (Points{10, 100, 240}));
    EXPECT_EQ(PointsOf(1), (Points{0, 128, 255})) << "red's points break their order: red keeps its own";
    EXPECT_EQ(PointsOf(2), (Points{30, 90, 200}));
    EXPECT_EQ(window->GetGreyBalance(2), 90u);
    EXPECT_EQ(window->GetGreyBalance(1), 128u) << "a balance out of range is not taken";
    EXPECT_EQ(window->GetGreyBalance(3), 128u);
    EXPECT_EQ(window->GetCurrentChannel(), 2);
    // The popup's value counts from 1, so channel 2 shows as 3.
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 3);
    EXPECT_EQ(FieldText(window, CHistWindow::kBlackField), "30");
    EXPECT_EQ(CurveShown(curves, 2), PointsCurve(2, 30, 90, 200, {128, 128, 90, 128}));

    // Without the set-channel flag the channel stays.
    info.histogramChannel = 0;
    SendToneInfo(info, false);
    EXPECT_EQ(window->GetCurrentChannel(), 2);
}

}  // namespace
}  // namespace tonetests
