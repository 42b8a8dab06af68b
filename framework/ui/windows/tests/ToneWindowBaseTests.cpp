// The tone window base, through the brightness and contrast window and a plain one without the
// optional panes: the lower part shown and hidden once each way, the channel menu of the tone
// mode, closing by hiding until the user interface closes (a refused typed value keeps the
// window), the flag the main window shows the windows again by, where a hidden window goes in
// the commander chain, and the target image's refresh held while the channel changes.
#include "ToneTestSupport.h"

#include "framework/image/CImage.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/ToneMessages.h"
#include "platform/powerplant/LMenuController.h"

namespace tonetests {
namespace {

// Each test makes its window through the fixture, drives it by direct calls, broadcast tone
// messages or simulated mouse and key input, and reads the result back from the panes, the
// commander chain or the tone section's log. Clicks and typing dispatch the waiting events before
// they return, so expectations can follow at once. Layout 1003 has the optional panes, while 903
// stands for a window without them. Points are built vertical first, and clicks take global
// coordinates.
Point Center(const Rect& r) { return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)}; }

class ToneWindowBase : public ToneWindowTest {
protected:
    // Reads the vertical frame position, so two readings of one pane show how far it moved. The
    // pane must exist in the layout.
    static SInt16 Top(LView* inView, PaneIDT inID)
    {
        SPoint32 where{};
        inView->FindPaneByID(inID)->GetFrameLocation(where);
        return SInt16(where.v);
    }
    // Takes the close box from the window's own structure and clicks its middle, so closing runs
    // through the dispatcher as a user's click does, including the confirmation of a field being
    // edited.
    void ClickCloseBox(LWindow* inWindow)
    {
        Rect box{};
        GetWindowBounds(inWindow->GetMacWindow(), kWindowCloseBoxRgn, &box);
        ClickAt(Center(box));
    }
};

TEST_F(ToneWindowBase, TheLowerPartOpensAndClosesOnceEachWay)
{
    auto* window = MakeToneWindow<CBriContWindow>(1003);
    ASSERT_NE(window, nullptr);
    LPane* part = window->FindPaneByID(CToneWindow::kExpandedPart);
    // Laid out open (400 high), made closed.
    EXPECT_FALSE(window->IsViewExpanded());
    EXPECT_EQ(Height(window), 200);
    EXPECT_FALSE(part->IsVisible());
    const SInt16 buttonsClosed = Top(window, CToneWindow::kBelowExpanded);

    // The second pass asks for a state already reached. Growing again would give a height of 600
    // and move the buttons 400 down instead of 200.
    for (int twice = 0; twice < 2; ++twice) {
        window->ExpandView(true);
        EXPECT_TRUE(window->IsViewExpanded());
        EXPECT_EQ(Height(window), 400);
        EXPECT_TRUE(part->IsVisible());
        EXPECT_EQ(Top(window, CToneWindow::kBelowExpanded), buttonsClosed + 200);
    }
    Screenshot("tone_bricont_expanded.png");

    // The control toggles.
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kExpandControl)));
    EXPECT_FALSE(window->IsViewExpanded());
    EXPECT_EQ(Height(window), 200);
    // Already closed by the click, so a second shrink by 200 would leave no height at all.
    window->ExpandView(false);
    EXPECT_EQ(Height(window), 200);
    EXPECT_EQ(Top(window, CToneWindow::kBelowExpanded), buttonsClosed);
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kExpandControl)));
    EXPECT_EQ(Height(window), 400);
}

TEST_F(ToneWindowBase, AWindowWithoutTheOptionalPanesLeavesThemAlone)
{
    auto* window = MakeToneWindow<CBriContWindow>(903);
    ASSERT_NE(window, nullptr);
    const SInt16 height = Height(window);
    window->ExpandView(true);
    // With no lower part to show, a toggle must leave both the state and the height as they were.
    window->OnExpandView(CToneWindow::kToggle);
    EXPECT_FALSE(window->IsViewExpanded());
    EXPECT_EQ(Height(window), height);
    SendToneMessage(tonemsg::kChangeToneMode, 0);
    window->ListenToMessage(CToneWindow::kChannelPopup, nullptr);
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(ToneWindowBase, TheToneModeChoosesTheChannelMenu)
{
    auto* window = MakeToneWindow<CBriContWindow>(1003);
    auto* menu = dynamic_cast<LMenuController*>(window->FindPaneByID(CToneWindow::kChannelPopup));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuID(), CToneWindow::MENU_ColorToneChannel);
    struct Case {
        uintptr_t param;
        ResIDT menu;
    };
    // Only the low byte says colour.
    for (const Case& c : std::initializer_list<Case>{{0, 5000}, {1, 16005}, {0x100, 5000}, {0x101, 16005}}) {
        // 0x100 is not zero, yet its low byte is, so it must give 5000; 0x101 gives 16005. The
        // cases alternate, so each must replace the menu the one before it left.
        SendToneMessage(tonemsg::kChangeToneMode, c.param);
        EXPECT_EQ(menu->GetMenuID(), c.menu) << "param " << c.param;
    }
}

TEST_F(ToneWindowBase, ClosingHidesUntilTheUserInterfaceCloses)
{
    auto* window = MakeToneWindow<CBriContWindow>(1003);
    ClickCloseBox(window);
    // Finding the same object by its ID shows that the window was hidden and not destroyed.
    EXPECT_EQ(LWindow::FindWindowByID(1003), window);
    EXPECT_FALSE(window->IsVisible());

    window->Show();
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kCloseButton)));
    EXPECT_EQ(LWindow::FindWindowByID(1003), window);
    EXPECT_FALSE(window->IsVisible());

    window->Show();
    window->Select();
    DispatchWaiting();
    // The state has to change before the click, because it decides what the close does. Afterwards
    // the window pointer is dangling, so the check goes by ID.
    controller->SetState(kProgramUIClosed);
    ClickCloseBox(window);
    EXPECT_EQ(LWindow::FindWindowByID(1003), nullptr);
}

TEST_F(ToneWindowBase, ATypedValueIsConfirmedByTheCloseBoxAndARefusedOneKeepsTheWindow)
{
    auto* window = MakeToneWindow<CBriContWindow>(1003);
    LPane* field = window->FindPaneByID(CBriContWindow::kBrightnessField);
    ClickAt(CenterOf(field));
    Type("\b\b\b300");
    ClickCloseBox(window);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(RangeAlertsShown(1));
    EXPECT_EQ(FieldText(window, CBriContWindow::kBrightnessField), "0");
    // The stored value is the field's number plus 128: the field's 0 is 128, and the -20 typed
    // below becomes 108.
    EXPECT_EQ(window->GetBrightness(CToneWindow::kMaster), 128u);

    ClickAt(CenterOf(field));
    Type("\b\b\b-20");
    ClickCloseBox(window);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(window->GetBrightness(CToneWindow::kMaster), 108u);
    // The count runs over the whole test, so one still means that the accepted value raised no
    // alert.
    EXPECT_TRUE(RangeAlertsShown(1));
}

TEST_F(ToneWindowBase, TheMainWindowsShowAgainFlagSurvivesItsHidesButNotTheUsersClose)
{
    auto* window = MakeToneWindow<CBriContWindow>(1003);
    window->SetLatentVisible(true);
    SendToneMessage(tonemsg::kHideToneWindows);  // the main window hides the tone windows
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(window->GetLatentVisible());
    window->Show();
    EXPECT_FALSE(window->GetLatentVisible()) << "shown again: nothing latent";

    window->Select();
    DispatchWaiting();
    // Showing the window cleared the flag, so it is set again before each kind of close.
    window->SetLatentVisible(true);
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kCloseButton)));
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->GetLatentVisible());

    window->Show();
    window->Select();
    DispatchWaiting();
    window->SetLatentVisible(true);
    ClickCloseBox(window);
    EXPECT_FALSE(window->GetLatentVisible());
}

TEST_F(ToneWindowBase, AHiddenWindowGoesBelowTheMainWindowsFirstSubCommander)
{
    auto* window = MakeToneWindow<CBriContWindow>(1003);
    EXPECT_EQ(window->GetSuperCommander(), mainUI);
    // The sub-commander list counts from one, so this is the first entry.
    LCommander* first = mainUI->GetSubCommanders()[1];
    // The window is itself below the main window; were it the first entry, it could not be moved
    // below that entry.
    ASSERT_NE(first, window);
    window->Hide();
    EXPECT_EQ(window->GetSuperCommander(), first);
}

TEST_F(ToneWindowBase, AChannelChangeHoldsTheTargetImagesRefreshWhileItRecomputes)
{
    CImage* image = MakeTarget();
    auto* window = MakeToneWindow<CBriContWindow>(1003);
    // Drops whatever making the window logged, so the count below covers the channel change alone.
    ToneSection().Clear();
    // Queued before the click, which opens the menu and takes the choice. Items count from one and
    // channels from zero, so item 3 is channel 2.
    uitest::QueueMenuChoice(CToneWindow::MENU_ColorToneChannel, 3);  // green
    ClickAt(CenterOf(window->FindPaneByID(CToneWindow::kChannelPopup)));
    EXPECT_EQ(window->GetCurrentChannel(), 2);
    ASSERT_EQ(ToneSection().recomputations.size(), 1u) << "the current channel's rebuild asks once";
    // The hold is the one noted during the recomputation; the lock reading zero afterwards shows
    // that it was released.
    EXPECT_GT(ToneSection().recomputations[0].targetRefreshHold, 0);
    EXPECT_EQ(image->RefreshLock().Get(), 0);
}

}  // namespace
}  // namespace tonetests
