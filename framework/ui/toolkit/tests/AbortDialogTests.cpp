// The abort dialogs of long operations: one event a poll, the cancel control clicked by Escape,
// Command-period (and Return and Enter when asked), other keys going their usual way, and a
// window that is missing, or closed under the dialog, leaving the keys to abort on their own.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/ShowDlog.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/LWindow.h"

namespace toolkittests {
namespace {

constexpr SInt16 kAbortLayout = 708;
constexpr SInt16 kNoSuchLayout = 7999;
constexpr PaneIDT kCancel = 'lpCl';

class AbortDialogTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The layout reader builds objects by class id, so the classes must be registered before
        // any dialog is opened.
        RegisterClass_(LWindow);
        RegisterClass_(LDialogBox);
    }
    // The port current before a dialog, to see it restored.
    GrafPtr CurrentPort()
    {
        GrafPtr port = nullptr;
        GetPort(&port);
        return port;
    }
    static void PostKey(UInt8 c, UInt32 modifiers = 0) { uitest::PressKey(c, uitest::KeyCodeFor(c), modifiers); }
    // Polls until the queue is empty, as an operation polls between its steps.
    static bool PollAll(CAbortDialog& dialog)
    {
        bool aborted = false;
        // A poll takes one event, so eight cover a key and the few window events around it. Only
        // the last answer is returned, which works because an abort, once seen, stays set.
        for (int i = 0; i < 8; ++i)
            aborted = dialog.IsAbort();
        return aborted;
    }
};

TEST_F(AbortDialogTest, ShowDlogOpensTheWindowForTheBlockAndRestoresThePort)
{
    const GrafPtr before = CurrentPort();
    {
        // Starts as an error so that noErr below proves the constructor wrote it.
        SInt16 err = 1;
        ShowDlog dialog(kAbortLayout, &err, true);
        EXPECT_EQ(err, noErr);
        ASSERT_NE(dialog.GetWindow(), nullptr);
        EXPECT_EQ(LWindow::FindWindowByID(kAbortLayout), dialog.GetWindow());
        EXPECT_TRUE(dialog.GetWindow()->IsVisible());
        EXPECT_TRUE(dialog.GetWindow()->IsActive());
        // Leaves the dialog's own port current, so that the check after the block sees a real
        // restore and not a port that never changed.
        SetPort(dialog.GetWindow()->GetMacPort());
    }
    EXPECT_EQ(LWindow::FindWindowByID(kAbortLayout), nullptr);
    EXPECT_EQ(CurrentPort(), before);
    {
        SInt16 err = 1;
        ShowDlog hidden(kAbortLayout, &err, false);
        ASSERT_NE(hidden.GetWindow(), nullptr);
        EXPECT_FALSE(hidden.GetWindow()->IsVisible());
    }
}

TEST_F(AbortDialogTest, AMissingLayoutGivesOutOfMemoryAndAWorkingDialogOnKeysAlone)
{
    const GrafPtr before = CurrentPort();
    {
        // Starts as noErr, the opposite of the test above, so the error below must come from the
        // constructor.
        SInt16 err = 0;
        CAbortDialog dialog(kNoSuchLayout, &err, true, kCancel, false);
        EXPECT_EQ(err, memFullErr);
        EXPECT_EQ(dialog.GetWindow(), nullptr);
        EXPECT_FALSE(dialog.IsAbort());
        PostKey(kEscapeCharCode);
        EXPECT_TRUE(PollAll(dialog));
    }
    EXPECT_EQ(CurrentPort(), before);
}

TEST_F(AbortDialogTest, WithNothingPendingThePollAnswersAtOnce)
{
    SInt16 err = 0;
    CAbortDialog dialog(kAbortLayout, &err, true, kCancel, false);
    // Takes the events that opening the window queued; the polls below must find an empty queue.
    DispatchWaiting();
    const UInt32 start = TickCount();
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(dialog.IsAbort());
    // Sixty ticks are about a second. If each of the 50 polls waited just two ticks, the loop
    // would take 100 and fail.
    EXPECT_LT(TickCount() - start, 60u) << "no poll waits for an event";
}

// Escape and Command-period click the cancel button (which tells its dialog too); without a
// cancel control they abort directly. Once set the answer stays.
TEST_F(AbortDialogTest, EscapeAndCommandPeriodAbort)
{
    struct Case {
        const char* name;
        PaneIDT cancelPane;
        UInt8 key;
        UInt32 modifiers;
        bool buttonClicked;
    };
    // The last two kinds of row differ in the id only: 0 asks for no cancel pane, while 'None'
    // asks for one the layout lacks. Both must fall back to aborting directly.
    const Case cases[] = {
        {"escape clicks cancel", kCancel, kEscapeCharCode, 0, true},
        {"command-period clicks cancel", kCancel, '.', cmdKey, true},
        {"escape, no cancel pane", 0, kEscapeCharCode, 0, false},
        {"command-period, no cancel pane", 0, '.', cmdKey, false},
        {"cancel pane id naming no pane", 'None', kEscapeCharCode, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller outlives each dialog, so a cancel command left from an earlier row would
        // count as heard in this one.
        controller.commands.clear();
        SInt16 err = 0;
        CAbortDialog dialog(kAbortLayout, &err, true, c.cancelPane, false);
        ASSERT_NE(dialog.GetWindow(), nullptr);
        // With the window's own events out of the way the key is the next event, so the single
        // poll after it has to be the one that takes it.
        DispatchWaiting();
        EXPECT_FALSE(dialog.IsAbort());
        PostKey(c.key, c.modifiers);
        EXPECT_TRUE(dialog.IsAbort()) << "the poll that takes the key";
        EXPECT_TRUE(PollAll(dialog)) << "and every later one";
        // The button sends its pane id as its value message, and the controller records that as a
        // command. This tells a real click on the button from a direct abort.
        const bool heard = std::count(controller.commands.begin(), controller.commands.end(), CommandT(kCancel)) > 0;
        EXPECT_EQ(heard, c.buttonClicked) << "the button's value message went up the chain";
    }
}

TEST_F(AbortDialogTest, EscapeNeedsItsOwnKeyCode)
{
    SInt16 err = 0;
    // Without a cancel pane only the key itself can abort, so the answer depends on the key test
    // alone.
    CAbortDialog dialog(kAbortLayout, &err, true, 0, false);
    uitest::PressKey(kEscapeCharCode, 0x47);  // the keypad's Clear key sends 27 as well
    EXPECT_FALSE(PollAll(dialog));
}

TEST_F(AbortDialogTest, ReturnAndEnterAbortOnlyWhenAsked)
{
    for (bool returnAborts : {false, true})
        for (UInt8 key : {UInt8(kReturnCharCode), UInt8(kEnterCharCode)}) {
            SCOPED_TRACE(testing::Message() << "returnAborts " << returnAborts << " key " << int(key));
            // Both keys and both settings share one controller; without this a key passed on in
            // one round would be found again in the next.
            controller.keys.clear();
            SInt16 err = 0;
            CAbortDialog dialog(kAbortLayout, &err, true, kCancel, returnAborts);
            DispatchWaiting();
            PostKey(key);
            // Return and Enter are the same in this: they abort or they are passed on, never both.
            EXPECT_EQ(PollAll(dialog), returnAborts);
            const bool passedOn = std::count(controller.keys.begin(), controller.keys.end(), key) > 0;
            EXPECT_EQ(passedOn, !returnAborts) << "an ordinary key goes to the dispatcher";
        }
}

TEST_F(AbortDialogTest, OtherKeysAndClicksGoToTheDispatcher)
{
    SInt16 err = 0;
    CAbortDialog dialog(kAbortLayout, &err, true, kCancel, false);
    DispatchWaiting();
    PostKey('a');
    EXPECT_FALSE(PollAll(dialog));
    // Exactly one: the poll hands the key on once and does not post it again.
    EXPECT_EQ(std::count(controller.keys.begin(), controller.keys.end(), UInt8('a')), 1);

    auto* cancel = dynamic_cast<LControl*>(dialog.GetWindow()->FindPaneByID(kCancel));
    ASSERT_NE(cancel, nullptr);
    // No DispatchWaiting follows, so it is the dialog's own polls that bring the click to the
    // button.
    uitest::Click(CenterOf(cancel));
    EXPECT_TRUE(PollAll(dialog)) << "a click on Cancel";
}

TEST_F(AbortDialogTest, AWindowClosedByOtherCodeLeavesTheKeysAndTheClose)
{
    const GrafPtr before = CurrentPort();
    {
        SInt16 err = 0;
        CAbortDialog dialog(kAbortLayout, &err, true, kCancel, false);
        ASSERT_NE(dialog.GetWindow(), nullptr);
        // The dialog outlives its window here. Its polls must not reach for the deleted button,
        // and its destructor must not delete the window a second time.
        delete dialog.GetWindow();
        EXPECT_EQ(LWindow::FindWindowByID(kAbortLayout), nullptr);
        PostKey(kEscapeCharCode);
        EXPECT_TRUE(PollAll(dialog)) << "Escape aborts without the gone button";
    }
    // The port comes back even though the destructor had no window left to close.
    EXPECT_EQ(CurrentPort(), before);
}

TEST_F(AbortDialogTest, TheDialogLooksAsLaidOut)
{
    SInt16 err = 0;
    CAbortDialog dialog(kAbortLayout, &err, true, kCancel, false);
    ASSERT_NE(dialog.GetWindow(), nullptr);
    Screenshot("toolkit_abort_dialog.png");
}

}  // namespace
}  // namespace toolkittests
