// The threshold window: the threshold lives in the scan settings (the TWAIN threshold, a range
// of fixed-point values), typed values are checked against its range, a burst of slider moves
// thresholds the preview once with the last value, reset takes the settings' default at once,
// and the grey histogram of the crop carries the threshold's marker (in black and white only).
#include "ToneTestSupport.h"

#include "framework/twain/CCapRange.h"
#include "framework/twain/UTwHelper.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/windows/ToneMessages.h"

#include <numeric>

namespace tonetests {
namespace {

constexpr UInt32 kThreshold = 0x1123;

class HalftoneWindow : public ToneWindowTest {
protected:
    CHalftoneWindow* window = nullptr;
    CLVSlider* slider = nullptr;
    CGammaView* histogram = nullptr;

    void SetUp() override
    {
        ToneWindowTest::SetUp();
        SetColorMode(kColorModeBlackWhite);
        ShowPreview(false, GreyRamp, GreyRamp);
        picture->ConvertColor(kColorModeBlackWhite, true);
        window = MakeToneWindow<CHalftoneWindow>(CHalftoneWindow::kWindowID);
        ASSERT_NE(window, nullptr);
        slider = dynamic_cast<CLVSlider*>(window->FindPaneByID(CHalftoneWindow::kThresholdSlider));
        histogram = dynamic_cast<CGammaView*>(window->FindPaneByID(CHalftoneWindow::kCurveView));
        ASSERT_TRUE(slider && histogram);
        DeliverAllDeferred();
    }
    // The scan settings' threshold as a whole number.
    static UInt32 Stored()
    {
        auto* range = dynamic_cast<CCapRange*>(CCapMgr::GetCapMgr()->GetCapability(kThreshold, true));
        const UInt32 word = UInt32(range->GetCurrentValue());
        TW_FIX32 fix;
        std::memcpy(&fix, &word, sizeof fix);
        return UInt32(UTwHelper::Fix32ToFloat(fix));
    }
    static void Store(float inValue)
    {
        const TW_FIX32 fix = UTwHelper::FloatToFix32(inValue);
        UInt32 word = 0;
        std::memcpy(&word, &fix, sizeof word);
        CCapMgr::GetCapMgr()->GetCapability(kThreshold, true)->SetCurrentValue(CapValue(word));
    }
    void ExpectShown(UInt32 inThreshold)
    {
        EXPECT_EQ(slider->GetValue(), SInt32(inThreshold));
        EXPECT_EQ(FieldText(window, CHalftoneWindow::kThresholdField), std::to_string(inThreshold));
        EXPECT_EQ(UUI::GetValue(window, CHalftoneWindow::kThresholdArrows), SInt32(inThreshold));
        EXPECT_EQ(histogram->GetThreshold(), SInt32(inThreshold));
    }
};

TEST_F(HalftoneWindow, OpensOnTheSettingsThresholdAndChecksTypedValuesAgainstItsRange)
{
    ExpectShown(72);  // the settings' default
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"256", false}, {"-1", false}, {"", false}, {"0", true}, {"255", true}, {"140", true}};
    size_t alerts = 0;
    UInt32 current = 72;
    for (const Case& c : cases) {
        // Put in as a paste would (the field's keys let no minus sign in), then confirmed.
        ClickAt(CenterOf(window->FindPaneByID(CHalftoneWindow::kThresholdField)));
        SetFieldText(window, CHalftoneWindow::kThresholdField, c.typed);
        Type("\r");
        if (c.accepted) {
            current = UInt32(std::stoi(c.typed));
            EXPECT_TRUE(OnlyQueued(tonemsg::kApplyThreshold)) << c.typed;
            DeliverDeferred();
            EXPECT_EQ(picture->GetThreshold(), current) << c.typed;
        } else {
            ++alerts;
        }
        EXPECT_TRUE(RangeAlertsShown(alerts)) << c.typed;
        EXPECT_EQ(Stored(), current) << c.typed;
        ExpectShown(current);
    }
    Screenshot("tone_threshold_typed.png");
}

TEST_F(HalftoneWindow, ASliderBurstThresholdsThePreviewOnceWithTheLastValue)
{
    ToneSection().Clear();
    const unsigned long before = picture->GetThreshold();
    uitest::Drag(GlobalOf(slider, SInt16(slider->PositionOf(72)), 8), GlobalOf(slider, SInt16(slider->PositionOf(200)), 8),
                 6);
    DispatchWaiting();
    EXPECT_EQ(Stored(), 200u) << "the settings follow the slider at once";
    EXPECT_EQ(FieldText(window, CHalftoneWindow::kThresholdField), "200");
    EXPECT_TRUE(OnlyQueued(tonemsg::kApplyThreshold)) << "one 5909 waits for the whole drag";
    EXPECT_EQ(picture->GetThreshold(), before) << "the preview not yet thresholded";
    EXPECT_EQ(DeliverDeferred(), 1);
    EXPECT_EQ(picture->GetThreshold(), 200u);
    // The preview shows it: the ramp is black left of 200, white right of it.
    EXPECT_EQ(picture->GetOffscreenPixel(100, 100) & 0xFFFFFF00u, 0u);
    EXPECT_EQ(picture->GetOffscreenPixel(230, 100) & 0xFFFFFF00u, 0xFFFFFF00u);
    EXPECT_TRUE(ToneSection().recomputations.empty()) << "the threshold is no tone curve";

    // The arrows step it, the field taking the keyboard.
    ClickArrow(window, CHalftoneWindow::kThresholdArrows, true);
    EXPECT_EQ(Stored(), 201u);
    EXPECT_TRUE(OnlyQueued(tonemsg::kApplyThreshold));
    DeliverDeferred();
    ExpectShown(201);
    EXPECT_EQ(picture->GetThreshold(), 201u);
    EXPECT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(window->FindPaneByID(CHalftoneWindow::kThresholdField)));
    Screenshot("tone_threshold_slider.png");
}

TEST_F(HalftoneWindow, ResetAppliesTheDefaultAtOnce)
{
    Store(150);
    SendToneMessage(tonemsg::kApplyThreshold);
    EXPECT_EQ(picture->GetThreshold(), 150u);
    ExpectShown(150);
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    EXPECT_EQ(Stored(), 72u);
    EXPECT_EQ(picture->GetThreshold(), 72u) << "applied without waiting";
    EXPECT_EQ(sender->GetMsgQCount(), 0u);
    ExpectShown(72);
    // The tone section's reset does the same; a stored value below zero reads as 0.
    Store(-5.0f);
    SendToneMessage(tonemsg::kApplyThreshold);
    ExpectShown(0);
    SendToneMessage(tonemsg::kResetThreshold);
    ExpectShown(72);
}

TEST_F(HalftoneWindow, TheGreyHistogramOfTheCropInBlackAndWhiteOnly)
{
    preview->SetCropRect(TRect<double>(0, 0, 120, 160), false);
    SendToneMessage(tonemsg::kUpdateThresholdHistogram, reinterpret_cast<uintptr_t>(picture.get()), 0);
    EXPECT_TRUE(OnlyQueued(tonemsg::kCalcThresholdHistogram));
    DeliverDeferred();
    unsigned long expected[4][256];
    picture->GetHistogram(Rect{0, 0, 160, 120}, expected[0], expected[1], expected[2], expected[3]);
    UInt32 shown[256];
    histogram->GetHistogram(0, shown);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(shown[i], expected[0][i]) << i;
    EXPECT_EQ(std::accumulate(shown + 130, shown + 256, 0ull), 0ull) << "the left half of the ramp only";
    EXPECT_GT(std::accumulate(shown, shown + 130, 0ull), 0ull);
    Screenshot("tone_threshold_histogram.png");

    // In a grey mode the histogram stays as it is; a clear flag empties it.
    SetColorMode(kColorModeGray8);
    preview->SetCropRect(TRect<double>(120, 0, 240, 160), false);
    SendToneMessage(tonemsg::kCalcThresholdHistogram);
    UInt32 after[256];
    histogram->GetHistogram(0, after);
    EXPECT_TRUE(std::equal(after, after + 256, shown));
    SendToneMessage(tonemsg::kUpdateThresholdHistogram, reinterpret_cast<uintptr_t>(picture.get()), 1);
    histogram->GetHistogram(0, after);
    EXPECT_EQ(std::accumulate(after, after + 256, 0ull), 0ull);
    // The window has no channels: the tone mode leaves it as it is; 5304 hides it.
    SendToneMessage(tonemsg::kChangeToneMode, 1);
    EXPECT_TRUE(window->IsVisible());
    SendToneMessage(tonemsg::kHideThresholdWindow);
    EXPECT_FALSE(window->IsVisible());
}

}  // namespace
}  // namespace tonetests
