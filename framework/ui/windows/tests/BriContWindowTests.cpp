// The brightness and contrast window: opening neutral, typed values within -127..127 (a refused
// one alerts only when the user confirmed it), a slider burst that leaves one recomputation
// waiting, the little arrows and the field they target, channels that keep their own values and
// curves, the reset, and records of the tone section taken within range.
#include "ToneTestSupport.h"

#include "framework/image/UImage.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/ToneMessages.h"

namespace tonetests {
namespace {

// The expected curve comes from the image library with gamma fixed at 1.0, so it depends on
// brightness and contrast alone. Both are on the internal scale, where 128 is neutral.
Curve BriContCurve(SInt32 inBrightness, SInt32 inContrast)
{
    Curve curve{};
    UImage::CurveFromBCG(curve.data(), inBrightness, inContrast, 1.0, nullptr);
    return curve;
}

// The fixture opens the window for each test and finds the slider and curve view that the tests
// read directly. Values are kept from 1 to 255, while the fields show them less 128, from -127 to
// 127.
class BriContWindow : public ToneWindowTest {
protected:
    CBriContWindow* window = nullptr;
    CLVSlider* brightnessSlider = nullptr;
    CGammaView* curves = nullptr;

    void SetUp() override
    {
        ToneWindowTest::SetUp();
        window = MakeToneWindow<CBriContWindow>(CBriContWindow::kWindowID);
        ASSERT_NE(window, nullptr);
        window->ExpandView(true);
        brightnessSlider = dynamic_cast<CLVSlider*>(window->FindPaneByID(CBriContWindow::kBrightnessSlider));
        curves = dynamic_cast<CGammaView*>(window->FindPaneByID(CBriContWindow::kCurveView));
        ASSERT_TRUE(brightnessSlider && curves);
    }
    // Chooses a channel through the popup as a user would. Menu items count from 1, so channel 0,
    // the master, is item 1.
    void ChooseChannel(SInt16 inChannel)
    {
        uitest::QueueMenuChoice(CToneWindow::MENU_ColorToneChannel, MenuItemIndex(inChannel + 1));
        ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kChannelPopup)));
    }
};

TEST_F(BriContWindow, ItOpensNeutralAndAsksForOneRecomputation)
{
    // The log is not cleared after SetUp, so this counts what opening the window caused.
    ASSERT_EQ(ToneSection().recomputations.size(), 1u);
    EXPECT_TRUE(ToneSection().recomputations[0].refresh);
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "0");
    EXPECT_EQ(FieldText(window, CBriContWindow::kContrastField), "0");
    // The slider works on the internal scale, so its neutral position is 128 where the field says
    // 0.
    EXPECT_EQ(brightnessSlider->GetValue(), 128);
    EXPECT_EQ(CurveShown(curves, CToneWindow::kMaster), BriContCurve(128, 128));
    // An empty queue shows that opening recomputes directly instead of leaving a deferred message.
    EXPECT_EQ(sender->GetMsgQCount(), 0u);
    Screenshot("tone_bricont_open.png");
}

TEST_F(BriContWindow, TypedValuesAreTakenWithinMinus127To127)
{
    struct Case {
        PaneIDT field;
        const char* typed;
        bool accepted;
        const char* shown;
        UInt32 brightness, contrast;
    };
    // The cases share one window and run in order, each starting from the values the one before
    // left. Brightness goes 128, 255, 255, 1; contrast stays at 128 when -128 is refused, then
    // becomes 135 for 7. Reordering the rows changes what they should show.
    const Case cases[] = {
        {CBriContWindow::kBrightnessField, "127", true, "127", 255, 128},
        {CBriContWindow::kBrightnessField, "128", false, "127", 255, 128},
        {CBriContWindow::kBrightnessField, "-127", true, "-127", 1, 128},
        {CBriContWindow::kContrastField, "-128", false, "0", 1, 128},
        {CBriContWindow::kContrastField, "007", true, "7", 1, 135},
        {CBriContWindow::kContrastField, "7", true, "7", 1, 135},  // the same value: nothing to recompute
    };
    size_t alerts = 0;
    for (const Case& c : cases) {
        // Noted before typing, because whether a recomputation is expected depends on a change of
        // value, not on the text being accepted.
        const UInt32 before = c.field == CBriContWindow::kBrightnessField ? window->GetBrightness(0) : window->GetContrast(0);
        ToneSection().Clear();
        TypeInto(window, c.field, c.typed);
        if (!c.accepted)
            ++alerts;
        EXPECT_TRUE(RangeAlertsShown(alerts)) << c.typed;
        EXPECT_EQ(FieldText(window, c.field), c.shown) << c.typed;
        EXPECT_EQ(window->GetBrightness(0), c.brightness) << c.typed;
        EXPECT_EQ(window->GetContrast(0), c.contrast) << c.typed;
        const UInt32 after = c.field == CBriContWindow::kBrightnessField ? window->GetBrightness(0) : window->GetContrast(0);
        // A refused or repeated value must leave nothing waiting. In the table this holds for 128,
        // -128 and the second 7.
        EXPECT_EQ(OnlyQueued(tonemsg::kRecalcBriCont), after != before) << c.typed;
        DeliverDeferred();
        EXPECT_EQ(ToneSection().recomputations.size(), after != before ? 1u : 0u) << c.typed;
    }
    // The values left by the table, -127 and 7, are 1 and 135 on the internal scale.
    EXPECT_EQ(CurveShown(curves, CToneWindow::kMaster), BriContCurve(1, 135));

    // Confirmed by code, a value out of range is refused without an alert.
    auto* field = dynamic_cast<CLVEditText*>(window->FindPaneByID(CBriContWindow::kBrightnessField));
    SetFieldText(window, CBriContWindow::kBrightnessField, "200");
    // Confirm answers true even though 200 is refused: the field goes back to the last good value,
    // -127, and the alert count does not move.
    EXPECT_TRUE(field->Confirm(false));
    EXPECT_TRUE(RangeAlertsShown(alerts));
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "-127");
}

TEST_F(BriContWindow, ASliderBurstLeavesOneRecomputationWaiting)
{
    ToneSection().Clear();
    // Twelve steps make many value changes in one drag, which is what the single waiting message
    // has to absorb.
    uitest::Drag(GlobalOf(brightnessSlider, 135, 8), GlobalOf(brightnessSlider, 200, 8), 12);
    DispatchWaiting();
    const UInt32 brightness = window->GetBrightness(CToneWindow::kMaster);
    // The final value must match the end of the drag at 200, not some step on the way.
    EXPECT_EQ(SInt32(brightness), brightnessSlider->ValueAt(200));
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), std::to_string(SInt32(brightness) - 128));
    EXPECT_TRUE(ToneSection().recomputations.empty()) << "nothing recomputed while dragging";
    EXPECT_TRUE(OnlyQueued(tonemsg::kRecalcBriCont));
    EXPECT_EQ(DeliverDeferred(), 1);
    ASSERT_EQ(ToneSection().recomputations.size(), 1u);
    EXPECT_EQ(CurveShown(curves, CToneWindow::kMaster), BriContCurve(SInt32(brightness), 128));
    // On a neutral curve the middle input stays near the middle, so an output above 128 shows that
    // the change went in the right direction.
    EXPECT_GT(CurveShown(curves, CToneWindow::kMaster)[128], 128) << "brighter";
    Screenshot("tone_bricont_brighter.png");
}

TEST_F(BriContWindow, TheArrowsStepByOneAndTargetTheirField)
{
    // True presses the upper arrow and false the lower one.
    ClickArrow(window, CBriContWindow::kBrightnessArrows, true);
    EXPECT_EQ(window->GetBrightness(0), 129u);
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "1");
    EXPECT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(window->FindPaneByID(CBriContWindow::kBrightnessField)));
    ClickArrow(window, CBriContWindow::kContrastArrows, false);
    ClickArrow(window, CBriContWindow::kContrastArrows, false);
    EXPECT_EQ(window->GetContrast(0), 126u);
    EXPECT_EQ(FieldText(window, CBriContWindow::kContrastField), "-2");
    EXPECT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(window->FindPaneByID(CBriContWindow::kContrastField)));
    // Three clicks on two different pairs of arrows still leave one message, because brightness
    // and contrast share the same number.
    EXPECT_TRUE(OnlyQueued(tonemsg::kRecalcBriCont));

    // At the top of the range the upper arrow changes nothing.
    window->SetBrightnessContrast(CToneWindow::kMaster, 255, 126, true, false);
    // The controls are brought into line with the value set by code, so the click starts from a
    // field that shows 127.
    window->UpdateBCControls(CToneWindow::kMaster);
    ClickArrow(window, CBriContWindow::kBrightnessArrows, true);
    EXPECT_EQ(window->GetBrightness(0), 255u);
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "127");
}

TEST_F(BriContWindow, ChannelsKeepTheirOwnValuesAndCurves)
{
    ChooseChannel(1);  // red
    EXPECT_EQ(window->GetCurrentChannel(), 1);
    EXPECT_EQ(curves->GetActiveChannel(), 1);
    TypeInto(window, CBriContWindow::kBrightnessField, "40");
    DeliverDeferred();
    // The typed 40 is stored as 40 + 128 = 168, and for red alone.
    EXPECT_EQ(window->GetBrightness(1), 168u);
    EXPECT_EQ(window->GetBrightness(0), 128u);
    EXPECT_EQ(CurveShown(curves, 1), BriContCurve(168, 128));
    EXPECT_EQ(CurveShown(curves, 0), BriContCurve(128, 128));

    // Rebuilding with red current: green and blue silently, red asking once; the master's curve
    // is left alone.
    window->SetBrightnessContrast(2, 60, 200, false, false);
    window->SetBrightnessContrast(0, 10, 10, false, false);
    // Messages left by the calls above are dropped and the log is cleared, so the count that
    // follows belongs to RecomputeCurve alone.
    sender->RemoveMessage(tonemsg::kRecalcBriCont, true);
    ToneSection().Clear();
    window->RecomputeCurve();
    EXPECT_EQ(ToneSection().recomputations.size(), 1u);
    EXPECT_EQ(CurveShown(curves, 2), BriContCurve(60, 200));
    EXPECT_EQ(CurveShown(curves, 1), BriContCurve(168, 128));
    EXPECT_EQ(CurveShown(curves, 0), BriContCurve(128, 128));

    ChooseChannel(0);
    // The master's stored 10 appears as 10 - 128 = -118 once the channel is chosen, while the
    // slider shows the plain 10.
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "-118");
    EXPECT_EQ(FieldText(window, CBriContWindow::kContrastField), "-118");
    EXPECT_EQ(brightnessSlider->GetValue(), 10);
    Screenshot("tone_bricont_channels.png");
}

TEST_F(BriContWindow, ResetBringsEveryChannelBackToTheMaster)
{
    // Every channel is moved away from 128, with a different brightness for each, so one missed by
    // the reset would be noticed.
    for (SInt16 channel = 0; channel < 4; ++channel)
        window->SetBrightnessContrast(channel, 30 + channel, 200, true, false);
    // Starting from blue makes the return to the master visible. The log is cleared after the
    // choice, so the count below covers the reset alone.
    ChooseChannel(3);
    ToneSection().Clear();
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    EXPECT_EQ(window->GetCurrentChannel(), CToneWindow::kMaster);
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 1);
    for (SInt16 channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(window->GetBrightness(channel), 128u);
        EXPECT_EQ(window->GetContrast(channel), 128u);
        EXPECT_EQ(CurveShown(curves, channel), BriContCurve(128, 128));
    }
    EXPECT_EQ(ToneSection().recomputations.size(), 1u) << "the master's rebuild asks, the others are silent";
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "0");
    // The reset recomputes at once, so no deferred message may be left to do the work again.
    EXPECT_EQ(sender->GetMsgQCount(), 0u);

    // The tone section's reset does the same.
    window->SetBrightnessContrast(1, 30, 30, true, false);
    SendToneMessage(tonemsg::kResetBriCont);
    EXPECT_EQ(window->GetBrightness(1), 128u);
}

TEST_F(BriContWindow, TheToneSectionsRecordsAreTakenWithinRange)
{
    SToneInfo info = DefaultToneInfo();
    info.briContChannel = 2;
    // The record mixes values inside and outside the range of 1 to 255. Those outside go to the
    // nearest end: 300 and 256 become 255, while 0 and -5 become 1.
    const SInt32 brightness[4] = {300, 0, -5, 200};
    const SInt32 contrast[4] = {1, 255, 256, 60};
    std::copy_n(brightness, 4, info.brightness);
    std::copy_n(contrast, 4, info.contrast);
    ToneSection().Clear();
    SendToneInfo(info, false);
    const UInt32 wantBrightness[4] = {255, 1, 1, 200};
    const UInt32 wantContrast[4] = {1, 255, 255, 60};
    for (SInt16 channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(window->GetBrightness(channel), wantBrightness[channel]) << channel;
        EXPECT_EQ(window->GetContrast(channel), wantContrast[channel]) << channel;
        EXPECT_EQ(CurveShown(curves, channel), BriContCurve(SInt32(wantBrightness[channel]), SInt32(wantContrast[channel])));
    }
    EXPECT_EQ(window->GetCurrentChannel(), CToneWindow::kMaster) << "channels not taken";
    // The master's 300 was cut to 255, which the field shows as 255 - 128 = 127.
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "127");
    // Applying a record asks once for each of the four channels, unlike the reset, which asks once
    // in total.
    EXPECT_EQ(ToneSection().recomputations.size(), 4u);

    SendToneInfo(info, true);
    EXPECT_EQ(window->GetCurrentChannel(), 2);
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 3);
    // The field now shows channel 2, whose brightness of -5 was raised to 1, and 1 - 128 is -127.
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "-127");

    info.briContChannel = 7;  // no channel: the current one stays
    SendToneInfo(info, true);
    EXPECT_EQ(window->GetCurrentChannel(), 2);
}

}  // namespace
}  // namespace tonetests
