// File Manager calls: create, open, read, write, positions, EOF, delete, rename, Finder
// information, catalog information, the fork interface, and the result codes callers rely on.
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>

#include "FilesTestSupport.h"
#include "platform/files/Companion.h"
#include "platform/files/PosixBridge.h"

using namespace filestest;
namespace fs = std::filesystem;

namespace {

class FileManager : public FilesTest {
protected:
    // Gives each file a type and creator, so it has a companion even when contents is empty. The
    // checks are EXPECT because ASSERT returns without a value, which a function returning FSSpec
    // does not allow.
    FSSpec MakeFile(const std::string& name, const std::string& contents = {})
    {
        FSSpec spec = RootSpec(name);
        EXPECT_EQ(FSpCreate(&spec, 'QW36', 'Calb', smSystemScript), noErr);
        if (!contents.empty()) {
            SInt16 ref = 0;
            EXPECT_EQ(FSpOpenDF(&spec, fsWrPerm, &ref), noErr);
            SInt32 count = SInt32(contents.size());
            EXPECT_EQ(FSWrite(ref, &count, contents.data()), noErr);
            EXPECT_EQ(FSClose(ref), noErr);
        }
        return spec;
    }
};

TEST_F(FileManager, MissingFileGivesAUsableSpec)
{
    FSSpec spec{};
    // fnfErr here means that just the last name is missing. The spec is filled in all the same,
    // and FSpCreate below uses it.
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr("RHV5417S.dat"), &spec), fnfErr);
    // Volume 0 was passed in; the spec carries the real number of the root volume.
    EXPECT_EQ(spec.vRefNum, -100);
    EXPECT_EQ(SInt32(spec.parID), fsRtDirID);
    EXPECT_EQ(Name(spec), "RHV5417S.dat");
    ASSERT_EQ(FSpCreate(&spec, 'QW36', 'Calb', smSystemScript), noErr);
    EXPECT_TRUE(fs::is_regular_file(m_root.root() / "RHV5417S.dat"));
    FSSpec again{};
    EXPECT_EQ(FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &again), noErr);
    // The whole struct is compared, including the bytes behind the name, so both specs start
    // zeroed and must be filled alike.
    EXPECT_EQ(std::memcmp(&again, &spec, sizeof spec), 0);
}

TEST_F(FileManager, ReadWritePositionsAndEOF)
{
    // Each digit equals its own position, so the text read back tells where the mark stood.
    FSSpec spec = MakeFile("data", "0123456789");
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    SInt32 eof = 0;
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 10);

    char buffer[16] = {};
    SInt32 count = 4;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    SInt32 mark = 0;
    EXPECT_EQ(GetFPos(ref, &mark), noErr);
    EXPECT_EQ(mark, 4);

    // From mark 4, two more gives 6, so the next two bytes are "67" and the mark ends at 8.
    EXPECT_EQ(SetFPos(ref, fsFromMark, 2), noErr);
    count = 2;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 2), "67");
    // One before the end at 10 is position 9.
    EXPECT_EQ(SetFPos(ref, fsFromLEOF, -1), noErr);
    count = 1;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(buffer[0], '9');

    // At the end: -39 with what could be read.
    EXPECT_EQ(SetFPos(ref, fsFromStart, 7), noErr);
    // Ten bytes are asked for from position 7, where three are left; count comes back as what was
    // really read.
    count = 10;
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(buffer, 3), "789");

    // Beyond the end the mark stops at the end; before the start it does not move.
    EXPECT_EQ(SetFPos(ref, fsFromStart, 50), eofErr);
    EXPECT_EQ(GetFPos(ref, &mark), noErr);
    EXPECT_EQ(mark, 10);
    EXPECT_EQ(SetFPos(ref, fsFromStart, -1), posErr);
    EXPECT_EQ(GetFPos(ref, &mark), noErr);
    EXPECT_EQ(mark, 10);

    // Writing at the end grows the file; SetEOF cuts it and pulls the mark back.
    count = 3;
    EXPECT_EQ(FSWrite(ref, &count, "abc"), noErr);
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 13);
    EXPECT_EQ(SetEOF(ref, 5), noErr);
    EXPECT_EQ(GetFPos(ref, &mark), noErr);
    // The mark stood at 13, past the new end, and is now 5.
    EXPECT_EQ(mark, 5);
    EXPECT_EQ(FlushVol(nullptr, spec.vRefNum), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(ReadBytes(m_root.root() / "data"), (std::vector<UInt8>{'0', '1', '2', '3', '4'}));
}

TEST_F(FileManager, PermissionsFollowTheMac)
{
    FSSpec spec = MakeFile("shared", "x");
    SInt16 writer = 0, second = 0, reader = 0, current = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
    // A second writer is refused and handed the writer's path, as on the Mac.
    EXPECT_EQ(FSpOpenDF(&spec, fsWrPerm, &second), opWrErr);
    // second is the writer's own number and no new path, so it is not closed on its own below.
    EXPECT_EQ(second, writer);
    EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
    EXPECT_NE(reader, writer);
    // Current permission settles for reading while another path writes.
    EXPECT_EQ(FSpOpenDF(&spec, fsCurPerm, &current), noErr);
    SInt32 count = 1;
    // The open itself succeeded; the missing write permission shows only at the write.
    EXPECT_EQ(FSWrite(current, &count, "y"), wrPermErr);
    // FSWrite reports through count, so it is set again before the next call.
    count = 1;
    EXPECT_EQ(FSWrite(reader, &count, "y"), wrPermErr);
    EXPECT_EQ(SetEOF(reader, 0), wrPermErr);
    EXPECT_EQ(FSClose(current), noErr);
    EXPECT_EQ(FSClose(reader), noErr);
    EXPECT_EQ(FSClose(writer), noErr);
    // After the first close the number no longer names an open path.
    EXPECT_EQ(FSClose(writer), rfNumErr);
    // With the writer gone, current permission writes.
    ASSERT_EQ(FSpOpenDF(&spec, fsCurPerm, &current), noErr);
    count = 1;
    EXPECT_EQ(FSWrite(current, &count, "z"), noErr);
    EXPECT_EQ(FSClose(current), noErr);
}

TEST_F(FileManager, ResultCodes)
{
    // The cases below share this file and folder. The folder holds "inner", which makes it refuse
    // deletion, so a case must leave both as it found them.
    FSSpec file = MakeFile("file", "abc");
    FSSpec folder = RootSpec("Folder");
    SInt32 folderID = 0;
    ASSERT_EQ(FSpDirCreate(&folder, smSystemScript, &folderID), noErr);
    FSSpec inFolder{};
    ASSERT_EQ(FSMakeFSSpec(0, folderID, PStr("inner"), &inFolder), fnfErr);
    ASSERT_EQ(FSpCreate(&inFolder, FourCC("????"), FourCC("????"), smSystemScript), noErr);

    struct Case {
        const char* what;
        // The calls are stored here and run in table order by the loop at the end.
        std::function<OSErr()> call;
        OSErr expected;
    };
    // The NUL case passes the length 3 explicitly, since a plain literal would end at "a". The
    // last case names the volume root as a child of fsRtParID, the parent of the root folder.
    const Case cases[] = {
        {"delete while open", [&] {
             SInt16 ref;
             FSpOpenDF(&file, fsRdPerm, &ref);
             const OSErr err = FSpDelete(&file);
             // The path is closed before the result is returned; left open, it would keep the file
             // busy for the cases after it.
             FSClose(ref);
             return err;
         }, fBsyErr},
        {"delete a folder that is not empty", [&] { return FSpDelete(&folder); }, fBsyErr},
        {"create an existing file", [&] { return FSpCreate(&file, FourCC("????"), FourCC("????"), smSystemScript); }, dupFNErr},
        {"create an existing folder", [&] { SInt32 id; return FSpDirCreate(&folder, smSystemScript, &id); }, dupFNErr},
        {"rename onto an existing name", [&] { return FSpRename(&file, PStr("Folder")); }, dupFNErr},
        {"name with a slash", [&] { FSSpec s; return FSMakeFSSpec(0, fsRtDirID, PStr("a/b"), &s); }, bdNamErr},
        {"name with a NUL", [&] { FSSpec s; return FSMakeFSSpec(0, fsRtDirID, PStr(std::string("a\0b", 3)), &s); }, bdNamErr},
        {"rename to a slash", [&] { return FSpRename(&file, PStr("x/y")); }, bdNamErr},
        {"rename to a colon", [&] { return FSpRename(&file, PStr("x:y")); }, bdNamErr},
        {"rename to nothing", [&] { return FSpRename(&file, PStr("")); }, bdNamErr},
        {"companion name", [&] { FSSpec s; return FSMakeFSSpec(0, fsRtDirID, PStr("._file"), &s); }, bdNamErr},
        {"missing file", [&] { FSSpec s; return FSMakeFSSpec(0, folderID, PStr("nothing"), &s); }, fnfErr},
        {"open a missing file", [&] { FSSpec s = RootSpec("nothing"); SInt16 r; return FSpOpenDF(&s, fsRdPerm, &r); }, fnfErr},
        {"open a folder", [&] { SInt16 r; return FSpOpenDF(&folder, fsRdPerm, &r); }, fnfErr},
        {"Finder info of a missing file", [&] { FSSpec s = RootSpec("nothing"); FInfo i; return FSpGetFInfo(&s, &i); }, fnfErr},
        {"missing folder on the way", [&] { FSSpec s; return FSMakeFSSpec(0, fsRtDirID, PStr(":NoSuch:file"), &s); }, dirNFErr},
        {"unknown directory id", [&] { FSSpec s; return FSMakeFSSpec(0, 999999, PStr("file"), &s); }, dirNFErr},
        {"a file used as a folder", [&] { FSSpec s; return FSMakeFSSpec(0, fsRtDirID, PStr(":file:x"), &s); }, dirNFErr},
        {"unknown volume", [&] { FSSpec s; return FSMakeFSSpec(-7, fsRtDirID, PStr("file"), &s); }, nsvErr},
        {"unknown volume name", [&] { FSSpec s; return FSMakeFSSpec(0, 0, PStr("Elsewhere:file"), &s); }, nsvErr},
        {"bad reference number", [&] { SInt32 n = 1; char c; return FSRead(4321, &n, &c); }, rfNumErr},
        {"negative count", [&] {
             SInt16 ref;
             FSpOpenDF(&file, fsRdPerm, &ref);
             // The count is refused with paramErr before a single byte goes into c, which has room
             // for just one.
             SInt32 n = -1;
             char c;
             const OSErr err = FSRead(ref, &n, &c);
             FSClose(ref);
             return err;
         }, paramErr},
        {"bad permission", [&] { SInt16 r; return FSpOpenDF(&file, 9, &r); }, paramErr},
        {"delete the volume root", [&] { FSSpec s; FSMakeFSSpec(0, fsRtParID, PStr("Macintosh HD"), &s); return FSpDelete(&s); }, fBsyErr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST_F(FileManager, DirectoryIdsRunOutAsDirFul)
{
    // A table whose next id is past the 32-bit range has no id left to give.
    fs::create_directories(m_root.root() / ".carbon");
    // The table has to be on disk before FSpDirCreate asks for a new id below.
    WriteBytes(m_root.root() / ".carbon/DirectoryIDs",
               std::vector<UInt8>{'V', 'e', 'l', 'm', 'o', 'r', 'a', 'D', 'i', 'r', 'e', 'c', 't', 'o', 'r', 'y', 'I', 'D', 's', ' ', '1', '\n',
                                  'n', 'e', 'x', 't', ' ', '2', '1', '4', '7', '4', '8', '3', '6', '4', '8', '\n'});
    FSSpec folder = RootSpec("Full");
    SInt32 id = 0;
    // The call fails although the name is free and the parent exists, so the code tells the lack
    // of ids apart from a name clash.
    EXPECT_EQ(FSpDirCreate(&folder, smSystemScript, &id), dirFulErr);
    EXPECT_FALSE(fs::exists(m_root.root() / "Full"));  // no folder left without an id
}

TEST_F(FileManager, DiskFullMidWriteKeepsTheCount)
{
    // The data fork starts empty, so the count expected below equals the size limit.
    FSSpec spec = MakeFile("big");
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsWrPerm, &ref), noErr);
    // A file-size limit stands in for a full disk: the write stops where the space ends.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the File Manager can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so the saved value can be put back without special rights.
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::vector<char> data(4096, 'd');
    SInt32 count = SInt32(data.size());
    // The result is kept and checked after limit and signal handler are restored, so that a failed
    // check cannot leave later tests under the limit.
    const OSErr err = FSWrite(ref, &count, data.data());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(err, dskFulErr);
    // Of the 4096 bytes, the 1000 that fitted are reported together with the error.
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(FileManager, DeleteAndRenameCarryTheCompanion)
{
    FSSpec spec = MakeFile("old", "payload");
    ASSERT_TRUE(fs::exists(m_root.root() / "._old"));
    SInt16 ref = 0;
    // The path is opened before the rename and closed after it, so the rename happens on a busy
    // file.
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    // Renaming an open file is allowed; the open path follows it.
    ASSERT_EQ(FSpRename(&spec, PStr("new")), noErr);
    EXPECT_FALSE(fs::exists(m_root.root() / "old"));
    EXPECT_FALSE(fs::exists(m_root.root() / "._old"));
    EXPECT_TRUE(fs::exists(m_root.root() / "._new"));
    FSSpec renamed = RootSpec("new");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&renamed, &info), noErr);
    EXPECT_EQ(info.fdType, 'Calb');
    EXPECT_EQ(info.fdCreator, 'QW36');
    // Deleting under the new name is still refused, which shows that the open path moved along
    // with the file.
    EXPECT_EQ(FSpDelete(&renamed), fBsyErr);
    EXPECT_EQ(FSClose(ref), noErr);
    ASSERT_EQ(FSpDelete(&renamed), noErr);
    EXPECT_FALSE(fs::exists(m_root.root() / "new"));
    EXPECT_FALSE(fs::exists(m_root.root() / "._new"));
    // A companion left behind by someone else does not pass its fork to a new file.
    WriteBytes(m_root.root() / "._fresh", {0, 5, 22, 7});
    FSSpec fresh = RootSpec("fresh");
    ASSERT_EQ(FSpCreate(&fresh, FourCC("????"), FourCC("????"), smSystemScript), noErr);
    // Starts with one byte, so that an empty result must come from the call.
    std::vector<UInt8> fork{1};
    EXPECT_EQ(platform::files::ReadResourceFork((m_root.root() / "fresh").string(), fork), noErr);
    EXPECT_TRUE(fork.empty());
}

TEST_F(FileManager, FinderInfoAndCustomIconFlag)
{
    FSSpec spec = MakeFile("prefs");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdFlags & kHasCustomIcon, 0);
    info.fdFlags |= kHasCustomIcon;
    // The type changes and the creator does not, so the check below sees both a new and a kept
    // field.
    info.fdType = 'pref';
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    platform::files::ForgetDirectoryTables();
    FInfo back{};
    ASSERT_EQ(FSpGetFInfo(&spec, &back), noErr);
    EXPECT_EQ(back.fdType, 'pref');
    EXPECT_EQ(back.fdCreator, 'QW36');
    EXPECT_NE(back.fdFlags & kHasCustomIcon, 0);
    // The flag is visible through the catalog calls too.
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    FSCatalogInfo catalog{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &catalog, nullptr, nullptr, nullptr), noErr);
    FInfo fromCatalog;
    // The catalog record holds the Finder information as raw bytes, so they are copied into an
    // FInfo to reach the flags.
    std::memcpy(&fromCatalog, catalog.finderInfo, sizeof fromCatalog);
    EXPECT_NE(fromCatalog.fdFlags & kHasCustomIcon, 0);
    // Clears one bit in the catalog's copy. The whole record is written back, so the type read
    // earlier goes with it and must still be 'pref' below.
    reinterpret_cast<FInfo*>(catalog.finderInfo)->fdFlags &= UInt16(~kHasCustomIcon);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &catalog), noErr);
    ASSERT_EQ(FSpGetFInfo(&spec, &back), noErr);
    EXPECT_EQ(back.fdFlags & kHasCustomIcon, 0);
    EXPECT_EQ(back.fdType, 'pref');
    // The node ID can be read but not set, and asking for it is refused by the bitmap.
    EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoNodeID, &catalog), errFSBadInfoBitmap);
}

TEST_F(FileManager, CatalogListingHidesCompanionsAndState)
{
    MakeFile("b-file", "12345");
    FSSpec folder = RootSpec("a-folder");
    SInt32 folderID = 0;
    ASSERT_EQ(FSpDirCreate(&folder, smSystemScript, &folderID), noErr);
    // Both items must be on disk first; otherwise their absence from the listing would say
    // nothing.
    ASSERT_TRUE(fs::exists(m_root.root() / "._b-file"));
    ASSERT_TRUE(fs::exists(m_root.root() / ".carbon"));

    std::vector<std::string> seen;
    // Indexes start at 1 and have no known end: fnfErr marks the step past the last item, and
    // another error ends the test.
    for (SInt16 index = 1;; ++index) {
        Str63 name{};
        CInfoPBRec pb{};
        // PBGetCatInfoSync writes the item's name into this buffer, which is fresh for each index.
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = 0;
        pb.hFileInfo.ioDirID = fsRtDirID;
        pb.hFileInfo.ioFDirIndex = index;
        const OSErr err = PBGetCatInfoSync(&pb);
        if (err == fnfErr)
            break;
        ASSERT_EQ(err, noErr);
        const std::string leaf(reinterpret_cast<char*>(name + 1), name[0]);
        seen.push_back(leaf);
        if (leaf == "a-folder") {
            // hFileInfo and dirInfo are two views of the same record. The directory bit tells
            // which one applies, so it is checked before the dirInfo fields are read.
            EXPECT_TRUE(pb.hFileInfo.ioFlAttrib & ioDirMask);
            EXPECT_EQ(pb.dirInfo.ioDrDirID, folderID);
            EXPECT_EQ(pb.dirInfo.ioDrParID, fsRtDirID);
        } else if (leaf == "b-file") {
            EXPECT_FALSE(pb.hFileInfo.ioFlAttrib & ioDirMask);
            // The length of "12345", the data fork alone; the companion's size is not counted in.
            EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 5);
            EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, 'Calb');
            EXPECT_EQ(pb.hFileInfo.ioFlParID, fsRtDirID);
        }
    }
    // The names are expected in byte order, where a capital L comes before a small a. The test
    // itself did not make Library.
    EXPECT_EQ(seen, (std::vector<std::string>{"Library", "a-folder", "b-file"}));

    // Index -1 describes the folder itself; the root's parent is 1.
    Str63 name{};
    CInfoPBRec pb{};
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioDrDirID = fsRtDirID;
    pb.dirInfo.ioFDirIndex = -1;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Macintosh HD");
    EXPECT_EQ(pb.dirInfo.ioDrParID, fsRtParID);
    // The count agrees with the three names listed above, so the hidden items are left out here
    // too.
    EXPECT_EQ(pb.dirInfo.ioDrNmFls, 3);
}

TEST_F(FileManager, ForkInterfaceWithLargePositions)
{
    FSSpec spec = MakeFile("large");
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    HFSUniStr255 dataName;
    ASSERT_EQ(FSGetDataForkName(&dataName), noErr);
    // The data fork is the one with the empty name.
    EXPECT_EQ(dataName.length, 0);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, dataName.length, dataName.unicode, fsRdWrPerm, &fork), noErr);
    // This is 4,294,967,312, so a position cut to 32 bits would come out as 16.
    const SInt64 far = (SInt64(1) << 32) + 16;  // past what a 32-bit mark can say
    // Growing the fork writes no data, and a file system with sparse files need not store 4 GB for
    // it.
    ASSERT_EQ(FSSetForkSize(fork, fsFromStart, far), noErr);
    SInt64 size = 0;
    ASSERT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, far);
    ByteCount done = 0;
    // The four bytes end exactly at far, so the fork does not grow and the position below equals
    // its size.
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, far - 4, 4, "tail", &done), noErr);
    EXPECT_EQ(done, 4u);
    SInt64 position = 0;
    ASSERT_EQ(FSGetForkPosition(fork, &position), noErr);
    EXPECT_EQ(position, far);
    char back[8] = {};
    // Eight bytes are asked for with four left, so the read ends at far with eofErr and done is 4.
    ASSERT_EQ(FSReadFork(fork, fsFromLEOF, -4, 8, back, &done), eofErr);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(back, 4), "tail");
    // The mark stands at far after the short read, so 8 back gives far - 8.
    ASSERT_EQ(FSSetForkPosition(fork, fsFromMark, -8), noErr);
    ASSERT_EQ(FSGetForkPosition(fork, &position), noErr);
    EXPECT_EQ(position, far - 8);
    EXPECT_EQ(FSSetForkPosition(fork, fsFromStart, far + 1), eofErr);
    EXPECT_EQ(FSSetForkPosition(fork, fsFromStart, -1), posErr);
    // The classic calls see the size clamped to what they can express.
    SInt32 eof = 0;
    EXPECT_EQ(GetEOF(fork, &eof), noErr);
    // The largest SInt32, 2,147,483,647, stands for the real size, which is about twice as large.
    EXPECT_EQ(eof, 0x7FFFFFFF);
    // Shrinking to 3 bytes gives a size that can be checked on disk after the close.
    ASSERT_EQ(FSSetForkSize(fork, fsFromStart, 3), noErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    EXPECT_EQ(fs::file_size(m_root.root() / "large"), 3u);

    // "x" is neither the empty data fork name nor the resource fork name, so no fork matches.
    const UniChar other[] = {'x'};
    EXPECT_EQ(FSOpenFork(&ref, 1, other, fsRdPerm, &fork), errFSForkNotFound);
}

TEST_F(FileManager, ResourceForkThroughTheForkCalls)
{
    FSSpec spec = MakeFile("withfork", "data");
    HFSUniStr255 rsrcName;
    ASSERT_EQ(FSGetResourceForkName(&rsrcName), noErr);
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, rsrcName.length, rsrcName.unicode, fsRdWrPerm, &fork), noErr);
    ByteCount done = 0;
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 6, "rsrc!!", &done), noErr);
    // While open, the bridge reads what the fork holds now.
    std::vector<UInt8> bytes;
    ASSERT_EQ(platform::files::ReadResourceFork((m_root.root() / "withfork").string(), bytes), noErr);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "rsrc!!");
    SInt16 second = 0;
    // The resource fork has one writer at a time, like the data fork, whether the path came from
    // FSOpenFork or FSpOpenRF.
    EXPECT_EQ(FSpOpenRF(&spec, fsWrPerm, &second), opWrErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    platform::files::ForgetDirectoryTables();
    SInt16 reader = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdPerm, &reader), noErr);
    char back[8] = {};
    // Eight bytes are asked for and six exist, so count returns 6 and sets the length of the
    // string compared below.
    SInt32 count = 8;
    EXPECT_EQ(FSRead(reader, &count, back), eofErr);
    EXPECT_EQ(std::string(back, size_t(count)), "rsrc!!");
    EXPECT_EQ(FSClose(reader), noErr);
    // Writing the resource fork must leave the file's own bytes alone.
    EXPECT_EQ(ReadBytes(m_root.root() / "withfork"), (std::vector<UInt8>{'d', 'a', 't', 'a'}));
}

TEST_F(FileManager, RefsAndPaths)
{
    FSSpec spec = MakeFile("file");
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    UInt8 path[512];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    // Volume roots are canonical, so the test folder is made canonical too; it may have been
    // reached through a link.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), (fs::canonical(m_root.root()) / "file").string());
    UInt8 tiny[4];
    // An absolute path to the file does not fit in four bytes with its NUL.
    EXPECT_EQ(FSRefMakePath(&ref, tiny, sizeof tiny), paramErr);

    FSRef fromPath;
    // Starts as true so that the false expected below must have been written by the call.
    Boolean isDirectory = true;
    ASSERT_EQ(FSPathMakeRef(path, &fromPath, &isDirectory), noErr);
    EXPECT_FALSE(isDirectory);
    // The refs were made in two ways, so they are compared by the file they name and not byte by
    // byte.
    EXPECT_EQ(FSCompareFSRefs(&ref, &fromPath), noErr);

    FSSpec fromRef{};
    HFSUniStr255 name{};
    FSRef parent;
    // No catalog fields are wanted, so the info pointer is null, and the call still returns name,
    // spec and parent.
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, &fromRef, &parent), noErr);
    EXPECT_EQ(std::memcmp(&fromRef, &spec, sizeof spec), 0);
    EXPECT_EQ(name.length, 4);
    ASSERT_EQ(FSRefMakePath(&parent, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), fs::canonical(m_root.root()).string());

    FSSpec missing = RootSpec("missing");
    EXPECT_EQ(FSpMakeFSRef(&missing, &ref), fnfErr);
    // The path is a valid absolute one, but it lies under neither the test's root nor its home, so
    // no volume holds it.
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/etc/passwd"), &ref, nullptr), nsvErr);
    // A zeroed ref was never made by MakeRef and has to be recognised as invalid, not resolved to
    // some file.
    FSRef junk{};
    EXPECT_EQ(FSRefMakePath(&junk, path, sizeof path), errFSBadFSRef);
}

} // namespace

namespace {

TEST_F(FileManager, CallsByFolderAndName)
{
    SInt32 folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, PStr("Sollary"), &folder), noErr);
    // The leading colon makes this a partial path that starts at the given folder. The creator
    // comes before the type here as well.
    ASSERT_EQ(HCreate(0, fsRtDirID, PStr(":Sollary:params.dat"), FourCC("????"), 'TEXT'), noErr);
    SInt16 ref = 0;
    // Reaches the same file by the folder's own id and the bare name.
    ASSERT_EQ(HOpenDF(0, folder, PStr("params.dat"), fsWrPerm, &ref), noErr);
    SInt32 count = 5;
    ASSERT_EQ(FSWrite(ref, &count, "hello"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    ASSERT_EQ(HOpen(0, fsRtDirID, PStr(":Sollary:params.dat"), fsRdPerm, &ref), noErr);
    // From position 1, four of the five bytes remain, so the read of four ends at the end without
    // eofErr.
    ASSERT_EQ(SetFPos(ref, fsFromStart, 1), noErr);
    char buffer[4];
    count = 4;
    ASSERT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 4), "ello");

    // Catalog lookup by partial name, with the file open.
    CInfoPBRec pb{};
    // A named variable keeps the bytes alive until the call has used the pointer stored from it
    // below.
    PStr name(":Sollary:params.dat");
    pb.hFileInfo.ioNamePtr = const_cast<StringPtr>(name.bytes);
    // ioFDirIndex stays 0 from the initialisation, so the name selects the item and not an index.
    pb.hFileInfo.ioDirID = fsRtDirID;
    ASSERT_EQ(PBGetCatInfo(&pb, false), noErr);
    // The result code is also left in the parameter block, where asynchronous callers would look
    // for it.
    EXPECT_EQ(pb.hFileInfo.ioResult, noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, 'TEXT');
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 5);
    EXPECT_EQ(pb.hFileInfo.ioFlParID, folder);
    // The data fork is open through ref, so this check has to come before the FSClose below.
    EXPECT_TRUE(pb.hFileInfo.ioFlAttrib & kioFlAttribDataOpenMask);
    EXPECT_EQ(HDelete(0, folder, PStr("params.dat")), fBsyErr);
    ASSERT_EQ(FSClose(ref), noErr);
    // The file has to go first, since a folder that is not empty is refused.
    EXPECT_EQ(HDelete(0, folder, PStr("params.dat")), noErr);
    EXPECT_EQ(HDelete(0, fsRtDirID, PStr("Sollary")), noErr);
    EXPECT_FALSE(fs::exists(m_root.root() / "Sollary"));

    // A name longer than an FSSpec holds.
    FSSpec spec{};
    // The name field of an FSSpec holds 63 characters. 64 is a bad name, while 63 is a legal one
    // that merely does not exist.
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr(std::string(64, 'n')), &spec), bdNamErr);
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr(std::string(63, 'n')), &spec), fnfErr);
}

TEST_F(FileManager, ResourceForkWrittenOnFlushAndClose)
{
    FSSpec spec = MakeFile("Prefs");
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), noErr);
    SInt32 count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "abc"), noErr);
    std::vector<UInt8> onDisk;
    // Not yet in the companion: only the Finder information is there.
    platform::files::AppleDouble companion;
    ASSERT_EQ(platform::files::ReadCompanion((m_root.root() / "Prefs").string(), companion), noErr);
    // The three bytes are still held by the open fork, so the companion on disk has no entry 2.
    EXPECT_EQ(companion.Find(2), nullptr);
    // Volume 0 is the default volume, the root, where this file lies.
    ASSERT_EQ(FlushVol(nullptr, 0), noErr);
    ASSERT_EQ(platform::files::ReadCompanion((m_root.root() / "Prefs").string(), companion), noErr);
    // This stops the test on a null result, because the next line reads through the pointer.
    ASSERT_NE(companion.Find(2), nullptr);
    EXPECT_EQ(companion.Find(2)->size(), 3u);
    // Cut from three bytes to one after the flush, so the disk still has the old fork until the
    // close writes "a".
    ASSERT_EQ(SetEOF(ref, 1), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    ASSERT_EQ(platform::files::ReadResourceFork((m_root.root() / "Prefs").string(), onDisk), noErr);
    EXPECT_EQ(onDisk, (std::vector<UInt8>{'a'}));
    // Written through the bridge while nothing is open, read back through the calls.
    ASSERT_EQ(platform::files::WriteResourceFork((m_root.root() / "Prefs").string(), {'x', 'y'}), noErr);
    ASSERT_EQ(FSpOpenRF(&spec, fsRdPerm, &ref), noErr);
    SInt32 eof = 0;
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 2);
    EXPECT_EQ(FSClose(ref), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, 'Calb');  // the Finder information was kept
}

} // namespace
