// The two tone windows on a real desktop (run under xvfb-run), driven by a person's mouse and
// keys through xdotool and the application's loop (events to the dispatcher, idle time to the
// idlers, which deliver the deferred recomputations): the lower part opened, a slider dragged,
// arrows clicked, numbers typed, a channel chosen, reset and closed. Each burst of changes gives
// one recomputation. Screenshots of the windows as the X server shows them go to the build
// folder.
#include "ToneDesktopSupport.h"

#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/CGammaWindow.h"
#include "framework/ui/windows/CLVSlider.h"

namespace tonetests {
namespace {

TEST_F(ToneWindowDesktop, TheBrightnessAndContrastWindowByMouseAndKeys)
{
    auto* window = MakeToneWindow<CBriContWindow>(CBriContWindow::kWindowID);
    ASSERT_NE(window, nullptr);
    Pump(0.3);
    Click(CenterOf(window->FindPaneByID(CToneWindow::kExpandControl)));
    EXPECT_TRUE(PumpUntil([&] { return Height(window) == 400; })) << "the lower part opens";

    auto* slider = dynamic_cast<CLVSlider*>(window->FindPaneByID(CBriContWindow::kBrightnessSlider));
    ToneSection().Clear();
    DragAlong(GlobalOf(slider, SInt16(slider->PositionOf(128)), 8), GlobalOf(slider, 210, 8), 8);
    EXPECT_TRUE(PumpUntil([&] { return SInt32(window->GetBrightness(0)) == slider->ValueAt(210); }));
    Settle();
    EXPECT_EQ(ToneSection().recomputations.size(), 1u) << "one recomputation for the drag";
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), std::to_string(slider->ValueAt(210) - 128));

    ToneSection().Clear();
    ClickArrowByMouse(window, CBriContWindow::kContrastArrows, true);
    EXPECT_TRUE(PumpUntil([&] { return window->GetContrast(0) == 129; }));
    TypeByKeys(window, CBriContWindow::kContrastField, "40");
    EXPECT_TRUE(PumpUntil([&] { return window->GetContrast(0) == 168; }));
    Settle();
    EXPECT_GE(ToneSection().recomputations.size(), 1u);
    EXPECT_LE(ToneSection().recomputations.size(), 2u) << "at most one each for the arrow and the field";
    Shot(window, "desktop_tone_bricont.png");

    alerts_test::QueueAnswer(1);  // the alert's OK, as the user would press it
    TypeByKeys(window, CBriContWindow::kBrightnessField, "200");
    EXPECT_TRUE(PumpUntil([] { return RangeAlertsShown(1); })) << "a value out of range is refused with the alert";
    EXPECT_EQ(SInt32(window->GetBrightness(0)), slider->ValueAt(210));

    uitest::QueueMenuChoice(CToneWindow::MENU_ColorToneChannel, 4);  // blue
    Click(CenterOf(window->FindPaneByID(CToneWindow::kChannelPopup)));
    EXPECT_TRUE(PumpUntil([&] { return window->GetCurrentChannel() == 3; }));
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "0");

    Click(CenterOf(window->FindPaneByID(CToneWindow::kResetButton)));
    EXPECT_TRUE(PumpUntil([&] { return window->GetBrightness(0) == 128 && window->GetCurrentChannel() == 0; }));
    EXPECT_EQ(window->GetContrast(0), 128u);

    Click(CenterOf(window->FindPaneByID(CToneWindow::kCloseButton)));
    EXPECT_TRUE(PumpUntil([&] { return !window->IsVisible(); })) << "Close hides the window";
    EXPECT_EQ(LWindow::FindWindowByID(CBriContWindow::kWindowID), window);
}

TEST_F(ToneWindowDesktop, TheGammaWindowByMouseAndKeys)
{
    auto* window = MakeToneWindow<CGammaWindow>(CGammaWindow::kWindowID);
    ASSERT_NE(window, nullptr);
    Pump(0.3);
    Click(CenterOf(window->FindPaneByID(CToneWindow::kExpandControl)));
    EXPECT_TRUE(PumpUntil([&] { return Height(window) == 384; }));

    auto* slider = dynamic_cast<CLVSlider*>(window->FindPaneByID(CGammaWindow::kGammaSlider));
    ToneSection().Clear();
    DragAlong(GlobalOf(slider, SInt16(slider->PositionOf(180)), 8), GlobalOf(slider, 60, 8), 6);
    EXPECT_TRUE(PumpUntil([&] { return window->GetGamma(0) == slider->ValueAt(60) / 100.0; }));
    Settle();
    EXPECT_EQ(ToneSection().recomputations.size(), 1u) << "one recomputation for the drag";

    TypeByKeys(window, CGammaWindow::kReciprocalField, "0.3");
    EXPECT_TRUE(PumpUntil([&] { return window->GetGamma(0) == 3.33; }));
    EXPECT_EQ(FieldText(window, CGammaWindow::kGammaField), "3.33");
    ClickArrowByMouse(window, CGammaWindow::kGammaArrows, true);
    EXPECT_TRUE(PumpUntil([&] { return FieldText(window, CGammaWindow::kGammaField) == "3.34"; }));
    Settle();
    EXPECT_EQ(slider->GetValue(), 334);
    Shot(window, "desktop_tone_gamma.png");

    Rect box{};
    GetWindowBounds(window->GetMacWindow(), kWindowCloseBoxRgn, &box);
    Click(Point{SInt16((box.top + box.bottom) / 2), SInt16((box.left + box.right) / 2)});
    EXPECT_TRUE(PumpUntil([&] { return !window->IsVisible(); })) << "the close box hides the window";
}

}  // namespace
}  // namespace tonetests
