// MoreFiles: listing a folder's items with GetDirItems.
#include "FilesTestSupport.h"
#include "platform/files/MoreFiles.h"

using namespace filestest;
namespace fs = std::filesystem;

namespace {

class MoreFiles : public FilesTest {
protected:
    // A folder "Items" in the root with two files and two folders (and the companions the
    // File Manager writes beside the files).
    SInt32 MakeItems()
    {
        FSSpec folder = RootSpec("Items");
        SInt32 folderID = 0;
        EXPECT_EQ(FSpDirCreate(&folder, smSystemScript, &folderID), noErr);
        for (const char* file : {"b-file", "d-file"}) {
            FSSpec spec{};
            FSMakeFSSpec(0, folderID, PStr(file), &spec);
            EXPECT_EQ(FSpCreate(&spec, 'ttxt', 'TEXT', smSystemScript), noErr);
        }
        for (const char* sub : {"a-folder", "c-folder"}) {
            FSSpec spec{};
            FSMakeFSSpec(0, folderID, PStr(sub), &spec);
            SInt32 id = 0;
            EXPECT_EQ(FSpDirCreate(&spec, smSystemScript, &id), noErr);
        }
        return folderID;
    }

    // Every item kept, one call at a time, as a folder-walking caller does.
    std::vector<std::string> ListOneByOne(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, bool files,
                                          bool folders, OSErr& last)
    {
        std::vector<std::string> names;
        SInt16 index = 1;
        for (;;) {
            FSSpec item{};
            SInt16 count = -1;
            last = GetDirItems(vRefNum, dirID, name, files, folders, &item, 1, &count, &index);
            if (last != noErr) {
                EXPECT_EQ(count, 0);
                break;
            }
            EXPECT_EQ(count, 1);
            names.push_back(Name(item));
            // The item's spec is one FSMakeFSSpec agrees with.
            FSSpec again{};
            EXPECT_EQ(FSMakeFSSpec(item.vRefNum, item.parID, item.name, &again), noErr) << Name(item);
        }
        return names;
    }
};

TEST_F(MoreFiles, ListsFilesAndFoldersOneByOneUntilFnfErr)
{
    const SInt32 folderID = MakeItems();
    ASSERT_TRUE(fs::exists(m_root.root() / "Items" / "._b-file"));
    struct Case {
        bool files, folders;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, true, {"a-folder", "b-file", "c-folder", "d-file"}},
        {true, false, {"b-file", "d-file"}},
        {false, true, {"a-folder", "c-folder"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        OSErr last = noErr;
        EXPECT_EQ(ListOneByOne(0, folderID, nullptr, c.files, c.folders, last), c.expected)
            << c.files << c.folders;
        EXPECT_EQ(last, fnfErr);
    }
}

TEST_F(MoreFiles, TheFolderByNameOrPartialPath)
{
    MakeItems();
    OSErr last = noErr;
    EXPECT_EQ(ListOneByOne(0, fsRtDirID, PStr("Items"), false, true, last),
              (std::vector<std::string>{"a-folder", "c-folder"}));
    EXPECT_EQ(last, fnfErr);
    // A partial path to an empty folder: nothing, and the end at once.
    EXPECT_EQ(ListOneByOne(-100, fsRtDirID, PStr(":Items:a-folder"), true, true, last), std::vector<std::string>{});
    EXPECT_EQ(last, fnfErr);
    // The folder's own spec (its parent and its name) names it as well.
    FSSpec folder{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr("Items"), &folder), noErr);
    EXPECT_EQ(ListOneByOne(folder.vRefNum, folder.parID, folder.name, true, false, last),
              (std::vector<std::string>{"b-file", "d-file"}));
}

TEST_F(MoreFiles, SeveralPerCallAndTheIndexLeftBehind)
{
    const SInt32 folderID = MakeItems();
    FSSpec items[3]{};
    SInt16 count = 0;
    SInt16 index = 1;
    // Files only: the index passes the folders it skips.
    ASSERT_EQ(GetDirItems(0, folderID, nullptr, true, false, items, 1, &count, &index), noErr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Name(items[0]), "b-file");
    EXPECT_EQ(index, 3);
    ASSERT_EQ(GetDirItems(0, folderID, nullptr, true, true, items, 3, &count, &index), fnfErr);
    EXPECT_EQ(count, 2);  // the folder ran out first; what was kept is valid
    EXPECT_EQ(Name(items[0]), "c-folder");
    EXPECT_EQ(Name(items[1]), "d-file");
    EXPECT_EQ(index, 5);

    index = 2;
    ASSERT_EQ(GetDirItems(0, folderID, nullptr, true, true, items, 3, &count, &index), noErr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(SInt32(items[2].parID), folderID);
    EXPECT_EQ(SInt16(items[2].vRefNum), -100);
}

TEST_F(MoreFiles, RefusesWhatIsNotAFolderOrNotAnIndex)
{
    const SInt32 folderID = MakeItems();
    FSSpec item{};
    SInt16 count = 7;
    SInt16 index = 1;
    EXPECT_EQ(GetDirItems(0, folderID, PStr("b-file"), true, true, &item, 1, &count, &index), dirNFErr);
    EXPECT_EQ(GetDirItems(0, folderID, PStr("missing"), true, true, &item, 1, &count, &index), fnfErr);
    EXPECT_EQ(GetDirItems(0, 9999, nullptr, true, true, &item, 1, &count, &index), dirNFErr);
    for (SInt16 bad : {SInt16(0), SInt16(-1)}) {
        index = bad;
        EXPECT_EQ(GetDirItems(0, folderID, nullptr, true, true, &item, 1, &count, &index), paramErr);
        EXPECT_EQ(count, 0);
    }
    index = 1;
    EXPECT_EQ(GetDirItems(0, folderID, nullptr, true, true, &item, 0, &count, &index), paramErr);
    EXPECT_EQ(GetDirItems(0, folderID, nullptr, true, true, nullptr, 1, &count, &index), paramErr);
    EXPECT_EQ(GetDirItems(0, folderID, nullptr, true, true, &item, 1, nullptr, &index), paramErr);
    EXPECT_EQ(index, 1);
    // An index far past the end is the end.
    index = 0x7FFF;
    EXPECT_EQ(GetDirItems(0, folderID, nullptr, true, true, &item, 1, &count, &index), fnfErr);
}

} // namespace
