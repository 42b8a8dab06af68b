// The two tone windows on a real desktop (run under xvfb-run), driven by a person's mouse and
// keys through xdotool and the application's loop (events to the dispatcher, idle time to the
// idlers, which deliver the deferred recomputations): the lower part opened, a slider dragged,
// arrows clicked, numbers typed, a channel chosen, reset and closed. Each burst of changes gives
// one recomputation. Screenshots of the windows as the X server shows them go to the build
// folder.
#include "ToneTestSupport.h"

#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/CGammaWindow.h"
#include "framework/ui/windows/CLVSlider.h"
#include "platform/ui/DisplayBackend.h"
#include "testsupport/Desktop.h"

namespace tonetests {
namespace {

std::string At(Point inGlobal) { return std::to_string(inGlobal.h) + " " + std::to_string(inGlobal.v); }

class ToneWindowDesktop : public ToneWindowTest {
protected:
    void SetUp() override
    {
        if (!ui::Display())
            GTEST_SKIP() << "no display server could be opened (run under xvfb-run): desktop windows not tested";
        ToneWindowTest::SetUp();
    }
    void TearDown() override
    {
        if (!ui::Display())
            return;
        ToneWindowTest::TearDown();
        ui::Display()->Sync();
    }

    // One pass of the application's loop.
    void Pass()
    {
        EventRecord e{};
        if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what != nullEvent)
            dispatcher.DispatchEvent(e);
        else
            LPeriodical::DevoteTimeToIdlers(e);
    }
    bool PumpUntil(const std::function<bool()>& inDone) { return desktop::PumpUntil(inDone, 5, [this] { Pass(); }); }
    void Pump(double inSeconds)
    {
        desktop::PumpUntil([] { return false; }, inSeconds, [this] { Pass(); });
    }
    // Until the loop has nothing left to deliver: the burst's recomputation is in.
    void Settle()
    {
        Pump(0.3);
        PumpUntil([this] { return sender->GetMsgQCount() == 0; });
        Pump(0.2);
    }
    void Click(Point inGlobal)
    {
        desktop::Xdo("mousemove " + At(inGlobal) + " click 1");
    }
    void DragAlong(Point inFrom, Point inTo, int inSteps)
    {
        desktop::Xdo("mousemove " + At(inFrom) + " mousedown 1");
        for (int step = 1; step <= inSteps; ++step)
            desktop::Xdo("mousemove " + At(Point{SInt16(inFrom.v + (inTo.v - inFrom.v) * step / inSteps),
                                                 SInt16(inFrom.h + (inTo.h - inFrom.h) * step / inSteps)}));
        desktop::Xdo("mouseup 1");
    }
    void ClickArrowByMouse(LWindow* inWindow, PaneIDT inArrows, bool inUp)
    {
        Click(ArrowPoint(inWindow->FindPaneByID(inArrows), inUp));
    }
    void TypeByKeys(LWindow* inWindow, PaneIDT inField, const std::string& inText)
    {
        Click(CenterOf(inWindow->FindPaneByID(inField)));
        Pump(0.2);
        // From the end of the text, wherever the click put the caret.
        desktop::Xdo("key --delay 20 Right Right Right Right Right Right");
        desktop::Xdo("key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        desktop::Xdo("type --delay 30 '" + inText + "'");
        desktop::Xdo("key Return");
    }
    void Shot(LWindow* inWindow, const std::string& inName)
    {
        Pump(0.3);
        ui::Display()->Sync();
        Rect s{};
        GetWindowBounds(inWindow->GetMacWindow(), kWindowStructureRgn, &s);
        desktop::Shell("import -window root -crop " + std::to_string(s.right - s.left + 40) + "x" +
                       std::to_string(s.bottom - s.top + 40) + "+" + std::to_string(s.left - 20) + "+" +
                       std::to_string(s.top - 20) + " +repage " + desktop::BuildPath(inName));
    }
};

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
