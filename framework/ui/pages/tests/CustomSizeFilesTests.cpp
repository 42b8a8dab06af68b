// The custom-size files: kept per interface language, written whole or not at all, read back
// into a purpose without new items, damaged records and unreadable files dropped silently.
#include "CustomSizesFixture.h"

#include "PagesTestSupport.h"
#include "framework/ui/pages/CustomSizeRecords.h"

#include <filesystem>

using namespace customsizes;
namespace fs = std::filesystem;

namespace {

std::vector<UInt8> Bytes(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& inPath, const std::vector<UInt8>& inBytes)
{
    std::ofstream(inPath, std::ios::binary).write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
}

std::vector<UInt8> Record(COutputSizeItem* inItem)
{
    SAdvItemDesc record;
    inItem->Flatten(&record);
    std::vector<UInt8> bytes(kAdvItemDescSize);
    CopyAdvItemDescBytes(record, bytes.data());
    return bytes;
}

class CustomSizeFilesTest : public CustomSizeTest {
protected:
    SCustomSizeFiles Files()
    {
        SCustomSizeFiles files;
        EXPECT_EQ(FindCustomSizeFiles(files), noErr);
        return files;
    }
    // A purpose holding, after its built-in sizes, the custom sizes given.
    CPurposeItem* PurposeWith(UInt32 inID, const std::vector<COutputSizeItem*>& inSizes)
    {
        CPurposeItem* purpose = MakePurpose(inID);
        purpose->AddSubItem(MakeSize(0x42000010, "4 x 6 in", 6400, 9600, kUnitsInches, kPourTypePrint));
        for (COutputSizeItem* size : inSizes)
            purpose->AddSubItem(size);
        return purpose;
    }
};

}  // namespace

// Saved sizes come back under the language's folder and files, print sizes first for a purpose
// serving both; loading again reuses the items, and a size gone from the file goes from the
// purpose. With no size of a kind left, its file goes.
TEST_F(CustomSizeFilesTest, SizesAreKeptPerLanguageAndReadBackWithoutNewItems)
{
    CPurposeItem* advanced = PurposeWith(0xA000000B, {
        MakeSize(0x47000400, "Full HD", 1920, 1080, kUnitsPixels, kPourTypeScreen),
        MakeSize(0x47000001, "Card", 6400, 9600, kUnitsCentimetres, kPourTypePrint),
        MakeSize(0x47000002, "Poster", 17600, 27200, kUnitsInches, kPourTypePrint),
    });
    const SCustomSizeFiles files = Files();
    EXPECT_EQ(fs::path(files.print).parent_path().filename(), "Data_English");
    EXPECT_EQ(fs::path(files.print).filename(), "PCustomFile_English");
    EXPECT_EQ(fs::path(files.screen).filename(), "SCustomFile_English");
    ASSERT_EQ(SaveCustomSizes(*advanced, files), noErr);
    EXPECT_EQ(Bytes(files.print).size(), 2 * kAdvItemDescSize);
    EXPECT_EQ(Bytes(files.screen).size(), kAdvItemDescSize);

    CPurposeItem* print = PurposeWith(kPourTypePrint, {});
    CPurposeItem* screen = PurposeWith(kPourTypeScreen, {});
    CPurposeItem* either = PurposeWith(0xA000000B, {MakeSize(0x47000008, "Stale", 100, 100, kUnitsPixels, kPourTypeScreen)});
    LoadCustomSizes(*print, files);
    LoadCustomSizes(*screen, files);
    LoadCustomSizes(*either, files);
    EXPECT_EQ(CustomNames(*print), (std::vector<std::string>{"Card", "Poster"}));
    EXPECT_EQ(CustomNames(*screen), std::vector<std::string>{"Full HD"});
    EXPECT_EQ(CustomNames(*either), (std::vector<std::string>{"Card", "Poster", "Full HD"}));
    const auto* card = dynamic_cast<COutputSizeItem*>(print->FindSubItem(0x47000001));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetUnits(), kUnitsCentimetres);
    EXPECT_EQ(card->GetPourType(), kPourTypePrint);
    EXPECT_DOUBLE_EQ(card->GetHeight(), 9600);

    const UInt32 registered = CSimItem::GetRegisteredCount();
    for (int i = 0; i < 5; ++i)
        LoadCustomSizes(*print, files);
    EXPECT_EQ(CSimItem::GetRegisteredCount(), registered);
    EXPECT_EQ(print->FindSubItem(0x47000001), card);
    EXPECT_EQ(CustomNames(*print), (std::vector<std::string>{"Card", "Poster"}));

    // Another language: its own folder; the English sizes stay where they are.
    {
        pagestest::StLanguage german("Deutsch");
        const SCustomSizeFiles other = Files();
        EXPECT_EQ(fs::path(other.print).parent_path().filename(), "Data_Deutsch");
        EXPECT_EQ(fs::path(other.print).filename(), "PCustomFile_Deutsch");
        LoadCustomSizes(*print, other);
        EXPECT_TRUE(CustomNames(*print).empty());
        CPurposeItem* mine = PurposeWith(kPourTypePrint, {MakeSize(0x47000001, "Karte", 6400, 9600, kUnitsCentimetres, kPourTypePrint)});
        ASSERT_EQ(SaveCustomSizes(*mine, other), noErr);
        LoadCustomSizes(*print, other);
        EXPECT_EQ(CustomNames(*print), std::vector<std::string>{"Karte"});
    }
    LoadCustomSizes(*print, Files());
    EXPECT_EQ(CustomNames(*print), (std::vector<std::string>{"Card", "Poster"}));

    // Every size deleted: neither file is left.
    CPurposeItem* emptied = PurposeWith(0xA000000B, {});
    ASSERT_EQ(SaveCustomSizes(*emptied, files), noErr);
    EXPECT_FALSE(fs::exists(files.print));
    EXPECT_FALSE(fs::exists(files.screen));
    LoadCustomSizes(*either, files);
    EXPECT_TRUE(CustomNames(*either).empty());
}

// A file of 210 bytes holds two records and two bytes more, which are ignored; a damaged
// record is dropped alone; a file that cannot be read leaves the kind without sizes, silently.
TEST_F(CustomSizeFilesTest, DamagedFilesLoseOnlyWhatIsDamaged)
{
    const SCustomSizeFiles files = Files();
    std::vector<UInt8> bytes = Record(MakeSize(0x47000001, "Card", 6400, 9600, kUnitsCentimetres, kPourTypePrint));
    const auto second = Record(MakeSize(0x47000002, "Poster", 17600, 27200, kUnitsInches, kPourTypePrint));
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.push_back(0x47);
    bytes.push_back(0x00);
    ASSERT_EQ(bytes.size(), 210u);
    Write(files.print, bytes);
    CPurposeItem* print = PurposeWith(kPourTypePrint, {});
    LoadCustomSizes(*print, files);
    EXPECT_EQ(CustomNames(*print), (std::vector<std::string>{"Card", "Poster"}));

    bytes[kAdvItemDescSize + 8] = 200;  // the second record's name length
    Write(files.print, bytes);
    LoadCustomSizes(*print, files);
    EXPECT_EQ(CustomNames(*print), std::vector<std::string>{"Card"});

    fs::remove(files.print);
    fs::create_directory(files.print);  // not a file
    alerts_test::Reset();
    LoadCustomSizes(*print, files);
    EXPECT_TRUE(CustomNames(*print).empty());
    EXPECT_EQ(CustomNames(*print).size(), 0u);
    EXPECT_TRUE(alerts_test::Shown().empty());

    // A save that cannot write its file keeps what was there.
    CPurposeItem* saved = PurposeWith(kPourTypePrint, {MakeSize(0x47000001, "Card", 6400, 9600, kUnitsCentimetres, kPourTypePrint)});
    EXPECT_NE(SaveCustomSizes(*saved, files), noErr);
    EXPECT_TRUE(fs::is_directory(files.print));
}

// The editor's result stored as the advanced page stores it and read back: sizes defined,
// renamed and deleted in one session are what the next one finds.
TEST_F(CustomSizeFilesTest, WhatTheEditorSavedIsWhatTheNextSessionFinds)
{
    CPurposeItem* purpose = AdvancedPurpose();
    LoadCustomSizes(*purpose, Files());
    ASSERT_NE(OpenEditor(CCustomItemWindow::kAdvancedWindowID, purpose, kUnitsCentimetres), nullptr);
    Add("Card", "10", "15", 1);
    Add("Flyer", "14.8", "21", 1);
    SelectRow(2);
    Type(CCustomItemWindow::kNameField, "Leaflet");
    EditorClick(CCustomItemWindow::kAddButton);
    SelectRow(2);
    alerts_test::QueueAnswer(1);
    EditorClick(CCustomItemWindow::kDeleteButton);
    ChooseDestination(2);
    Add("Full HD", "1920", "1080");

    // The page's part: its purpose's custom sizes become copies of the lists, then the files.
    struct Store : LListener {
        CSimItem* purpose;
        SCustomSizeFiles files;
        void ListenToMessage(MessageT inMessage, void* ioParam) override
        {
            if (inMessage != CCustomItemWindow::msg_Result)
                return;
            const auto& data = *static_cast<SCustomItemData*>(ioParam);
            for (UInt32 i = purpose->GetSubItemCount(); i >= 1; --i)
                if (auto* size = dynamic_cast<COutputSizeItem*>((*purpose->GetSubItems())[ArrayIndexT(i)]); size && size->IsCustomItem())
                    purpose->RemoveSubItem(size);
            for (TArray<COutputSizeItem*>* list : {data.printItems, data.screenItems})
                for (ArrayIndexT i = 1; i <= ArrayIndexT(list->GetCount()); ++i)
                    purpose->AddSubItem(MakeSize((*list)[i]->GetItemID(), NameOf((*list)[i]), (*list)[i]->GetWidth(),
                                                 (*list)[i]->GetHeight(), (*list)[i]->GetUnits(), (*list)[i]->GetPourType()));
            SaveCustomSizes(*purpose, files);
        }
    } store;
    store.purpose = purpose;
    store.files = Files();
    editor->AddListener(&store);
    EditorClick(CCustomItemWindow::kSaveButton);

    CPurposeItem* next = AdvancedPurpose();
    LoadCustomSizes(*next, Files());
    EXPECT_EQ(CustomNames(*next), (std::vector<std::string>{"Card", "Leaflet", "Full HD"}));
    const auto* leaflet = dynamic_cast<COutputSizeItem*>(next->FindSubItem(0x47000004));
    ASSERT_NE(leaflet, nullptr);
    EXPECT_NEAR(leaflet->GetWidth(), 14.8 / 2.54 * 1600, 1e-6);
    EXPECT_EQ(Bytes(store.files.print).size(), 2 * kAdvItemDescSize);
}
