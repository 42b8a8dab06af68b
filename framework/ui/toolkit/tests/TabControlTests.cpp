// The tab control: tabs from the tab list, the maximum adding and removing tabs, one broadcast
// per click, selection by value, renaming through the tab-info tag, the strip and content
// geometry of both forms, identifiers, and screenshots of every state.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CLVTabsButton.h"

using namespace toolkittests;

namespace {

// Fixture for tests that drive two tab controls in window 703: 'Tabs', whose tabs lie side by
// side, and 'Thmb', whose strip runs down the right edge. For each it keeps the outer control and
// the imp reached through its sub-pane. Tests act on one side and check the other: a click on an
// imp's tab must show up in the control's value, and a title set through the control must show up
// in the imp's tabs. Each test starts with a fresh window, so tabs added, renamed or removed in
// one don't reach the next.
class TabControls : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    CLVTabsControl* tabs = nullptr;
    CLVTabsControlImp* imp = nullptr;
    CLVTabsControl* thumbs = nullptr;
    CLVTabsControlImp* vertical = nullptr;
    // The base goes first because it registers the pane classes and opens the layouts that window
    // 703 is built from. Both controls are checked before their sub-panes are followed, as a null
    // one would crash there.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = MakeWindow(703);
        ASSERT_NE(window, nullptr);
        tabs = dynamic_cast<CLVTabsControl*>(window->FindPaneByID('Tabs'));
        thumbs = dynamic_cast<CLVTabsControl*>(window->FindPaneByID('Thmb'));
        ASSERT_TRUE(tabs && thumbs);
        imp = dynamic_cast<CLVTabsControlImp*>(tabs->GetControlSubPane()->GetControlImp());
        vertical = dynamic_cast<CLVTabsControlImp*>(thumbs->GetControlSubPane()->GetControlImp());
        ASSERT_TRUE(imp && vertical);
    }
    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    std::string TitleOf(CLVTabsControlImp* control, SInt32 i)
    {
        Str255 title{};
        EXPECT_TRUE(control->FindTabTitleByIndex(title, i));
        return Text(title);
    }
};

TEST_F(TabControls, TabsComeFromTheTabListWithTheFirstSelected)
{
    EXPECT_EQ(imp->GetTabButtonCount(), 3);
    EXPECT_EQ(TitleOf(imp, 2), "Output");
    EXPECT_EQ(tabs->GetValue(), 1);
    EXPECT_EQ(tabs->GetMaxValue(), 3);
    EXPECT_EQ(imp->GetCurrentTabIndex(), 1);
    EXPECT_EQ(imp->GetTabIndex(P("Correction")), 3);
    // Tab indexes start at 1, which leaves 0 free to mean that no tab has this title.
    EXPECT_EQ(imp->GetTabIndex(P("Nothing")), 0);
    EXPECT_EQ(imp->GetTabButtonByIndex(1)->GetPaneID(), PaneIDT('tb1 '));
    // The number follows 'tb', and a single digit is padded with a space to fill the four
    // characters: 1 gives 'tb1 ', 10 gives 'tb10'.
    EXPECT_EQ(CLVTabsControlImp::TabButtonIDFor(10), PaneIDT('tb10'));
    // Laid end to end.
    Rect first{}, second{};
    imp->GetTabButtonByIndex(1)->CalcLocalFrameRect(first);
    imp->GetTabButtonByIndex(2)->CalcLocalFrameRect(second);
    // A Rect's right edge is exclusive, so equal edges mean neither a gap nor an overlap.
    EXPECT_EQ(first.right, second.left);
    EXPECT_EQ(first.bottom - first.top, 20);
}

TEST_F(TabControls, ClickingATabSelectsItWithOneBroadcast)
{
    Recorder heard;
    tabs->AddListener(&heard);
    CLVTabsButton* first = imp->GetTabButtonByIndex(1);
    // A second recorder on the tab being turned off, since its own messages would not show in the
    // count of 'TabV'.
    Recorder firstHeard;
    first->AddListener(&firstHeard);
    ClickAt(CenterOf(imp->GetTabButtonByIndex(2)));
    EXPECT_EQ(tabs->GetValue(), 2);
    EXPECT_EQ(heard.Count('TabV'), 1u);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_TRUE(firstHeard.heard.empty());  // turned off quietly
    EXPECT_TRUE(imp->GetTabButtonByIndex(2)->IsSelected());
}

TEST_F(TabControls, TheValueSelectsQuietlyAndOutOfRangeValuesDoNothing)
{
    Recorder heard;
    CLVTabsButton* second = imp->GetTabButtonByIndex(2);
    second->AddListener(&heard);
    imp->SetValue(1);  // the current one
    EXPECT_EQ(imp->GetCurrentTabIndex(), 1);
    imp->SetValue(2);
    EXPECT_EQ(imp->GetCurrentTabIndex(), 2);
    EXPECT_TRUE(heard.heard.empty());
    // With three tabs, 9 neither clears the selection nor clamps it to 3.
    imp->SetValue(9);
    EXPECT_EQ(imp->GetCurrentTabIndex(), 2);
}

TEST_F(TabControls, TheMaximumAddsAndRemovesTabs)
{
    // Emptied first, so that the three new tabs come from the maximum alone: they have no titles
    // and none is selected.
    imp->DeleteAllTabButtons();
    EXPECT_EQ(imp->GetTabButtonCount(), 0);
    imp->SetMaxValue(3);
    EXPECT_EQ(imp->GetTabButtonCount(), 3);
    EXPECT_EQ(imp->GetSelectedTabButton(), nullptr);
    EXPECT_EQ(TitleOf(imp, 3), "");
    Rect a{}, b{};
    imp->GetTabButtonByIndex(2)->CalcLocalFrameRect(a);
    imp->GetTabButtonByIndex(3)->CalcLocalFrameRect(b);
    EXPECT_EQ(a.right, b.left);
    imp->SetMaxValue(1);
    EXPECT_EQ(imp->GetTabButtonCount(), 1);
}

TEST_F(TabControls, RemovingTheSelectedLastTabSelectsTheNewLast)
{
    imp->SetSelectedTabButtonByIndex(3, false);
    imp->RemoveTabButtonAt(3);
    EXPECT_EQ(imp->GetTabButtonCount(), 2);
    // Index 3 no longer exists, so the selection falls back to 2.
    EXPECT_EQ(imp->GetCurrentTabIndex(), 2);
    imp->RemoveTabButtonAt(7);  // no such tab
    EXPECT_EQ(imp->GetTabButtonCount(), 2);
}

TEST_F(TabControls, InsertingATabPushesTheOthersAlong)
{
    Rect before{};
    imp->GetTabButtonByIndex(2)->CalcLocalFrameRect(before);
    imp->InsertTabButtonAt(P("Preview"), 0, 2);
    EXPECT_EQ(imp->GetTabButtonCount(), 4);
    EXPECT_EQ(TitleOf(imp, 2), "Preview");
    EXPECT_EQ(TitleOf(imp, 3), "Output");
    Rect inserted{}, moved{};
    imp->GetTabButtonByIndex(2)->CalcLocalFrameRect(inserted);
    imp->GetTabButtonByIndex(3)->CalcLocalFrameRect(moved);
    // The new tab takes over the left edge tab 2 had, and "Output" becomes tab 3, starting where
    // the new one ends.
    EXPECT_EQ(inserted.left, before.left);
    EXPECT_EQ(moved.left, inserted.right);
    imp->InsertTabButtonAt(P("Last"), 0, 99);  // beyond the end: appended
    EXPECT_EQ(TitleOf(imp, 5), "Last");
}

TEST_F(TabControls, RenamingATabMovesTheLaterOnesByTheWidthDifference)
{
    Rect second{};
    imp->GetTabButtonByIndex(2)->CalcLocalFrameRect(second);
    // The margins are in both widths and cancel out, leaving just the growth of the text. False
    // asks for the width without an icon.
    const SInt32 grow = imp->CalcTabButtonWidth(P("Input and Source"), false) - imp->CalcTabButtonWidth(P("Input"), false);
    tabs->SetTabTitle(1, P("Input and Source"), 0);
    Rect after{};
    imp->GetTabButtonByIndex(2)->CalcLocalFrameRect(after);
    EXPECT_EQ(after.left - second.left, grow);
    EXPECT_EQ(TitleOf(imp, 1), "Input and Source");
    tabs->SetTabTitle(1, P("Input and Source"), 0);  // the same title: nothing moves
    // Reuses second for the position after the repeated call, to compare with the one after the
    // first rename.
    imp->GetTabButtonByIndex(2)->CalcLocalFrameRect(second);
    EXPECT_EQ(second.left, after.left);

    ControlTabInfoRec info{};
    tabs->GetDataTag(1, kControlTabInfoTag, sizeof info, &info);
    EXPECT_EQ(Text(info.name), "Input and Source");
    char small[8];
    // The part exists but 8 bytes can't hold the record, so the size is what is refused. The next
    // call has the right size and a part that doesn't exist, which gives the other error.
    EXPECT_EQ(ppobCodeOf([&] { tabs->GetDataTag(1, kControlTabInfoTag, sizeof small, small); }), errDataSizeMismatch);
    EXPECT_EQ(ppobCodeOf([&] { tabs->GetDataTag(9, kControlTabInfoTag, sizeof info, &info); }), errInvalidPartCode);
}

TEST_F(TabControls, EnablingATabByTag)
{
    tabs->SetTabEnabled(2, false);
    EXPECT_FALSE(imp->GetTabButtonByIndex(2)->IsEnabled());
    // Starts as true, so the check fails if the call writes nothing.
    Boolean enabled = true;
    tabs->GetDataTag(2, kControlTabEnabledFlagTag, sizeof enabled, &enabled);
    EXPECT_FALSE(enabled);
    // Unlike reading a tag of part 9, which throws, this must return quietly; an exception would
    // fail the test.
    tabs->SetTabEnabled(9, false);  // no such tab: nothing
}

TEST_F(TabControls, StripAndContentGeometryOfBothForms)
{
    Rect frame{}, content{};
    tabs->GetControlSubPane()->CalcLocalFrameRect(frame);
    tabs->CalcContentRect(content);
    // The 20 is the height of a tab. A control 200 high would have its content from 26 down to
    // 192.
    EXPECT_EQ(content.top - frame.top, 20 + 6);
    EXPECT_EQ(frame.bottom - content.bottom, 2 + 6);
    EXPECT_EQ(frame.right - content.right, 2);

    SDimension16 strip{}, control{};
    vertical->GetTabButtonView()->GetFrameSize(strip);
    thumbs->GetFrameSize(control);
    EXPECT_EQ(strip.width, 22);
    EXPECT_EQ(strip.height, control.height - 20);
    // Compared in port coordinates, which the strip and the control share as panes of one window.
    Rect stripFrame{}, thumbsFrame{};
    vertical->GetTabButtonView()->CalcPortFrameRect(stripFrame);
    thumbs->CalcPortFrameRect(thumbsFrame);
    EXPECT_EQ(stripFrame.right, thumbsFrame.right);  // at the right edge
    EXPECT_EQ(vertical->GetTabButtonCount(), 4);
}

// The looks are not compared with anything here: the test only fails if a picture can't be
// written, so the images have to be looked at.
TEST_F(TabControls, EveryStateIsDrawn)
{
    ClickAt(CenterOf(imp->GetTabButtonByIndex(2)));
    ClickAt(CenterOf(vertical->GetTabButtonByIndex(3)));
    tabs->SetTabEnabled(3, false);
    window->Draw(nullptr);
    Screenshot("toolkit_tabs.png");
    // A press held on a tab: its pushed look.
    imp->GetTabButtonByIndex(1)->SetPushedState(true);
    Screenshot("toolkit_tabs_pushed.png");
    // Released before the next picture, which should show the inactive look alone.
    imp->GetTabButtonByIndex(1)->SetPushedState(false);
    // Inactive: a modal window in front dims the whole control.
    window->Deactivate();
    window->Draw(nullptr);
    Screenshot("toolkit_tabs_inactive.png");
    window->Activate();
}

}  // namespace
