/*
 * Drives resource files named by FSSpec, FSRef or folder and name, where the fork is kept apart
 * from the data file. The tests create a fork, fill it through the Resource Manager and close it,
 * then read the same fork through platform::files and ParseResourceFork, so both layers have to
 * agree on where it lives. Others cover files with no fork or an unreadable one, and a resource
 * file's number seen as a File Manager access path. Calls build on the files left by earlier ones
 * in the same test, so their order matters.
 */
#include "ResourceTestFiles.h"

#include "platform/files/MacFiles.h"
#include "platform/files/PosixBridge.h"

#include <filesystem>

namespace {

using namespace restest;

class AppleDoubleForkTest : public ResourceTest {
protected:
    // fnfErr is accepted beside noErr because a spec may name a file that is still to be created;
    // the spec is used in both cases.
    FSSpec spec(const std::string& name)
    {
        FSSpec s{};
        OSErr err = platform::files::SpecFromPath((m_root.root() / name).string(), s);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return s;
    }
};

TEST_F(AppleDoubleForkTest, DataFileForkRoundTrip)
{
    FSSpec settings = spec("Settings");
    EXPECT_EQ(FSpOpenResFile(&settings, fsRdWrPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), fnfErr);

    FSpCreateResFile(&settings, 'QW36', 'Calb', smSystemScript);
    ASSERT_EQ(ResError(), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&settings, &info), noErr);
    EXPECT_EQ(info.fdType, OSType('Calb'));
    EXPECT_EQ(info.fdCreator, OSType('QW36'));
    FSpCreateResFile(&settings, 'QW36', 'Calb', smSystemScript);
    EXPECT_EQ(ResError(), dupFNErr);  // it has a fork already

    SInt16 saved = CurResFile();
    SInt16 ref = FSpOpenResFile(&settings, fsRdWrPerm);
    ASSERT_GT(ref, 0) << ResError();
    // The new fork holds a map with no types, not zero bytes, so it opens where an empty fork
    // would answer eofErr.
    EXPECT_EQ(Count1Types(), 0);
    Handle locale = NewHandleWith(std::string(64, 'L'));
    AddResource(locale, 'LRes', 16010, nullptr);
    // The length is passed because the bytes begin with zeros: built from the pointer alone, the
    // string would end at once and hold nothing.
    Handle fold = NewHandleWith(std::string("\0\0\0\1", 4));
    AddResource(fold, 'Info', 210, nullptr);
    // Closing alone must write both additions, as no update comes first. The handles belong to the
    // map since AddResource, so the test does not dispose of them.
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), saved);

    // The data fork is untouched; the fork lives in the companion the File Manager keeps.
    std::string dataPath = (m_root.root() / "Settings").string();
    EXPECT_EQ(std::filesystem::file_size(dataPath), 0u);
    std::vector<UInt8> fork;
    ASSERT_EQ(platform::files::ReadResourceFork(dataPath, fork), noErr);
    platform::resources::ResourceForkImage image;
    ASSERT_EQ(platform::resources::ParseResourceFork(fork, image), noErr);
    EXPECT_EQ(image.resources.size(), 2u);

    ref = FSpOpenResFile(&settings, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle back = Get1Resource('LRes', 16010);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetHandleSize(back), 64);
    // RemoveResource gives the handle back to the caller, hence the DisposeHandle; the removal
    // reaches the fork with the update.
    RemoveResource(back);
    DisposeHandle(back);
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);
    FSRef fileRef;
    ASSERT_EQ(FSpMakeFSRef(&settings, &fileRef), noErr);
    ref = FSOpenResFile(&fileRef, fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    EXPECT_EQ(Get1Resource('LRes', 16010), nullptr);
    EXPECT_EQ(Text(Get1Resource('Info', 210)), std::string("\0\0\0\1", 4));
    CloseResFile(ref);
}

TEST_F(AppleDoubleForkTest, FileWithoutForkAndDamagedFork)
{
    std::string dataPath = (m_root.root() / "Plain").string();
    WriteFile(dataPath, {'d', 'a', 't', 'a'});
    FSSpec plain = spec("Plain");
    EXPECT_EQ(FSpOpenResFile(&plain, fsRdWrPerm), kResFileNotOpened);
    EXPECT_NE(ResError(), noErr);

    // Eight bytes stop halfway through the four 32-bit header fields, so the fork is present but
    // cannot be parsed.
    ASSERT_EQ(platform::files::WriteResourceFork(dataPath, {0, 0, 1, 0, 0, 0, 0, 9}), noErr);
    EXPECT_EQ(FSpOpenResFile(&plain, fsRdWrPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), mapReadErr);

    // HOpenResFile and OpenResFile reach the same file by folder and name.
    FSpCreateResFile(&plain, 'QW36', 'Calb', 0);
    EXPECT_EQ(ResError(), dupFNErr);  // a damaged fork is still a fork: never overwritten
    // Writing an empty fork clears the damaged one, after which creating is allowed again.
    ASSERT_EQ(platform::files::WriteResourceFork(dataPath, {}), noErr);
    FSpCreateResFile(&plain, 'QW36', 'Calb', 0);
    ASSERT_EQ(ResError(), noErr);
    SInt16 ref = HOpenResFile(plain.vRefNum, plain.parID, plain.name, fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    std::string where;
    EXPECT_TRUE(platform::resources::PathOfResourceFile(ref, where));
    EXPECT_EQ(std::filesystem::path(where).filename(), "Plain");
    FSSpec home{};
    ASSERT_EQ(platform::resources::SpecOfResourceFile(ref, home), noErr);
    SInt32 homeParent = home.parID, plainParent = plain.parID;  // packed fields: copy first
    EXPECT_EQ(homeParent, plainParent);
    EXPECT_EQ(Pascal(home.name), "Plain");
    EXPECT_EQ(platform::resources::SpecOfResourceFile(999, home), rfNumErr);
    CloseResFile(ref);
    std::ifstream data(dataPath);
    std::string text;
    data >> text;
    EXPECT_EQ(text, "data");
}

// A resource file's reference number is an access path of the File Manager: FCB information
// names its file, and no open data fork ever gets the same number.
TEST_F(AppleDoubleForkTest, ResourceFilesAnswerFileControlBlockInformation)
{
    FSSpec settings = spec("Settings");
    FSpCreateResFile(&settings, 'QW36', 'Calb', smSystemScript);
    ASSERT_EQ(ResError(), noErr);
    SInt16 resRef = FSpOpenResFile(&settings, fsRdPerm);
    ASSERT_GT(resRef, 1) << ResError();

    std::string dataPath = (m_root.root() / "Data").string();
    WriteFile(dataPath, {'a', 'b', 'c'});
    FSSpec data = spec("Data");
    std::vector<SInt16> dataRefs;
    // Four more paths opened while the resource file stays open give the File Manager several
    // chances to hand out resRef a second time.
    for (int i = 0; i < 4; ++i) {
        SInt16 ref = 0;
        ASSERT_EQ(FSpOpenDF(&data, fsRdPerm, &ref), noErr);
        EXPECT_NE(ref, resRef);
        dataRefs.push_back(ref);
    }
    EXPECT_EQ(FSClose(resRef), rfNumErr);  // not a fork the File Manager reads

    Str255 name{};
    FCBPBRec pb{};
    pb.ioRefNum = resRef;
    pb.ioNamePtr = name;
    ASSERT_EQ(PBGetFCBInfoSync(&pb), noErr);
    EXPECT_EQ(Pascal(name), "Settings");
    SInt32 parent = pb.ioFCBParID, expected = settings.parID;
    EXPECT_EQ(parent, expected);
    EXPECT_EQ(pb.ioFCBVRefNum, settings.vRefNum);
    EXPECT_TRUE(pb.ioFCBFlags & kioFCBResourceMask);
    EXPECT_GT(pb.ioFCBEOF, 0);  // the empty map the file was made with

    FSSpec again{};
    ASSERT_EQ(FSMakeFSSpec(pb.ioFCBVRefNum, pb.ioFCBParID, name, &again), noErr);

    // Cleared so that no answer from the resource file can pass for one about the data file.
    pb = FCBPBRec{};
    pb.ioRefNum = dataRefs[0];
    pb.ioNamePtr = name;
    // Reading two of the three bytes sets the mark apart from the end: 2 against 3 below.
    SInt32 count = 2;
    char buffer[2];
    FSRead(dataRefs[0], &count, buffer);
    ASSERT_EQ(PBGetFCBInfoSync(&pb), noErr);
    EXPECT_EQ(Pascal(name), "Data");
    EXPECT_FALSE(pb.ioFCBFlags & kioFCBResourceMask);
    EXPECT_EQ(pb.ioFCBEOF, 3);
    EXPECT_EQ(pb.ioFCBCrPs, 2);

    for (SInt16 ref : dataRefs)
        FSClose(ref);
    CloseResFile(resRef);
    pb.ioRefNum = resRef;
    EXPECT_EQ(PBGetFCBInfoSync(&pb), rfNumErr);
    // pb still holds the closed number, so paramErr instead of rfNumErr shows that the index is
    // judged first.
    pb.ioFCBIndx = 1;  // walking every path is not offered
    EXPECT_EQ(PBGetFCBInfoSync(&pb), paramErr);
}

} // namespace
