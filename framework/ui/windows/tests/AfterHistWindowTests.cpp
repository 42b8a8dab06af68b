// The histogram-after-adjustment window: the preview reports the pointer only while the window
// shows, and the readout gives the pixel before and after the adjustment; the total curves of
// the tone parameters (all three in colour, the green one in the channel shown in grey); the
// displayed histograms of the crop; the channel under resets and records.
#include "ToneTestSupport.h"

#include "framework/image/ToneCurve.h"
#include "framework/image/UImage.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/ToneMessages.h"

#include <numeric>

namespace tonetests {
namespace {

// The fixture shows a colour preview with two pictures of the same pixels, SpotsRaw for the stored
// samples and SpotsShown for the displayed ones, so that the readings before and after the
// adjustment can be told apart.
class AfterHistWindow : public ToneWindowTest {
protected:
    CAfterHistWindow* window = nullptr;
    CGammaView* curves = nullptr;

    void SetUp() override
    {
        ToneWindowTest::SetUp();
        ShowPreview(true, SpotsRaw, SpotsShown);
        // The window is made hidden, so a test decides when it first shows and can check what
        // happens before that.
        window = MakeToneWindow<CAfterHistWindow>(CAfterHistWindow::kWindowID, false);
        ASSERT_NE(window, nullptr);
        relay.after = window;
        curves = dynamic_cast<CGammaView*>(window->FindPaneByID(CAfterHistWindow::kCurveView));
        ASSERT_NE(curves, nullptr);
    }
    // Showing the window may leave deferred work behind. It is delivered here, so that later
    // checks of the queue see what the test itself caused.
    void ShowWindow()
    {
        window->Show();
        DeliverAllDeferred();
    }
    // Gives the eight texts in a fixed order that the expected lists rely on: red, green and blue
    // before, the same three after, then grey before and grey after.
    std::vector<std::string> Readout() const
    {
        std::vector<std::string> texts;
        for (PaneIDT id : {CAfterHistWindow::kRedBefore, CAfterHistWindow::kGreenBefore, CAfterHistWindow::kBlueBefore,
                           CAfterHistWindow::kRedAfter, CAfterHistWindow::kGreenAfter, CAfterHistWindow::kBlueAfter,
                           CAfterHistWindow::kGreyBefore, CAfterHistWindow::kGreyAfter})
            texts.push_back(FieldText(window, id));
        return texts;
    }
    // Eight empty strings, one for each text in Readout; the two counts must stay equal.
    static std::vector<std::string> Nothing() { return std::vector<std::string>(8); }
};

TEST_F(AfterHistWindow, ThePreviewReportsThePixelOnlyWhileTheWindowShows)
{
    PointAt(10, 10);
    EXPECT_EQ(Readout(), Nothing()) << "hidden: the preview reports nothing";

    ShowWindow();
    PointAt(10, 10);
    // The displayed samples are 20 levels above the raw ones and stop at 255: 30 becomes 50, 60
    // becomes 80, and 250 becomes 255 instead of 270. The two grey texts stay empty in colour.
    EXPECT_EQ(Readout(), (std::vector<std::string>{"250", "30", "60", "255", "50", "80", "", ""}));
    PointAt(100, 50);
    // A second pixel, checked against the generating functions, shows that the readout follows the
    // pointer and is not left from the first point.
    EXPECT_EQ(FieldText(window, CAfterHistWindow::kRedBefore), std::to_string(SpotsRaw(100, 50, 0)));
    EXPECT_EQ(FieldText(window, CAfterHistWindow::kBlueAfter), std::to_string(SpotsShown(100, 50, 2)));
    Screenshot("tone_after_readout.png");

    // Off the preview the texts empty; hidden, the preview stops reporting.
    EventRecord away{};
    // A place in the window's own curve view serves as a point that is not over the preview.
    away.where = GlobalOf(curves, 5, 5);
    preview->SpendTime(away);
    EXPECT_EQ(Readout(), Nothing());
    // The texts are filled again before hiding, so that finding them empty afterwards proves that
    // hiding cleared them.
    PointAt(10, 10);
    window->Hide();
    EXPECT_EQ(Readout(), Nothing()) << "hiding lets the preview say the pointer is gone";
    PointAt(10, 10);
    EXPECT_EQ(Readout(), Nothing());

    // In a grey mode only the grey values show (a colour picture's grey value is its green).
    SetColorMode(kColorModeGray8);
    // A low byte of 0 in the first parameter means grey. The window is still hidden when the mode
    // changes, so the parts must be right once it shows again.
    SendToneMessage(tonemsg::kChangeToneMode, 0);
    ShowWindow();
    EXPECT_FALSE(window->FindPaneByID(CToneWindow::kColorPart)->IsVisible());
    EXPECT_TRUE(window->FindPaneByID(CToneWindow::kGrayPart)->IsVisible());
    PointAt(10, 10);
    // The same pixel as before: its green is 30 raw and 50 as displayed, and these now stand in
    // the two grey texts.
    EXPECT_EQ(Readout(), (std::vector<std::string>{"", "", "", "", "", "", "30", "50"}));
}

TEST_F(AfterHistWindow, TheTotalCurvesOfTheToneParameters)
{
    ShowWindow();
    SToneParam param;
    UImage::GetDefaultParam(&param);
    // Red and blue are changed in different ways, so that a curve delivered to the wrong channel
    // would be noticed.
    param.brightness[1] = 170;  // red lighter
    param.black[3] = 40;        // blue's shadows cut
    Curve red{}, green{}, blue{};
    UImage::MakeToneCurve(param, red.data(), green.data(), blue.data(), nullptr);
    // Guards the test itself: with equal curves, the channel checks below could not detect a swap
    // of red and blue.
    ASSERT_NE(red, blue);
    SendToneMessage(tonemsg::kToneParamChanged, reinterpret_cast<uintptr_t>(&param), 0);
    EXPECT_EQ(CurveShown(curves, 1), red);
    EXPECT_EQ(CurveShown(curves, 2), green);
    EXPECT_EQ(CurveShown(curves, 3), blue);
    Screenshot("tone_after_curves.png");

    // In a grey mode the green curve goes to the channel shown, the others stay.
    SetColorMode(kColorModeGray8);
    SToneParam grey;
    UImage::GetDefaultParam(&grey);
    grey.gamma[0] = 1.0;
    // Green gets its own gamma, which sets the curve expected in the grey channel apart.
    grey.gamma[2] = 2.2;
    UImage::MakeToneCurve(grey, red.data(), green.data(), blue.data(), nullptr);
    // Blue's curve still has the shadow cut from the first record, and the new record has none.
    // Finding it unchanged therefore shows that the grey update did not write to it.
    const Curve before3 = CurveShown(curves, 3);
    SendToneMessage(tonemsg::kToneParamChanged, reinterpret_cast<uintptr_t>(&grey), 0);
    EXPECT_EQ(CurveShown(curves, 0), green);
    EXPECT_EQ(CurveShown(curves, 3), before3);
    // A message without parameters changes nothing.
    SendToneMessage(tonemsg::kToneParamChanged, 0, 0);
    EXPECT_EQ(CurveShown(curves, 0), green);
}

TEST_F(AfterHistWindow, TheHistogramsAreThoseOfTheDisplayedCrop)
{
    ShowWindow();
    preview->SetCropRect(TRect<double>(0, 0, 120, 80), false);
    SendToneMessage(tonemsg::kUpdateAfterHistogram, reinterpret_cast<uintptr_t>(picture.get()), 0);
    // The update message does not count at once: it leaves one calculation message waiting, and
    // the histograms are read after that is delivered.
    EXPECT_TRUE(OnlyQueued(tonemsg::kCalcAfterHistogram));
    DeliverDeferred();
    UInt32 shown[4][256];
    for (SInt16 c = 0; c < 4; ++c)
        curves->GetHistogram(c, shown[c]);
    unsigned long expected[4][256];
    // Rect takes top, left, bottom, right, unlike TRect's left, top, right, bottom, so the crop
    // 120 wide and 80 high is written 0, 0, 80, 120 here.
    picture->GetOffscreenHist(Rect{0, 0, 80, 120}, expected[0], expected[1], expected[2], expected[3]);
    for (int i = 0; i < 256; ++i) {
        for (int c = 1; c < 4; ++c)
            ASSERT_EQ(shown[c][i], expected[c][i]) << c << " " << i;
        // The master is the sum of the three colours in each bin, not the image's own master
        // histogram, so expected[0] is not compared.
        ASSERT_EQ(shown[0][i], shown[1][i] + shown[2][i] + shown[3][i]) << i;
    }
    // As displayed, 20 levels lighter: nothing below 20, where the raw samples have some.
    EXPECT_EQ(std::accumulate(std::begin(shown[1]), std::begin(shown[1]) + 20, 0ull), 0ull);
    unsigned long raw[4][256];
    picture->GetHistogram(Rect{0, 0, 80, 120}, raw[0], raw[1], raw[2], raw[3]);
    EXPECT_GT(std::accumulate(std::begin(raw[1]), std::begin(raw[1]) + 20, 0ull), 0ull);
    // Bin 255 is a good marker because lightening piles up there: raw values from 235 upwards all
    // land in it. It must not be zero, or the comparison after hiding would prove nothing.
    const UInt32 topRed = shown[1][255];
    EXPECT_GT(topRed, 0u);

    // Hidden, the histograms wait; the clear flag empties them.
    window->Hide();
    // The calculation message is sent directly to the hidden window, and the old count must
    // survive it.
    SendToneMessage(tonemsg::kCalcAfterHistogram);
    curves->GetHistogram(1, shown[1]);
    EXPECT_EQ(shown[1][255], topRed);
    SendToneMessage(tonemsg::kUpdateAfterHistogram, reinterpret_cast<uintptr_t>(picture.get()), 0);
    curves->GetHistogram(1, shown[1]);
    EXPECT_EQ(std::accumulate(std::begin(shown[1]), std::end(shown[1]), 0ull), 0ull) << "hidden: shown empty";
    // With the window showing again, the emptying checked below can come from the non-zero second
    // parameter and not from the window being hidden.
    window->Show();
    DeliverAllDeferred();
    SendToneMessage(tonemsg::kUpdateAfterHistogram, reinterpret_cast<uintptr_t>(picture.get()), 1);
    curves->GetHistogram(1, shown[1]);
    EXPECT_EQ(std::accumulate(std::begin(shown[1]), std::end(shown[1]), 0ull), 0ull);
}

TEST_F(AfterHistWindow, TheChannelUnderResetsAndRecords)
{
    ShowWindow();
    // Menu items count from 1 and channels from 0, so item 3 is channel 2. The choice is queued
    // first because the click on the popup uses it up.
    uitest::QueueMenuChoice(CToneWindow::MENU_ColorToneChannel, 3);
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kChannelPopup)));
    EXPECT_EQ(window->GetCurrentChannel(), 2);
    EXPECT_EQ(curves->GetActiveChannel(), 2);

    SToneInfo info = DefaultToneInfo();
    info.afterChannel = 3;
    SendToneInfo(info, false);
    EXPECT_EQ(window->GetCurrentChannel(), 2) << "without the set-channel flag the channel stays";
    SendToneInfo(info, true);
    EXPECT_EQ(window->GetCurrentChannel(), 3);
    // The popup follows the channel taken from the record, one higher than its number: channel 3
    // is item 4.
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 4);
    EXPECT_EQ(curves->GetActiveChannel(), 3);
    // Channels run from 0 to 3, so 7 must leave both the window and its current channel alone.
    info.afterChannel = 7;
    SendToneInfo(info, true);
    EXPECT_EQ(window->GetCurrentChannel(), 3) << "a channel that is none is not taken";

    // This window has no reset number of its own; it answers the histogram reset by going back to
    // the master, which is popup item 1.
    SendToneMessage(tonemsg::kResetHistogram);
    EXPECT_EQ(window->GetCurrentChannel(), 0);
    EXPECT_EQ(UUI::GetValue(window, CToneWindow::kChannelPopup), 1);
    EXPECT_EQ(curves->GetActiveChannel(), 0);
}

}  // namespace
}  // namespace tonetests
