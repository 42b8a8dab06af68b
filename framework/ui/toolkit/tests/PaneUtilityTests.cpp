// The pane utilities: operations by pane id, menus of pop-up buttons, the keyboard target
// leaving a disabled group, a missing pane logged instead of a crash, and the front window.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/LPopupButton.h"

using namespace toolkittests;

namespace {

// Counts how often its text is set.
class CountingPane : public LPane {
public:
    CountingPane(const SPaneInfo& info) : LPane(info) {}
    int sets = 0;
    Str255 text{};
    // Gives back the text last set, so a caller can compare it with a new one.
    StringPtr GetDescriptor(Str255 outDescriptor) const override
    {
        std::memcpy(outDescriptor, text, size_t(text[0]) + 1);
        return outDescriptor;
    }
    void SetDescriptor(ConstStringPtr inDescriptor) override
    {
        // Counts each call, even one with the same text, so the tests can tell a skipped call from
        // a repeated one.
        ++sets;
        // A Pascal string holds its length in the first byte, so length + 1 bytes are copied; the
        // longest, 255 characters, just fills a Str255.
        std::memcpy(text, inDescriptor, size_t(inDescriptor[0]) + 1);
    }
};

class PaneUtilities : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    LPopupButton* popup = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = MakeWindow(700);
        ASSERT_NE(window, nullptr);
        // The pane is built in code and put into the window, which owns it from then on. Its menu
        // starts empty, so the item numbers in the tests count from 1.
        popup = new LPopupButton(panetests::PaneInfo('Size', window, 100, 110, 140, 20), 'Size', 0);
        popup->FinishCreate();
    }
};

TEST_F(PaneUtilities, MenusOfPopupButtonsByID)
{
    // The result is the number of the new item, or 0 when the pane is no pop-up button.
    EXPECT_EQ(UUI::AppendMenu(window, 'Size', P("Letter"), 0, true, false), 1);
    EXPECT_EQ(UUI::AppendMenu(window, 'Size', P("A4 (210 x 297 mm)"), 0xA4, true, true), 2);
    // An address serves as the refCon to show that a whole pointer survives the trip through the
    // menu.
    EXPECT_EQ(UUI::AppendMenu(window, 'Size', P("Custom..."), URefCon(&window), true, false), 3);
    EXPECT_EQ(UUI::GetMenuItemRefCon(window, 'Size', 1), 0u);  // refCon 0 writes none
    EXPECT_EQ(UUI::GetMenuItemRefCon(window, 'Size', 2), 0xA4u);
    EXPECT_EQ(UUI::GetMenuItemRefCon(window, 'Size', 3), URefCon(&window));  // pointer-wide
    EXPECT_EQ(UUI::GetMenuItemRefCon(window, 'Size', 4), 0u);  // one above the count
    Style style = 0;
    GetItemStyle(popup->GetMacMenuH(), 2, &style);
    // The last argument of AppendMenu was true only for the second item, and that one is bold.
    EXPECT_EQ(style, Style(bold));
    Str255 text{};
    UUI::GetMenuInfoText(window, 'Size', text, 2);
    EXPECT_EQ(Text(text), "A4 (210 x 297 mm)");
    UUI::SetMenuItemRefCon(popup, 1, 7);
    EXPECT_EQ(UUI::GetMenuItemRefCon(popup, 1), 7u);

    // Not a pop-up button: nothing.
    EXPECT_EQ(UUI::AppendMenu(window, 'OKbt', P("No"), 0, true, false), 0);
    EXPECT_EQ(UUI::GetMenuItemRefCon(window, 'OKbt', 1), 0u);

    UUI::DeleteMenuItem(window, 'Size', 1);
    EXPECT_EQ(popup->GetMenuItemCount(), 2);
    // A number that matches no item empties the whole menu. In the first round three items are
    // there and all go; the later rounds start from an empty menu with just the item added here.
    for (SInt16 item : {SInt16(0), SInt16(-1), SInt16(9)}) {
        UUI::AppendMenu(window, 'Size', P("Again"), 0, true, false);
        UUI::DeleteMenuItem(window, 'Size', item);
        EXPECT_EQ(popup->GetMenuItemCount(), 0) << item;
    }
    UUI::AppendMenu(window, 'Size', P("One"), 0, true, false);
    UUI::DeleteMenuItem(window, 'Size', 1);
    EXPECT_EQ(popup->GetMenuItemCount(), 0);
}

TEST_F(PaneUtilities, TextIsSetOnlyWhenItChangesIfAsked)
{
    auto* pane = new CountingPane(panetests::PaneInfo('Cnt ', window, 10, 130, 40, 16));
    // With true as the last argument an equal text is not set again, so two calls with 300 count
    // as one. With false the text is set regardless, which makes the count 2.
    UUI::SetDescriptor(window, 'Cnt ', P("300"), true);
    UUI::SetDescriptor(window, 'Cnt ', P("300"), true);
    EXPECT_EQ(pane->sets, 1);
    UUI::SetDescriptor(window, 'Cnt ', P("300"), false);
    EXPECT_EQ(pane->sets, 2);
    Str255 text{};
    UUI::GetDescriptor(window, 'Cnt ', text);
    EXPECT_EQ(Text(text), "300");
}

TEST_F(PaneUtilities, SelectAllTouchesOnlyTheDriversFields)
{
    auto* field = dynamic_cast<CLVEditText*>(window->FindPaneByID('Wdth'));
    // Puts the insertion point after the first character, so a selection of the whole text, 0 to
    // 3, can be told from doing nothing.
    field->SetSelection(1, 1);
    UUI::SelectAllText(window, 'Wdth');
    EXPECT_EQ((**field->GetMacTEH()).selStart, 0);
    EXPECT_EQ((**field->GetMacTEH()).selEnd, 3);
    // A plain LEditText and not a CLVEditText: SelectAllText finds the pane but leaves its
    // selection at 1.
    auto* plain = new LEditText(panetests::PaneInfo('Plan', window, 200, 16, 60, 22), window, P("42"));
    plain->FinishCreate();
    plain->SetSelection(1, 1);
    UUI::SelectAllText(window, 'Plan');
    EXPECT_EQ((**plain->GetMacTEH()).selStart, 1);
}

TEST_F(PaneUtilities, DisablingAGroupMovesTheTargetOutOfIt)
{
    auto* group = new LView(panetests::PaneInfo('Grup', window, 0, 120, 300, 40), panetests::ViewInfo(300, 40));
    // The field lies inside the group as a pane, but its super commander is the window, and that
    // is where the target goes when the group is disabled.
    auto* field = new LEditText(panetests::PaneInfo('Gfld', group, 10, 10, 60, 22), window, P("1"));
    field->FinishCreate();
    ASSERT_TRUE(LCommander::SwitchTarget(field));
    UUI::Disable(window, 'Grup');
    // The window has several base classes, so it is cast to LCommander to compare the same kind of
    // pointer.
    EXPECT_EQ(LCommander::GetTarget(), static_cast<LCommander*>(window));
    EXPECT_FALSE(group->IsEnabled());
    UUI::DisableTarget(nullptr);
}

TEST_F(PaneUtilities, OperationsByIDActOnThePaneAndAMissingPaneIsNoCrash)
{
    UUI::Disable(window, 'Wdth');
    EXPECT_FALSE(UUI::IsEnabled(window, 'Wdth'));
    UUI::Enable(window, 'Wdth', 1);
    EXPECT_TRUE(UUI::IsEnabled(window, 'Wdth'));
    UUI::Hide(window, 'OKbt');
    EXPECT_FALSE(window->FindPaneByID('OKbt')->IsVisible());
    UUI::Show(window, 'OKbt');
    EXPECT_TRUE(window->FindPaneByID('OKbt')->IsVisible());
    // The pop-up has no items at this point, so setting a value must cope with an empty menu.
    UUI::SetValue(window, 'Size', 0);
    EXPECT_TRUE(UUI::IsActive(window, 'OKbt'));

    // Later issues add the panes some windows name: their absence is logged, nothing happens.
    UUI::Enable(window, 'miss');
    UUI::Disable(window, 'miss');
    UUI::Show(window, 'miss');
    UUI::SetValue(window, 'miss', 3);
    EXPECT_EQ(UUI::GetValue(window, 'miss'), 0);
    EXPECT_FALSE(UUI::IsEnabled(window, 'miss'));
    Str255 text{};
    // A stale length of 5: for a missing pane GetDescriptor must still write an empty string, or
    // the caller would read old characters as text.
    text[0] = 5;
    UUI::GetDescriptor(window, 'miss', text);
    EXPECT_EQ(text[0], 0);
    // A null window is accepted just as a missing pane is, here and in UpdatePort below.
    UUI::SetDescriptor(nullptr, 'miss', P("x"), false);
    UUI::GetMenuInfoText(window, 'miss', text, 0);
    UUI::UpdatePort(nullptr);
}

TEST_F(PaneUtilities, TheFrontWindowPassesOverUtilityAndHelpWindows)
{
    EXPECT_EQ(UUI::FrontWindow(), window->GetMacWindow());
    Rect bounds = R(500, 500, 560, 600);
    WindowRef utility = nullptr;
    // Made directly with the Window Manager, so no class library object stands behind it.
    // UpdateLVWindow has to pass it by, and the test must dispose of it itself.
    ASSERT_EQ(CreateNewWindow(kUtilityWindowClass, 0, &bounds, &utility), noErr);
    ShowWindow(utility);
    EXPECT_EQ(UUI::FrontWindow(), window->GetMacWindow());
    UUI::UpdateLVWindow();  // draws the class library's windows, passes the other
    DisposeWindow(utility);
}

}  // namespace
