// The histogram, tone curve, after-adjustment and threshold windows on a real desktop (run
// under xvfb-run), each driven by a person's mouse and keys through xdotool beside a preview:
// points typed and refused, eyedroppers picking on the preview with the pixel readout, handles
// dragged; presets chosen and a curve point dragged; the readout before and after the
// adjustment; the threshold slider dragged, which thresholds the preview once. Screenshots of
// the desktop as the X server shows it go to the build folder.
#include "ToneDesktopSupport.h"

#include "framework/image/ToneCurve.h"
#include "framework/image/UImage.h"
#include "framework/ui/toolkit/CCurveEditView.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "framework/ui/windows/CHistControl.h"
#include "framework/ui/windows/CHistWindow.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/windows/CToneCurveWindow.h"
#include "framework/ui/windows/ToneMessages.h"

#include <numeric>

namespace tonetests {
namespace {

// Counts the deliveries of one numbered message.
class MessageCount : public CMessageHandler {
public:
    // Counting starts when the object is built, so a test creates it just before the action whose
    // messages it wants to count.
    explicit MessageCount(int32_t inMessage) : mMessage(inMessage) {}
    int count = 0;
    void HandleMessage(int32_t inMessage, uintptr_t, uintptr_t) override
    {
        if (inMessage == mMessage)
            ++count;
    }

private:
    int32_t mMessage;
};

// Adds whole-screen pictures, popup choices and pointer moves to the desktop fixture. The input
// comes from another process and arrives some time after it is sent, so the tests poll with
// PumpUntil for a result instead of reading it at once.
class ToneWindowsDesktop : public ToneWindowDesktop {
protected:
    // The whole screen, for the windows beside the preview.
    void ShotScreen(const std::string& inName)
    {
        // The picture is taken by a separate program, which sees only what the X server has drawn.
        // The wait lets pending redraws run, and the sync makes sure the server has handled them
        // before the capture starts.
        Pump(0.3);
        ui::Display()->Sync();
        desktop::Shell("import -window root -crop 1240x820+0+0 +repage " + desktop::BuildPath(inName));
    }
    void Choose(LWindow* inWindow, PaneIDT inPopup, ResIDT inMenu, SInt16 inItem)
    {
        // The item counts from 1, and it must be queued before the click that opens the popup.
        uitest::QueueMenuChoice(inMenu, MenuItemIndex(inItem));
        Click(CenterOf(inWindow->FindPaneByID(inPopup)));
    }
    // Moves the pointer without pressing a button, which is all the pixel readouts need.
    void MoveTo(Point inGlobal) { desktop::Xdo("mousemove " + At(inGlobal)); }
};

TEST_F(ToneWindowsDesktop, TheHistogramWindowsPointsByMouseAndKeys)
{
    ShowPreview(true, SpotsRaw, SpotsShown);
    auto* window = MakeToneWindow<CHistWindow>(CHistWindow::kWindowID);
    ASSERT_NE(window, nullptr);
    relay.histogram = window;
    auto* handles = dynamic_cast<CHistControl*>(window->FindPaneByID(CHistWindow::kHandles));
    auto* curves = dynamic_cast<CGammaView*>(window->FindPaneByID(CHistWindow::kCurveView));
    ASSERT_TRUE(handles && curves);
    Settle();

    // A crop dragged on the preview; the tone section then asks for its histograms.
    DragAlong(OverPreview(20, 20), OverPreview(180, 140), 8);
    Pump(0.3);
    TRect<double> crop;
    preview->GetCropRect(crop);
    EXPECT_FALSE(crop.IsEmpty()) << "the drag made a crop";
    SendToneMessage(tonemsg::kUpdateHistogram, reinterpret_cast<uintptr_t>(picture.get()), 0);
    Settle();
    UInt32 shown[4][256];
    for (SInt16 c = 0; c < 4; ++c)
        curves->GetHistogram(c, shown[c]);
    // A non-zero total shows that the calculation really ran; the sum check below would hold for
    // empty histograms too.
    EXPECT_GT(std::accumulate(std::begin(shown[1]), std::end(shown[1]), 0ull), 0ull);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(shown[0][i], shown[1][i] + shown[2][i] + shown[3][i]) << i;

    // Black 250 is refused (the limit is 245), 245 taken and then 0 again.
    alerts_test::QueueAnswer(1);
    TypeByKeys(window, CHistWindow::kBlackField, "250");
    EXPECT_TRUE(PumpUntil([] { return RangeAlertsShown(1); }));
    EXPECT_EQ(window->GetBlackPoint(0), 0u);
    // The refused 250 must also leave the field, which goes back to the point still in force.
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CHistWindow::kBlackField) == "0"; }));
    TypeByKeys(window, CHistWindow::kBlackField, "245");
    EXPECT_TRUE(PumpUntil([&] { return window->GetBlackPoint(0) == 245; }));
    EXPECT_EQ(handles->GetShadow(), 245);
    TypeByKeys(window, CHistWindow::kBlackField, "0");
    EXPECT_TRUE(PumpUntil([&] { return window->GetBlackPoint(0) == 0; }));

    // The black eyedropper: the readout follows the pointer over the preview, and a click on
    // the red spot sets master 0, red 245 (its limit), green 30, blue 60.
    Click(CenterOf(window->FindPaneByID(CHistWindow::kBlackDropper)));
    // The preview has to be in the black point state before the pointer moves there, because the
    // readout works only with an eyedropper active.
    EXPECT_TRUE(PumpUntil([&] { return preview->GetViewState() == kViewBlackPoint; }));
    MoveTo(OverPreview(10, 10));
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CHistWindow::kRedValue) == "250"; }));
    EXPECT_EQ(FieldText(window, CHistWindow::kGreenValue), "30");
    EXPECT_EQ(FieldText(window, CHistWindow::kBlueValue), "60");
    ShotScreen("desktop_tone_histogram_readout.png");
    Click(OverPreview(10, 10));
    // Red's black is the one to wait for: it was 0 and must become 245. Once it has changed, the
    // pick has been handled and the other channels can be read directly.
    EXPECT_TRUE(PumpUntil([&] { return window->GetBlackPoint(1) == 245; }));
    EXPECT_EQ(window->GetBlackPoint(0), 0u);
    EXPECT_EQ(window->GetBlackPoint(2), 30u);
    EXPECT_EQ(window->GetBlackPoint(3), 60u);
    EXPECT_EQ(preview->GetViewState(), kViewCrop);
    // The one alert counted here is that of the typed 250. The pick's 250 was brought down to the
    // same limit without a second one.
    EXPECT_TRUE(RangeAlertsShown(1)) << "picks never alert";

    // The white handle dragged to 200 on the master.
    Settle();
    ToneSection().Clear();
    DragAlong(GlobalOf(handles, SInt16(handles->PositionOf(255)), 8), GlobalOf(handles, SInt16(handles->PositionOf(200)), 8),
              8);
    EXPECT_TRUE(PumpUntil([&] { return window->GetWhitePoint(0) == 200; }));
    // The white point can already be 200 while the recomputation is still waiting, so the queue is
    // run out before the count is checked.
    Settle();
    EXPECT_EQ(FieldText(window, CHistWindow::kWhiteField), "200");
    EXPECT_EQ(ToneSection().recomputations.size(), 1u) << "one recomputation, at the release";

    // Red shows its own points.
    Choose(window, CToneWindow::kChannelPopup, CToneWindow::MENU_ColorToneChannel, 2);
    // Item 2 is red, whose black the pick left at 245, while the master's is 0. The field changing
    // to 245 therefore shows that the channel was switched.
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CHistWindow::kBlackField) == "245"; }));
    Shot(window, "desktop_tone_histogram.png");
}

TEST_F(ToneWindowsDesktop, TheToneCurveWindowByMouse)
{
    auto* window = MakeToneWindow<CToneCurveWindow>(CToneCurveWindow::kWindowID);
    ASSERT_NE(window, nullptr);
    CCurveEditView* editor = window->GetCurveEditor();
    ASSERT_NE(editor, nullptr);
    Pump(0.3);
    Choose(window, CToneWindow::kChannelPopup, CToneWindow::MENU_ColorToneChannel, 2);  // red
    // Popup item 2 is channel 1. The records are cleared only after the switch, so that the count
    // below belongs to the preset alone.
    EXPECT_TRUE(PumpUntil([&] { return window->GetCurrentChannel() == 1; }));
    ToneSection().Clear();
    Choose(window, CToneCurveWindow::kCurveKindPopup, CToneCurveWindow::kCurveKindMenu, 3);
    EXPECT_TRUE(PumpUntil([&] { return window->GetCurveKind(1) == 3; }));
    // The graph data is indexed by input and holds the output: the third preset brings input 155
    // down to 131.
    EXPECT_EQ(editor->GetGraphData(1)[155], 131);
    for (SInt16 channel : {0, 2, 3})
        for (int i = 0; i < 256; i += 15)
            EXPECT_EQ(editor->GetGraphData(channel)[i], i) << "channel " << channel << " stays straight";
    EXPECT_EQ(ToneSection().recomputations.size(), 1u);
    Shot(window, "desktop_tone_curve_darker.png");

    // The preset's point dragged up: the curve is the user's own.
    Point from{131, 155};
    editor->LPtoDP(from);
    Point to{180, 155};
    editor->LPtoDP(to);
    ToneSection().Clear();
    // GlobalOf takes the horizontal coordinate first, the reverse of Point. The same 2 is added at
    // both ends, so the length of the drag is unchanged.
    DragAlong(GlobalOf(editor, SInt16(from.h + 2), SInt16(from.v + 2)), GlobalOf(editor, SInt16(to.h + 2), SInt16(to.v + 2)),
              8);
    EXPECT_TRUE(PumpUntil([&] { return window->GetCurveKind(1) == kToneCurveCustom; }));
    Settle();
    EXPECT_EQ(UUI::GetValue(window, CToneCurveWindow::kCurveKindPopup), 5);
    // The mouse moves in whole pixels, which need not fall exactly on a curve value, so a
    // difference of up to 3 is accepted.
    EXPECT_NEAR(editor->GetGraphData(1)[155], 180, 3);
    EXPECT_EQ(ToneSection().recomputations.size(), 1u) << "one recomputation, when the drag ends";
    Shot(window, "desktop_tone_curve_custom.png");

    Click(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    // The reset was pressed with red current, and it both straightens red and returns the window
    // to the master.
    EXPECT_TRUE(PumpUntil([&] { return window->GetCurveKind(1) == 1 && window->GetCurrentChannel() == 0; }));
    EXPECT_EQ(editor->GetGraphData(1)[155], 155);
}

TEST_F(ToneWindowsDesktop, TheAfterAdjustmentWindowByMouse)
{
    ShowPreview(true, SpotsRaw, SpotsShown);
    auto* window = MakeToneWindow<CAfterHistWindow>(CAfterHistWindow::kWindowID);
    ASSERT_NE(window, nullptr);
    relay.after = window;
    auto* curves = dynamic_cast<CGammaView*>(window->FindPaneByID(CAfterHistWindow::kCurveView));
    ASSERT_NE(curves, nullptr);
    Settle();

    // Starts from the default parameters and changes just two, red's brightness and blue's black.
    // The message carries the address of this local, which stays in scope until the test ends and
    // so outlives the deliveries in Settle.
    SToneParam param;
    UImage::GetDefaultParam(&param);
    param.brightness[1] = 170;
    param.black[3] = 40;
    SendToneMessage(tonemsg::kToneParamChanged, reinterpret_cast<uintptr_t>(&param), 0);
    SendToneMessage(tonemsg::kUpdateAfterHistogram, reinterpret_cast<uintptr_t>(picture.get()), 0);
    Settle();
    UInt32 shown[256];
    curves->GetHistogram(1, shown);
    EXPECT_GT(std::accumulate(std::begin(shown), std::end(shown), 0ull), 0ull);

    // No eyedropper needed: the pointer over the preview is read before and after.
    MoveTo(OverPreview(10, 10));
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CAfterHistWindow::kRedBefore) == "250"; }));
    // The two readouts come from different states of the picture: the same pixel shows red 250
    // before and 255 after.
    EXPECT_EQ(FieldText(window, CAfterHistWindow::kRedAfter), "255");
    EXPECT_EQ(FieldText(window, CAfterHistWindow::kGreenAfter), "50");
    MoveTo(GlobalOf(curves, 10, 10));
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CAfterHistWindow::kRedBefore).empty(); }))
        << "off the preview the readout empties";
    // Going back over another spot, where red is 200, shows that the readout resumes after it was
    // emptied.
    MoveTo(OverPreview(220, 10));
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CAfterHistWindow::kRedBefore) == "200"; }));
    Choose(window, CToneWindow::kChannelPopup, CToneWindow::MENU_ColorToneChannel, 4);
    EXPECT_TRUE(PumpUntil([&] { return curves->GetActiveChannel() == 3; }));
    ShotScreen("desktop_tone_after.png");

    Rect box{};
    // The close box is found through the window manager in global coordinates, and its centre is
    // clicked. Point again takes the vertical value first.
    GetWindowBounds(window->GetMacWindow(), kWindowCloseBoxRgn, &box);
    Click(Point{SInt16((box.top + box.bottom) / 2), SInt16((box.left + box.right) / 2)});
    EXPECT_TRUE(PumpUntil([&] { return !window->IsVisible(); }));
    MoveTo(OverPreview(10, 10));
    // A fixed wait, because there is no change to poll for: the check is that the readout stays
    // empty although the pointer is over the preview.
    Pump(0.3);
    EXPECT_EQ(FieldText(window, CAfterHistWindow::kRedBefore), "") << "hidden, the preview reports nothing";
}

TEST_F(ToneWindowsDesktop, TheThresholdWindowByMouse)
{
    // The mode is set before the preview and the window are made, and the grey ramp is then
    // converted to black and white so that the picture has a threshold to apply.
    SetColorMode(kColorModeBlackWhite);
    ShowPreview(false, GreyRamp, GreyRamp);
    picture->ConvertColor(kColorModeBlackWhite, true);
    auto* window = MakeToneWindow<CHalftoneWindow>(CHalftoneWindow::kWindowID);
    ASSERT_NE(window, nullptr);
    auto* slider = dynamic_cast<CLVSlider*>(window->FindPaneByID(CHalftoneWindow::kThresholdSlider));
    ASSERT_NE(slider, nullptr);
    Settle();
    EXPECT_EQ(FieldText(window, CHalftoneWindow::kThresholdField), "72");

    // Built after the window has settled, so that messages from its opening are not counted.
    MessageCount applied(tonemsg::kApplyThreshold);
    DragAlong(GlobalOf(slider, SInt16(slider->PositionOf(72)), 8), GlobalOf(slider, SInt16(slider->PositionOf(180)), 8), 10);
    EXPECT_TRUE(PumpUntil([&] { return picture->GetThreshold() == 180; }));
    Settle();
    EXPECT_EQ(applied.count, 1) << "one 5909 for the whole drag";
    EXPECT_EQ(FieldText(window, CHalftoneWindow::kThresholdField), "180");
    // The mask drops the lowest byte and compares the other three. With the threshold at 180, the
    // ramp's pixel at 100 has to be black and the one at 235 white.
    EXPECT_EQ(picture->GetOffscreenPixel(100, 100) & 0xFFFFFF00u, 0u);
    EXPECT_EQ(picture->GetOffscreenPixel(235, 100) & 0xFFFFFF00u, 0xFFFFFF00u);

    // The lower arrow steps it down (a loaded machine may let the press repeat).
    ClickArrowByMouse(window, CHalftoneWindow::kThresholdArrows, false);
    EXPECT_TRUE(PumpUntil([&] { return picture->GetThreshold() < 180; }));
    // The exact value is left open because the number of repeats is not known. The field is
    // therefore compared with the picture's own threshold instead of a fixed number.
    EXPECT_GE(picture->GetThreshold(), 170u);
    EXPECT_EQ(FieldText(window, CHalftoneWindow::kThresholdField), std::to_string(picture->GetThreshold()));
    TypeByKeys(window, CHalftoneWindow::kThresholdField, "150");
    EXPECT_TRUE(PumpUntil([&] { return picture->GetThreshold() == 150; }));
    // A typed value must move the slider too, just as the drag updated the field.
    EXPECT_EQ(slider->GetValue(), 150);
    ShotScreen("desktop_tone_threshold.png");

    alerts_test::QueueAnswer(1);
    TypeByKeys(window, CHalftoneWindow::kThresholdField, "300");
    EXPECT_TRUE(PumpUntil([] { return RangeAlertsShown(1); }));
    // 300 is out of range, so after the alert the field returns to 150, the last value taken.
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CHalftoneWindow::kThresholdField) == "150"; }));

    Click(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    // Reset goes back to 72, the value the window opened with, in the picture and on the slider
    // alike.
    EXPECT_TRUE(PumpUntil([&] { return picture->GetThreshold() == 72; }));
    EXPECT_EQ(slider->GetValue(), 72);
    Click(CenterOf(window->FindPaneByID(CToneWindow::kCloseButton)));
    EXPECT_TRUE(PumpUntil([&] { return !window->IsVisible(); }));
}

}  // namespace
}  // namespace tonetests
