/*
 * Checks menu building and menu choices without a mouse: the user's picks come from a queue that
 * the tests fill. One test builds items from metacharacter strings and from literal text, then
 * reads them back through the getters. The other queues picks ahead of pop-up and contextual
 * calls, leaves some calls unanswered, and compares what comes back. A pick has to be queued
 * before the call that consumes it.
 */
#include "UITestSupport.h"

#include "platform/ui/Menus.h"

using namespace uitests;

namespace {

// The length is in s[0] and the characters start at s[1], so the count decides where the string
// ends. The zeroed buffer gives an empty string if the call writes nothing.
std::string Text(MenuRef m, MenuItemIndex i)
{
    Str255 s{};
    GetMenuItemText(m, i, s);
    return std::string(reinterpret_cast<char*>(s + 1), s[0]);
}

using MenuManager = UITest;

TEST_F(MenuManager, AppendMenuReadsMetacharactersAndLiteralCallsDoNot)
{
    MenuRef m = NewMenu(16005, P("Units"));
    // The semicolons split this into seven items. The \x12 escape stops at the P because P is not
    // a hex digit; a label beginning with A to F there would be swallowed into the escape.
    AppendMenu(m, P("Inches/I;Centimetres<B;(Pixels;!\x12Points;^3Picas;(-;-"));
    ASSERT_EQ(CountMenuItems(m), 7);
    EXPECT_EQ(Text(m, 1), "Inches");
    CharParameter key = 0;
    GetItemCmd(m, 1, &key);
    EXPECT_EQ(key, 'I');
    Style style = 0;
    GetItemStyle(m, 2, &style);
    EXPECT_EQ(style, bold);
    EXPECT_FALSE(IsMenuItemEnabled(m, 3));
    EXPECT_EQ(Text(m, 3), "Pixels");
    CharParameter mark = 0;
    GetItemMark(m, 4, &mark);
    EXPECT_EQ(mark, checkMark);
    EXPECT_EQ(Text(m, 5), "Picas");
    MenuItemAttributes attrs = 0;
    // Item 6 is written with the disabling parenthesis and item 7 without it, yet both must come
    // out as disabled separators.
    for (MenuItemIndex i : {6, 7}) {
        GetMenuItemAttributes(m, i, &attrs);
        EXPECT_TRUE(attrs & kMenuItemAttrSeparator) << i;
        EXPECT_FALSE(IsMenuItemEnabled(m, i)) << i;
    }

    // Literal text: the placeholder-then-text pattern keeps every character.
    DeleteMenuItems(m, 1, CountMenuItems(m));
    EXPECT_EQ(CountMenuItems(m), 0);
    AppendMenuItemText(m, P("X"));
    SetMenuItemText(m, 1, P("1/2 (A;B) <I> ^1 !x"));
    EXPECT_EQ(Text(m, 1), "1/2 (A;B) <I> ^1 !x");
    EXPECT_TRUE(IsMenuItemEnabled(m, 1));
    AppendMenuItemText(m, P("X"));
    SetMenuItemText(m, 2, P("-5 EV"));
    GetMenuItemAttributes(m, 2, &attrs);
    EXPECT_TRUE(attrs & kMenuItemAttrSeparator);  // a leading '-' reads as a line ...
    // The third argument names attributes to set and the fourth those to clear, so this clears the
    // separator bit and leaves the text alone.
    ChangeMenuItemAttributes(m, 2, 0, kMenuItemAttrSeparator);
    GetMenuItemAttributes(m, 2, &attrs);
    EXPECT_FALSE(attrs & kMenuItemAttrSeparator);  // ... until the attribute is cleared
    EXPECT_EQ(Text(m, 2), "-5 EV");

    EXPECT_EQ(SetMenuItemRefCon(m, 2, URefCon('miON')), noErr);
    URefCon ref = 0;
    GetMenuItemRefCon(m, 2, &ref);
    EXPECT_EQ(ref, URefCon('miON'));
    // Items keep whole pointers: the pages hang their item objects on them.
    static_assert(sizeof(URefCon) == sizeof(void*));
    int object = 0;
    EXPECT_EQ(SetMenuItemRefCon(m, 1, reinterpret_cast<URefCon>(&object)), noErr);
    GetMenuItemRefCon(m, 1, &ref);
    EXPECT_EQ(reinterpret_cast<int*>(ref), &object);
    // The menu holds two items here, so 9 is past the end.
    EXPECT_EQ(SetMenuItemRefCon(m, 9, 1), menuItemNotFoundErr);
    DisposeMenu(m);
    EXPECT_EQ(SetMenuItemRefCon(m, 1, 1), menuInvalidErr);
}

TEST_F(MenuManager, PopupAndContextualChoicesFollowTheScript)
{
    MenuRef m = NewMenu(20000, P(""));
    AppendMenu(m, P("Copy;(Paste;-;Select All"));
    MenuRef sub = NewMenu(20001, P("More"));
    AppendMenu(sub, P("Rotate;Flip"));
    InsertMenu(sub, kInsertHierarchicalMenu);
    AppendMenuItemText(m, P("More"));
    // The first string made four items and the appended "More" is the fifth, hence 5.
    SetMenuItemHierarchicalMenu(m, 5, sub);

    // With text set the pick is made by label and item is ignored. A result packs the menu ID in
    // the high word and the item in the low word: 20000 and 1 give 1310720001.
    struct Case {
        MenuID menu;
        MenuItemIndex item;
        const char* text;
        SInt32 expected;
    } cases[] = {
        {20000, 1, nullptr, (20000 << 16) | 1},
        {20000, 2, nullptr, 0},               // disabled
        {20000, 3, nullptr, 0},               // a separator
        {20000, 9, nullptr, 0},               // no such item
        {20001, 2, nullptr, (20001 << 16) | 2},  // a submenu's item
        {20000, 0, "Select All", (20000 << 16) | 4},
        {0, 0, nullptr, 0},                   // dismissed
    };
    for (const auto& k : cases) {
        if (k.text)
            uitest::QueueMenuChoiceByText(k.menu, k.text);
        else
            uitest::QueueMenuChoice(k.menu, k.item);
        EXPECT_EQ(PopUpMenuSelect(m, 100, 200, 1), k.expected) << k.item;
    }
    EXPECT_EQ(PopUpMenuSelect(m, 100, 200, 1), 0);  // nothing queued: nothing chosen
    // The unanswered call is recorded too: seven cases plus one make eight.
    EXPECT_EQ(uitest::MenusShown().size(), std::size(cases) + 1);
    EXPECT_EQ(uitest::MenusShown()[0].where.h, 200);

    uitest::QueueMenuChoice(20000, 4);
    UInt32 type = 0;
    MenuID id = 0;
    MenuItemIndex item = 0;
    EXPECT_EQ(ContextualMenuSelect(m, Point{10, 10}, false, kCMHelpItemNoHelp, nullptr, nullptr, &type, &id, &item), noErr);
    EXPECT_EQ(type, kCMMenuItemSelected);
    EXPECT_EQ(id, 20000);
    EXPECT_EQ(item, 4);
    EXPECT_EQ(ContextualMenuSelect(m, Point{10, 10}, false, kCMHelpItemNoHelp, nullptr, nullptr, &type, &id, &item),
              userCanceledErr);
    EXPECT_EQ(type, kCMNothingSelected);

    // Command keys search the menu bar.
    MenuRef file = NewMenu(128, P("File"));
    AppendMenu(file, P("Open/O;Close/W"));
    InsertMenu(file, 0);
    // The key was declared as an upper-case W, so this also shows that case is ignored.
    EXPECT_EQ(MenuKey('w'), (128 << 16) | 2);
    DisableMenuItem(file, 2);
    EXPECT_EQ(MenuKey('w'), 0);
    EXPECT_EQ(GetMenuHandle(128), file);
    // This takes the menu off the bar but does not free it, so file is still disposed below.
    DeleteMenu(128);
    EXPECT_EQ(GetMenuHandle(128), nullptr);
    DisposeMenu(file);
    DisposeMenu(sub);
    DisposeMenu(m);
}

}  // namespace
