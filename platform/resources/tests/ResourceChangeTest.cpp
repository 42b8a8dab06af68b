/*
 * Changes a resource file through its handles and compares what the Resource Manager reports with
 * what a separate reader finds on disk. An edit passes through three stages: the bytes change in
 * memory, ChangedResource marks them, and an update, a single write or the close puts them in the
 * file. The tests look at the file between these stages, at the refusals for read-only files and
 * protected resources, and at a write that fails. Using forkreader keeps a mistake shared by the
 * library's own reader and writer from going unnoticed.
 */
#include "ResourceTestFiles.h"

#include "tools/rescompile/tests/ForkReader.h"

#include <filesystem>

namespace {

using namespace restest;

class ResourceChangeTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceForkImage image;
        image.resources = {Record('STR ', 1, "one"), Record('DATA', 7, "seven", "Seven"), Record('DATA', 8, "eight")};
        m_path = file("settings.rsrc", image);
    }
    // Keys are the four-character type, a space and the id. 'NEW ' ends in a space of its own, so
    // its key "NEW  200" has two.
    std::map<std::string, forkreader::Resource> onDisk() const { return forkreader::Read(ReadFile(m_path)); }
    // Counts names that contain "settings.rsrc" instead of equal ones, so a leftover temporary
    // with a longer name built on it is counted too.
    size_t filesInFolder() const
    {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_root.path()))
            n += entry.path().filename().string().find("settings.rsrc") != std::string::npos;
        return n;
    }
    std::string m_path;
};

TEST_F(ResourceChangeTest, AddChangeRemoveSurviveUpdateAndReopen)
{
    SInt16 ref = OpenResourceFileAtPath(m_path, fsRdWrPerm);
    ASSERT_GT(ref, 0) << ResError();

    Handle added = NewHandleWith("brand new");
    // The literal is split because a hex escape takes in the hex digits after it: in "\x05fresh"
    // the f would join it and give the single byte 0x5F.
    AddResource(added, 'NEW ', 200, reinterpret_cast<const unsigned char*>("\x05" "fresh"));
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource('NEW ', 200), added);
    EXPECT_EQ(GetResAttrs(added) & resChanged, resChanged);
    Handle second = NewHandleWith("x");
    // The refused handle does not pass to the map, so it is disposed of below.
    AddResource(second, 'NEW ', 200, nullptr);  // one resource per type and id
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(added, 'NEW ', 201, nullptr);  // already a resource
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(second);

    Handle data = Get1Resource('DATA', 7);
    // Growing from 5 to 11 bytes may move the block, so *data is read again only after the resize.
    SetHandleSize(data, 11);
    std::memcpy(*data, "seven, more", 11);
    ChangedResource(data);
    EXPECT_EQ(ResError(), noErr);
    ReleaseResource(data);  // would lose the change
    EXPECT_EQ(ResError(), resAttrErr);

    Handle gone = Get1Resource('STR ', 1);
    RemoveResource(gone);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource('STR ', 1), nullptr);
    EXPECT_TRUE(IsValidHandle(gone));  // the handle is the caller's now
    DisposeHandle(gone);

    Handle renamed = Get1Resource('DATA', 8);
    // Number and name change together, so the bytes of 8 must turn up under 9 and no 8 may remain.
    SetResInfo(renamed, 9, reinterpret_cast<const unsigned char*>("\x04" "Nine"));
    ASSERT_EQ(ResError(), noErr);

    EXPECT_EQ(onDisk().count("NEW  200"), 0u);  // nothing written yet
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(filesInFolder(), 1u);  // written beside and renamed: no temporary left
    EXPECT_EQ(GetResAttrs(added) & resChanged, 0);
    auto disk = onDisk();
    // Three at the start, one added and one removed: 'NEW ' 200, 'DATA' 7 and 'DATA' 9.
    EXPECT_EQ(disk.size(), 3u);
    EXPECT_EQ(std::string(disk.at("NEW  200").data.begin(), disk.at("NEW  200").data.end()), "brand new");
    EXPECT_EQ(disk.at("NEW  200").name, std::optional<std::string>("fresh"));
    EXPECT_EQ(disk.count("DATA 8"), 0u);
    EXPECT_EQ(disk.at("DATA 9").name, std::optional<std::string>("Nine"));
    CloseResFile(ref);
    EXPECT_FALSE(IsValidHandle(added));

    ref = OpenResourceFileAtPath(m_path, fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Text(Get1Resource('DATA', 7)), "seven, more");
    EXPECT_EQ(Text(Get1NamedResource('NEW ', reinterpret_cast<const unsigned char*>("\x05" "FRESH"))), "brand new");
    EXPECT_EQ(Text(Get1Resource('DATA', 9)), "eight");
    EXPECT_EQ(Get1Resource('STR ', 1), nullptr);
    CloseResFile(ref);
}

TEST_F(ResourceChangeTest, WriteResourceWritesThatResourceAndCloseTheRest)
{
    SInt16 ref = OpenResourceFileAtPath(m_path, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle seven = Get1Resource('DATA', 7);
    Handle eight = Get1Resource('DATA', 8);
    **seven = 'S';
    **eight = 'E';
    // The manager cannot see a store made through a handle; this call is what marks it for
    // writing.
    ChangedResource(seven);
    ChangedResource(eight);
    WriteResource(seven);
    ASSERT_EQ(ResError(), noErr);
    auto disk = onDisk();
    EXPECT_EQ(disk.at("DATA 7").data[0], 'S');
    EXPECT_EQ(disk.at("DATA 8").data[0], 'e');  // still the file's own
    WriteResource(seven);                       // unchanged now: nothing to do
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);  // writes what is left
    EXPECT_EQ(onDisk().at("DATA 8").data[0], 'E');
}

TEST_F(ResourceChangeTest, ReadOnlyAndProtectedRefuseChanges)
{
    SInt16 ref = OpenResourceFileAtPath(m_path, fsRdPerm);
    ASSERT_GT(ref, 0);
    Handle h = NewHandleWith("x");
    AddResource(h, 'NEW ', 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    Handle seven = Get1Resource('DATA', 7);
    ChangedResource(seven);
    EXPECT_EQ(ResError(), wrPermErr);
    RemoveResource(seven);
    EXPECT_EQ(ResError(), rmvResFailed);
    EXPECT_EQ(GetResFileAttrs(ref) & mapReadOnly, mapReadOnly);
    CloseResFile(ref);
    // Taken between the two openings, as the bytes the file must still have after the second
    // close.
    std::vector<UInt8> before = ReadFile(m_path);

    ref = OpenResourceFileAtPath(m_path, fsRdWrPerm);
    seven = Get1Resource('DATA', 7);
    // Setting the attribute must not count as a change by itself, or the close would write it and
    // the comparison below would fail.
    SetResAttrs(seven, resProtected);
    RemoveResource(seven);
    EXPECT_EQ(ResError(), rmvResFailed);
    ChangedResource(seven);
    EXPECT_EQ(ResError(), resAttrErr);
    // The system file takes no resources.
    UseResFile(kSystemResFile);
    AddResource(h, 'NEW ', 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    CloseResFile(ref);
    EXPECT_EQ(ReadFile(m_path), before);  // nothing was marked changed
    DisposeHandle(h);
}

TEST_F(ResourceChangeTest, FailedWriteKeepsTheFileAndTheChanges)
{
    SInt16 ref = OpenResourceFileAtPath(m_path, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    std::vector<UInt8> before = ReadFile(m_path);
    Handle seven = Get1Resource('DATA', 7);
    **seven = 'Z';
    ChangedResource(seven);
    // A folder where the file was: the rename into place fails, even for root.
    std::filesystem::remove(m_path);
    std::filesystem::create_directory(m_path);
    UpdateResFile(ref);
    EXPECT_NE(ResError(), noErr);
    EXPECT_EQ(filesInFolder(), 1u);  // the temporary is gone again
    std::filesystem::remove(m_path);
    // The old bytes are put back so that the retry starts from the same file. The edit itself
    // survives in the handle and its changed bit, which a failed write must leave set.
    WriteFile(m_path, before);
    EXPECT_EQ(GetResAttrs(seven) & resChanged, resChanged);  // still pending
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(onDisk().at("DATA 7").data[0], 'Z');
    CloseResFile(ref);
}

} // namespace
