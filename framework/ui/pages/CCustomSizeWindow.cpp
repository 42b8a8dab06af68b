// The custom-size editor: its life, its fields and lists, and the buttons.
#include "framework/ui/pages/CCustomItemWindow.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/NumberText.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/CustomSizeLimits.h"
#include "framework/ui/pages/InterfaceLanguage.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/CSimpleList.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/toolkit/UUIKeyFilters.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/UKeyFilters.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/resources/MacResources.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Runs the custom-size editor on private copies of a purpose's custom sizes, held in one list for
// print and one for screen. Setup fills both lists, and the chosen destination then decides which
// list, units and key filters are live. Lengths are kept as image values in mWidth and mHeight,
// while the fields only show them in the current units, so confirming a field updates the value
// before AddB stores it. Every button and field arrives through ListenToMessage, which a nesting
// counter mutes while the code itself changes the controls. Finish hands the result to the
// listeners before the window closes.
constexpr SInt16 kHelpStrings = 16110;
constexpr SInt16 kDestinationNames = 17081;
constexpr SInt16 kReservedName = 17083;
constexpr SInt16 kDefaultNameBase = 17084;
constexpr SInt16 kUnitNames = 17087;
constexpr UInt32 kScreenTemplate = 0x43004000;                     // 640 x 480 pixels
constexpr UInt32 kPrintTemplates[] = {0x41000004, 0x42000010};     // L landscape, 4 x 6 in

const SBalloonTip sBalloonCustom[] = {
    {'Taru', kHelpStrings, 1}, {'Haba', kHelpStrings, 2}, {'Taka', kHelpStrings, 3}, {'Cont', kHelpStrings, 4},
    {'Seru', kHelpStrings, 5}, {'Hozo', kHelpStrings, 6}, {'Saku', kHelpStrings, 7}, {'Tuka', kHelpStrings, 8},
    {'Toji', kHelpStrings, 9}, {'CusY', kHelpStrings, 10},
};

// The destinations: name (STR# in the low half, index in the high half), purpose, units offered.
struct SCtmPurItemDesc {
    UInt32 name;
    UInt32 purposeID;
    // How many of the three unit slots are in use; the remaining ones are zero and must not reach
    // the menu.
    UInt32 unitCount;
    struct {
        UInt32 name;
        UInt32 code;
    } units[3];
};
// Packs a string list and index into one number that String takes apart again. StrRef(17081, 7)
// gives 0x000742B9: list 0x42B9 in the low half, index 7 in the high half.
constexpr UInt32 StrRef(SInt16 inList, SInt16 inIndex) { return UInt32(UInt16(inList)) | (UInt32(inIndex) << 16); }
// The order of these rows and of their units is relied on elsewhere: menu position 2 means screen
// in CustomDestination, BuildUnitsMenu takes row 0 or 1 directly, and CurrentUnits reads units
// position 1 as centimetres and anything else as inches.
const SCtmPurItemDesc sCtmPurItemDesc[] = {
    {StrRef(kDestinationNames, 7), kPourTypePrint, 2,
     {{StrRef(kUnitNames, 1), kUnitsCentimetres}, {StrRef(kUnitNames, 2), kUnitsInches}, {0, 0}}},
    {StrRef(kDestinationNames, 6), kPourTypeScreen, 1, {{StrRef(kUnitNames, 3), kUnitsPixels}, {0, 0}, {0, 0}}},
};

std::string Text(const unsigned char* inPascal) { return std::string(reinterpret_cast<const char*>(inPascal + 1), inPascal[0]); }

// Text beyond 255 bytes is cut, since the length has to fit in the first byte of a Str255.
void ToPascal(const std::string& inText, Str255 outText)
{
    const size_t length = std::min<size_t>(inText.size(), 255);
    outText[0] = UInt8(length);
    std::memcpy(outText + 1, inText.data(), length);
}

std::string String(UInt32 inRef)
{
    // The driver's resource file has to be current before GetIndString searches for the list; the
    // guard covers the lookup and the copy.
    StCurResAndSetLVResFile driverResources;
    Str255 text = {0};
    GetIndString(text, SInt16(inRef & 0xFFFF), SInt16(inRef >> 16));
    return Text(text);
}

std::string NameOf(const CSimItem* inItem)
{
    Str255 name = {0};
    inItem->GetItemName(name);
    return Text(name);
}

// A missing field reads as empty text, just like an empty one, so CheckRegisterEntry keeps the Add
// button off in both cases.
std::string FieldText(LPane* inField)
{
    Str255 text = {0};
    if (inField)
        inField->GetDescriptor(text);
    return Text(text);
}

// Answers the message's question with the name in it.
bool Ask(SInt16 inCode, const std::string& inName)
{
    Str255 name;
    ToPascal(inName, name);
    return ShowMessage(inCode, name) != 0;
}

// Pixels at the working resolution of a size's stored width or height.
double StoredToPixels(double inStored, UInt32 inUnits, UInt32 inResolution)
{
    if (inUnits == kUnitsPixels)
        return inStored;
    // Print sizes are stored in pixels at a fixed storage resolution and scaled to the working
    // one. If the storage resolution is twice the working one, a stored width of 600 becomes 300.
    // Savearia applies the inverse factor.
    return inStored * double(inResolution) / double(CScanner::GetDPI(kStoredSizeResolution, 0));
}

// A length as its field shows it: two decimals for centimetres and inches, whole pixels,
// rounded, with the user's decimal separator.
std::string LengthText(const CImageValue& inValue, UInt32 inUnits)
{
    const SInt16 digits = inUnits == kUnitsPixels ? 0 : 2;
    Str255 text = {0};
    // The rounded value is cut when printed: a hair more keeps 4.00 from showing as 3.99.
    DoubleToStr(inValue.GetValue(inUnits, digits, true) + 1e-9, text, digits);
    return Text(text);
}

}  // namespace

CCustomItemWindow::CCustomItemWindow(LStream* inStream) : CLVWindow(inStream) {}

// The window owns the copies in both lists. mResult only points at those lists, so its item
// pointers are good no longer than the window.
CCustomItemWindow::~CCustomItemWindow()
{
    for (TArray<COutputSizeItem*>* list : {&mPrintItems, &mScreenItems}) {
        for (ArrayIndexT i = 1; i <= ArrayIndexT(list->GetCount()); ++i)
            delete (*list)[i];
        list->RemoveAllItems();
    }
    CloseBalloonHelp(mBalloon);
    mBalloon = nullptr;
}

// Panes can be looked up only after the base class has finished. A pane absent from the window
// leaves a null pointer, and a null destination pop-up is what marks the simple window for the
// rest of the code.
void CCustomItemWindow::FinishCreateSelf()
{
    CLVWindow::FinishCreateSelf();
    mList = dynamic_cast<CSimpleList*>(FindPaneByID(kSizeList));
    mNameField = dynamic_cast<CLVEditText*>(FindPaneByID(kNameField));
    mWidthField = dynamic_cast<CLVEditText*>(FindPaneByID(kWidthField));
    mHeightField = dynamic_cast<CLVEditText*>(FindPaneByID(kHeightField));
    mDestinationPopup = dynamic_cast<LPopupButton*>(FindPaneByID(kDestinationPopup));
    mUnitsPopup = dynamic_cast<LPopupButton*>(FindPaneByID(kUnitsPopup));
    if (mList)
        mList->AddListener(this);
    // The destination pop-up must already have been looked up here, because its presence chooses
    // which control list is linked.
    UReanimator::LinkListenerToControls(this, this, mDestinationPopup ? kControlsID : kSimpleWindowID);
}

// Screen sizes ignore the opener's resolution. Print sizes use it, and a resolution of 0 falls
// back to the same value that screen sizes take.
UInt32 CCustomItemWindow::WorkingResolution() const
{
    if (mDestination == kScreenDestination)
        return UInt32(CScanner::GetDPI(kPixelSizeResolution, 0));
    return mResolution ? mResolution : UInt32(CScanner::GetDPI(kPixelSizeResolution, 0));
}

UInt32 CCustomItemWindow::PourTypeOfDestination() const
{
    return mDestination == kScreenDestination ? kPourTypeScreen : kPourTypePrint;
}

TArray<COutputSizeItem*>& CCustomItemWindow::ListOf(UInt32 inDestination)
{
    return inDestination == kScreenDestination ? mScreenItems : mPrintItems;
}

UInt32 CCustomItemWindow::CurrentUnits() const
{
    if (mDestination == kScreenDestination)
        return kUnitsPixels;
    return mUnitsPosition == 1 ? kUnitsCentimetres : kUnitsInches;
}

// To be called once per window, after FinishCreateSelf: the copies are appended to the lists, and
// the panes must be known. The lists and the destination menu are filled before a destination is
// selected, since that selection draws the rows and fields from them.
void CCustomItemWindow::Setup(const SUISettingInfo& inInfo)
{
    ++mIgnoreMessages;
    mPurpose = inInfo.purpose;
    mResolution = inInfo.resolution;
    if (!mDestinationPopup) {
        // Without a destination pop-up the opener's units fix the destination for the window's
        // whole life: pixels mean screen, centimetres or inches mean print.
        mDestination = inInfo.units == kUnitsPixels ? kScreenDestination : kPrintDestination;
        if (mUnitsPopup)
            mUnitsPopup->SetMenuID(mDestination == kScreenDestination ? kScreenUnitsMenu : kPrintUnitsMenu);
    }
    for (UInt32 i = 1; mPurpose && i <= mPurpose->GetSubItemCount(); ++i) {
        auto* size = dynamic_cast<COutputSizeItem*>((*mPurpose->GetSubItems())[ArrayIndexT(i)]);
        // Only custom sizes are edited. The fixed ones stay in the purpose, where Savearia checks
        // names against them and ResetItemScreen looks for its template.
        if (!size || !size->IsCustomItem())
            continue;
        Str255 name = {0};
        size->GetItemName(name);
        // The copy keeps the original's item ID, so a size can still be recognised by ID when the
        // result is handed back.
        SSimItemDesc desc(size->GetItemID(), 0, name, UDataType(size->GetWidth()), UDataType(size->GetHeight()),
                          UDataType(size->GetUnits()), 0);
        auto* copy = new COutputSizeItem(desc);
        const bool screen = size->GetPourType() == kPourTypeScreen;
        copy->SetPourType(screen ? kPourTypeScreen : kPourTypePrint);
        (screen ? mScreenItems : mPrintItems).AddItem(copy);
    }
    if (mDestinationPopup) {
        while (mDestinationPopup->GetMenuItemCount() > 0)
            mDestinationPopup->DeleteMenuItem(mDestinationPopup->GetMenuItemCount());
        for (const SCtmPurItemDesc& entry : sCtmPurItemDesc) {
            Str255 text;
            ToPascal(String(entry.name), text);
            const SInt16 item = mDestinationPopup->AppendMenu(text);
            UUI::SetMenuItemRefCon(mDestinationPopup, item, URefCon(entry.purposeID));
        }
        // The control's value range must follow the new item count before a position is set below.
        mDestinationPopup->SetMenuMinMax();
    }
    mResult = SCustomItemData{};
    mResult.printItems = &mPrintItems;
    mResult.screenItems = &mScreenItems;
    --mIgnoreMessages;
    if (mDestinationPopup) {
        const UInt32 wanted = inInfo.units == kUnitsPixels ? kPourTypeScreen : kPourTypePrint;
        SInt32 position = 1;
        for (SInt32 i = 1; i <= SInt32(std::size(sCtmPurItemDesc)); ++i)
            if (sCtmPurItemDesc[i - 1].purposeID == wanted)
                position = i;
        {
            // The value is set silently and CustomDestination is called directly. A control
            // broadcasts only when its value changes, so relying on the message would skip the
            // set-up when the pop-up already stood at this position.
            StStopBroadcaster quiet(mDestinationPopup);
            mDestinationPopup->SetValue(position);
        }
        CustomDestination(position);
    } else {
        FillRows();
        ResetUnitsMenu();
        ResetItemScreen();
    }
    if (mNameField)
        mNameField->SetKeyFilter(UUIKeyFilters::PrintingCharField);
    // Save stays off until AddB or DeleteB has really changed a list.
    UUI::Disable(this, kSaveButton);
    if (mNameField)
        LCommander::SwitchTarget(mNameField);
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonCustom, short(std::size(sBalloonCustom)), nullptr);
}

void CCustomItemWindow::FillRows()
{
    if (!mList)
        return;
    ++mIgnoreMessages;
    mList->RemoveAllRows(true);
    const TArray<COutputSizeItem*>& list = ListOf(mDestination);
    for (ArrayIndexT i = 1; i <= ArrayIndexT(list.GetCount()); ++i) {
        Str255 name = {0};
        list[i]->GetItemName(name);
        TableIndexT rows = 0, cols = 0;
        mList->GetTableSize(rows, cols);
        // The row carries the item's ID as its data; SelectedItem uses it to find the size again.
        mList->InsertCell(rows, name, SInt32(list[i]->GetItemID()), true);
    }
    --mIgnoreMessages;
}

// The destination is set first because the three calls read it. The units menu must be rebuilt
// before ResetItemScreen, which selects an entry in it.
void CCustomItemWindow::CustomDestination(SInt32 inPosition)
{
    mDestination = inPosition == 2 ? kScreenDestination : kPrintDestination;
    FillRows();
    ResetUnitsMenu();
    ResetItemScreen();
}

// Serves only the window with a destination pop-up; the simple window received a complete menu by
// its ID in Setup.
void CCustomItemWindow::BuildUnitsMenu()
{
    if (!mUnitsPopup || !mDestinationPopup)
        return;
    StStopBroadcaster quiet(mUnitsPopup);
    // Items are deleted from the end, so the count is always the number of an existing item.
    while (mUnitsPopup->GetMenuItemCount() > 0)
        mUnitsPopup->DeleteMenuItem(mUnitsPopup->GetMenuItemCount());
    const SCtmPurItemDesc& entry = sCtmPurItemDesc[mDestination == kScreenDestination ? 1 : 0];
    for (UInt32 i = 0; i < entry.unitCount; ++i) {
        Str255 text;
        ToPascal(String(entry.units[i].name), text);
        const SInt16 item = mUnitsPopup->AppendMenu(text);
        UUI::SetMenuItemRefCon(mUnitsPopup, item, URefCon(entry.units[i].code));
    }
    mUnitsPopup->SetMenuMinMax();
}

// The width and height fields change their key filter along with the units: pixels accept whole
// numbers only, centimetres and inches also a decimal separator.
void CCustomItemWindow::ResetUnitsMenu()
{
    BuildUnitsMenu();
    const TEKeyFilterFunc filter =
        mDestination == kScreenDestination ? UKeyFilters::IntegerField : UUIKeyFilters::DecimalField;
    if (mWidthField)
        mWidthField->SetKeyFilter(filter);
    if (mHeightField)
        mHeightField->SetKeyFilter(filter);
}

// Changes only how the lengths are shown. mWidth and mHeight stay as they are, so 4 inches appear
// as 10.16 when centimetres are chosen, and switching back loses nothing to rounding. The Add
// button is checked again because the units are part of what distinguishes an entry from the
// selected size.
void CCustomItemWindow::OnUnitsControl(SInt32 inPosition)
{
    mUnitsPosition = UInt32(inPosition);
    if (mUnitsPopup) {
        StStopBroadcaster quiet(mUnitsPopup);
        mUnitsPopup->SetValue(inPosition);
    }
    SetValueToEditText(kWidthField, mWidth, CurrentUnits());
    SetValueToEditText(kHeightField, mHeight, CurrentUnits());
    CheckRegisterEntry();
}

void CCustomItemWindow::SetValueToEditText(PaneIDT inField, const CImageValue& inValue, UInt32 inUnits)
{
    Str255 text;
    ToPascal(LengthText(inValue, inUnits), text);
    // Text set by the program must not come back as a typing message and start another check of
    // the entry.
    StStopListener quiet(this);
    UUI::SetDescriptor(this, inField, text, false);
}

// Reads the given item, or the selected row's item when null is passed. Lengths come out in pixels
// at the working resolution, while the texts use the units the size was saved in. With nothing to
// read it answers false and leaves outData untouched.
bool CCustomItemWindow::GetSelectedCellData(const COutputSizeItem* inItem, SCellData& outData) const
{
    const COutputSizeItem* item = inItem ? inItem : SelectedItem();
    if (!item)
        return false;
    const UInt32 resolution = WorkingResolution();
    outData.name = NameOf(item);
    outData.units = item->GetUnits();
    outData.width = CImageValue(StoredToPixels(item->GetWidth(), outData.units, resolution), resolution, kUnitsPixels);
    outData.height = CImageValue(StoredToPixels(item->GetHeight(), outData.units, resolution), resolution, kUnitsPixels);
    outData.widthText = LengthText(outData.width, outData.units);
    outData.heightText = LengthText(outData.height, outData.units);
    return true;
}

// The units position is settled before the two length fields are written, because CurrentUnits
// derives the units of their text from it. For print, any units other than centimetres select
// inches; the screen menu has a single entry, so its position is 1.
void CCustomItemWindow::ShowCellData(const SCellData& inData)
{
    Str255 name;
    ToPascal(inData.name, name);
    {
        StStopListener quiet(this);
        UUI::SetDescriptor(this, kNameField, name, false);
    }
    mWidth = inData.width;
    mHeight = inData.height;
    if (mDestination == kPrintDestination)
        mUnitsPosition = inData.units == kUnitsCentimetres ? 1 : 2;
    else
        mUnitsPosition = 1;
    if (mUnitsPopup) {
        StStopBroadcaster quiet(mUnitsPopup);
        mUnitsPopup->SetValue(SInt32(mUnitsPosition));
    }
    SetValueToEditText(kWidthField, mWidth, CurrentUnits());
    SetValueToEditText(kHeightField, mHeight, CurrentUnits());
}

// Finds the size by the ID stored in the row rather than by row number. Answers null without a
// list, without a selection, or when no size of the current destination has that ID.
COutputSizeItem* CCustomItemWindow::SelectedItem() const
{
    if (!mList)
        return nullptr;
    const STableCell cell = mList->GetFirstSelectedCell();
    if (!mList->IsValidCell(cell))
        return nullptr;
    SInt32 id = 0;
    mList->GetItemData(cell, &id);
    const TArray<COutputSizeItem*>& list = mDestination == kScreenDestination ? mScreenItems : mPrintItems;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(list.GetCount()); ++i)
        if (list[i]->GetItemID() == UInt32(id))
            return list[i];
    return nullptr;
}

// Row 0 just clears the selection. Messages are muted because a selection change would run FlungB,
// which can lead through ResetItemScreen back to this method.
void CCustomItemWindow::SelectRow(TableIndexT inRow)
{
    if (!mList)
        return;
    ++mIgnoreMessages;
    mList->UnselectAllCells();
    if (inRow > 0) {
        const STableCell cell(inRow, 1);
        mList->SelectCell(cell);
        mList->ScrollCellIntoFrame(cell);
    }
    --mIgnoreMessages;
}

// Names from both lists count as taken, since Savearia refuses a name that the other destination
// uses.
std::string CCustomItemWindow::GetDefaultName() const
{
    std::vector<std::string> taken;
    for (const TArray<COutputSizeItem*>* list : {&mPrintItems, &mScreenItems})
        for (ArrayIndexT i = 1; i <= ArrayIndexT(list->GetCount()); ++i)
            taken.push_back(NameOf((*list)[i]));
    return DefaultCustomSizeName(String(StrRef(kDefaultNameBase, 1)), taken);
}

// Puts the editor into one of two states. With the list full, the last size is selected for
// changing or deleting and Add is off. Otherwise nothing is selected, the fields offer a template
// under a fresh name, Add is on and Delete is off.
void CCustomItemWindow::ResetItemScreen()
{
    ++mIgnoreMessages;
    const TArray<COutputSizeItem*>& list = ListOf(mDestination);
    if (list.GetCount() >= kCustomSizesPerKind) {
        // The row must be selected before the data is read, because the null item passed below
        // means the selected one.
        SelectRow(TableIndexT(kCustomSizesPerKind));
        SCellData data;
        if (GetSelectedCellData(nullptr, data))
            ShowCellData(data);
        UUI::Disable(this, kAddButton);
        UUI::Enable(this, kDeleteButton);
        // The counter has to come down on this early way out too; otherwise the window would
        // ignore all later messages.
        --mIgnoreMessages;
        return;
    }
    // The template: a common size of the destination the purpose offers.
    const COutputSizeItem* templ = nullptr;
    // The first match ends the search. For print, whichever of the two template IDs comes first in
    // the purpose wins.
    for (UInt32 i = 1; mPurpose && !templ && i <= mPurpose->GetSubItemCount(); ++i) {
        auto* size = dynamic_cast<COutputSizeItem*>((*mPurpose->GetSubItems())[ArrayIndexT(i)]);
        if (!size || size->IsFreeCropItem())
            continue;
        const UInt32 id = size->GetItemID();
        if (mDestination == kScreenDestination ? id == kScreenTemplate
                                               : (id == kPrintTemplates[0] || id == kPrintTemplates[1]))
            templ = size;
    }
    SelectRow(0);
    SCellData data;
    if (templ) {
        GetSelectedCellData(templ, data);
    } else {
        // A purpose without its common size starts from 640 x 480 pixels or 4 x 6 inches.
        const UInt32 resolution = WorkingResolution();
        // Only the display follows the interface's units. The fallback lengths are set in inches,
        // so with centimetres the fields show 10.16 and 15.24.
        data.units = mDestination == kScreenDestination ? kUnitsPixels : InterfaceUnits();
        data.width = mDestination == kScreenDestination ? CImageValue(640, resolution, kUnitsPixels)
                                                        : CImageValue(4, resolution, kUnitsInches);
        data.height = mDestination == kScreenDestination ? CImageValue(480, resolution, kUnitsPixels)
                                                         : CImageValue(6, resolution, kUnitsInches);
    }
    // Replaces the name read from the template, which as the name of a fixed size would be refused
    // when adding.
    data.name = GetDefaultName();
    ShowCellData(data);
    UUI::Enable(this, kAddButton);
    UUI::Disable(this, kDeleteButton);
    --mIgnoreMessages;
}

// Add needs all three fields filled and, if a size is selected, some difference from it. Texts are
// compared, not numbers: typing 4 over 4.00 counts as a change until the field is confirmed and
// rewritten. Blanks around the name are ignored.
void CCustomItemWindow::CheckRegisterEntry()
{
    const std::string name = RemoveFrontAndBackSpace(FieldText(mNameField), IsJapaneseInterface());
    const std::string width = FieldText(mWidthField), height = FieldText(mHeightField);
    bool enable = !name.empty() && !width.empty() && !height.empty();
    SCellData selected;
    if (enable && GetSelectedCellData(nullptr, selected))
        enable = !(selected.name == name && selected.widthText == width && selected.heightText == height &&
                   selected.units == CurrentUnits());
    UUI::Enable(this, kAddButton, enable ? 1 : 0);
}

// Turns a confirmed field's text into mWidth or mHeight. Setting the reject flag tells the field
// that its entry was not accepted. A field that is not dirty is left alone, so a length is not
// recalculated from its own rounded text.
void CCustomItemWindow::OnConfirmDescriptor(SConfParam& ioParam)
{
    CLVEditText* field = ioParam.field;
    if (!field || !field->IsDirty())
        return;
    if (field == mNameField) {
        field->SelectAll();
        CheckRegisterEntry();
        return;
    }
    if (field != mWidthField && field != mHeightField)
        return;
    const bool isWidth = field == mWidthField;
    CImageValue& current = isWidth ? mWidth : mHeight;
    const PaneIDT id = isWidth ? kWidthField : kHeightField;
    const UInt32 units = CurrentUnits();
    const std::string text = FieldText(field);
    // The key filter lets a single separator through, but it holds no number; the last value is
    // shown again.
    if (text.size() == 1 && text[0] == GetLocalizedDecPointChar()) {
        ShowMessage(kLoneDecimalPoint);
        SetValueToEditText(id, current, units);
        ioParam.reject = true;
        return;
    }
    // An empty length is not an error here: the stored value stays, and the check turns Add off.
    if (text.empty()) {
        CheckRegisterEntry();
        return;
    }
    Str255 typed;
    ToPascal(text, typed);
    double number = StrToDouble(typed, true);
    const SInt16 digits = units == kUnitsPixels ? 0 : 2;
    CImageValue::OmitValue(number, digits);
    const UInt32 resolution = WorkingResolution();
    // current refers to mWidth or mHeight itself, so the member changes before the limits are
    // checked. Both outcomes then rewrite the field from it, which also brings a typed 4 to the
    // form 4.00.
    current = CImageValue(number, resolution, units);
    SCropErrorParam error{};
    if (CheckOutputLimitsValue(current, units, isWidth, resolution, error)) {
        SetValueToEditText(id, current, units);
    } else {
        ShowMessage(kValueOutOfRange, &error);
        SetValueToEditText(id, current, units);
        UUI::Enable(this, kAddButton, RemoveFrontAndBackSpace(FieldText(mNameField), IsJapaneseInterface()).empty() ? 0 : 1);
        field->SelectAll();
        UUI::UpdatePort(this);
        ioParam.reject = true;
    }
    CheckRegisterEntry();
}

// mWidth and mHeight change only on confirmation, so dirty fields are confirmed first, and a true
// answer from Confirm stops the addition. The ratio is checked here because it needs both lengths
// in their final state.
void CCustomItemWindow::AddB()
{
    // Fields not confirmed yet count as typed.
    for (CLVEditText* field : {mWidthField, mHeightField})
        if (field && field->IsDirty() && field->Confirm(false))
            return;
    if (!CheckRatioLimitsValue(mWidth, mHeight, CurrentUnits(), WorkingResolution())) {
        ShowMessage(kRatioOutOfRange);
        if (mWidthField)
            LCommander::SwitchTarget(mWidthField);
        return;
    }
    if (Savearia())
        UUI::Enable(this, kSaveButton);
}

// Stores the fields as a new size or over one of the same name. Every refusal comes before the
// first change, so a false answer leaves the lists and the result as they were.
bool CCustomItemWindow::Savearia()
{
    const bool japanese = IsJapaneseInterface();
    const std::string name = RemoveFrontAndBackSpace(FieldText(mNameField), japanese);
    // Shared way out for refusals: puts the user back in the name field and answers false. A code
    // of 0 shows no message, for cases where the user has already been asked or told.
    const auto refuse = [&](SInt16 inCode, const std::string& inName) {
        if (inCode)
            Ask(inCode, inName);
        if (mNameField) {
            LCommander::SwitchTarget(mNameField);
            mNameField->SelectAll();
        }
        return false;
    };
    for (UInt32 i = 1; mPurpose && i <= mPurpose->GetSubItemCount(); ++i) {
        auto* size = dynamic_cast<COutputSizeItem*>((*mPurpose->GetSubItems())[ArrayIndexT(i)]);
        if (size && !size->IsCustomItem() && NameOf(size) == name)
            return refuse(kNameRefused, name);
    }
    if (name == String(StrRef(kReservedName, 1)))
        return refuse(kNameRefused, name);
    // A name already used by the other destination is refused outright, while one in the current
    // list offers replacement.
    const UInt32 other = mDestination == kScreenDestination ? kPrintDestination : kScreenDestination;
    TArray<COutputSizeItem*>& others = ListOf(other);
    for (ArrayIndexT i = 1; i <= ArrayIndexT(others.GetCount()); ++i)
        if (NameOf(others[i]) == name)
            return refuse(kNameRefused, name);
    TArray<COutputSizeItem*>& list = ListOf(mDestination);
    COutputSizeItem* replaced = nullptr;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(list.GetCount()); ++i)
        if (NameOf(list[i]) == name)
            replaced = list[i];
    if (replaced && !Ask(kConfirmReplace, name))
        return refuse(0, name);
    // A replaced size keeps its ID, so its row in the list still finds it.
    UInt32 id = replaced ? replaced->GetItemID() : 0;
    if (!replaced) {
        // Each custom ID is the category with one bit set, from bit 0 for print and bit 10 for
        // screen, so the two kinds cannot collide. The lowest free bit wins: with print bits 0 and
        // 2 taken, the new size gets bit 1, that is kCustomItemCategory | 2.
        const UInt32 first = mDestination == kScreenDestination ? 10 : 0;
        for (UInt32 bit = first; bit < first + kCustomSizesPerKind && !id; ++bit) {
            const UInt32 candidate = kCustomItemCategory | (1u << bit);
            bool used = false;
            for (ArrayIndexT i = 1; i <= ArrayIndexT(list.GetCount()); ++i)
                used = used || list[i]->GetItemID() == candidate;
            if (!used)
                id = candidate;
        }
        if (!id) {
            ShowMessage(kTooManySizes);
            SelectRow(TableIndexT(kCustomSizesPerKind));
            return refuse(0, name);
        }
    }
    const UInt32 units = CurrentUnits();
    // The inverse of StoredToPixels: at a storage resolution twice the working one, 300 pixels are
    // stored as 600. Pixel sizes are not scaled, only rounded to whole pixels.
    const double toStored = double(CScanner::GetDPI(kStoredSizeResolution, 0)) / double(WorkingResolution());
    const double width = units == kUnitsPixels ? std::round(mWidth.px) : mWidth.px * toStored;
    const double height = units == kUnitsPixels ? std::round(mHeight.px) : mHeight.px * toStored;
    const UInt32 pourType = PourTypeOfDestination();
    if (!replaced) {
        Str255 pascal;
        ToPascal(name, pascal);
        SSimItemDesc desc(id, 0, pascal, UDataType(width), UDataType(height), UDataType(units), 0);
        auto* item = new COutputSizeItem(desc);
        item->SetPourType(pourType);
        list.AddItem(item);
        if (mList) {
            TableIndexT rows = 0, cols = 0;
            mList->GetTableSize(rows, cols);
            ++mIgnoreMessages;
            mList->InsertCell(rows, pascal, SInt32(id), true);
            --mIgnoreMessages;
        }
        // A custom size deleted in the editor is still in the purpose, because only the copy went.
        // Adding its name again is therefore reported separately, with the new ID.
        for (UInt32 i = 1; mPurpose && i <= mPurpose->GetSubItemCount(); ++i)
            if (NameOf((*mPurpose->GetSubItems())[ArrayIndexT(i)]) == name) {
                mResult.addedAgain.AddItem(id);
                break;
            }
    } else {
        // Changed in place: name, ID and row stay the same, so the list on screen needs no update.
        replaced->SetPourType(pourType);
        replaced->SetWidth(width);
        replaced->SetHeight(height);
        replaced->SetUnits(units);
    }
    mResult.pourType = pourType;
    UUI::Disable(this, kDeleteButton);
    mResult.currentItemID = id;
    // Comes after the size is stored, so that the count and the next default name already include
    // it.
    ResetItemScreen();
    if (mNameField) {
        LCommander::SwitchTarget(mNameField);
        mNameField->SelectAll();
    }
    return true;
}

// Deletes the selected size after asking. An item found by SelectedItem implies that mList exists,
// so the list is used without a check from there on.
void CCustomItemWindow::DeleteB()
{
    COutputSizeItem* item = SelectedItem();
    if (!item)
        return;
    if (!Ask(kConfirmDelete, NameOf(item))) {
        if (mList)
            LCommander::SwitchTarget(mList);
        return;
    }
    TArray<COutputSizeItem*>& list = ListOf(mDestination);
    const STableCell cell = mList->GetFirstSelectedCell();
    list.Remove(item);
    // Compared before the item is deleted, so that the result does not name a size that no longer
    // exists.
    if (mResult.currentItemID == item->GetItemID())
        mResult.currentItemID = 0;
    delete item;
    UUI::Enable(this, kSaveButton);
    // Removing the row can change the selection; muting keeps FlungB from running until
    // ResetItemScreen sets the new state.
    ++mIgnoreMessages;
    mList->RemoveRows(1, cell.row, true);
    --mIgnoreMessages;
    ResetItemScreen();
    if (mNameField)
        LCommander::SwitchTarget(mNameField);
}

// Answers a selection change. The fields then equal the selected size, so Add is off until
// something is edited; with no selection the editor returns to its template.
void CCustomItemWindow::FlungB()
{
    SCellData data;
    if (GetSelectedCellData(nullptr, data)) {
        ++mIgnoreMessages;
        ShowCellData(data);
        --mIgnoreMessages;
        UUI::Enable(this, kDeleteButton);
        UUI::Disable(this, kAddButton);
    } else {
        ResetItemScreen();
    }
    UUI::UpdatePort(this);
}

// Serves both Save and Close, told apart only by the saved flag. The broadcast must precede
// DoClose, because the result points at lists inside this window, and nothing may use the window
// after it has closed.
void CCustomItemWindow::Finish(UInt8 inSaved)
{
    mResult.saved = inSaved;
    Hide();
    BroadcastMessage(msg_Result, &mResult);
    DoClose();
}

void CCustomItemWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // Drops every message, button clicks included, while the counter is above zero. It is a
    // counter and not a flag because the methods that mute messages call one another.
    if (mIgnoreMessages > 0)
        return;
    switch (inMessage) {
    case 'TARU':
    case 'HABA':
    case 'TAKA':
        CheckRegisterEntry();
        break;
    case msg_ConfirmValue:
        if (ioParam)
            OnConfirmDescriptor(*static_cast<SConfParam*>(ioParam));
        break;
    // The pop-ups pass a pointer to their new value, which is the one-based menu position.
    case 'CONT':
        if (ioParam)
            OnUnitsControl(*static_cast<SInt32*>(ioParam));
        break;
    case 'CUSY':
        if (ioParam)
            CustomDestination(*static_cast<SInt32*>(ioParam));
        break;
    case CSimpleList::msg_SelectionChanged:
        FlungB();
        break;
    case 'TUKA':
        AddB();
        break;
    case 'SAKU':
        DeleteB();
        break;
    case 'HOZO':
        Finish(1);
        break;
    case 'TOJI':
        Finish(0);
        break;
    default:
        break;
    }
}

// Escape and Command-period press the Close button, which leads to Finish(0). If this window is
// not in front or has no such button, the key goes on to the base class. Returning right after the
// click matters, since the click can close the window.
Boolean CCustomItemWindow::HandleKeyPress(const EventRecord& inKeyEvent)
{
    if (UKeyFilters::IsEscapeKey(inKeyEvent) || UKeyFilters::IsCmdPeriod(inKeyEvent)) {
        if (UUI::FrontWindow() == GetMacWindow()) {
            if (auto* close = dynamic_cast<LControl*>(FindPaneByID(kCloseButton))) {
                close->SimulateHotSpotClick(10);
                return true;
            }
        }
    }
    return CLVWindow::HandleKeyPress(inKeyEvent);
}
