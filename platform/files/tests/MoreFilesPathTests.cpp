// MoreFiles: folder ids, full paths, catalog information without a name, volume parameters
// (network and removable media read from the mount table and sysfs).
#include "FilesTestSupport.h"

#include "platform/core/MacMemory.h"
#include "platform/files/MoreFiles.h"
#include "platform/files/VolumeMedia.h"

#include <filesystem>

using namespace filestest;

namespace {

std::string PathText(Handle h, SInt16 length) { return std::string(*h, size_t(length)); }

using MoreFilesPaths = FilesTest;

TEST_F(MoreFilesPaths, FolderIdsAndFullPaths)
{
    FSSpec folder = RootSpec("Scans");
    SInt32 created = 0;
    ASSERT_EQ(FSpDirCreate(&folder, smSystemScript, &created), noErr);
    SInt32 id = 0;
    Boolean isDirectory = false;
    ASSERT_EQ(FSpGetDirectoryID(&folder, &id, &isDirectory), noErr);
    EXPECT_EQ(id, created);
    EXPECT_TRUE(isDirectory);

    FSSpec file{};
    FSMakeFSSpec(folder.vRefNum, id, PStr("Caf\x8E.tiff"), &file);  // Mac Roman e-acute
    ASSERT_EQ(FSpCreate(&file, 0x3F3F3F3F, 0x3F3F3F3F, smSystemScript), noErr);  // '????'
    ASSERT_EQ(FSpGetDirectoryID(&file, &id, &isDirectory), noErr);
    EXPECT_EQ(id, created);  // a file answers its folder
    EXPECT_FALSE(isDirectory);

    SInt16 length = 0;
    Handle path = nullptr;
    ASSERT_EQ(FSpGetFullPath(&folder, &length, &path), noErr);
    EXPECT_EQ(PathText(path, length), "Macintosh HD:Scans:");  // a folder ends in ':'
    DisposeHandle(path);
    ASSERT_EQ(FSpGetFullPath(&file, &length, &path), noErr);
    EXPECT_EQ(PathText(path, length), "Macintosh HD:Scans:Caf\x8E.tiff");
    EXPECT_EQ(GetHandleSize(path), length);
    DisposeHandle(path);

    // A missing item still has its path, with fnfErr; a folder FSSpec with an empty name too.
    FSSpec missing{};
    FSMakeFSSpec(folder.vRefNum, created, PStr("later.tiff"), &missing);
    EXPECT_EQ(FSpGetFullPath(&missing, &length, &path), fnfErr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(PathText(path, length), "Macintosh HD:Scans:later.tiff");
    DisposeHandle(path);
    EXPECT_EQ(FSpGetDirectoryID(&missing, &id, &isDirectory), fnfErr);
    FSSpec itself{};
    ASSERT_EQ(FSMakeFSSpec(folder.vRefNum, created, PStr(""), &itself), noErr);
    ASSERT_EQ(FSpGetFullPath(&itself, &length, &path), noErr);
    EXPECT_EQ(PathText(path, length), "Macintosh HD:Scans:");
    DisposeHandle(path);
}

TEST_F(MoreFilesPaths, CatalogInformationOfANameOrOfTheFolderItself)
{
    FSSpec folder = RootSpec("Prefs");
    SInt32 created = 0;
    ASSERT_EQ(FSpDirCreate(&folder, smSystemScript, &created), noErr);
    FSSpec file{};
    FSMakeFSSpec(folder.vRefNum, created, PStr("settings"), &file);
    ASSERT_EQ(FSpCreate(&file, 'QW36', 'Calb', smSystemScript), noErr);

    CInfoPBRec pb{};
    ASSERT_EQ(GetCatInfoNoName(folder.vRefNum, created, PStr("settings"), &pb), noErr);
    EXPECT_FALSE(pb.hFileInfo.ioFlAttrib & ioDirMask);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, OSType('Calb'));
    EXPECT_EQ(pb.hFileInfo.ioNamePtr, nullptr);  // no buffer of the caller's is left behind
    ASSERT_EQ(GetCatInfoNoName(folder.vRefNum, created, nullptr, &pb), noErr);
    EXPECT_TRUE(pb.hFileInfo.ioFlAttrib & ioDirMask);
    EXPECT_EQ(pb.dirInfo.ioDrDirID, created);
    ASSERT_EQ(GetCatInfoNoName(folder.vRefNum, fsRtDirID, nullptr, &pb), noErr);
    EXPECT_EQ(pb.dirInfo.ioDrDirID, fsRtDirID);
    EXPECT_EQ(GetCatInfoNoName(folder.vRefNum, created, PStr("none"), &pb), fnfErr);
}

TEST_F(MoreFilesPaths, VolumeParametersSayWhatHoldsTheVolume)
{
    GetVolParmsInfoBuffer parms{};
    SInt32 size = sizeof parms;
    ASSERT_EQ(HGetVolParms(nullptr, 0, &parms, &size), noErr);
    EXPECT_EQ(size, SInt32(sizeof parms));
    EXPECT_EQ(parms.vMVersion, 3);
    // The test root lies on a local disk of the build machine.
    EXPECT_FALSE(volIsNetworkVolume(&parms));
    SInt32 shortSize = 6;
    GetVolParmsInfoBuffer part{};
    ASSERT_EQ(HGetVolParms(PStr("Macintosh HD:"), 0, &part, &shortSize), noErr);
    EXPECT_EQ(shortSize, 6);
    EXPECT_EQ(part.vMVersion, 3);
    EXPECT_EQ(part.vMServerAdr, 0);  // not written: beyond the size given
    EXPECT_EQ(HGetVolParms(PStr("Nowhere"), 0, &parms, &size), nsvErr);
    EXPECT_EQ(HGetVolParms(nullptr, -3000, &parms, &size), nsvErr);
}

TEST_F(MoreFilesPaths, MediaComeFromTheMountTableAndTheBlockDevices)
{
    namespace fs = std::filesystem;
    // A sysfs of one removable disk (8:16) with a partition (8:17), and one fixed disk (8:0).
    const fs::path sys = m_root.root() / "sys";
    fs::create_directories(sys / "devices/sdb/sdb1");
    fs::create_directories(sys / "devices/sda");
    fs::create_directories(sys / "dev/block");
    WriteBytes(sys / "devices/sdb/removable", {'1', '\n'});
    WriteBytes(sys / "devices/sdb/sdb1/partition", {'1', '\n'});
    WriteBytes(sys / "devices/sda/removable", {'0', '\n'});
    fs::create_directory_symlink(sys / "devices/sdb/sdb1", sys / "dev/block/8:17");
    fs::create_directory_symlink(sys / "devices/sda", sys / "dev/block/8:0");
    const std::string mounts =
        "20 1 8:0 / / rw,relatime - ext4 /dev/sda rw\n"
        "30 20 8:17 / /media/usb\\040stick rw,nosuid - vfat /dev/sdb1 rw\n"
        "31 20 0:50 / /net/share ro,relatime - nfs4 server:/export rw\n"
        "32 20 0:51 /x /net/share/inner rw - ext4 /dev/sda rw\n"
        "garbage line\n";
    using platform::files::MediaOf;
    auto m = MediaOf("/home/user", mounts, sys.string());
    EXPECT_FALSE(m.network);
    EXPECT_FALSE(m.ejectable);
    m = MediaOf("/media/usb stick/photos", mounts, sys.string());
    EXPECT_TRUE(m.ejectable);
    EXPECT_FALSE(m.network);
    m = MediaOf("/net/share/docs", mounts, sys.string());
    EXPECT_TRUE(m.network);
    EXPECT_TRUE(m.readOnly);
    EXPECT_FALSE(m.ejectable);
    m = MediaOf("/net/share/inner/a", mounts, sys.string());  // the deeper mount decides
    EXPECT_FALSE(m.network);
    m = MediaOf("/media/usbstick", mounts, sys.string());  // a name that only begins the same
    EXPECT_FALSE(m.ejectable);
}

}  // namespace
