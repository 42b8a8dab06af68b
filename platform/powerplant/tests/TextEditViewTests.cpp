// The text-edit view: typing, deleting and arrows at the selection, clicks that place and
// extend the selection, the edit commands, the caret kept in the frame as the text grows, and
// Tab handed to the tab group around it.

#include "ViewTestSupport.h"

#include "platform/powerplant/LTabGroup.h"
#include "platform/powerplant/LTextEditView.h"
#include "platform/powerplant/PP_KeyCodes.h"

using namespace viewtests;

namespace {

struct TextFixture : PaneTest {
    LWindow* window = nullptr;
    LTextEditView* text = nullptr;
    LEventDispatcher dispatcher;
    void SetUp() override
    {
        PaneTest::SetUp();
        window = new LWindow(nullptr, R(100, 100, 300, 400), nullptr, kDocAttrs);
        // The frame is only 40 pixels high, which lets a few lines of text overflow it in the
        // scrolling test. The window is passed both as the pane's container and, in the last
        // argument, as its commander.
        text = new LTextEditView(PaneInfo('text', window, 10, 10, 160, 40), ViewInfo(160, 40),
                                 textAttr_Editable | textAttr_Selectable | textAttr_WordWrap, 0, window);
        window->Show();
        window->Select();
        // Typed keys go to the current target, so the view has to become the target before a test
        // types.
        LCommander::SwitchTarget(text);
        Update(window);
    }
    std::string Text() const
    {
        std::string s;
        text->GetText(s);
        return s;
    }
    // Sends the characters through the event dispatcher instead of calling the view, so the
    // current target decides whether they become text.
    void TypeText(const std::string& s)
    {
        uitest::Type(s);
        Dispatch(dispatcher);
    }
};

using TextEditView = TextFixture;

TEST_F(TextEditView, TypingDeletingAndArrowsWorkAtTheSelection)
{
    TypeText("hello");
    EXPECT_EQ(Text(), "hello");
    Key(dispatcher, char_Backspace);
    EXPECT_EQ(Text(), "hell");
    // The caret moves from 4 back to 2, so the X lands between "he" and "ll" and leaves the caret
    // at 3.
    Key(dispatcher, char_LeftArrow);
    Key(dispatcher, char_LeftArrow);
    TypeText("X");
    EXPECT_EQ(Text(), "heXll");
    SInt16 start, end;
    text->GetSelectionRange(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    // Removes the character after the caret at 3, the first of the two l's, where Backspace would
    // have taken the X.
    Key(dispatcher, char_FwdDelete);
    EXPECT_EQ(Text(), "heXl");

    // Offsets 1 to 3 cover "eX" in "heXl", so typing "a" gives "hal".
    text->SetSelectionRange(1, 3);
    TypeText("a");  // replaces the selection
    EXPECT_EQ(Text(), "hal");

    // The text shows in the frame.
    Update(window);
    int dark = 0;
    // The rows are those of the frame, from 10 to 50; 50 columns are enough for three letters.
    // Each comparison adds 0 or 1 to the count.
    for (int v = 10; v < 50; ++v)
        for (int h = 10; h < 60; ++h)
            dark += PixelOf(window, h, v).r < 0x80;
    EXPECT_GT(dark, 5);
}

TEST_F(TextEditView, ClicksPlaceTheCaretAndShiftClicksExtendTheSelection)
{
    text->SetTextPtr("abcdef", 6);
    ClickAt(dispatcher, GlobalOf(text, 2 + 0, 8));  // before 'a'
    SInt16 start, end;
    text->GetSelectionRange(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // The anchor stays at 0 from the plain click, and a point past the last letter counts as
    // offset 6, so the whole text is selected.
    ClickAt(dispatcher, GlobalOf(text, 150, 8), shiftKey);  // beyond the end of the line
    text->GetSelectionRange(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    TypeText("Z");
    EXPECT_EQ(Text(), "Z");
}

TEST_F(TextEditView, CommandsCutCopyPasteAndSelectAll)
{
    text->SetTextPtr("one two", 7);
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name{};
    text->ProcessCommandStatus(cmd_Copy, enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled);  // nothing selected
    EXPECT_TRUE(text->ProcessCommand(cmd_SelectAll));
    text->ProcessCommandStatus(cmd_Cut, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(text->ProcessCommand(cmd_Cut));
    EXPECT_EQ(Text(), "");
    // The first paste fills the emptied view and leaves the caret behind the inserted text, so the
    // second one appends.
    EXPECT_TRUE(text->ProcessCommand(cmd_Paste));
    EXPECT_TRUE(text->ProcessCommand(cmd_Paste));
    EXPECT_EQ(Text(), "one twoone two");
    text->SetSelectionRange(0, 3);
    EXPECT_TRUE(text->ProcessCommand(cmd_Clear));
    EXPECT_EQ(Text(), " twoone two");
}

TEST_F(TextEditView, TheCaretStaysInTheFrameAsTheTextGrows)
{
    // Eight returns and the final word make nine lines, more than a 40-pixel frame can show.
    for (int i = 0; i < 8; ++i) {
        TypeText("line");
        Key(dispatcher, char_Return);
    }
    TypeText("last");
    SDimension32 image;
    text->GetImageSize(image);
    EXPECT_GT(image.height, 40);  // taller than the frame
    SPoint32 pos;
    text->GetScrollPosition(pos);
    EXPECT_GT(pos.v, 0);
    // The image height less the frame height is the furthest useful scroll; beyond it the view
    // would show blank space below the text.
    EXPECT_LE(pos.v, image.height - 40);
    // The caret's line lies inside the frame.
    SInt16 start, end;
    text->GetSelectionRange(start, end);
    // The caret's point and the scroll position are compared in the same image coordinates, so the
    // visible part runs from pos.v to pos.v + 40, with 2 pixels of slack.
    Point caret = TEGetPoint(end, text->GetMacTEH());
    EXPECT_GE(caret.v, pos.v);
    EXPECT_LE(caret.v, pos.v + 40 + 2);

    // Back to the top with the caret.
    text->SetSelectionRange(0, 0);
    // The test asks for the scroll itself after setting the selection, and does not count on
    // SetSelectionRange to do it.
    text->ScrollSelectionIntoView();
    text->GetScrollPosition(pos);
    EXPECT_EQ(pos.v, 0);
}

TEST_F(TextEditView, ReadOnlyTextPassesTypingUpAndTabGoesToTheTabGroup)
{
    // The group is the commander of both views while the window remains their container. A key
    // that a view does not use therefore goes up to the group, which handles Tab.
    auto* group = new LTabGroup(window);
    auto* first = new LTextEditView(PaneInfo('txt1', window, 10, 60, 100, 20), ViewInfo(100, 20),
                                    textAttr_Editable | textAttr_Selectable, 0, group);
    auto* second = new LTextEditView(PaneInfo('txt2', window, 10, 90, 100, 20), ViewInfo(100, 20),
                                     textAttr_Selectable, 0, group);  // selectable, not editable
    LCommander::SwitchTarget(first);
    TypeText("ab");
    Key(dispatcher, char_Tab);
    EXPECT_EQ(LCommander::GetTarget(), second);
    // The second view is the target but lacks the editable attribute, so these keys must change
    // neither text.
    TypeText("cd");
    std::string s;
    second->GetText(s);
    EXPECT_EQ(s, "");  // not editable
    first->GetText(s);
    EXPECT_EQ(s, "ab");
    // Shift reverses the direction, and from the second member that leads back to the first.
    Key(dispatcher, char_Tab, shiftKey);
    EXPECT_EQ(LCommander::GetTarget(), first);
    // The double negation amounts to expecting true: an enabled, selectable view accepts the
    // request to be selected by Tab.
    EXPECT_FALSE(first->ProcessCommand(msg_TabSelect) == false);
    first->Disable();
    // Once disabled, the same view has to refuse the request.
    EXPECT_FALSE(first->ObeyCommand(msg_TabSelect));
}

}  // namespace
