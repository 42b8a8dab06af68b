// What the custom-size tests share: the framework's resources and window classes, a fresh
// preferences folder, purposes made from descriptors with their custom sizes, the editor
// opened as the advanced or the simple page opens it, and what it broadcast.
#pragma once

#include "PrefsWindowFixture.h"

#include "framework/ui/pages/CCustomItemWindow.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/CustomSizeFiles.h"
#include "framework/ui/pages/CustomSizeLimits.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/CSimpleList.h"
#include "platform/powerplant/LPopupButton.h"

#include <fstream>

namespace customsizes {

// Builds a length-prefixed string: one count byte, then the characters, so "abc" becomes 3, 'a',
// 'b', 'c'. The count has one byte, so keep the text to 255 bytes. The vector owns the storage; a
// pointer from data() on a temporary is good only until the end of the full expression that made
// it.
inline std::vector<UInt8> Pascal(const std::string& inText)
{
    std::vector<UInt8> text(inText.size() + 1);
    text[0] = UInt8(inText.size());
    std::memcpy(text.data() + 1, inText.data(), inText.size());
    return text;
}

// Reads the name through the item's own getter and converts it, so tests can compare std::string
// values.
inline std::string NameOf(const CSimItem* inItem)
{
    Str255 name = {0};
    inItem->GetItemName(name);
    return prefstest::Text(name);
}

// The custom sub-items of a purpose: their names, in order.
inline std::vector<std::string> CustomNames(const CSimItem& inPurpose)
{
    std::vector<std::string> names;
    // Sub-items are counted from 1, so the loop includes the count itself.
    for (UInt32 i = 1; i <= inPurpose.GetSubItemCount(); ++i) {
        // The cast gives null for a sub-item that is not an output size; such items are skipped
        // along with the built-in sizes.
        auto* size = dynamic_cast<COutputSizeItem*>((*inPurpose.GetSubItems())[ArrayIndexT(i)]);
        if (size && size->IsCustomItem())
            names.push_back(NameOf(size));
    }
    return names;
}

// The resolution travels in the descriptor's first value; the other two stay 0. The item is
// allocated here and never deleted by the caller: the fixture's TearDown clears items through
// CSimItem::Release().
inline CPurposeItem* MakePurpose(UInt32 inID, UInt32 inResolution = 300)
{
    return new CPurposeItem(SSimItemDesc(inID, 0, Pascal("Purpose").data(), UDataType(inResolution), UDataType(UInt32(0)),
                                         UDataType(UInt32(0)), 0));
}

// Width and height are stored as doubles and the units as an integer, in the descriptor's three
// values. The numbers are taken as given: dots at 1600 to the inch for a print size, plain pixels
// for a screen size.
inline COutputSizeItem* MakeSize(UInt32 inID, const std::string& inName, double inWidth, double inHeight, UInt32 inUnits,
                                 UInt32 inPourType)
{
    auto* item = new COutputSizeItem(
        SSimItemDesc(inID, 0, Pascal(inName).data(), UDataType(inWidth), UDataType(inHeight), UDataType(inUnits), 0));
    // The descriptor built above carries no pour type, so it is set on the finished item.
    item->SetPourType(inPourType);
    return item;
}

// Keeps the editor's result as it was broadcast, with copies of its lists' names.
class ResultRecorder : public LListener {
public:
    // Counts broadcasts over the whole test, while the fields below hold the last one only.
    int results = 0;
    // Starts at 0xFF, so a saved flag of 0 or 1 can be told from no result having arrived.
    UInt8 saved = 0xFF;
    UInt32 currentItemID = 0, pourType = 0;
    std::vector<std::string> printNames, screenNames;
    std::vector<unsigned long> addedAgain;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        // The cast below is valid only for the result message, so other messages and a null
        // parameter leave the recorder untouched.
        if (inMessage != CCustomItemWindow::msg_Result || !ioParam)
            return;
        const auto& data = *static_cast<SCustomItemData*>(ioParam);
        ++results;
        saved = data.saved;
        currentItemID = data.currentItemID;
        pourType = data.pourType;
        printNames.clear();
        screenNames.clear();
        // PowerPlant arrays count from 1. Names are copied as strings so that a test can read them
        // without touching the broadcast's items again.
        for (ArrayIndexT i = 1; i <= ArrayIndexT(data.printItems->GetCount()); ++i)
            printNames.push_back(NameOf((*data.printItems)[i]));
        for (ArrayIndexT i = 1; i <= ArrayIndexT(data.screenItems->GetCount()); ++i)
            screenNames.push_back(NameOf((*data.screenItems)[i]));
        addedAgain.clear();
        for (ArrayIndexT i = 1; i <= ArrayIndexT(data.addedAgain.GetCount()); ++i)
            addedAgain.push_back(data.addedAgain[i]);
    }
};

class CustomSizeTest : public prefstest::PrefsWindowTest {
protected:
    // Null until OpenEditor succeeds. The helpers below go straight through this pointer, so a
    // test has to open the editor first and check what it got.
    CCustomItemWindow* editor = nullptr;
    // Listens to the editor; being a fixture member, it still exists while TearDown runs.
    ResultRecorder result;

    void TearDown() override
    {
        // The base class tears down first and the items are released last, so anything that goes
        // away in the base's step can still reach the items it was showing.
        prefstest::PrefsWindowTest::TearDown();
        CSimItem::Release();
    }

    // The purpose of the advanced page: every size of both kinds, with the common ones the
    // editor starts from (4 x 6 in, 640 x 480 pixels).
    CPurposeItem* AdvancedPurpose()
    {
        CPurposeItem* purpose = MakePurpose(0xA000000B);
        purpose->AddSubItem(MakeSize(0x4B000001, "Original Size", 0, 0, kUnitsInches, kPourTypePrint));
        // The print size is in dots at 1600 to the inch: 4 x 1600 = 6400 and 6 x 1600 = 9600. The
        // pour type is what tells print sizes from screen sizes within this one purpose.
        purpose->AddSubItem(MakeSize(0x42000010, "4 x 6 in", 6400, 9600, kUnitsInches, kPourTypePrint));
        purpose->AddSubItem(MakeSize(0x43004000, "640 x 480 pixels", 640, 480, kUnitsPixels, kPourTypeScreen));
        return purpose;
    }

    // Gives null when the window resource does not produce a CCustomItemWindow. The order matters:
    // the recorder is attached before Setup, so it hears whatever is broadcast from then on, and
    // the window is shown only once it has its purpose, units and resolution.
    CCustomItemWindow* OpenEditor(ResIDT inWindowID, CSimItem* inPurpose, UInt32 inUnits, UInt32 inResolution = 300)
    {
        editor = dynamic_cast<CCustomItemWindow*>(LWindow::CreateWindow(inWindowID, controller.get()));
        if (!editor)
            return nullptr;
        macWindow = editor->GetMacWindow();
        SetWindowKind(macWindow, kLVWindowKind);
        editor->AddListener(&result);
        editor->Setup(SUISettingInfo{inPurpose, inUnits, inResolution});
        editor->Show();
        return editor;
    }

    CSimpleList* List() const { return dynamic_cast<CSimpleList*>(editor->FindPaneByID(CCustomItemWindow::kSizeList)); }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        TableIndexT count = 0, cols = 0;
        List()->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row) {
            // Room for the length byte and 255 characters.
            unsigned char text[256] = {0};
            List()->GetItemStr(STableCell(row, 1), text);
            rows.push_back(prefstest::Text(text));
        }
        return rows;
    }
    TableIndexT SelectedRow() const { return List()->GetFirstSelectedCell().row; }
    void SelectRow(TableIndexT inRow)
    {
        // Selection is cleared first so that the requested row ends up as the only one selected.
        List()->UnselectAllCells();
        List()->SelectCell(STableCell(inRow, 1));
    }
    std::string Field(PaneIDT inID)
    {
        Str255 text{};
        editor->FindPaneByID(inID)->GetDescriptor(text);
        return prefstest::Text(text);
    }
    // Types into a field and confirms it, as Tab does; answers whether the value was refused.
    bool Type(PaneIDT inID, const std::string& inText)
    {
        auto* field = dynamic_cast<CLVEditText*>(editor->FindPaneByID(inID));
        EXPECT_NE(field, nullptr);
        LCommander::SwitchTarget(field);
        // Selecting everything makes the first keystroke replace the old contents. With no
        // characters to type the loop below does nothing, so a backspace (0x08) has to delete the
        // selection instead.
        field->SelectAll();
        if (inText.empty())
            field->HandleKeyPress(Key(char(0x08)));
        for (char c : inText)
            field->HandleKeyPress(Key(c));
        return field->Confirm(true);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void EditorClick(PaneIDT inButton)
    {
        auto* control = dynamic_cast<LControl*>(editor->FindPaneByID(inButton));
        ASSERT_NE(control, nullptr);
        control->SimulateHotSpotClick(kControlButtonPart);
    }
    bool EditorEnabled(PaneIDT inID) { return UUI::IsEnabled(editor, inID); }
    // Fills the fields and clicks Add.
    // A new entry takes the units of the size it starts from; a units position chooses others.
    void Add(const std::string& inName, const std::string& inWidth, const std::string& inHeight, SInt32 inUnits = 0)
    {
        // The units are chosen before the numbers are typed, so width and height are confirmed in
        // those units. 0 leaves the popup alone. The answers of Type are dropped: Add is clicked
        // even if a field refused its value.
        if (inUnits)
            UUI::SetValue(editor, CCustomItemWindow::kUnitsPopup, inUnits);
        Type(CCustomItemWindow::kNameField, inName);
        Type(CCustomItemWindow::kWidthField, inWidth);
        Type(CCustomItemWindow::kHeightField, inHeight);
        EditorClick(CCustomItemWindow::kAddButton);
    }
    static EventRecord EscapeKey()
    {
        EventRecord e = Key(char(0x1B));
        // In a key event the character is in the low byte of the message and the virtual key code
        // in the next one. Setting both lets a handler recognise Escape either way.
        e.message |= UInt32(UKeyFilters::vkey_Escape) << 8;
        return e;
    }
    void ChooseUnits(SInt32 inPosition) { UUI::SetValue(editor, CCustomItemWindow::kUnitsPopup, inPosition); }
    void ChooseDestination(SInt32 inPosition) { UUI::SetValue(editor, CCustomItemWindow::kDestinationPopup, inPosition); }
    // The messages shown since the last look.
    std::vector<std::string> TakeAlerts()
    {
        std::vector<std::string> texts;
        for (const auto& alert : alerts_test::Shown())
            texts.push_back(alert.message);
        // Emptying the record here is what makes the next call return only later messages.
        alerts_test::Reset();
        return texts;
    }
    static std::string MessageText(SInt16 inCode)
    {
        Str255 text{};
        ShowMessage(inCode, text, true);
        return prefstest::Text(text);
    }
    void Picture(const std::string& inName)
    {
        // Pending events are handled before the screen is composed, so the picture shows their
        // effect.
        DispatchWaiting();
        uitest::CompositeScreen();
        ASSERT_EQ(uitest::WriteWindowPNG(editor->GetMacWindow(), std::string(TEST_OUTPUT_DIR) + "/" + inName), noErr);
    }
};

} // namespace customsizes
