// Edit fields under scripted keys and clicks: the key filters and their statuses, typing
// within the maximum, keys and commands travelling up the commander chain, attachments that
// take keys, and the caret blinking from the idle timer.
#include "ControlTestSupport.h"

#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LEditText.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/UKeyFilters.h"

using namespace controltests;

namespace {

using EditText = ControlTest;

// The length comes from GetText and not from a terminator, and is capped at the buffer: a reported
// length of 500 would give a string of 300 characters.
std::string TextOf(const LEditText* field)
{
    char buffer[300]{};
    Size length = 0;
    field->GetText(buffer, sizeof buffer, &length);
    return std::string(buffer, size_t(std::min<Size>(length, sizeof buffer)));
}

TEST(KeyFilters, SortKeysIntoTheirStatuses)
{
    // Character and key code are both needed, because one character can come from two keys.
    // Character 27 is ExtraEdit from key 0x47 but PassUp from key 0x35.
    struct Case {
        TEKeyFilterFunc filter;
        UInt8 ch;
        UInt8 vkey;
        EKeyStatus expect;
    } cases[] = {
        {&UKeyFilters::IntegerField, '7', 0x1A, keyStatus_Input},
        {&UKeyFilters::IntegerField, 'a', 0x00, keyStatus_Reject},
        {&UKeyFilters::IntegerField, '-', 0x1B, keyStatus_Reject},
        {&UKeyFilters::IntegerField, 8, 0x33, keyStatus_TEDelete},
        {&UKeyFilters::IntegerField, 28, 0x7B, keyStatus_TECursor},
        {&UKeyFilters::IntegerField, 31, 0x7D, keyStatus_TECursor},
        {&UKeyFilters::IntegerField, 127, 0x75, keyStatus_ExtraEdit},
        {&UKeyFilters::IntegerField, 1, 0x73, keyStatus_ExtraEdit},       // Home
        {&UKeyFilters::IntegerField, 12, 0x79, keyStatus_ExtraEdit},      // Page Down
        {&UKeyFilters::IntegerField, 27, 0x47, keyStatus_ExtraEdit},      // Clear
        {&UKeyFilters::IntegerField, 27, 0x35, keyStatus_PassUp},         // Escape
        {&UKeyFilters::IntegerField, 13, 0x24, keyStatus_PassUp},         // Return
        {&UKeyFilters::IntegerField, 9, 0x30, keyStatus_PassUp},          // Tab
        {&UKeyFilters::AlphaNumericField, 'Q', 0x0C, keyStatus_Input},
        {&UKeyFilters::AlphaNumericField, '.', 0x2F, keyStatus_Reject},
        {&UKeyFilters::PrintingCharField, '.', 0x2F, keyStatus_Input},
        {&UKeyFilters::PrintingCharField, 0xA5, 0x00, keyStatus_Input},   // a high-ASCII character
        {&UKeyFilters::PrintingCharField, 13, 0x24, keyStatus_PassUp},
        {&UKeyFilters::PrintingCharAndCRField, 13, 0x24, keyStatus_Input},
    };
    for (const Case& c : cases) {
        UInt16 ch = c.ch;
        // Key code and character are packed as in a key event's message, key code in the higher
        // byte: Clear gives 0x471B. The first argument is null, so the filters must answer without
        // any text to look at.
        EXPECT_EQ(c.filter(nullptr, UInt16(c.vkey << 8 | c.ch), ch, 0), c.expect)
            << "character " << int(c.ch) << " key " << int(c.vkey);
    }
    // The selector returns the filter function itself, and null for keyFilter_None, so code that
    // calls the result must check it first.
    EXPECT_EQ(UKeyFilters::SelectTEKeyFilter(keyFilter_Integer), &UKeyFilters::IntegerField);
    EXPECT_EQ(UKeyFilters::SelectTEKeyFilter(keyFilter_None), nullptr);

    EventRecord escape{};
    escape.what = keyDown;
    escape.message = (0x35 << 8) | 27;
    EXPECT_TRUE(UKeyFilters::IsEscapeKey(escape));
    escape.message = (0x47 << 8) | 27;  // Clear is not Escape
    EXPECT_FALSE(UKeyFilters::IsEscapeKey(escape));
    // The kind of event and the key code stay 0 here, so the answer has to come from the character
    // and the Command modifier.
    EventRecord period{};
    period.message = '.';
    period.modifiers = cmdKey;
    EXPECT_TRUE(UKeyFilters::IsCmdPeriod(period));
    period.modifiers = 0;
    EXPECT_FALSE(UKeyFilters::IsCmdPeriod(period));
}

TEST_F(EditText, TheTargetFieldTypesWhatItsFilterLetsThrough)
{
    // The field holds at most five characters and takes digits only. Both limits are tested below.
    auto* field = new LEditText(Info('aWid', 20, 20, 120, 22), window, P("4"), 0, 'aWid', 5,
                                &UKeyFilters::IntegerField);
    Recorder r;
    r.pointerMessages.push_back('aWid');
    field->AddListener(&r);
    ASSERT_TRUE(LCommander::SwitchTarget(field));
    // Puts the caret behind the "4", so that typed digits are appended.
    field->SetSelection(1, 1);

    Type("2a3");
    EXPECT_EQ(TextOf(field), "423");
    EXPECT_EQ(field->GetValue(), 423);
    auto changes = r.Of('aWid');
    ASSERT_EQ(changes.size(), 2u);  // the refused 'a' changed nothing
    // The message carries the field itself as its parameter.
    EXPECT_EQ(changes[0].param, static_cast<void*>(field));

    // The 4 and the 5 fill the field up to five characters; the 6 is refused and sends no message.
    Type("456");  // at most five characters
    EXPECT_EQ(TextOf(field), "42345");
    // The selection covers just the last character, the 5. Replacing it keeps the length at five,
    // so the maximum does not stand in the way.
    field->SetSelection(4, 5);  // a full field takes a key that replaces the selection
    Type("9");
    EXPECT_EQ(TextOf(field), "42349");
    Press(8, 0x33);  // backspace
    Press(1, 0x73);  // Home
    Press(127, 0x75);  // forward delete
    EXPECT_EQ(TextOf(field), "234");  // the last 9 gone, then the first 4
    field->SelectAll();
    Press(27, 0x47);  // Clear
    EXPECT_EQ(TextOf(field), "");
    Press(8, 0x33);  // nothing left to delete: no change
    // The eight changes are 2 and 3, then 4 and 5, the 9 over the selection, backspace, forward
    // delete and Clear. The refused keys, Home and the backspace in an empty field send nothing.
    EXPECT_EQ(r.Of('aWid').size(), 8u);

    // The filter applies to typed keys only. IntegerField rejects a typed '-', yet a value set by
    // code may be negative.
    field->SetValue(-12);
    EXPECT_EQ(TextOf(field), "-12");
}

TEST_F(EditText, KeysItHasNoUseForGoUpTheChain)
{
    // No key filter is given here, and Tab and Return must still go up the chain instead of into
    // the text.
    auto* field = new LEditText(Info('name', 20, 20, 120, 22), window, P(""), 0, msg_Nothing, 31);
    ASSERT_TRUE(LCommander::SwitchTarget(field));
    Type("ab\tc\r");
    EXPECT_EQ(TextOf(field), "abc");
    EXPECT_EQ(top.keys, (std::vector<UInt8>{'\t', '\r'}));  // through the window to the top
    Press('x', 0x07, cmdKey);  // a Command key is no typing
    EXPECT_EQ(TextOf(field), "abc");
    EXPECT_EQ(top.keys.size(), 3u);

    // Commands: the field's own are obeyed there, others travel up.
    EXPECT_TRUE(field->ProcessCommand(cmd_SelectAll));
    // The selection is read straight from the text record, through the handle each time. After
    // Select All it runs from 0 to 3, all of "abc".
    TEHandle te = field->GetMacTEH();
    EXPECT_EQ((**te).selStart, 0);
    EXPECT_EQ((**te).selEnd, 3);
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name{};
    // Copy is enabled because text is selected. The flag starts out false, so true has to come
    // from the field.
    field->ProcessCommandStatus(cmd_Copy, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled);
    // Cut relies on the selection left by Select All, and Paste on what Cut put on the clipboard,
    // so these steps must stay in this order.
    EXPECT_TRUE(field->ProcessCommand(cmd_Cut));
    EXPECT_EQ(TextOf(field), "");
    EXPECT_TRUE(field->ProcessCommand(cmd_Paste));
    EXPECT_EQ(TextOf(field), "abc");
    EXPECT_TRUE(field->ProcessCommand(cmd_Save));
    // Only Save arrived at the top. The editing commands before it were dealt with in the field
    // and did not travel on.
    EXPECT_EQ(top.commands, (std::vector<CommandT>{cmd_Save}));
    // Sent straight to the field and not up the chain, so the answer is the field's own: true
    // while it is visible, false once hidden.
    EXPECT_TRUE(field->ObeyCommand(msg_TabSelect));
    field->Hide();
    EXPECT_FALSE(field->ObeyCommand(msg_TabSelect));
    EXPECT_FALSE(field->IsTarget());  // a hidden field gives the target up
}

// Takes every key offered to its host.
class KeyEater : public LAttachment {
public:
    // The false tells the attachment to stop its host from going on with the message. That is what
    // keeps the keys out of the text; ExecuteSelf only counts them.
    KeyEater() : LAttachment(msg_KeyPress, false) {}
    int eaten = 0;

protected:
    void ExecuteSelf(MessageT, void*) override { ++eaten; }
};

TEST_F(EditText, AClickMakesItTheTargetAndAnAttachmentCanTakeItsKeys)
{
    auto* first = new LEditText(Info('one ', 20, 20, 120, 22), window, P("1"), 0);
    auto* second = new LEditText(Info('two ', 20, 60, 120, 22), window, P("2"), 0);
    ASSERT_TRUE(LCommander::SwitchTarget(first));
    ClickAt(CenterOf(second));
    EXPECT_TRUE(second->IsTarget());
    EXPECT_FALSE(first->IsTarget());
    // Idling follows the target, so only the field that has the target blinks a caret.
    EXPECT_TRUE(second->IsIdling());
    EXPECT_FALSE(first->IsIdling());
    ControlRef focus = nullptr;
    GetKeyboardFocus(window->GetMacWindow(), &focus);
    EXPECT_NE(focus, nullptr);

    auto* eater = new KeyEater;
    second->AddAttachment(eater);
    Type("99");
    EXPECT_EQ(eater->eaten, 2);
    EXPECT_EQ(TextOf(second), "2");
    // The attachment is taken off before it is deleted, so the field is not left holding a pointer
    // to a dead object.
    second->RemoveAttachment(eater);
    delete eater;
    Type("9");
    EXPECT_EQ(TextOf(second), "29");  // the click put the caret after the text

    // Disabling gives up the target at once, and a click cannot bring it back while the field
    // stays disabled.
    second->Disable();
    EXPECT_FALSE(second->IsTarget());
    ClickAt(CenterOf(second));
    EXPECT_FALSE(second->IsTarget());
}

TEST_F(EditText, TheCaretBlinksFromTheIdleTimer)
{
    auto* field = new LEditText(Info('one ', 20, 20, 120, 22), window, P("1"), 0);
    ASSERT_TRUE(LCommander::SwitchTarget(field));
    // A short caret time makes the blink come soon enough for the loop below.
    events_test::SetCaretTime(1);
    TEHandle te = field->GetMacTEH();
    ASSERT_TRUE((**te).active);
    // Noted before the timer is installed, so the change waited for below comes while the timer
    // runs.
    const bool before = (**te).caretVisible;
    ASSERT_EQ(LPeriodical::InstallIdleTimer(), noErr);
    // Runs the event loop in slices of 5 ms and stops at the first change. If the caret never
    // blinks, it gives up after 400 slices, about 2 seconds.
    for (int i = 0; i < 400 && (**te).caretVisible == before; ++i)
        RunCurrentEventLoop(0.005);
    EXPECT_NE((**te).caretVisible, before);
    // The timer is removed here so that it does not go on firing during later tests.
    LPeriodical::RemoveIdleTimer();

    // Moving the target to the window must both stop the idling and deactivate the text record.
    LCommander::SwitchTarget(window);
    EXPECT_FALSE(field->IsIdling());
    EXPECT_FALSE((**te).active);
}

}  // namespace
