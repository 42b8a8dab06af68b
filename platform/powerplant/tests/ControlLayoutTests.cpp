// A window of the common controls reanimated from its compiled layout: every control comes
// back with its data, draws (written out as a PNG), and scripted clicks and keys reach a
// listener linked by the layout's RidL. Damaged control data fails with an exception.
#include "ControlTestSupport.h"

#include "platform/powerplant/LBevelButton.h"
#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LEditText.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LLittleArrows.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LProgressBar.h"
#include "platform/powerplant/LPushButton.h"
#include "platform/powerplant/LRadioButton.h"
#include "platform/powerplant/LRadioGroup.h"
#include "platform/powerplant/LScrollBar.h"
#include "platform/powerplant/LSeparatorLine.h"
#include "platform/powerplant/LSlider.h"
#include "platform/powerplant/LTabGroup.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/powerplant/UReanimator.h"

using namespace controltests;
using ppobtests::CodeOf;

namespace {

// Rebuilds windows from compiled layout resources and drives them with posted events. The fixture
// opens the layout file and registers classes the layouts name, while the menu, tab list and text
// traits come from the resource file that the base fixture builds. The first test checks the
// values the controls read, then links a Recorder and compares what it heard after each input. Its
// steps build on one another: message counts and values carry over, so adding or moving a click
// changes later expectations. The second test feeds in broken layouts and checks that failing
// leaves no window or default view behind.
class ControlLayouts : public ControlTest {
protected:
    // -1 means no open file, so TearDown closes nothing when opening failed or SetUp stopped
    // earlier.
    SInt16 layouts = -1;
    void SetUp() override
    {
        ControlTest::SetUp();
        // The reanimator makes objects by looking up class IDs in the class table, so registration
        // has to come before CreateWindow.
        RegisterClass_(LWindow);
        RegisterClass_(LCaption);
        RegisterClass_(LRadioGroup);
        RegisterClass_(LTabGroup);
        layouts = OpenResourceFileAtPath(CONTROL_LAYOUTS, fsRdPerm);
        ASSERT_NE(layouts, -1);
    }
    void TearDown() override
    {
        if (layouts != -1)
            CloseResFile(layouts);
        ControlTest::TearDown();
        // Comes last, after the base has deleted its window.
        URegistrar::DisposeClassTable();
    }
};

// Yields null both for a missing pane and for one of another class. The failure is not fatal, so
// one run can report several bad panes; callers must stop before using the pointer. The message
// unpacks the ID from its high byte down, so 'Capt' prints as "pane Capt".
template <class T> T* Find(LView* view, PaneIDT id)
{
    auto* p = dynamic_cast<T*>(view->FindPaneByID(id));
    EXPECT_NE(p, nullptr) << "pane " << std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
    return p;
}

TEST_F(ControlLayouts, AWindowOfCommonControlsComesBackDrawsAndTalksThroughItsLinks)
{
    LWindow* w = LWindow::CreateWindow(500, &top);
    ASSERT_NE(w, nullptr);
    auto* caption = Find<LCaption>(w, 'Capt');
    auto* field = Find<LEditText>(w, 'aRes');
    auto* arrows = Find<LLittleArrows>(w, 'arSc');
    auto* popup = Find<LPopupButton>(w, 'Size');
    auto* box = Find<LCheckBox>(w, 'Dscr');
    auto* reflective = Find<LRadioButton>(w, 'Rfl ');
    auto* film = Find<LRadioButton>(w, 'Film');
    auto* bevel = Find<LBevelButton>(w, 'Bevl');
    auto* slider = Find<LSlider>(w, 'Sldr');
    auto* progress = Find<LProgressBar>(w, 'Prog');
    auto* tabs = Find<LTabsControl>(w, 'Tabs');
    auto* bar = Find<LScrollBar>(w, 'vScr');
    auto* ok = Find<LPushButton>(w, 'OKbt');
    Find<LSeparatorLine>(w, 'Sepa');
    // Stops here if a Find above failed; the pointers are used unchecked from here on.
    ASSERT_FALSE(HasFailure());

    // The data each control read.
    Str255 text;
    caption->GetDescriptor(text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Resolution:");
    EXPECT_EQ(caption->GetTextTraitsID(), 130);
    EXPECT_EQ(field->GetValue(), 300);
    EXPECT_EQ(field->GetMaxChars(), 5);
    EXPECT_EQ(field->GetKeyFilter(), &UKeyFilters::IntegerField);
    // The chain is field, tab group, window. The Tab keys typed later depend on it, because the
    // group is what moves the target between the fields.
    auto* tabGroup = dynamic_cast<LTabGroup*>(field->GetSuperCommander());
    ASSERT_NE(tabGroup, nullptr);
    EXPECT_EQ(tabGroup->GetSuperCommander(), w);
    auto* scale = Find<LEditText>(w, 'aScl');
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(arrows->GetValue(), 100);
    EXPECT_EQ(popup->GetValue(), 2);
    // The pane and the Control Manager control behind it each report a value; the two must agree.
    EXPECT_EQ(GetControl32BitValue(MacControlOf(popup)), 2);
    EXPECT_EQ(popup->GetMaxValue(), 3);
    EXPECT_EQ(reflective->GetValue(), 1);
    EXPECT_EQ(bevel->GetBehavior(), kControlBehaviorToggles);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(progress->GetValue(), 40);
    EXPECT_EQ(tabs->GetMaxValue(), 3);
    EXPECT_EQ(tabs->GetValue(), 1);
    EXPECT_EQ(bar->GetValue(), 10);
    EXPECT_TRUE(ok->IsDefaultButton());

    w->Refresh();
    // Refresh only marks the window as needing an update. The drawing happens when the update
    // event is dispatched, so this must come before the picture is written.
    DispatchWaiting();
    const std::string path = panetests::BuildPath("pp_controls_window.png");
    ASSERT_EQ(uitest::WriteScreenPNG(path), noErr);

    // Scripted input reaches the listener the RidL links.
    Recorder r;
    // Recorder reads a message's parameter as an SInt32 unless the message is in this list. These
    // two are added so that their parameters are not read as numbers; their recorded value stays
    // 0.
    r.pointerMessages.insert(r.pointerMessages.end(), {'aRes', msg_ScrollAction});
    // Linked only now, so nothing sent while the window was made and first drawn enters the counts
    // below.
    UReanimator::LinkListenerToControls(&r, w, 500);

    ClickAt(CenterOf(ok));
    EXPECT_EQ(r.Of('OKbt').size(), 1u);
    ClickAt(CenterOf(box));
    ASSERT_EQ(r.Of('Dscr').size(), 1u);
    EXPECT_EQ(r.Of('Dscr')[0].value, 1);
    // One click gives two messages: Film turns on, and the group turns the other button off, which
    // reports 0.
    ClickAt(CenterOf(film));
    EXPECT_EQ(film->GetValue(), 1);
    EXPECT_EQ(reflective->GetValue(), 0);
    ASSERT_EQ(r.Of('Film').size(), 1u);
    ASSERT_EQ(r.Of('Rfl ').size(), 1u);
    EXPECT_EQ(r.Of('Rfl ')[0].value, 0);
    ClickAt(CenterOf(bevel));
    EXPECT_EQ(bevel->GetValue(), 1);
    EXPECT_EQ(r.Of('Bevl').size(), 1u);
    // Queued before the click because the menu is tracked while the click is being handled. Item 3
    // moves the value from 2 to 3.
    uitest::QueueMenuChoice(400, 3);
    ClickAt(CenterOf(popup));
    ASSERT_EQ(r.Of('Size').size(), 1u);
    EXPECT_EQ(r.Of('Size')[0].value, 3);
    // A point 20 down the pane lands on the arrow that steps down: 100 becomes 99.
    ClickAt(GlobalOf(arrows, 6, 20));
    ASSERT_EQ(r.Of('arSc').size(), 1u);
    EXPECT_EQ(r.Of('arSc')[0].value, 99);
    // Dragging 100 pixels right takes the value from 50 to 100. Only the last message is compared,
    // as tracking may send several on the way.
    DragFromTo(GlobalOf(slider, 108, 10), GlobalOf(slider, 208, 10), 2);
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(r.Of('Sldr').back().value, 100);
    ClickAt(GlobalOf(bar, 8, 165));
    EXPECT_EQ(r.Of(msg_ScrollAction).size(), 1u);

    ClickAt(CenterOf(field));
    EXPECT_TRUE(field->IsTarget());
    field->SelectAll();
    // The selection makes the typing replace 300. The integer filter drops the x, leaving 720, and
    // the three accepted characters account for the three 'aRes' messages.
    Type("72x0");
    EXPECT_EQ(field->GetValue(), 720);
    EXPECT_EQ(r.Of('aRes').size(), 3u);
    Type("\t");  // the tab group moves the target on
    EXPECT_TRUE(scale->IsTarget());
    scale->SelectAll();
    Type("55\t");
    EXPECT_EQ(scale->GetValue(), 55);
    EXPECT_TRUE(field->IsTarget());  // round from the last field

    // The tabs: a click on the third tab.
    for (SInt16 h = 10; h < 400; h += 4) {
        // Where a tab lies depends on the width of its title, so the clicks sweep right in steps
        // of 4 pixels until the third tab is chosen.
        ClickAt(GlobalOf(tabs, h, 8));
        if (tabs->GetValue() == 3)
            break;
    }
    EXPECT_EQ(tabs->GetValue(), 3);
    EXPECT_EQ(r.Of('Tabs').back().value, 3);
    // The control starts on tab 1 and the sweep never goes back to it, so a 1 here would mean that
    // a click on the current tab was broadcast.
    for (const Heard& h : r.Of('Tabs'))
        EXPECT_NE(h.value, 1);  // each broadcast is a change

    w->Refresh();
    DispatchWaiting();
    ASSERT_EQ(uitest::WriteScreenPNG(panetests::BuildPath("pp_controls_window_after.png")), noErr);
    delete w;
}

TEST_F(ControlLayouts, DamagedControlDataFailsWithAnException)
{
    EXPECT_EQ(CodeOf([&] { LWindow::CreateWindow(510, &top); }), readErr);
    // For this layout any error code will do; the other two must report readErr.
    EXPECT_NE(CodeOf([&] { LWindow::CreateWindow(511, &top); }), 0);
    EXPECT_EQ(CodeOf([&] { LWindow::CreateWindow(512, &top); }), readErr);
    // Nothing made is left behind: only the fixture's window is open.
    int windows = 0;
    for (WindowRef mac = GetWindowList(); mac; mac = GetNextWindow(mac))
        ++windows;
    EXPECT_EQ(windows, 1);
    // New panes can be placed in the default view, so one left set after a failed build would
    // point at a destroyed view.
    EXPECT_EQ(LPane::GetDefaultView(), nullptr);
}

}  // namespace
