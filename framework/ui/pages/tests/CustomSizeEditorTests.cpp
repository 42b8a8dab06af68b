// The custom-size editor: sizes defined, replaced, renamed and deleted on copies until Save,
// the limits of a size and of its proportions, the ten sizes of a kind, names trimmed, refused
// and made up, Close and Escape, the two layouts, and pictures of both.
#include "CustomSizesFixture.h"

#include "PagesTestSupport.h"

using namespace customsizes;
using W = CCustomItemWindow;

namespace {

constexpr DialogItemIndex kYes = 1, kNo = 2;

}  // namespace

// A size typed in inches is added to the print list; Save hands both lists over, the size's id
// and kind, and closes the window. The purpose itself is not touched.
TEST_F(CustomSizeTest, ASizeDefinedIsHandedOverOnSave)
{
    CPurposeItem* purpose = AdvancedPurpose();
    purpose->AddSubItem(MakeSize(0x47000400, "Banner", 1200, 300, kUnitsPixels, kPourTypeScreen));
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsInches), nullptr);
    // A new entry starts from 4 x 6 in under the base name, in its units.
    EXPECT_EQ(Field(W::kNameField), "Custom Size");
    EXPECT_EQ(Field(W::kWidthField), "4.00");
    EXPECT_EQ(Field(W::kHeightField), "6.00");
    EXPECT_EQ(UUI::GetValue(editor, W::kUnitsPopup), 2);  // inches
    EXPECT_TRUE(EditorEnabled(W::kAddButton));
    EXPECT_FALSE(EditorEnabled(W::kDeleteButton));
    EXPECT_FALSE(EditorEnabled(W::kSaveButton));
    EXPECT_TRUE(Rows().empty());  // the print list; Banner is a screen size

    Add("  Poster  ", "11", "17");
    EXPECT_EQ(Rows(), std::vector<std::string>{"Poster"});
    EXPECT_TRUE(EditorEnabled(W::kSaveButton));
    EXPECT_EQ(Field(W::kNameField), "Custom Size");  // ready for the next one
    ASSERT_EQ(editor->GetPrintItems().GetCount(), 1u);
    const COutputSizeItem* poster = editor->GetPrintItems()[1];
    EXPECT_EQ(poster->GetItemID(), 0x47000001u);
    EXPECT_DOUBLE_EQ(poster->GetWidth(), 11 * 1600.0);
    EXPECT_DOUBLE_EQ(poster->GetHeight(), 17 * 1600.0);
    EXPECT_EQ(poster->GetUnits(), kUnitsInches);
    EXPECT_EQ(poster->GetPourType(), kPourTypePrint);
    EXPECT_EQ(CustomNames(*purpose), std::vector<std::string>{"Banner"});

    EditorClick(W::kSaveButton);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(result.results, 1);
    EXPECT_EQ(result.saved, 1);
    EXPECT_EQ(result.currentItemID, 0x47000001u);
    EXPECT_EQ(result.pourType, kPourTypePrint);
    EXPECT_EQ(result.printNames, std::vector<std::string>{"Poster"});
    EXPECT_EQ(result.screenNames, std::vector<std::string>{"Banner"});
}

// Same name: the question decides. No keeps the old size; yes replaces it under its id.
// Renaming is a size added under the new name and the old one deleted.
TEST_F(CustomSizeTest, SizesAreReplacedRenamedAndDeleted)
{
    CPurposeItem* purpose = AdvancedPurpose();
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    EXPECT_EQ(UUI::GetValue(editor, W::kUnitsPopup), 2);  // the inches of 4 x 6 in
    Add("Card", "10", "15", 1);
    Add("Flyer", "14.8", "21", 1);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Card", "Flyer"}));

    alerts_test::Reset();
    alerts_test::QueueAnswer(kNo);
    Add("Card", "12", "18", 1);
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"An output size named \"Card\" already exists. Do you want to replace it?"});
    EXPECT_DOUBLE_EQ(editor->GetPrintItems()[1]->GetWidth(), 10 / 2.54 * 1600);

    alerts_test::QueueAnswer(kYes);
    Add("Card", "12", "18", 1);
    TakeAlerts();
    ASSERT_EQ(editor->GetPrintItems().GetCount(), 2u);
    EXPECT_EQ(editor->GetPrintItems()[1]->GetItemID(), 0x47000001u);
    EXPECT_NEAR(editor->GetPrintItems()[1]->GetWidth(), 12 / 2.54 * 1600, 1e-6);
    EXPECT_EQ(editor->GetResult().currentItemID, 0x47000001u);

    // Selecting a row shows it; nothing changed leaves Add off.
    SelectRow(2);
    EXPECT_EQ(Field(W::kNameField), "Flyer");
    EXPECT_EQ(Field(W::kWidthField), "14.80");
    EXPECT_TRUE(EditorEnabled(W::kDeleteButton));
    EXPECT_FALSE(EditorEnabled(W::kAddButton));
    Type(W::kNameField, "Leaflet");
    EXPECT_TRUE(EditorEnabled(W::kAddButton));
    EditorClick(W::kAddButton);
    EXPECT_EQ(editor->GetPrintItems()[3]->GetItemID(), 0x47000004u);  // the next free bit
    SelectRow(2);
    alerts_test::QueueAnswer(kNo);
    EditorClick(W::kDeleteButton);
    EXPECT_EQ(Rows().size(), 3u);
    alerts_test::QueueAnswer(kYes);
    EditorClick(W::kDeleteButton);
    EXPECT_EQ(TakeAlerts(), (std::vector<std::string>{"Do you want to delete the output size \"Flyer\"?",
                                                      "Do you want to delete the output size \"Flyer\"?"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Card", "Leaflet"}));
    // The freed bit is taken by the next new size.
    Add("Flyer", "14.8", "21", 1);
    EXPECT_EQ(editor->GetPrintItems()[3]->GetItemID(), 0x47000002u);

    // Deleting the size added last clears the current id.
    SelectRow(3);
    alerts_test::QueueAnswer(kYes);
    EditorClick(W::kDeleteButton);
    EXPECT_EQ(editor->GetResult().currentItemID, 0u);
}

// The smallest and largest size at the working resolution, with the limits in the units; the
// field takes the limit it broke. Pixels are at 300 dpi; print sizes at the purpose's.
TEST_F(CustomSizeTest, WidthsAndHeightsStayWithinTheScannersCrop)
{
    CPurposeItem* purpose = AdvancedPurpose();
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres, 300), nullptr);
    struct Case {
        SInt32 destination, units;  // menu positions
        PaneIDT field;
        std::string typed, shown, alert;
    };
    const Case cases[] = {
        // 12 pixels at 300 dpi are 0.1016 cm: 0.10 is taken as the smallest size.
        {1, 1, W::kWidthField, "0.10", "0.10", ""},
        {1, 1, W::kWidthField, "0.09", "0.10", "Enter a size from 0.10 to 84.66 cm."},
        {1, 2, W::kHeightField, "0.03", "0.04", "Enter a size from 0.04 to 33.33 inches."},
        {1, 2, W::kHeightField, "33.34", "33.33", "Enter a size from 0.04 to 33.33 inches."},
        {2, 1, W::kWidthField, "10000", "10000", ""},
        {2, 1, W::kWidthField, "10001", "10000", "Enter a size from 12 to 10000 pixels."},
        {2, 1, W::kHeightField, "11", "12", "Enter a size from 12 to 10000 pixels."},
    };
    for (const Case& c : cases) {
        ChooseDestination(c.destination);
        ChooseUnits(c.units);
        alerts_test::Reset();
        const bool refused = Type(c.field, c.typed);
        EXPECT_EQ(refused, !c.alert.empty()) << c.typed;
        EXPECT_EQ(Field(c.field), c.shown) << c.typed;
        const auto alerts = TakeAlerts();
        EXPECT_EQ(alerts, c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert}) << c.typed;
    }
    // A lone decimal point puts the value back.
    ChooseDestination(1);
    Type(W::kWidthField, "5");
    EXPECT_TRUE(Type(W::kWidthField, "."));
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{MessageText(W::kLoneDecimalPoint)});
    EXPECT_EQ(Field(W::kWidthField), "5.00");
}

// 2552 x 48 is the longest and narrowest size; one pixel more is refused on Add, in both
// orientations' limits.
TEST_F(CustomSizeTest, TheProportionsHaveALimit)
{
    CPurposeItem* purpose = AdvancedPurpose();
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsPixels), nullptr);
    EXPECT_EQ(Field(W::kWidthField), "640");
    const std::string refused = "The output size cannot be added: it is too long and narrow. "
                                "Make its width and height closer to each other.";
    EXPECT_EQ(MessageText(W::kRatioOutOfRange), refused);
    struct Case {
        std::string name, width, height;
        bool added;
    };
    for (const Case& c : {Case{"Strip", "2552", "48", true}, Case{"Too long", "2553", "48", false},
                          Case{"Column", "48", "3508", true}, Case{"Too tall", "48", "3509", false}}) {
        alerts_test::Reset();
        const size_t before = editor->GetScreenItems().GetCount();
        Add(c.name, c.width, c.height);
        EXPECT_EQ(editor->GetScreenItems().GetCount(), before + (c.added ? 1 : 0)) << c.name;
        EXPECT_EQ(TakeAlerts(), c.added ? std::vector<std::string>{} : std::vector<std::string>{refused}) << c.name;
    }
    // In centimetres the extreme pair as the fields show it is taken, and stored exactly.
    ChooseDestination(1);
    Add("Ribbon", "21.60", "0.40", 1);
    ASSERT_EQ(editor->GetPrintItems().GetCount(), 1u);
    EXPECT_DOUBLE_EQ(editor->GetPrintItems()[1]->GetWidth(), 2552 * 1600 / 300.0);
    EXPECT_DOUBLE_EQ(editor->GetPrintItems()[1]->GetHeight(), 48 * 1600 / 300.0);
}

// Ten sizes of a kind: an eleventh print size is refused and row 10 selected; screen sizes
// count apart. A full list opens on its tenth row.
TEST_F(CustomSizeTest, AKindHoldsTenSizes)
{
    CPurposeItem* purpose = AdvancedPurpose();
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    for (int i = 1; i <= 10; ++i)
        Add("Print " + std::to_string(i), "10", std::to_string(10 + i));
    EXPECT_EQ(Rows().size(), 10u);
    EXPECT_EQ(SelectedRow(), 10u);  // the full list shows its last size
    EXPECT_FALSE(EditorEnabled(W::kAddButton));
    alerts_test::Reset();
    Add("Print 11", "10", "25");
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{MessageText(W::kTooManySizes)});
    EXPECT_EQ(editor->GetPrintItems().GetCount(), 10u);
    EXPECT_EQ(SelectedRow(), 10u);

    ChooseDestination(2);
    EXPECT_TRUE(Rows().empty());
    Add("Screen 1", "800", "600");
    EXPECT_EQ(editor->GetScreenItems().GetCount(), 1u);
    EXPECT_EQ(editor->GetScreenItems()[1]->GetItemID(), 0x47000400u);
    EXPECT_TRUE(TakeAlerts().empty());
}

// Names: the built-in sizes', the menu entry's and the other kind's are refused; the default
// name counts up past the taken ones.
TEST_F(CustomSizeTest, NamesAreCheckedAndMadeUp)
{
    CPurposeItem* purpose = AdvancedPurpose();
    purpose->AddSubItem(MakeSize(0x47000400, "Banner", 1200, 300, kUnitsPixels, kPourTypeScreen));
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    for (const std::string name : {"4 x 6 in", "Custom Size...", "Banner"}) {
        alerts_test::Reset();
        Add(name, "10", "10");
        EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"The name \"" + name + "\" is taken by another output size. Enter another name."});
        EXPECT_TRUE(editor->GetPrintItems().GetCount() == 0) << name;
    }
    EXPECT_EQ(Field(W::kNameField), "Banner");  // a refused name stays to be mended
    Add("Custom Size", "10", "10");
    Add("Custom Size-2", "10", "11");
    EXPECT_EQ(Field(W::kNameField), "Custom Size-3");
    EXPECT_EQ(DefaultCustomSizeName("Base", {"Base", "Base-2", "Base-4"}), "Base-3");
}

// The Shift-JIS full-width space (0x81 0x40) is trimmed only with the Japanese resources: in
// English the same bytes are the letters "Å@" of the name.
TEST_F(CustomSizeTest, TheFullWidthSpaceIsJapaneseOnly)
{
    const std::string ending = "Photo\x81\x40";
    EXPECT_EQ(RemoveFrontAndBackSpace(" \x81\x40 Photo\x81\x40 ", true), "Photo");
    EXPECT_EQ(RemoveFrontAndBackSpace("  " + ending + " ", false), ending);
    EXPECT_EQ(RemoveFrontAndBackSpace("\x81", true), "\x81");
    {
        CPurposeItem* purpose = AdvancedPurpose();
        ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
        Add(ending, "10", "10");
        EXPECT_EQ(Rows(), std::vector<std::string>{ending});
        EditorClick(W::kCloseButton);
    }
    pagestest::StLanguage japanese("Japanese");
    CPurposeItem* purpose = AdvancedPurpose();
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    Add("\x81\x40" + ending, "10", "10");
    EXPECT_EQ(Rows(), std::vector<std::string>{"Photo"});
}

// Close, Escape and Command-period forget the changes: the listener hears saved 0, and the window goes.
TEST_F(CustomSizeTest, CloseAndEscapeForgetTheChanges)
{
    CPurposeItem* purpose = AdvancedPurpose();
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    Add("Card", "10", "15");
    EditorClick(W::kCloseButton);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(result.results, 1);
    EXPECT_EQ(result.saved, 0);

    ASSERT_NE(OpenEditor(W::kSimpleWindowID, purpose, kUnitsCentimetres), nullptr);
    editor->Select();
    EXPECT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(editor->FindPaneByID(W::kNameField)));
    EXPECT_TRUE(editor->HandleKeyPress(EscapeKey()));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(result.results, 2);
    EXPECT_EQ(result.saved, 0);

    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    editor->Select();
    EXPECT_TRUE(editor->HandleKeyPress(Key('.', cmdKey)));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(result.results, 3);
    EXPECT_TRUE(CustomNames(*purpose).empty());
}

// The simple page's window has no destination pop-up: the purpose's units decide the list and
// the units menu (centimetres and inches, or pixels).
TEST_F(CustomSizeTest, TheSimpleWindowFollowsThePurposesUnits)
{
    CPurposeItem* purpose = AdvancedPurpose();
    purpose->AddSubItem(MakeSize(0x47000001, "Card", 6400, 9600, kUnitsCentimetres, kPourTypePrint));
    purpose->AddSubItem(MakeSize(0x47000400, "Banner", 1200, 300, kUnitsPixels, kPourTypeScreen));
    ASSERT_NE(OpenEditor(W::kSimpleWindowID, purpose, kUnitsPixels), nullptr);
    EXPECT_EQ(editor->FindPaneByID(W::kDestinationPopup), nullptr);
    EXPECT_EQ(editor->GetDestination(), W::kScreenDestination);
    EXPECT_EQ(Rows(), std::vector<std::string>{"Banner"});
    auto* units = dynamic_cast<LPopupButton*>(editor->FindPaneByID(W::kUnitsPopup));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->GetMenuID(), W::kScreenUnitsMenu);
    SelectRow(1);
    EXPECT_EQ(Field(W::kWidthField), "1200");
    EXPECT_EQ(Field(W::kHeightField), "300");
    EditorClick(W::kCloseButton);

    ASSERT_NE(OpenEditor(W::kSimpleWindowID, purpose, kUnitsCentimetres), nullptr);
    EXPECT_EQ(Rows(), std::vector<std::string>{"Card"});
    SelectRow(1);
    EXPECT_EQ(Field(W::kWidthField), "10.16");  // 4 in
    EXPECT_EQ(UUI::GetValue(editor, W::kUnitsPopup), 1);
}

// Pictures of both windows with sizes in them.
TEST_F(CustomSizeTest, PicturesOfTheEditor)
{
    CPurposeItem* purpose = AdvancedPurpose();
    purpose->AddSubItem(MakeSize(0x47000001, "Postcard 10 x 15", 10 / 2.54 * 1600, 15 / 2.54 * 1600, kUnitsCentimetres,
                                 kPourTypePrint));
    purpose->AddSubItem(MakeSize(0x47000002, "Poster 11 x 17 in", 11 * 1600, 17 * 1600, kUnitsInches, kPourTypePrint));
    purpose->AddSubItem(MakeSize(0x47000004, "Square 20 cm", 20 / 2.54 * 1600, 20 / 2.54 * 1600, kUnitsCentimetres,
                                 kPourTypePrint));
    purpose->AddSubItem(MakeSize(0x47000400, "Full HD", 1920, 1080, kUnitsPixels, kPourTypeScreen));
    ASSERT_NE(OpenEditor(W::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    SelectRow(2);
    Picture("custom-size-editor-advanced.png");
    EditorClick(W::kCloseButton);
    ASSERT_NE(OpenEditor(W::kSimpleWindowID, purpose, kUnitsPixels), nullptr);
    Picture("custom-size-editor-simple.png");
}
