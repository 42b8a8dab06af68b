// The value lists, the item model and its menus, the built-in items and the tree the advanced
// page's main section makes of them, the stored record of a custom size and the checks a
// custom-size file's records pass before they become items. No window, no scanner: the
// framework's resource file gives the names, a language file of the test's own the language.
#include "PagesTestSupport.h"
#include "framework/ui/pages/BuiltInItems.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CustomSizeRecords.h"
#include "framework/ui/pages/ValueLists.h"
#include "platform/core/PascalStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace {

using namespace pagestest;

// Runs while statics are initialised, before the tests start. GoogleTest takes ownership of the
// environment, so it must not be deleted here; the pointer exists only to give the registration a
// place at namespace scope.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// ---- Value lists.

TEST(ValueListTest, PositionsAndValuesBothWaysWithMinusOneForAValueTheListLacks)
{
    // Positions count from 1: "on" (value 1) stands first and "off" (value 0) second.
    EXPECT_EQ(sOnOffItems.GetIndex(1), 1);
    EXPECT_EQ(sOnOffItems.GetIndex(0), 2);
    // The low byte of the advanced mode's 0xFFFF marker.
    EXPECT_EQ(sOnOffItems.GetIndex(0xFF), -1);
    EXPECT_EQ(sResolutionItemsPlat.GetIndex(360), -1);
    // The platform's resolution list and the full one number their rows separately: 1600 is
    // position 11 here, while 3200 is position 13 of the full list below.
    EXPECT_EQ(sResolutionItemsPlat.GetIndex(1600), 11);
    EXPECT_EQ(sResolutionItems.GetValue(13), 3200u);
    // The first position from the front: the four film entries share light path 1.
    EXPECT_EQ(sImageSourceItems.GetIndex(1), 2);
    // Light path 0 has the first position, directly ahead of the film entries.
    EXPECT_EQ(sImageSourceItems.GetIndex(0), 1);
    EXPECT_EQ(sDeroDTableItems.GetValue(4), kDeroDOff);
    EXPECT_EQ(sColorModeItems.GetIndex(kColorModeColor8Extra), -1);
    EXPECT_EQ(sSupportedSizeItems.GetIndex(53), 1);
    EXPECT_EQ(sPaperSizeItems.GetValue(1).width, 5670);
    EXPECT_EQ(sPaperSizeItems.GetValue(1).height, 3465);
    // The two film lists have to keep the same number of rows; adding a film size to one alone
    // fails here.
    EXPECT_EQ(sFilmSizeItems.GetCount(), sSupportedFilmSizeItems.GetCount());
}

TEST(ValueListTest, APositionOutsideTheListIsRefusedNotRead)
{
    // The on/off list has two rows, so 3 is the first position past its end. The smallest SInt32
    // is included because subtracting 1 from it to get an array index would overflow; the range
    // has to be checked before any such arithmetic.
    for (SInt32 position : {0, -1, 3, std::numeric_limits<SInt32>::min()}) {
        EXPECT_FALSE(sOnOffItems.HasPosition(position)) << position;
        EXPECT_THROW(sOnOffItems.GetValue(position), LException) << position;
    }
    // Both sides of the boundary: the list has 15 rows, so 16 is refused and 15 still reads.
    EXPECT_THROW(sPaperSizeJapItems.GetValue(16), LException);
    EXPECT_NO_THROW(sPaperSizeJapItems.GetValue(15));
}

TEST(ValueListTest, TheDefaultIdsAreThePrintPurposeAndTheFreeSize)
{
    // The ids are written out as well as compared with the tables. Comparing with the tables alone
    // would still pass if a default and its descriptor changed together. The last two checks also
    // fix the print purpose and the free size as the first row of their tables.
    EXPECT_EQ(CPageSimple::GetDefaultPurposeItemID(), 0xA0000001u);
    EXPECT_EQ(CPageSimple::GetDefaultOutputSizeItemID(), 0x4B000001u);
    EXPECT_EQ(sPurposeItemDesc[0].itemID, CPageSimple::GetDefaultPurposeItemID());
    EXPECT_EQ(sOutputSizeItemDesc[0].itemID, CPageSimple::GetDefaultOutputSizeItemID());
}

// ---- The built-in items.

TEST(BuiltInItemsTest, ThirtyThreeDescriptorsOfUniqueIdsWhoseNamesAreInTheLists)
{
    EXPECT_EQ(sImageSourceItemCount + sPurposeItemCount + sOutputSizeItemCount, 33);
    std::set<UInt32> ids;
    // Ties each descriptor table to the STR# list that holds its names and to the category its ids
    // must carry.
    struct List {
        const SSimItemDesc* descs;
        SInt32 count;
        SInt16 names;
        UInt32 category;
    };
    for (const List& list : {List{sImageSourceItemDesc, sImageSourceItemCount, 17080, kItemCategoryImageSource},
                             List{sPurposeItemDesc, sPurposeItemCount, 17081, kItemCategoryPurpose},
                             List{sOutputSizeItemDesc, sOutputSizeItemCount, 17082, kItemCategoryOutputSize}})
        for (SInt32 i = 0; i < list.count; ++i) {
            const SSimItemDesc& desc = list.descs[i];
            SCOPED_TRACE(testing::Message() << std::hex << desc.itemID);
            // insert() reports false for an id already in the set. The set spans the three tables,
            // so an id shared between, say, a purpose and a size is caught too.
            EXPECT_TRUE(ids.insert(desc.itemID).second);
            EXPECT_EQ(desc.itemID & kItemCategoryMask, list.category);
            // Descriptors carry an empty name; the text is looked up by nameIndex, which keeps it
            // in the resource file.
            EXPECT_EQ(desc.name[0], 0);
            // STR# entries count from 1, so index 0 refers to no entry and there is nothing to
            // look up.
            if (desc.nameIndex == 0)
                continue;
            Str255 name = {0};
            // GetIndString leaves an empty string when the list or the entry does not exist, hence
            // the check for a length above zero.
            GetIndString(name, list.names, SInt16(desc.nameIndex));
            EXPECT_GT(name[0], 0) << "STR# " << list.names << " item " << desc.nameIndex;
        }
}

TEST(BuiltInItemsTest, PaperSizesEqualTheirPaperRows)
{
    // The row each paper item stands for, and that row written out: a descriptor pointing at
    // another row, or a row edited without its descriptor, shows here.
    struct Row {
        // The row number counts from 0 because it indexes the tables directly, unlike the value
        // lists' positions: row 0 here is position 1 of sPaperSizeItems, the 5670 x 3465 entry.
        UInt32 id;
        bool japanese;
        size_t row;  // 0-based row of the paper-size list
        SInt32 width, height;
    };
    // Sizes are dots at 1600 to the inch, but not always the exact product: 4 x 6 in is 6400 x
    // 9600, while US Letter is 13608 wide where 8.5 x 1600 gives 13600. That is why the numbers
    // are written out and not computed.
    const Row rows[] = {
        {0x41000002, false, 0, 5670, 3465},    // business card
        {0x41000004, true, 2, 8001, 5607},     // L landscape
        {0x41000008, true, 6, 11214, 8001},    // 2L landscape
        {0x42000010, false, 1, 6400, 9600},    // 4 x 6 in
        {0x41000020, true, 3, 6300, 9323},     // postcard
        {0x43000040, false, 3, 9323, 13229},   // A5
        {0x43000080, false, 9, 11466, 16191},  // B5
        {0x43000100, false, 5, 13230, 18711},  // A4
        {0x43000200, false, 6, 13608, 17602},  // US Letter
        {0x42000400, false, 8, 13606, 22400},  // US Legal
        {0x43000800, false, 10, 16189, 22929}, // B4
        {0x43001000, false, 11, 18709, 26457}, // A3
    };
    size_t paperItems = 0;
    for (SInt32 i = 0; i < sOutputSizeItemCount; ++i) {
        const SSimItemDesc& desc = sOutputSizeItemDesc[i];
        const Row* row = nullptr;
        for (const Row& r : rows)
            if (r.id == desc.itemID)
                row = &r;
        // Sizes that are not paper, such as the free size and the pixel sizes, have no row here
        // and are passed over.
        if (!row)
            continue;
        ++paperItems;
        SCOPED_TRACE(testing::Message() << std::hex << desc.itemID);
        // The Japanese and the general paper sizes live in separate tables, so the same row number
        // means different paper in each.
        const SDim32 paper = row->japanese ? sPaperSizeJapTable[row->row] : sPaperSizeTable[row->row];
        EXPECT_EQ(paper.width, row->width);
        EXPECT_EQ(paper.height, row->height);
        EXPECT_EQ(desc.value1.AsDouble(), double(paper.width));
        EXPECT_EQ(desc.value2.AsDouble(), double(paper.height));
        // The third value is where a size keeps its units. The table leaves it 0; the tree tests
        // further down find inches or centimetres there according to the language.
        EXPECT_EQ(desc.value3.AsInteger(), 0u);
    }
    // Needed because of the skip above: a paper descriptor that was removed or given another id
    // would otherwise go unnoticed. All twelve rows must have been met.
    EXPECT_EQ(paperItems, std::size(rows));
    // The pixel sizes are pixels, the free size none.
    EXPECT_EQ(sOutputSizeItemDesc[0].value1.AsDouble(), 0.0);
    EXPECT_EQ(sOutputSizeItemDesc[14].value1.AsDouble(), 640.0);
    EXPECT_EQ(sOutputSizeItemDesc[14].value2.AsDouble(), 480.0);
    // An integer value carries no stray bytes after its four.
    for (size_t b = 4; b < 8; ++b)
        EXPECT_EQ(sPurposeItemDesc[1].value1.raw[b], 0) << b;
}

// ---- The item model.

using ItemModelTest = ItemTest;

// Makes a descriptor with a name and zero values; tests that need a size fill in value1 to value3
// afterwards. The name must fit the one-byte length, so at most 255 characters.
SSimItemDesc Desc(UInt32 inID, const char* inName)
{
    Str255 name = {UInt8(std::strlen(inName))};
    std::memcpy(name + 1, inName, name[0]);
    return SSimItemDesc(inID, 0, name, UDataType(UInt32(0)), UDataType(UInt32(0)), UDataType(UInt32(0)), 0);
}

// Items built from a descriptor enter a global registry by themselves. The test follows three of
// them through lookup, grouping in a container, deletion and the final Release.
TEST_F(ItemModelTest, RegistryFindsByIdAndCategoryAndForgetsItemsThatGo)
{
    auto* a = new CSimItem(Desc(0x43000100, "A4"));
    auto* b = new CSimItem(Desc(0x20000002, "Screen"));
    auto* c = new CSimItem(Desc(0x43000200, "Letter"));
    EXPECT_EQ(CSimItem::GetRegisteredCount(), 3u);
    EXPECT_EQ(CSimItem::FindItem(0x43000200), c);
    // Looks up by category and by the bits an item owns within it. The next line asks for the same
    // bits 0x100 under another category and must not get the A4 item back.
    EXPECT_EQ(CSimItem::FindItem(kItemCategoryOutputSize, kItemOwnMask, 0x100), a);
    EXPECT_EQ(CSimItem::FindItem(kItemCategoryPurpose, kItemOwnMask, 0x100), nullptr);
    EXPECT_EQ(CSimItem::FindItem(0x12345678), nullptr);

    CSimItem sizes;  // a container: not registered
    CSimItem::FindItemByCategory(kItemCategoryOutputSize, &sizes);
    // Gathering items into a container registers nothing new: the count stays at the three made
    // above.
    EXPECT_EQ(CSimItem::GetRegisteredCount(), 3u);
    ASSERT_EQ(sizes.GetSubItemCount(), 2u);
    // Sub-item positions start at 1 and follow the order the items were made in, so 0 is free to
    // mean "not in this container".
    EXPECT_EQ(sizes.GetIndex(0x43000200), 2);
    EXPECT_EQ(sizes.GetIndex(0x20000002), 0);
    EXPECT_EQ(sizes.FindSubItem(0x43000100), a);

    // The same item twice; the first goes first.
    sizes.AddSubItem(a);
    // The list now runs A4, Letter, A4. Removing the first A4 leaves Letter, A4; removing the last
    // would have left A4, Letter, which is how the next check tells the two apart.
    sizes.RemoveSubItem(a);
    EXPECT_EQ(SubNames(&sizes), (std::vector<std::string>{"Letter", "A4"}));

    // Deleting an item takes it out of the registry. This one is a purpose and was never gathered
    // into the container, so no list is left pointing at it.
    delete b;
    EXPECT_EQ(CSimItem::GetRegisteredCount(), 2u);
    EXPECT_EQ(CSimItem::FindItem(0x20000002), nullptr);
    // The container is a local that outlives the Release below, so it is emptied first and holds
    // no item when the registry is cleared.
    sizes.RemoveSubItem(a);
    sizes.RemoveSubItem(c);
    CSimItem::Release();
    EXPECT_EQ(CSimItem::GetRegisteredCount(), 0u);
}

// The name field takes 64 bytes, one for the length and 63 for text, so of 80 characters the first
// 63 stay.
TEST_F(ItemModelTest, ANameLongerThanSixtyThreeBytesIsCut)
{
    const std::string longName(80, 'n');
    auto* item = new CSimItem(Desc(0x43000100, longName.c_str()));
    EXPECT_EQ(NameOf(item), std::string(63, 'n'));
}

// Lets a smart pointer dispose of a menu, so a failing ASSERT that leaves a test early does not
// leak it. MenuRef is itself a pointer type, hence the remove_pointer in the alias below.
struct MenuDeleter {
    void operator()(MenuRef inMenu) const { DisposeMenu(inMenu); }
};
using Menu = std::unique_ptr<std::remove_pointer_t<MenuRef>, MenuDeleter>;

std::string MenuText(MenuRef inMenu, UInt16 inItem)
{
    Str255 text = {0};
    GetMenuItemText(inMenu, inItem, text);
    return Text(text);
}

// Starts from 0, so an item without attributes reads as 0.
MenuItemAttributes Attributes(MenuRef inMenu, UInt16 inItem)
{
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(inMenu, inItem, &attributes);
    return attributes;
}

TEST_F(ItemModelTest, BuildMenuShowsNamesAsTheyStandAndReadsDefinitionsOnlyFromIdZero)
{
    CSimItem parent;
    // Names a user could give a custom size: menu metacharacters that must not act.
    const char* names[] = {"Photo; Matte", "A4 (210 x 297)", "Half/Full", "<B>old", "^1 icon", "!Mark", "-dash"};
    std::vector<CSimItem*> items;
    for (size_t i = 0; i < std::size(names); ++i) {
        // Each item gets one bit of its own (0x47000001, 0x47000002, 0x47000004 and so on), which
        // the mask checks at the end rely on.
        items.push_back(new CSimItem(Desc(0x47000000 | (1u << i), names[i])));
        parent.AddSubItem(items.back());
    }
    // With id 0 the name is read as a menu definition: "(-" asks for a separator and a leading "("
    // for a disabled item. With any other id the same characters are plain text.
    auto* line = new CSimItem(Desc(0, "(-"));
    auto* definition = new CSimItem(Desc(0, "(Greyed"));
    parent.AddSubItem(line);
    parent.AddSubItem(definition);

    Str255 title = {0}, stale = {0};
    SetPascalString(title, "Sizes");
    SetPascalString(stale, "stale;items");
    Menu menu(NewMenu(300, title));
    // Fills the menu beforehand. AppendMenu splits at the semicolon into two items, so if
    // BuildMenu only appended, the count below would be 11 and not 9.
    AppendMenu(menu.get(), stale);
    // Mask 0 filters nothing, so the id-0 entries are shown as well.
    parent.BuildMenu(menu.get(), 0);
    ASSERT_EQ(CountMenuItems(menu.get()), std::size(names) + 2);
    for (UInt16 i = 1; i <= std::size(names); ++i) {
        SCOPED_TRACE(names[i - 1]);
        EXPECT_EQ(MenuText(menu.get(), i), names[i - 1]);
        // No attribute may be set: "-dash" must not become a separator, nor "A4 (210 x 297)" a
        // disabled item.
        EXPECT_EQ(Attributes(menu.get(), i), 0u);
        URefCon refCon = 0;
        GetMenuItemRefCon(menu.get(), i, &refCon);
        // Each menu item carries its CSimItem in the reference constant; this is the way back from
        // a menu choice to the item.
        EXPECT_EQ(CSimItem::FromMenuRefCon(refCon), items[i - 1]);
    }
    // The definitions come after the seven names, so the separator is item 8 and the disabled one
    // item 9.
    const UInt16 lineAt = UInt16(std::size(names) + 1);
    EXPECT_NE(Attributes(menu.get(), lineAt) & kMenuItemAttrSeparator, 0u);
    EXPECT_NE(Attributes(menu.get(), lineAt + 1) & kMenuItemAttrDisabled, 0u);
    // The parenthesis was taken as an instruction and is not part of the text.
    EXPECT_EQ(MenuText(menu.get(), lineAt + 1), "Greyed");
    // The reference is the whole pointer.
    URefCon refCon = 0;
    GetMenuItemRefCon(menu.get(), lineAt + 1, &refCon);
    EXPECT_EQ(refCon, reinterpret_cast<URefCon>(definition));

    // A mask keeps the ids holding all its bits; nothing to show empties the menu.
    parent.BuildMenu(menu.get(), 0x47000003);
    // 0x47000003 asks for bits 0x1 and 0x2 together. Each item holds only one of them, and the
    // id-0 entries hold none, so nothing remains.
    EXPECT_EQ(CountMenuItems(menu.get()), 0);
    parent.BuildMenu(menu.get(), 0x47000004);
    // Only the third item, 0x47000004, holds the one bit asked for.
    ASSERT_EQ(CountMenuItems(menu.get()), 1);
    EXPECT_EQ(MenuText(menu.get(), 1), "Half/Full");
    // A parent without sub-items clears the menu as well, so the item left from the previous call
    // must go.
    CSimItem().BuildMenu(menu.get(), 0);
    EXPECT_EQ(CountMenuItems(menu.get()), 0);
}

// ---- The stored record.

TEST_F(ItemModelTest, TheRecordOfASizeIsBigEndianAtItsPlaces)
{
    // The values are chosen so that each field has recognisable bytes: width and height differ,
    // and the units and the pour type are not zero.
    SSimItemDesc desc = Desc(0x47000001, "Poster");
    desc.value1 = UDataType(100.0);
    desc.value2 = UDataType(150.0);
    desc.value3 = UDataType(kUnitsCentimetres);
    auto* size = new COutputSizeItem(desc);
    size->SetPourType(kPourTypePrint);
    size->SwapWH();  // shown turned; the record keeps the size as it is

    SAdvItemDesc record;
    // Two steps: Flatten fills the record structure, then the copy lays it out as the bytes a file
    // holds, independent of the machine's byte order.
    size->Flatten(&record);
    UInt8 bytes[kAdvItemDescSize];
    CopyAdvItemDescBytes(record, bytes);
    // Offset 0 holds the id, high byte first, then come four zero bytes; the name begins at 8 with
    // its length, 6.
    const UInt8 head[] = {0x47, 0x00, 0x00, 0x01, 0, 0, 0, 0, 6, 'P', 'o', 's', 't', 'e', 'r'};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
    // The name field runs from 8 to 71. What the six letters do not use must be zero, or leftover
    // memory would end up in the file.
    for (size_t b = sizeof head; b < 72; ++b)
        ASSERT_EQ(bytes[b], 0) << b;
    // Doubles are stored high byte first: 0x4059 begins 1.5625 x 64 = 100, and 0x4062C0 begins
    // 1.171875 x 128 = 150. Had the turned size been written, 150 would come first. The 32 bytes
    // from offset 72 end the record at 104.
    const UInt8 tail[] = {0x40, 0x59, 0, 0, 0, 0, 0, 0,  // width 100
                          0x40, 0x62, 0xC0, 0, 0, 0, 0, 0,  // height 150
                          0, 0, 0, 1, 0, 0, 0, 0,  // centimetres
                          0, 0, 0, 0,  // no sub-items
                          0xA0, 0x00, 0x00, 0x01};  // the print list
    EXPECT_EQ(std::memcmp(bytes + 72, tail, sizeof tail), 0);

    // Read back it is the same size.
    const SAdvItemDesc read = ReadCustomSizeRecord(bytes);
    EXPECT_EQ(read.itemID, 0x47000001u);
    EXPECT_EQ(read.value1.AsDouble(), 100.0);
    EXPECT_EQ(read.value2.AsDouble(), 150.0);
    EXPECT_EQ(read.value3.AsInteger(), kUnitsCentimetres);
    EXPECT_EQ(read.pourType, kPourTypePrint);
    // Goes the whole way from bytes to record to item. The item comes back unturned, since the
    // record has no place for the swap.
    COutputSizeItem* again = MakeCustomSizeItem(read);
    EXPECT_EQ(NameOf(again), "Poster");
    EXPECT_EQ(again->GetHeight(), 150.0);
    EXPECT_EQ(again->GetUnits(), kUnitsCentimetres);
    EXPECT_EQ(again->GetPourType(), kPourTypePrint);
    EXPECT_TRUE(again->IsCustomItem());
    EXPECT_EQ(again->GetSwapMode(), 0);
    // The descriptor's own swap (big to host) gives the host values too.
    SSimItemDesc stored;
    // The structure holds bytes in file order at this point, so its fields mean nothing until the
    // swap on the next line has converted them in place.
    std::memcpy(&stored, bytes, sizeof stored);
    again->FlattenSwapBigToHost(stored);
    EXPECT_EQ(stored.itemID, 0x47000001u);
    EXPECT_EQ(stored.value1.AsDouble(), 100.0);
    EXPECT_EQ(stored.value3.AsInteger(), kUnitsCentimetres);
}

TEST_F(ItemModelTest, ACopyOfASizeIsUnregisteredAndKeepsItsState)
{
    auto* size = new COutputSizeItem(sOutputSizeItemDesc[8]);  // A4
    size->SetUnits(kUnitsInches);
    size->SetPourType(kPourTypePrint);
    size->SwapWH();
    // The copy sits on the stack, and staying out of the registry matters for that reason: Release
    // and lookups must not come across an item whose storage belongs to this function.
    const COutputSizeItem copy(*size);
    EXPECT_EQ(CSimItem::GetRegisteredCount(), 1u);
    EXPECT_EQ(copy.GetItemID(), size->GetItemID());
    EXPECT_EQ(NameOf(&copy), NameOf(size));
    // Width reads as stored, 13230, although the swap mode is 1: turning a size changes a flag,
    // not its numbers.
    EXPECT_EQ(copy.GetWidth(), 13230.0);
    EXPECT_EQ(copy.GetSwapMode(), 1);
    EXPECT_EQ(copy.GetPourType(), kPourTypePrint);
    // Swapping is a toggle, so a second call returns the original to 0.
    size->SwapWH();
    EXPECT_EQ(size->GetSwapMode(), 0);
}

// ---- The tree of the built-in items, per language.

class ItemTreeTest : public ItemTest {
protected:
    // The tree as the advanced page's main section makes it (no scanner: no film unit).
    void Make(const std::string& inLanguage)
    {
        // The language has to be in force before the section is constructed, because the
        // constructor is what builds the tree, choosing names, sizes and units by language.
        m_language = std::make_unique<StLanguage>(inLanguage);
        m_main = std::make_unique<CAdvMain>(nullptr);
    }
    void TearDown() override
    {
        // Goes in reverse of Make: the section first, then the base's cleanup of the items, and
        // the language last, so that it stays set until everything built under it has gone.
        m_main.reset();
        ItemTest::TearDown();
        m_language.reset();
    }
    // Finds registered items only; the free size a purpose holds has to be reached through Size
    // instead.
    static CSimItem* Item(UInt32 inID) { return CSimItem::FindItem(inID); }
    // Takes a position counted from 1 and gives null if the sub-item there is not an output size.
    static COutputSizeItem* Size(CSimItem* inPurpose, UInt32 inPosition)
    {
        return dynamic_cast<COutputSizeItem*>((*inPurpose->GetSubItems())[ArrayIndexT(inPosition)]);
    }

    std::unique_ptr<StLanguage> m_language;
    std::unique_ptr<CAdvMain> m_main;
};

TEST_F(ItemTreeTest, EnglishPrintsInInchesOnTheSizesOfOtherCountries)
{
    Make("English");
    // Four glass sources; the film ones need a film unit.
    CSimItem sources;
    CSimItem::FindItemByCategory(kItemCategoryImageSource, &sources);
    EXPECT_EQ(SubNames(&sources), (std::vector<std::string>{"Colour Photo", "Magazine or Newspaper",
                                                            "Text or Line Art", "Greyscale Photo"}));
    // The four sources are those just listed and the three purposes are print, screen and text
    // recognition, which leaves 22 for the sizes. A built-in item added or dropped for English
    // changes this sum.
    EXPECT_EQ(CSimItem::GetRegisteredCount(), 22u + 3u + 4u);

    // The tree has three levels: a source's sub-items are purposes, and a purpose's sub-items are
    // sizes. Which purposes appear depends on the source: text recognition is offered for line art
    // (0x11000004) but not for the colour photo.
    EXPECT_EQ(SubNames(Item(0x11000001)), (std::vector<std::string>{"Print", "Screen or Web"}));
    EXPECT_EQ(SubNames(Item(0x11000004)),
              (std::vector<std::string>{"Print", "Screen or Web", "Text Recognition (OCR)"}));
    // The cast is needed for the resolution and the print test, which are asked of a CPurposeItem.
    auto* print = dynamic_cast<CPurposeItem*>(Item(kDefaultPurposeItemID));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->IsPrintItem());
    EXPECT_EQ(print->GetResolution(), 300u);
    EXPECT_EQ(SubNames(print), (std::vector<std::string>{"Original Size", "4 x 6 in", "A4 (210 x 297 mm)",
                                                         "US Letter (8.5 x 11 in)"}));
    // The units and the pour type are set on every size under the purpose, the free one included.
    for (UInt32 i = 1; i <= print->GetSubItemCount(); ++i) {
        EXPECT_EQ(Size(print, i)->GetUnits(), kUnitsInches) << i;
        EXPECT_EQ(Size(print, i)->GetPourType(), kPourTypePrint) << i;
    }
    // The Japanese variant is not made.
    EXPECT_EQ(Item(0xA1000001), nullptr);
    EXPECT_EQ(Item(0xA2000001), nullptr);

    auto* screen = dynamic_cast<CPurposeItem*>(Item(kScreenPurposeItemID));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetResolution(), 150u);
    EXPECT_EQ(SubNames(screen), (std::vector<std::string>{"Original Size", "640 x 480 pixels", "800 x 600 pixels",
                                                          "1024 x 768 pixels", "1600 x 1200 pixels",
                                                          "2048 x 1536 pixels"}));
    for (UInt32 i = 1; i <= screen->GetSubItemCount(); ++i) {
        // Screen sizes stay in pixels whatever the language says about print.
        EXPECT_EQ(Size(screen, i)->GetUnits(), kUnitsPixels) << i;
        EXPECT_EQ(Size(screen, i)->GetPourType(), kPourTypeScreen) << i;
    }

    // Each purpose has a free size of its own, not the registered one.
    auto* ocr = Item(0x23000004);
    // The free size is the first entry of each purpose. The pointers are compared, not the ids, to
    // prove that these are separate objects.
    COutputSizeItem* free = Size(print, 1);
    EXPECT_NE(free, Item(kDefaultOutputSizeItemID));
    EXPECT_NE(free, Size(screen, 1));
    EXPECT_NE(free, Size(ocr, 1));
    EXPECT_TRUE(free->IsFreeCropItem());
    // Text recognition belongs to neither the print list nor the screen list, so its free size has
    // no pour type, but it still follows the language's units.
    EXPECT_EQ(Size(ocr, 1)->GetPourType(), kPourTypeNone);
    EXPECT_EQ(Size(ocr, 1)->GetUnits(), kUnitsInches);
    // Swapping one purpose's free size leaves the others'.
    free->SwapWH();
    // A free size shared between purposes would show 1 here, because the swap mode belongs to the
    // object.
    EXPECT_EQ(Size(screen, 1)->GetSwapMode(), 0);
}

TEST_F(ItemTreeTest, JapanesePrintsInCentimetresOnTheSizesOfJapan)
{
    Make("Japanese");
    CSimItem* print = Item(kDefaultPurposeItemID);
    ASSERT_NE(print, nullptr);
    // The L, 2L and postcard sizes take the place of 4 x 6 in and US Letter; A4 and the free size
    // appear in both trees.
    EXPECT_EQ(SubNames(print), (std::vector<std::string>{"Original Size", "L Landscape (127 x 89 mm)",
                                                         "2L Landscape (178 x 127 mm)", "Postcard (100 x 148 mm)",
                                                         "A4 (210 x 297 mm)"}));
    // The same row of the Japanese paper table as in the paper test: 127 mm at 1600 dots to the
    // inch is 8000, and the table has 8001.
    EXPECT_EQ(Size(print, 2)->GetWidth(), 8001.0);
    EXPECT_EQ(Size(print, 2)->GetHeight(), 5607.0);
    for (UInt32 i = 1; i <= print->GetSubItemCount(); ++i)
        EXPECT_EQ(Size(print, i)->GetUnits(), kUnitsCentimetres) << i;
    EXPECT_EQ(SubNames(Item(0x11000002)), (std::vector<std::string>{"Print", "Screen or Web"}));
}

TEST_F(ItemTreeTest, AnotherLanguagePrintsInCentimetresOnTheSizesOfOtherCountries)
{
    // The language settles two things separately. German gets the paper sizes English gets, four
    // entries with 4 x 6 in second, but the centimetres Japanese gets.
    Make("Deutsch");
    CSimItem* print = Item(kDefaultPurposeItemID);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->GetSubItemCount(), 4u);
    EXPECT_EQ(Size(print, 2)->GetItemID(), 0x42000010u);
    EXPECT_EQ(Size(print, 3)->GetUnits(), kUnitsCentimetres);
    EXPECT_EQ(Size(Item(0x23000004), 1)->GetUnits(), kUnitsCentimetres);
}

// ---- Custom-size records.

// A record written out big-endian by hand, field by field.
struct Record {
    // The defaults together make a record that passes all the checks, so a test can spoil one
    // field and know which fault to expect.
    UInt32 id = 0x47000001;
    std::string name = "Poster";
    double width = 13230, height = 18711;  // A4 in dots at 1600 dpi
    UInt32 units = kUnitsCentimetres;
    UInt32 pourType = kPourTypePrint;
    // 0xFF means "use the real length". Another value writes a length byte that disagrees with the
    // name, as a damaged file might.
    UInt8 nameLength = 0xFF;  // the name's own unless set

    std::vector<UInt8> Bytes() const
    {
        // Zero-filled, so the places not written below, offsets 4 to 7 and 92 to 99, hold zeros as
        // in a record the item model writes.
        std::vector<UInt8> out(kAdvItemDescSize, 0);
        // Writes the high byte first by shifting, so the result does not depend on the host:
        // 0x47000001 becomes 47 00 00 01.
        auto put32 = [&](size_t at, UInt32 v) {
            for (int i = 0; i < 4; ++i)
                out[at + i] = UInt8(v >> (24 - 8 * i));
        };
        // Copies the double's bit pattern into an integer first, so that its eight bytes can be
        // shifted out in the same order.
        auto put64 = [&](size_t at, double d) {
            UInt64 v;
            std::memcpy(&v, &d, 8);
            for (int i = 0; i < 8; ++i)
                out[at + i] = UInt8(v >> (56 - 8 * i));
        };
        put32(0, id);
        out[8] = nameLength != 0xFF ? nameLength : UInt8(name.size());
        // At most 63 bytes are copied: the text starts at 9, and 9 + 63 = 72 is where the width
        // begins.
        std::memcpy(out.data() + 9, name.data(), std::min<size_t>(name.size(), 63));
        put64(72, width);
        put64(80, height);
        put32(88, units);
        put32(100, pourType);
        return out;
    }
};

// Puts records end to end with no header, so record n, counted from 0, starts at 104 x n.
std::vector<UInt8> File(std::initializer_list<Record> inRecords)
{
    std::vector<UInt8> bytes;
    for (const Record& r : inRecords) {
        const auto b = r.Bytes();
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

// The pour type argument is the kind of file being read, separate from the one inside the record.
// 300 is the resolution at which the size limits are applied. The byte vector is a temporary,
// which lasts until the whole expression has been evaluated.
ECustomSizeFault Check(const Record& inRecord, UInt32 inPourType = kPourTypePrint)
{
    return CheckCustomSizeRecord(ReadCustomSizeRecord(inRecord.Bytes().data()), inPourType, 300);
}

TEST(CustomSizeRecordTest, ARecordIsOneTheEditorCouldHaveWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Starts from a valid print record and applies one change, so that an expected fault can be
    // traced to that change.
    auto print = [](auto change) {
        Record r;
        change(r);
        return r;
    };
    // The same for the screen list, whose first id bit is 0x400 and whose sizes are pixels.
    auto screen = [](auto change) {
        Record r;
        r.id = 0x47000400;
        r.units = kUnitsPixels;
        r.pourType = kPourTypeScreen;
        r.width = 800;
        r.height = 600;
        change(r);
        return r;
    };
    // Some records break two rules, and the expected fault then fixes the order of the checks.
    // "too small" is 11 x 600: under the 12 pixels, but also past the ratio, as 600/11 is 54.5
    // against 2552/48 = 53.2. It expects kSize, so the size is judged before the ratio.
    struct Case {
        const char* what;
        Record record;
        UInt32 file;
        ECustomSizeFault fault;
    };
    using F = ECustomSizeFault;
    // The print limits follow from pixels = dots x 300 / 1600: 64 dots make exactly 12 and 63 make
    // 11.8; 53334 make 10000.1, just over the top. NaN needs its own case because every ordered
    // comparison with it is false, so a test for "below or above the limits" alone would let it
    // through. Ids carry exactly one bit under 0x47: 0x1 to 0x200 for print, 0x400 to 0x80000 for
    // screen.
    const Case cases[] = {
        {"A4 in cm", print([](Record&) {}), kPourTypePrint, F::kNone},
        {"inches", print([](Record& r) { r.units = kUnitsInches; }), kPourTypePrint, F::kNone},
        {"last print bit", print([](Record& r) { r.id = 0x47000200; }), kPourTypePrint, F::kNone},
        {"800 x 600 px", screen([](Record&) {}), kPourTypeScreen, F::kNone},
        {"last screen bit", screen([](Record& r) { r.id = 0x47080000; }), kPourTypeScreen, F::kNone},
        {"name of 63", print([](Record& r) { r.name = std::string(63, 'x'); }), kPourTypePrint, F::kNone},
        // The editor's limits at 300 dpi: 12 to 10000 pixels, a long side at most 2552/48 the short.
        {"smallest", screen([](Record& r) { r.width = r.height = 12; }), kPourTypeScreen, F::kNone},
        {"largest", screen([](Record& r) { r.width = r.height = 10000; }), kPourTypeScreen, F::kNone},
        {"ratio limit", screen([](Record& r) { r.width = 2552, r.height = 48; }), kPourTypeScreen, F::kNone},
        {"ratio limit upright", screen([](Record& r) { r.width = 48, r.height = 2552; }), kPourTypeScreen, F::kNone},
        {"past the ratio", screen([](Record& r) { r.width = 2553, r.height = 48; }), kPourTypeScreen, F::kRatio},
        {"too small", screen([](Record& r) { r.width = 11; }), kPourTypeScreen, F::kSize},
        {"too large", screen([](Record& r) { r.height = 10001; }), kPourTypeScreen, F::kSize},
        // Print sizes are dots at 1600 dpi, edited at 300: 64 dots is 12 pixels.
        {"print smallest", print([](Record& r) { r.width = r.height = 64; }), kPourTypePrint, F::kNone},
        {"print too small", print([](Record& r) { r.width = 63; }), kPourTypePrint, F::kSize},
        {"print too large", print([](Record& r) { r.height = 53334; }), kPourTypePrint, F::kSize},
        {"NaN", print([nan](Record& r) { r.width = nan; }), kPourTypePrint, F::kSize},
        {"infinite", print([inf](Record& r) { r.height = inf; }), kPourTypePrint, F::kSize},
        {"zero", print([](Record& r) { r.width = 0; }), kPourTypePrint, F::kSize},
        {"negative", print([](Record& r) { r.height = -18711; }), kPourTypePrint, F::kSize},
        {"pixels in print", print([](Record& r) { r.units = kUnitsPixels; }), kPourTypePrint, F::kUnits},
        {"cm on screen", screen([](Record& r) { r.units = kUnitsCentimetres; }), kPourTypeScreen, F::kUnits},
        {"units 2", print([](Record& r) { r.units = 2; }), kPourTypePrint, F::kUnits},
        {"screen pour in print file", print([](Record& r) { r.pourType = kPourTypeScreen; }), kPourTypePrint,
         F::kPourType},
        {"no pour type", print([](Record& r) { r.pourType = 0; }), kPourTypePrint, F::kPourType},
        {"a file of no kind", print([](Record&) {}), 0, F::kPourType},
        {"category 0x43", print([](Record& r) { r.id = 0x43000001; }), kPourTypePrint, F::kID},
        {"two bits", print([](Record& r) { r.id = 0x47000003; }), kPourTypePrint, F::kID},
        {"no bit", print([](Record& r) { r.id = 0x47000000; }), kPourTypePrint, F::kID},
        {"screen bit in print", print([](Record& r) { r.id = 0x47000400; }), kPourTypePrint, F::kID},
        {"print bit on screen", screen([](Record& r) { r.id = 0x47000200; }), kPourTypeScreen, F::kID},
        {"bit past 19", screen([](Record& r) { r.id = 0x47100000; }), kPourTypeScreen, F::kID},
        {"empty name", print([](Record& r) { r.name.clear(); }), kPourTypePrint, F::kName},
        {"name of 64", print([](Record& r) { r.nameLength = 64; }), kPourTypePrint, F::kName},
        {"length byte 200", print([](Record& r) { r.nameLength = 200; }), kPourTypePrint, F::kName},
    };
    // An EXPECT and not an ASSERT, so one run reports all the failing cases by their description.
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.record, c.file), c.fault) << c.what;
}

TEST_F(ItemModelTest, AFileGivesItsGoodRecordsInOrderAtMostTenWithoutRepeats)
{
    // Gives a valid print record with the chosen id bit and name.
    auto at = [](UInt32 bit, const char* name) {
        Record r;
        r.id = 0x47000000 | bit;
        r.name = name;
        return r;
    };
    // Its id and name are good, so the NaN width set next is the only reason to refuse it.
    Record bad = at(0x4, "bad");
    bad.width = std::numeric_limits<double>::quiet_NaN();
    Record none;  // an empty slot
    none.id = 0;
    // The five cover each outcome: accepted, empty slot, bad size, repeated id, accepted. The
    // empty slot is skipped without a fault, which is why only two faults are expected, in the
    // order of the file. Of the two records with bit 0x1 the earlier one stays.
    std::vector<UInt8> bytes = File({at(0x1, "one"), none, bad, at(0x1, "again"), at(0x2, "two")});
    std::vector<ECustomSizeFault> faults;
    auto accepted = AcceptCustomSizeRecords(bytes.data(), bytes.size(), kPourTypePrint, 300, &faults);
    // Stops the test here if the count is wrong, since the next lines index both entries.
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0].itemID, 0x47000001u);
    EXPECT_EQ(accepted[1].itemID, 0x47000002u);
    EXPECT_EQ(faults, (std::vector<ECustomSizeFault>{ECustomSizeFault::kSize, ECustomSizeFault::kDuplicate}));

    // A length that is no multiple of the record: the remainder is left.
    bytes = File({at(0x1, "one"), at(0x2, "two"), at(0x4, "three")});
    // Two whole records take 208 bytes; the 2 bytes left over are the start of "three" and must
    // not be read as a record.
    bytes.resize(210);
    EXPECT_EQ(AcceptCustomSizeRecords(bytes.data(), bytes.size(), kPourTypePrint, 300).size(), 2u);
    // One byte short of a single record, so nothing can be accepted.
    EXPECT_TRUE(AcceptCustomSizeRecords(bytes.data(), 103, kPourTypePrint, 300).empty());
    // No data gives an empty list even when the length claims a whole record.
    EXPECT_TRUE(AcceptCustomSizeRecords(nullptr, 104, kPourTypePrint, 300).empty());

    // Eleven records on the screen list, one bit repeated (ten bits hold no more than ten
    // sizes): ten stay.
    bytes.clear();
    for (UInt32 i = 0; i < 11; ++i) {
        Record r;
        // The ten screen bits run from 0x400 (i = 0) to 0x80000 (i = 9); at i = 10 the remainder
        // is 0 and 0x400 comes round again.
        r.id = 0x47000000 | (0x400u << (i % 10));
        if (i == 10)
            r.id = 0x47000400;
        r.units = kUnitsPixels;
        r.pourType = kPourTypeScreen;
        // The widths run from 100 to 110, so no two sizes are equal: the last record is refused
        // for its id alone.
        r.width = 100 + i;
        r.height = 100;
        const auto b = r.Bytes();
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // Drops the faults of the first file, so the comparison below concerns this call only.
    faults.clear();
    accepted = AcceptCustomSizeRecords(bytes.data(), bytes.size(), kPourTypeScreen, 300, &faults);
    // The one fault is the repeated bit of the eleventh record; the ten before it are all kept.
    EXPECT_EQ(accepted.size(), 10u);
    EXPECT_EQ(faults, (std::vector<ECustomSizeFault>{ECustomSizeFault::kDuplicate}));
}

}  // namespace
