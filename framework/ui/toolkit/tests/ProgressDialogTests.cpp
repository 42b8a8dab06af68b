// The percentage dialog: window 209's bar and text follow current out of total, the text is
// redrawn only when it changes, a full bar stays half a second, and a zero total or a missing
// window or pane changes nothing. The progress window's own class comes with the secondary
// windows; here the class library's dialog box stands in for it.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/StProgDiolog.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/LWindow.h"

namespace toolkittests {
namespace {

// Feeds current and total values to StProgDiolog and reads the result back from the panes of
// window 209, not from the dialog object. The fixture registers the window classes first, because
// a layout can be built only from registered classes. Bar and Shown find the window again by its
// ID on each call, so a dialog for 209 must be alive when they run. PercentOf is tried on its own,
// without a window.
constexpr SInt16 kProgress = StProgDiolog::kProgressWindowID;
constexpr SInt16 kProgressAbortLayout = 708;

class ProgressDialogTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        RegisterClass_(LWindow);
        RegisterClass_(LDialogBox);
        RegisterClassID_(LDialogBox, 'Pred');
    }
    static LWindow* ProgressWindow() { return LWindow::FindWindowByID(kProgress); }
    // Answers -1, which no test expects as a percentage, when the bar is gone or is not a control;
    // the window itself must exist.
    static SInt32 Bar()
    {
        auto* bar = dynamic_cast<LControl*>(ProgressWindow()->FindPaneByID(StProgDiolog::kBarPaneID));
        return bar ? bar->GetValue() : -1;
    }
    static std::string Shown()
    {
        Str255 text = {0};
        ProgressWindow()->FindPaneByID(StProgDiolog::kPercentPaneID)->GetDescriptor(text);
        return Text(text);
    }
};

TEST_F(ProgressDialogTest, PercentOfCurrentOutOfTotal)
{
    struct Case {
        SInt32 current;
        UInt32 total;
        bool shown;
        UInt32 percent;
    };
    // Fractions are cut off, so 2 of 3 gives 66, and a current above the total goes past 100. A
    // negative current counts as 0. 50'000'000 times 100 is 5,000,000,000, too much for 32 bits,
    // yet must give 50. In the last case the percentage itself, 214,748,364,700, does not fit and
    // is held at the largest UInt32.
    const Case cases[] = {
        {50, 100, true, 50},       {0, 100, true, 0},     {100, 100, true, 100},   {1, 3, true, 33},
        {2, 3, true, 66},          {50, 200, true, 25},   {300, 200, true, 150},   {5, 0, false, 0},
        {-5, 100, true, 0},        {50'000'000, 100'000'000, true, 50},  // past 32 bits times 100
        {0x7FFFFFFF, 1, true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // No case expects 12345, so a call that answers true without writing the percentage fails.
        UInt32 percent = 12345;
        EXPECT_EQ(StProgDiolog::PercentOf(c.current, c.total, percent), c.shown) << c.current << "/" << c.total;
        if (c.shown) {
            EXPECT_EQ(percent, c.percent) << c.current << "/" << c.total;
        }
    }
}

TEST_F(ProgressDialogTest, BarAndTextFollowTheProgressAndAFullBarStaysHalfASecond)
{
    // Starts as something other than noErr, so the check below shows that the constructor wrote
    // it.
    SInt16 err = 1;
    StProgDiolog dialog(kProgress, &err, 0, nullptr, true);
    ASSERT_EQ(err, noErr);
    ASSERT_NE(ProgressWindow(), nullptr);
    dialog.SetProgress(50, 100);
    EXPECT_EQ(Bar(), 50);
    EXPECT_EQ(Shown(), "50%");
    dialog.SetProgress(1, 3);
    EXPECT_EQ(Bar(), 33);
    EXPECT_EQ(Shown(), "33%");
    Screenshot("toolkit_progress_dialog.png");

    // Taken before the call because the wait happens inside SetProgress.
    const UInt32 start = TickCount();
    dialog.SetProgress(100, 100);
    EXPECT_GE(TickCount() - start, StProgDiolog::kFullBarTicks);
    EXPECT_EQ(Bar(), 100);
    EXPECT_EQ(Shown(), "100%");
}

TEST_F(ProgressDialogTest, TheTextIsRedrawnOnlyWhenItChanges)
{
    StProgDiolog dialog(kProgress, nullptr, 0, nullptr, true);
    LWindow* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    dialog.SetProgress(40, 100);
    LPane* text = window->FindPaneByID(StProgDiolog::kPercentPaneID);
    Rect r{};
    text->CalcPortFrameRect(r);
    // Ink over the text: the same percentage leaves it, another one draws the text again.
    auto inkedAtCentre = [&] {
        int w = 0, h = 0;
        const std::vector<UInt8> rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
        // Three bytes a pixel, at half the height and two pixels in from the right edge.
        const UInt8* p = &rgb[size_t((((r.top + r.bottom) / 2) * w + r.right - 2) * 3)];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    // PaintRect draws into the current port, and r is in that port's coordinates. The ink goes on
    // without the dialog knowing, so it stays until the text is drawn again.
    SetPort(window->GetMacPort());
    PaintRect(&r);
    ASSERT_TRUE(inkedAtCentre());
    dialog.SetProgress(40, 100);
    EXPECT_TRUE(inkedAtCentre()) << "the same text is not drawn again";
    dialog.SetProgress(41, 100);
    EXPECT_EQ(Shown(), "41%");
    EXPECT_FALSE(inkedAtCentre()) << "a new text is drawn at once";
}

TEST_F(ProgressDialogTest, AZeroTotalOrAMissingWindowOrPaneChangesNothing)
{
    {
        // No window 209: another dialog's progress goes nowhere.
        StProgDiolog other(kProgressAbortLayout, nullptr, 0, nullptr, true);
        ASSERT_NE(other.GetWindow(), nullptr);
        other.SetProgress(50, 100);
        other.SetProgress(100, 100);
    }
    StProgDiolog dialog(kProgress, nullptr, 0, nullptr, true);
    dialog.SetProgress(30, 100);
    dialog.SetProgress(70, 0);
    EXPECT_EQ(Bar(), 30);
    EXPECT_EQ(Shown(), "30%");

    // Deleting a pane takes it out of its window, so a pane pointer kept from an earlier
    // SetProgress would now dangle; the next call has to cope with the pane being gone.
    delete ProgressWindow()->FindPaneByID(StProgDiolog::kPercentPaneID);
    dialog.SetProgress(60, 100);
    EXPECT_EQ(Bar(), 60) << "the bar without the text";
    delete ProgressWindow()->FindPaneByID(StProgDiolog::kBarPaneID);
    dialog.SetProgress(80, 100);
    EXPECT_EQ(ProgressWindow()->FindPaneByID(StProgDiolog::kBarPaneID), nullptr);
}

TEST_F(ProgressDialogTest, AHiddenPaneAndATitleOfItsOwn)
{
    StProgDiolog dialog(kProgress, nullptr, 'PCaB', P("Making thumbnails"), false);
    LWindow* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible()) << "shown even when not asked to, once it has its title";
    EXPECT_TRUE(window->IsActive());
    Str255 title = {0};
    window->GetDescriptor(title);
    EXPECT_EQ(Text(title), "Making thumbnails");
    EXPECT_EQ(window->FindPaneByID('PCaB')->GetVisibleState(), triState_Off);

    // Only both together change the window.
    StProgDiolog untitled(kProgressAbortLayout, nullptr, 'lpCl', nullptr, false);
    ASSERT_NE(untitled.GetWindow(), nullptr);
    EXPECT_FALSE(untitled.GetWindow()->IsVisible());
    // A visible pane in a hidden window is latent, not on, so the check is that it is not off.
    EXPECT_NE(untitled.GetWindow()->FindPaneByID('lpCl')->GetVisibleState(), triState_Off);
}

}  // namespace
}  // namespace toolkittests
