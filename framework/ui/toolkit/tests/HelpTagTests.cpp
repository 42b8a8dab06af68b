// Help tags: the one-second wait, the view's tip for a pane inside it, disabled and undescribed
// panes, clicks and other windows hiding the tag, and a window changing its texts.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/CLVAttachmentOffer.h"
#include "platform/core/MacTime.h"
#include "platform/ui/HelpTags.h"

namespace toolkittests {
namespace {

// The tests put the mouse over panes of a real window, feed null events to the controller's
// attachments and read from hmtest which tags were shown. A showing takes a fixed order: Tag()
// attaches the table, RestOn() moves the mouse and runs the idle that starts the wait, WaitOut()
// lets the delay pass, and one more Idle() puts the tag up. The hmtest record outlasts a test, so
// the fixture resets it before and after. A row names a pane, a string list and an index in that
// list; a handler may rewrite the last two.
const SBalloonTip kTips[] = {
    {'Scan', 705, 1},
    {'Size', 705, 2},
    {'Gone', 705, 3},
    {'None', 705, 3},  // no such pane in the window
};

class HelpTagTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    // Null until Tag() runs, so a test that stops in SetUp leaves TearDown with a null balloon to
    // close.
    CBalloon* balloon = nullptr;

    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The tests count entries in Shown() from zero, so tags recorded by an earlier test have
        // to go first.
        hmtest::Reset();
        window = MakeWindow(705);
        ASSERT_NE(window, nullptr);
        // An inactive window shows no tags, so without this the waiting tests would see nothing.
        window->Activate();
    }
    void TearDown() override
    {
        CloseBalloonHelp(balloon);
        ToolkitTest::TearDown();
        hmtest::Reset();
    }
    // The count 4 is the number of rows in kTips and is written by hand: a new row needs it
    // raised. With a null handler the texts come from the table alone.
    void Tag(CBalloonHandler* handler = nullptr) { balloon = SetBalloonHelp(window, kTips, 4, handler); }

    // One idle null event, offered to the controller's attachments as its idle task does.
    void Idle()
    {
        EventRecord e{};
        e.what = nullEvent;
        e.when = TickCount();
        // The event goes to the controller's attachments, not the window's; a tag appears only
        // because the balloon hears of idles there.
        OfferToEveryAttachment(&controller, msg_Event, &e);
    }
    void RestOn(LPane* pane)
    {
        events_test::SetMouseLocation(CenterOf(pane));
        Idle();
    }
    // Two ticks more than the delay, so the next idle falls clearly past the limit and not on it.
    void WaitOut() { Delay(CBalloon::kDelayTicks + 2, nullptr); }
    LPane* Pane(PaneIDT id) { return window->FindPaneByID(id); }
    // Rect has no equality operator; a vector of the four edges can be compared and is printed
    // when a check fails.
    static std::vector<int> Edges(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
    // The frame comes in port coordinates, while a tag's hot rectangle is global, so both corners
    // are converted as points and put together again in top, left, bottom, right order.
    static Rect GlobalFrame(LPane* pane)
    {
        Rect r{};
        pane->CalcPortFrameRect(r);
        Point tl{r.top, r.left}, br{r.bottom, r.right};
        pane->PortToGlobalPoint(tl);
        pane->PortToGlobalPoint(br);
        return Rect{tl.v, tl.h, br.v, br.h};
    }
};

TEST_F(HelpTagTest, ShowsOnlyAfterTheMouseRestsASecondOverTheButtonsGlobalFrame)
{
    Tag();
    RestOn(Pane('Scan'));
    // A tick is a sixtieth of a second, so 20 ticks are a third of the wait and the next idle must
    // show nothing.
    Delay(20, nullptr);
    Idle();
    EXPECT_TRUE(hmtest::Shown().empty()) << "before the second is out";
    RestOn(Pane('Bare'));  // off the described panes: the wait is forgotten
    RestOn(Pane('Scan'));
    Delay(30, nullptr);
    Idle();
    EXPECT_TRUE(hmtest::Shown().empty()) << "the wait started again";

    WaitOut();
    Idle();
    ASSERT_EQ(hmtest::Shown().size(), 1u);
    const hmtest::Tag tag = hmtest::Shown()[0];
    EXPECT_EQ(tag.minimum, "Starts the scan.");
    // The short and the expanded text are the same, so expanding the tag brings up nothing new.
    EXPECT_EQ(tag.maximum, "Starts the scan.");
    EXPECT_EQ(tag.side, kHMDefaultSide);
    const Rect frame = GlobalFrame(Pane('Scan'));
    EXPECT_EQ(Edges(tag.hotRect), Edges(frame));
    EXPECT_TRUE(hmtest::TagVisible());
    EXPECT_EQ(balloon->ShownPaneID(), PaneIDT('Scan'));

    Idle();  // staying on the pane shows it once
    EXPECT_EQ(hmtest::Shown().size(), 1u);
    EXPECT_TRUE(HMAreHelpTagsDisplayed()) << "hiding keeps the user's setting";
}

TEST_F(HelpTagTest, AClickOrActivationHidesTheTag)
{
    Tag();
    RestOn(Pane('Scan'));
    WaitOut();
    Idle();
    ASSERT_TRUE(hmtest::TagVisible());
    EventRecord down{};
    down.what = mouseDown;
    // The click lands on the described pane itself, so it is the click that hides the tag and not
    // the mouse leaving the pane.
    down.where = CenterOf(Pane('Scan'));
    OfferToEveryAttachment(&controller, msg_Event, &down);
    EXPECT_FALSE(hmtest::TagVisible());
    // ShownPaneID() is -1 while no tag is up.
    EXPECT_EQ(balloon->ShownPaneID(), -1);
}

TEST_F(HelpTagTest, APaneInsideADescribedViewShowsTheViewsTextAndFrame)
{
    Tag();
    // 'Capt' has no row in kTips. The text and frame expected below are those of 'Size', so the
    // search has to go from the pane under the mouse out to a view that has a tip.
    RestOn(Pane('Capt'));
    WaitOut();
    Idle();
    ASSERT_EQ(hmtest::Shown().size(), 1u);
    EXPECT_EQ(hmtest::Shown()[0].minimum, "The output size.");
    EXPECT_EQ(Edges(hmtest::Shown()[0].hotRect), Edges(GlobalFrame(Pane('Size'))));
}

TEST_F(HelpTagTest, DisabledUndescribedAndMissingPanesNeverShow)
{
    Tag();
    // 'Gone' has a row but must stay silent, and 'Bare' has no row at all. The row for 'None' is
    // in the table during every Tag() call, so attaching must accept an ID that finds no pane.
    for (PaneIDT id : {PaneIDT('Gone'), PaneIDT('Bare')}) {
        RestOn(Pane(id));
        WaitOut();
        Idle();
        EXPECT_TRUE(hmtest::Shown().empty());
    }
}

TEST_F(HelpTagTest, NothingShowsWhileTagsAreOffOrTheWindowIsInactive)
{
    Tag();
    HMSetHelpTagsDisplayed(false);
    RestOn(Pane('Scan'));
    WaitOut();
    Idle();
    EXPECT_TRUE(hmtest::Shown().empty());
    EXPECT_FALSE(HMAreHelpTagsDisplayed());

    // Tags are on again, which leaves the inactive window as the only reason for the second half
    // to show nothing.
    HMSetHelpTagsDisplayed(true);
    window->Deactivate();
    RestOn(Pane('Scan'));
    WaitOut();
    Idle();
    EXPECT_TRUE(hmtest::Shown().empty());
}

TEST_F(HelpTagTest, TheContentOfAnotherWindowHidesTheTag)
{
    Tag();
    RestOn(Pane('Scan'));
    WaitOut();
    Idle();
    ASSERT_TRUE(hmtest::TagVisible());
    LWindow* other = LWindow::CreateWindow(700, &controller);  // regular, not tagged
    ASSERT_NE(other, nullptr);
    other->Show();
    // Keeps the tagged window active after the other one is shown, so the tag must go because of
    // where the mouse is and not through a deactivation.
    window->Activate();
    Rect frame{};
    other->CalcPortFrameRect(frame);
    Point inside{SInt16(frame.top + 40), SInt16(frame.left + 40)};
    other->PortToGlobalPoint(inside);
    events_test::SetMouseLocation(inside);
    // No WaitOut() here: hiding happens on the first idle after the move, only showing has to
    // wait.
    Idle();
    EXPECT_FALSE(hmtest::TagVisible());
    EXPECT_EQ(balloon->ShownPaneID(), -1);
}

// Gives the scan button the view's text; a withdrawn text stays withdrawn until shown again.
class StateTexts : public CBalloonHandler {
public:
    bool withdraw = false;
    std::vector<PaneIDT> asked;
    // False goes with a tip rewritten here, true leaves ioTip as the table gave it. Being asked
    // for a text also ends a withdrawal, which lets the tag return after the next wait.
    bool GetBalloonStrByPaneID(SBalloonTip* ioTip, LPane* inPane) override
    {
        asked.push_back(inPane->GetPaneID());
        withdraw = false;
        if (ioTip->paneID != 'Scan')
            return true;
        ioTip->strID = 705;
        ioTip->strIndex = 2;
        return false;
    }
    // Consulted while a tag is up: false takes the tag down without any move of the mouse.
    bool GetBalloonConfirmStrByPaneID(SBalloonTip*) override { return !withdraw; }
};

TEST_F(HelpTagTest, AHandlerReplacesAndWithdrawsTexts)
{
    StateTexts texts;
    Tag(&texts);
    RestOn(Pane('Scan'));
    WaitOut();
    Idle();
    ASSERT_EQ(hmtest::Shown().size(), 1u);
    EXPECT_EQ(hmtest::Shown()[0].minimum, "The output size.");
    // Two idles have run on the pane by now but the handler was asked once, so the text is fetched
    // for a showing and not on every idle.
    EXPECT_EQ(texts.asked, std::vector<PaneIDT>{'Scan'});

    texts.withdraw = true;
    Idle();  // withdrawn: the second starts again
    EXPECT_EQ(hmtest::Shown().size(), 1u);
    WaitOut();
    Idle();
    EXPECT_EQ(hmtest::Shown().size(), 2u);
}

// TearDown in the fixture relies on this when no balloon was made.
TEST(HelpTagTable, CloseBalloonHelpOfNullDoesNothing) { CloseBalloonHelp(nullptr); }

}  // namespace
}  // namespace toolkittests
