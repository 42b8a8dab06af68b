// Number fields: tidying on confirmation, confirmation by Return, Enter, Tab and by a click
// elsewhere (through the confirm attachment), a rejected value keeping the focus and swallowing
// its key or click, and the decimal and printing-character key filters.
#include "ToolkitTestSupport.h"

#include "framework/engine/NumberText.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/toolkit/CLVEditConfirmAttachment.h"
#include "framework/ui/toolkit/UUIKeyFilters.h"
#include "platform/powerplant/LPushButton.h"

using namespace toolkittests;

namespace {

// The page behind the fields: rejects values while told to, and notes what it hears.
class Page : public LListener {
public:
    // While set, each confirmation is answered with a rejection. Tests switch it between keys or
    // clicks.
    bool rejectAll = false;
    std::vector<SConfParam> confirmations;
    std::vector<PaneIDT> targets;
    std::vector<MessageT> values;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage == msg_ConfirmValue) {
            auto* param = static_cast<SConfParam*>(ioParam);
            // Written to the sender's own record before the copy is taken, so the sender sees the
            // answer and the noted copy shows it too.
            if (rejectAll)
                param->reject = true;
            confirmations.push_back(*param);
        } else if (inMessage == msg_BecameTarget) {
            targets.push_back(*static_cast<PaneIDT*>(ioParam));
        } else {
            // Whatever is neither a confirmation nor a target change is taken as a value message,
            // whose number is the pane's id, such as 'Wdth'.
            values.push_back(inMessage);
        }
    }
};

std::string TextOf(CLVEditText* field)
{
    char buffer[256];
    Size length = 0;
    field->GetText(buffer, sizeof buffer, &length);
    // Built from the reported length, so the text needs no terminating zero.
    return std::string(buffer, size_t(length));
}

void SetTextOf(CLVEditText* field, const std::string& text) { field->SetText(text.data(), Size(text.size())); }

// The main window holding back its screen updates (made from a plain window's layout, so
// without the scanning window's start-up).
class HeldMainWindow : public CLumivastUI {
public:
    // The id that the window in layout 700 carries. Once this class is registered under it,
    // reading that layout makes a window of this class.
    static constexpr ClassIDT class_ID = 'LVwd';
    explicit HeldMainWindow(LStream* inStream) : CLumivastUI(inStream) {}
    void FinishCreateSelf() override { CLVWindow::FinishCreateSelf(); }
    void Hold(bool inHold)
    {
        if (inHold)
            UpdateLock().AddRef();
        else
            UpdateLock().Clear();
    }
};

class EditFields : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    CLVEditText* width = nullptr;
    CLVEditText* height = nullptr;
    CLVEditText* name = nullptr;
    Page page;
    CLVEditConfirmAttachment* confirm = nullptr;

    void SetUp() override
    {
        ToolkitTest::SetUp();
        confirm = new CLVEditConfirmAttachment(msg_Event, true);
        // On the controller the attachment sees an event before it is dispatched, which is what
        // lets it hold a click back from the button.
        controller.AddAttachment(confirm);  // owned, as the source controller owns it
        window = MakeWindow(700);
        ASSERT_NE(window, nullptr);
        width = dynamic_cast<CLVEditText*>(window->FindPaneByID('Wdth'));
        height = dynamic_cast<CLVEditText*>(window->FindPaneByID('Hght'));
        name = dynamic_cast<CLVEditText*>(window->FindPaneByID('Name'));
        ASSERT_TRUE(width && height && name);
        for (CLVEditText* f : {width, height, name})
            f->AddListener(&page);
    }
    void TearDown() override
    {
        // The base class cleans up first, with the attachment still in place. The attachment is
        // not deleted here by hand, as removing it from its owner does that.
        ToolkitTest::TearDown();
        controller.RemoveAllAttachments();
    }
};

TEST_F(EditFields, ConfirmationTidiesLeadingZeros)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // The zero before a separator stays, so "00.50" loses one zero and "0.5" none. "000" keeps its
    // last zero, and an empty width becomes "0".
    for (const Case& c : {Case{"0", "0"}, Case{"000", "0"}, Case{"00.50", "0.50"}, Case{"0012", "12"},
                          Case{"007", "7"}, Case{"0.5", "0.5"}, Case{"", "0"}, Case{"12", "12"}}) {
        SetTextOf(width, c.before);
        // False means nobody rejected the value; the argument says that no key caused the
        // confirmation.
        EXPECT_FALSE(width->Confirm(false));
        EXPECT_EQ(TextOf(width), c.after) << c.before;
    }
    SetTextOf(height, "");  // tidy, may stay empty
    height->Confirm(false);
    EXPECT_EQ(TextOf(height), "");
    SetTextOf(name, "");  // no tidying: bit 1 alone means nothing
    name->Confirm(false);
    EXPECT_EQ(TextOf(name), "");
    SetTextOf(name, "007");
    name->Confirm(false);
    EXPECT_EQ(TextOf(name), "007");
}

TEST_F(EditFields, TidyingTheTargetSetsTheTextAgainAndSaysSoOnceMore)
{
    // Becoming the target sends a message of its own, so the list is cleared after this and not
    // before.
    LCommander::SwitchTarget(width);
    page.targets.clear();
    SetTextOf(width, "0.5");
    width->Confirm(false);
    // The field was the target all along and "0.5" needs no change, yet confirming announces it
    // once more. A listener must be ready for the repeat.
    EXPECT_EQ(page.targets, (std::vector<PaneIDT>{'Wdth'}));
    EXPECT_TRUE(width->IsTarget());
    ASSERT_EQ(page.confirmations.size(), 1u);
    EXPECT_EQ(page.confirmations[0].field, width);
    EXPECT_FALSE(page.confirmations[0].fromKey);
    TEHandle te = width->GetMacTEH();
    ASSERT_NE(te, nullptr);
    EXPECT_EQ((**te).selStart, 0);  // the text is selected
    // The length of "0.5", so the next typed character replaces the whole text.
    EXPECT_EQ((**te).selEnd, 3);
}

TEST_F(EditFields, ReturnConfirmsAndARejectedValueKeepsTheFocusAndTheKey)
{
    LCommander::SwitchTarget(width);
    Type("12");
    EXPECT_TRUE(width->IsDirty());
    // Set only after the typing, so that the one thing rejected is the confirmation that Return
    // asks for.
    page.rejectAll = true;
    page.values.clear();
    Press(char_Return);
    EXPECT_TRUE(width->IsTarget());
    EXPECT_TRUE(controller.keys.empty());  // the key went no further
    ASSERT_FALSE(page.confirmations.empty());
    EXPECT_TRUE(page.confirmations.back().fromKey);
    EXPECT_EQ(page.values, (std::vector<MessageT>{'Wdth'}));  // Return sends the value message first
    // A rejected value still clears the dirty mark, so the mark does not tell whether the text was
    // accepted.
    EXPECT_FALSE(width->IsDirty());

    page.rejectAll = false;
    Press(char_Enter);
    EXPECT_EQ(controller.keys, (std::vector<UInt8>{char_Enter}));  // accepted: the key goes on
}

TEST_F(EditFields, TabConfirmsWithoutSendingTheValueMessageItself)
{
    LCommander::SwitchTarget(width);
    Type("3");
    page.values.clear();
    page.confirmations.clear();
    Press(char_Tab);
    // Unlike Return, Tab leaves the value message out; the single confirmation below shows the
    // value was still offered.
    EXPECT_TRUE(page.values.empty());
    EXPECT_EQ(page.confirmations.size(), 1u);
}

TEST_F(EditFields, AClickElsewhereConfirmsAChangedFieldFirst)
{
    auto* ok = dynamic_cast<LPushButton*>(window->FindPaneByID('OKbt'));
    Recorder okClicks;
    ok->AddListener(&okClicks);
    LCommander::SwitchTarget(width);

    ClickAt(CenterOf(ok));  // not dirty: nothing is confirmed
    EXPECT_TRUE(page.confirmations.empty());
    EXPECT_EQ(okClicks.Count('OKbt'), 1u);

    // The field has to be the target again before typing, whatever the click on the button did to
    // the focus.
    LCommander::SwitchTarget(width);
    Type("4");
    ClickAt(CenterOf(width));  // on the field itself: nothing
    EXPECT_TRUE(page.confirmations.empty());

    page.rejectAll = true;
    ClickAt(CenterOf(ok));
    // One confirmation from this click alone, since the two earlier clicks made none.
    EXPECT_EQ(page.confirmations.size(), 1u);
    EXPECT_EQ(okClicks.Count('OKbt'), 1u);  // the button never saw the click
    EXPECT_TRUE(width->IsTarget());

    page.rejectAll = false;
    // Typing makes the field dirty again, so the next click confirms once more, whatever mark the
    // rejected one left.
    Type("5");
    ClickAt(CenterOf(ok));
    EXPECT_EQ(page.confirmations.size(), 2u);
    EXPECT_EQ(okClicks.Count('OKbt'), 2u);
    Screenshot("toolkit_edit_fields.png");
}

TEST_F(EditFields, FieldsAreFoundByTheirTextEditRecord)
{
    EXPECT_EQ(CLVEditText::FetchEditTextObject(width->GetMacTEH()), width);
    EXPECT_EQ(CLVEditText::FetchEditTextObject(name->GetMacTEH()), name);
    EXPECT_EQ(CLVEditText::FetchEditTextObject(nullptr), nullptr);
}

TEST_F(EditFields, TheDecimalFilterTakesDigitsAndOneSeparator)
{
    const char separator = GetLocalizedDecPointChar();
    // Built with the user's own separator so that the test holds in any region. The separator is
    // one byte, so the text is 3 long.
    SetTextOf(width, std::string("1") + separator + "5");
    TEHandle te = width->GetMacTEH();
    ASSERT_NE(te, nullptr);
    width->SetSelection(3, 3);
    auto filter = [&](UInt8 c, UInt8 vkey = 0) {
        UInt16 charCode = c;
        // A key code has the virtual key in its high byte and the character in the low one. The
        // character goes in a variable because the filter takes it by reference.
        return UUIKeyFilters::DecimalField(te, UInt16((vkey << 8) | c), charCode, 0);
    };
    EXPECT_EQ(filter(UInt8(separator)), keyStatus_Reject);
    width->SetSelection(0, 3);  // the whole text is replaced
    EXPECT_EQ(filter(UInt8(separator)), keyStatus_Input);
    width->SetSelection(0, 1);  // the separator stays outside the selection
    EXPECT_EQ(filter(UInt8(separator)), keyStatus_Reject);
    EXPECT_EQ(filter('7'), keyStatus_Input);
    EXPECT_EQ(filter('x'), keyStatus_Reject);
    EXPECT_EQ(filter(char_Backspace), keyStatus_TEDelete);
    EXPECT_EQ(filter(char_LeftArrow), keyStatus_TECursor);
    EXPECT_EQ(filter(char_Home), keyStatus_ExtraEdit);
    // The character is Escape's, but the virtual key is Clear's, and that makes it an editing key.
    EXPECT_EQ(filter(char_Escape, UKeyFilters::vkey_Clear), keyStatus_ExtraEdit);
    // Neither an editing key nor a printing character, so it goes up to whoever confirms the
    // field.
    EXPECT_EQ(filter(char_Return), keyStatus_PassUp);
}

TEST_F(EditFields, ThePrintingFilterKeepsToTheFieldsLength)
{
    SetTextOf(name, "ABCDEFGHI");  // 9 of 10
    TEHandle te = name->GetMacTEH();
    name->SetSelection(9, 9);
    UInt16 charCode = 'J';
    // The text would be 9 - 0 + 1 = 10 long, which reaches the limit. There the filter turns away
    // only the first byte of a two-byte character, so J goes in.
    EXPECT_EQ(UUIKeyFilters::PrintingCharField(te, 'J', charCode, 0), keyStatus_Input);
    charCode = char_Return;
    EXPECT_EQ(UUIKeyFilters::PrintingCharField(te, char_Return, charCode, 0), keyStatus_PassUp);
}

TEST_F(EditFields, InAMainWindowHoldingBackUpdatesAFieldBecomesTheTargetWithoutDrawing)
{
    // Must come before the window is made, or layout 700 would give the plain window class.
    RegisterClass_(HeldMainWindow);
    auto* main = MakeWindow<HeldMainWindow>(700);
    ASSERT_NE(main, nullptr);
    auto* field = dynamic_cast<CLVEditText*>(main->FindPaneByID('Wdth'));
    Page heard;
    field->AddListener(&heard);
    main->Hold(true);
    ASSERT_TRUE(LCommander::SwitchTarget(field));
    EXPECT_EQ(heard.targets, (std::vector<PaneIDT>{'Wdth'}));
    RgnHandle pending = NewRgn();
    // Copies the window's pending update area into a region the test owns and has to dispose of.
    // An empty one would mean that the field drew at once or asked for nothing.
    GetWindowRegion(main->GetMacWindow(), kWindowUpdateRgn, pending);
    EXPECT_FALSE(EmptyRgn(pending));  // drawn at the next update instead
    DisposeRgn(pending);
    Type("7");
    EXPECT_TRUE(field->IsDirty());
    // Giving up the focus has to work while updates are held back too, so the release comes after
    // it.
    ASSERT_TRUE(LCommander::SwitchTarget(main));
    EXPECT_FALSE(field->IsTarget());
    // Released before the last dispatch, so the waiting update can still be drawn while the window
    // exists.
    main->Hold(false);
    DispatchWaiting();
}

}  // namespace
