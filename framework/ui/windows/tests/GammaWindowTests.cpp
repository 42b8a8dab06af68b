// The gamma window: opening at 1.8 (its reciprocal 0.56), typed gammas and reciprocals within
// 0.1..10 kept to hundredths, the arrows' steps of 0.01 that stop at the ends, the slider in
// hundredths with a burst leaving one recomputation waiting, records of the tone section taken
// within range, channels and the reset.
#include "ToneTestSupport.h"

#include "framework/image/UImage.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CGammaWindow.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/windows/ToneMessages.h"

#include <cmath>
#include <limits>

namespace tonetests {
namespace {

// Builds the expected curve with UImage::CurveFromBCG, holding both 128 arguments fixed so that
// only the gamma varies. Comparing it with a drawn curve shows which gamma reached the view; it
// does not prove the shape of the curve itself.
Curve GammaCurve(double inGamma)
{
    Curve curve{};
    UImage::CurveFromBCG(curve.data(), 128, 128, inGamma, nullptr);
    return curve;
}

// Gives each test a freshly opened window with its slider and curve view already looked up. The
// tests read a gamma in two ways, as field text and as the stored number, so a display that drifts
// from the model is caught.
class GammaWindow : public ToneWindowTest {
protected:
    CGammaWindow* window = nullptr;
    CLVSlider* slider = nullptr;
    CGammaView* curves = nullptr;

    void SetUp() override
    {
        ToneWindowTest::SetUp();
        window = MakeToneWindow<CGammaWindow>(CGammaWindow::kWindowID);
        ASSERT_NE(window, nullptr);
        window->ExpandView(true);
        slider = dynamic_cast<CLVSlider*>(window->FindPaneByID(CGammaWindow::kGammaSlider));
        curves = dynamic_cast<CGammaView*>(window->FindPaneByID(CGammaWindow::kCurveView));
        // A null here means that the pane is missing or is of another class, since dynamic_cast
        // fails for both. A fatal failure in SetUp keeps the test body from running on null
        // pointers.
        ASSERT_TRUE(slider && curves);
    }
    std::string Gamma() const { return FieldText(window, CGammaWindow::kGammaField); }
    std::string Reciprocal() const { return FieldText(window, CGammaWindow::kReciprocalField); }
};

TEST_F(GammaWindow, ItOpensAtOnePointEightAndItsReciprocal)
{
    EXPECT_EQ(Gamma(), "1.80");
    EXPECT_EQ(Reciprocal(), "0.56");
    EXPECT_DOUBLE_EQ(window->GetGamma(0), 1.8);
    // 1 / 1.8 is 0.5555..., so the stored reciprocal is itself rounded, not only its text.
    EXPECT_DOUBLE_EQ(window->GetReciprocalGamma(0), 0.56);
    EXPECT_DOUBLE_EQ(window->GetGamma(1), 1.0);
    EXPECT_EQ(slider->GetValue(), 180);
    ASSERT_EQ(ToneSection().recomputations.size(), 1u);
    EXPECT_EQ(CurveShown(curves, 0), GammaCurve(1.8));
    // A check on the curve's shape that does not lean on GammaCurve: level 128 has to come out
    // brighter.
    EXPECT_GT(CurveShown(curves, 0)[128], 128) << "a gamma above 1 lightens the middle tones";
    Screenshot("tone_gamma_open.png");
}

TEST_F(GammaWindow, TypedValuesAreTakenWithinATenthAndTenToHundredths)
{
    struct Case {
        PaneIDT field;
        const char* typed;
        bool accepted;
        const char* gamma;
        const char* reciprocal;
    };
    constexpr PaneIDT G = CGammaWindow::kGammaField, R = CGammaWindow::kReciprocalField;
    // The rows run in order on one window, so a refused row expects the values the row before it
    // left. Adding or moving a row changes what its neighbours must expect. For example, 0.3 typed
    // as reciprocal gives 1 / 0.3 = 3.33, and the refused 10.5 after it keeps 3.33 and 0.30.
    const Case cases[] = {
        {G, "0.05", false, "1.80", "0.56"},  {G, "10.01", false, "1.80", "0.56"}, {G, "", false, "1.80", "0.56"},
        {G, "10", true, "10.00", "0.10"},    {G, "0.1", true, "0.10", "10.00"},   {G, "1.234", true, "1.23", "0.81"},
        {G, "1.23", true, "1.23", "0.81"},  // the same value: nothing to recompute
        {R, "0.50", true, "2.00", "0.50"},   {R, "0.3", true, "3.33", "0.30"},    {R, "10.5", false, "3.33", "0.30"},
    };
    // A running total over all rows, not a count per row; the four refused entries bring it to 4.
    size_t alerts = 0;
    for (const Case& c : cases) {
        const double before = window->GetGamma(0);
        ToneSection().Clear();
        TypeInto(window, c.field, c.typed);
        alerts += c.accepted ? 0 : 1;
        EXPECT_TRUE(RangeAlertsShown(alerts)) << c.typed;
        EXPECT_EQ(Gamma(), c.gamma) << c.typed;
        EXPECT_EQ(Reciprocal(), c.reciprocal) << c.typed;
        EXPECT_DOUBLE_EQ(window->GetGamma(0), std::atof(c.gamma)) << c.typed;
        EXPECT_DOUBLE_EQ(window->GetReciprocalGamma(0), std::atof(c.reciprocal)) << c.typed;
        // Recomputation depends on a changed value, not on acceptance: 1.23 typed after 1.234 is
        // accepted, yet the stored gamma is 1.23 already and nothing may be queued.
        const bool changed = window->GetGamma(0) != before;
        EXPECT_EQ(OnlyQueued(tonemsg::kRecalcGamma), changed) << c.typed;
        DeliverDeferred();
        EXPECT_EQ(ToneSection().recomputations.size(), changed ? 1u : 0u) << c.typed;
    }
    // The last accepted row decides the final state, and the slider holds it in hundredths.
    EXPECT_EQ(CurveShown(curves, 0), GammaCurve(3.33));
    EXPECT_EQ(slider->GetValue(), 333);
}

TEST_F(GammaWindow, TheArrowsStepByAHundredthAndStopAtTheEnds)
{
    ClickArrow(window, CGammaWindow::kGammaArrows, true);
    EXPECT_EQ(Gamma(), "1.81");
    EXPECT_EQ(Reciprocal(), "0.55");
    EXPECT_EQ(UUI::GetValue(window, CGammaWindow::kGammaArrows), 0) << "back to 0 for the next step";
    EXPECT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(window->FindPaneByID(CGammaWindow::kGammaField)));
    // The step starts from the rounded reciprocal: 0.55 - 0.01 = 0.54, and 1 / 0.54 gives 1.85.
    // Stepping from the unrounded 1 / 1.81 would give 1.84 instead.
    ClickArrow(window, CGammaWindow::kReciprocalArrows, false);
    EXPECT_EQ(Reciprocal(), "0.54");
    EXPECT_EQ(Gamma(), "1.85");
    EXPECT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(window->FindPaneByID(CGammaWindow::kReciprocalField)));
    EXPECT_TRUE(OnlyQueued(tonemsg::kRecalcGamma));
    EXPECT_TRUE(RangeAlertsShown(0));

    struct End {
        double gamma;
        PaneIDT arrows;
        bool up;
        const char* gammaShown;
        const char* reciprocalShown;
    };
    // The two pairs of arrows run in opposite directions: at gamma 10 the reciprocal is 0.10, so
    // its down arrow is the one that would leave the range.
    for (const End& e : {End{10.0, CGammaWindow::kGammaArrows, true, "10.00", "0.10"},
                         End{0.1, CGammaWindow::kGammaArrows, false, "0.10", "10.00"},
                         End{10.0, CGammaWindow::kReciprocalArrows, false, "10.00", "0.10"},
                         End{0.1, CGammaWindow::kReciprocalArrows, true, "0.10", "10.00"}}) {
        window->SetGamma(0, e.gamma, false, true, false);
        window->UpdateGammaControls(0);
        ClickArrow(window, e.arrows, e.up);
        EXPECT_EQ(Gamma(), e.gammaShown) << e.gamma;
        EXPECT_EQ(Reciprocal(), e.reciprocalShown) << e.gamma;
        EXPECT_DOUBLE_EQ(window->GetGamma(0), e.gamma);
    }
    // Unlike a typed value out of range, a step at either end is ignored without an alert.
    EXPECT_TRUE(RangeAlertsShown(0));
}

TEST_F(GammaWindow, TheSliderGivesHundredthsAndABurstLeavesOneRecomputation)
{
    ToneSection().Clear();
    // The drag has to begin on the handle, which stands at 180 for the opening gamma of 1.8.
    const SInt32 from = slider->PositionOf(180);
    uitest::Drag(GlobalOf(slider, SInt16(from), 8), GlobalOf(slider, 100, 8), 10);
    DispatchWaiting();
    // The expected value comes from the slider's own mapping, so the test does not depend on the
    // track's layout.
    const SInt32 value = slider->ValueAt(100);
    EXPECT_EQ(slider->GetValue(), value);
    EXPECT_DOUBLE_EQ(window->GetGamma(0), value / 100.0);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.2f", value / 100.0);
    EXPECT_EQ(Gamma(), shown);
    // The field and the stored gamma have followed the drag already; only the recomputation waits
    // for the deferred message.
    EXPECT_TRUE(ToneSection().recomputations.empty());
    EXPECT_TRUE(OnlyQueued(tonemsg::kRecalcGamma));
    EXPECT_EQ(DeliverDeferred(), 1);
    EXPECT_EQ(ToneSection().recomputations.size(), 1u);
    EXPECT_EQ(CurveShown(curves, 0), GammaCurve(value / 100.0));
    Screenshot("tone_gamma_slider.png");

    // A slider that reaches 0 gives the smallest gamma, not a division by it.
    slider->SetValue(0);
    SInt32 zero = 0;
    // Hands the window the slider's message directly, with a pointer to the value. 0 / 100 is
    // raised to 0.1, and the slider is then moved back to 10 to match.
    window->ListenToMessage(CGammaWindow::kGammaSlider, &zero);
    EXPECT_DOUBLE_EQ(window->GetGamma(0), 0.1);
    EXPECT_DOUBLE_EQ(window->GetReciprocalGamma(0), 10.0);
    EXPECT_EQ(slider->GetValue(), 10);
}

TEST_F(GammaWindow, TheToneSectionsRecordsAreTakenWithinRange)
{
    SToneInfo info = DefaultToneInfo();
    // One value below the range, one that is no number, one above it and one with a third decimal.
    // NaN compares false with both bounds, so simple range comparisons would let it through; it is
    // expected to become the minimum.
    const double gamma[4] = {0.0, std::numeric_limits<double>::quiet_NaN(), 12.5, 0.456};
    std::copy_n(gamma, 4, info.gamma);
    info.gammaChannel = 3;
    ToneSection().Clear();
    SendToneInfo(info, false);
    // The reciprocal of the gamma given, both then to hundredths.
    const double wantGamma[4] = {0.1, 0.1, 10.0, 0.46}, wantReciprocal[4] = {10.0, 10.0, 0.1, 2.19};
    for (SInt16 channel = 0; channel < 4; ++channel) {
        EXPECT_DOUBLE_EQ(window->GetGamma(channel), wantGamma[channel]) << channel;
        EXPECT_DOUBLE_EQ(window->GetReciprocalGamma(channel), wantReciprocal[channel]) << channel;
        EXPECT_EQ(CurveShown(curves, channel), GammaCurve(wantGamma[channel])) << channel;
    }
    EXPECT_EQ(ToneSection().recomputations.size(), 4u);
    EXPECT_EQ(window->GetCurrentChannel(), 0) << "channels not taken";
    EXPECT_EQ(Gamma(), "0.10");

    SendToneInfo(info, true);
    EXPECT_EQ(window->GetCurrentChannel(), 3);
    // Popup items count from 1 and channels from 0, so channel 3 is item 4.
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 4);
    EXPECT_EQ(Gamma(), "0.46");
}

TEST_F(GammaWindow, ChannelsShowTheirOwnGammaAndResetBringsTheDefaultsBack)
{
    // The choice is queued before the click, because the click opens the menu that uses it up.
    uitest::QueueMenuChoice(CToneWindow::MENU_ColorToneChannel, 2);  // red
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kChannelPopup)));
    EXPECT_EQ(window->GetCurrentChannel(), 1);
    EXPECT_EQ(Gamma(), "1.00");
    EXPECT_EQ(slider->GetValue(), 100);
    TypeInto(window, CGammaWindow::kGammaField, "2.5");
    DeliverDeferred();
    EXPECT_DOUBLE_EQ(window->GetGamma(1), 2.5);
    EXPECT_DOUBLE_EQ(window->GetGamma(0), 1.8);
    EXPECT_EQ(CurveShown(curves, 1), GammaCurve(2.5));
    Screenshot("tone_gamma_red.png");

    ToneSection().Clear();
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    EXPECT_EQ(window->GetCurrentChannel(), 0);
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 1);
    // Every channel goes back, including red with its typed 2.5, and the window returns to channel
    // 0.
    for (SInt16 channel = 0; channel < 4; ++channel)
        EXPECT_DOUBLE_EQ(window->GetGamma(channel), channel == 0 ? 1.8 : 1.0);
    EXPECT_EQ(Gamma(), "1.80");
    EXPECT_EQ(Reciprocal(), "0.56");
    // One recomputation serves the whole reset, and it has arrived without a call to
    // DeliverDeferred.
    EXPECT_EQ(ToneSection().recomputations.size(), 1u);

    // Channel 2 is not the one shown, so this proves that the message resets hidden channels as
    // well.
    window->SetGamma(2, 4.0, false, true, false);
    SendToneMessage(tonemsg::kResetGamma);
    EXPECT_DOUBLE_EQ(window->GetGamma(2), 1.0);
}

}  // namespace
}  // namespace tonetests
