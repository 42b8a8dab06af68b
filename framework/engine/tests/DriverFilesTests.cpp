// The driver's folders per domain, the preferences file, resources in a file's fork with the
// custom icon, memory blocks and the process lookup. Each test has its own root; the framework's
// resource file (names and icons) is current.
#include "FrameworkResources.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/FileResources.h"
#include "framework/engine/FindProcess.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/twain/CIop.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/files/Folders.h"
#include "platform/process/ProcessTestAPI.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

constexpr OSType kAny = 0x3F3F3F3F; // '????'

// Stands in for the source controller: only its presence and its temporary folder matter here.
class FolderTestController : public CIop {
public:
    FolderTestController() : CIop(nullptr) {}
    bool IsDsEvent(EventRecord*) override { return false; }
    void ProcessNextEvent(EventRecord*) override {}
    OSErr GetFolderMdata(SInt16* volume, SInt32* directory) override
    {
        if (folderError == noErr) {
            *volume = folderVolume;
            *directory = folderID;
        }
        return folderError;
    }
    OSErr folderError = fnfErr;
    SInt16 folderVolume = 0;
    SInt32 folderID = 0;
};

class DriverFilesTest : public ::testing::Test {
protected:
    void TearDown() override { CScanner::Set2ndDeviceMode(false); }

    fs::path UserPrefs() const { return m_root.home() / "Library/Preferences"; }
    fs::path LocalPrefs() const { return m_root.root() / "Library/Preferences"; }
    FSSpec SpecIn(SInt16 volume, SInt32 dir, const char* name)
    {
        Str255 pname;
        pname[0] = UInt8(std::strlen(name));
        std::memcpy(pname + 1, name, pname[0]);
        FSSpec spec{};
        FSMakeFSSpec(volume, dir, pname, &spec);
        return spec;
    }
    FSSpec NewFile(const char* name)
    {
        SInt16 volume;
        SInt32 dir;
        EXPECT_EQ(kFindPrefDriverFolder(&volume, &dir, false), noErr);
        FSSpec spec = SpecIn(volume, dir, name);
        EXPECT_EQ(FSpCreate(&spec, 'Vlmr', 'TEXT', 0), noErr);
        return spec;
    }

    testsupport::TempRoot m_root;
};

TEST_F(DriverFilesTest, WithoutControllerThePreferencesFolderItself)
{
    SInt16 volume = 0;
    SInt32 dir = 0;
    ASSERT_EQ(kFindPrefDriverFolder(&volume, &dir, false), noErr);
    EXPECT_TRUE(fs::is_directory(UserPrefs())) << "made when missing";
    SInt16 prefsVolume;
    SInt32 prefsDir;
    ASSERT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &prefsVolume, &prefsDir), noErr);
    EXPECT_EQ(volume, prefsVolume);
    EXPECT_EQ(dir, prefsDir);

    ASSERT_EQ(kFindPrefDriverFolder(&volume, &dir, true), noErr);
    ASSERT_EQ(FindFolder(kLocalDomain, kPreferencesFolderType, kDontCreateFolder, &prefsVolume, &prefsDir), noErr);
    EXPECT_EQ(dir, prefsDir);

    // Without a controller the temporary folder is not looked for.
    volume = 7;
    dir = 8;
    EXPECT_EQ(kFindTempFolder(&volume, &dir), noErr);
    EXPECT_EQ(volume, 7);
    EXPECT_EQ(dir, 8);
}

TEST_F(DriverFilesTest, DriverFolderMadeOnceInEachDomain)
{
    FolderTestController controller;
    SInt16 volume = 0, again = 0;
    SInt32 dir = 0, dirAgain = 0;
    ASSERT_EQ(kFindPrefDriverFolder(&volume, &dir, false), noErr);
    EXPECT_TRUE(fs::is_directory(UserPrefs() / "Velmora 5710K"));
    ASSERT_EQ(kFindPrefDriverFolder(&again, &dirAgain, false), noErr);
    EXPECT_EQ(again, volume);
    EXPECT_EQ(dirAgain, dir) << "the second call finds the folder";

    SInt16 localVolume = 0;
    SInt32 localDir = 0;
    ASSERT_EQ(kFindPrefDriverFolder(&localVolume, &localDir, true), noErr);
    EXPECT_TRUE(fs::is_directory(LocalPrefs() / "Velmora 5710K"));
    EXPECT_TRUE(localVolume != volume || localDir != dir) << "another folder";

    // The folder's name and its parent through the catalog.
    const FSSpec file = SpecIn(volume, dir, "any file");
    Str255 name = {0};
    ASSERT_EQ(kGetCommonFloderName(file, name), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Velmora 5710K");
    SInt16 prefsVolume;
    SInt32 prefsDir;
    ASSERT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &prefsVolume, &prefsDir), noErr);
    SInt32 parent = 0;
    ASSERT_EQ(kGetCommonFloderID(SpecIn(prefsVolume, prefsDir, "Velmora 5710K"), parent), noErr);
    EXPECT_EQ(parent, prefsDir);

    CScanner::Set2ndDeviceMode(true);
    ASSERT_EQ(kFindPrefDriverFolder(&volume, &dir, false), noErr);
    EXPECT_TRUE(fs::is_directory(UserPrefs() / "Velmora 5720K")) << "the second model's folder";
}

TEST_F(DriverFilesTest, LocalFirstFallsBackToTheUsersFolder)
{
    FolderTestController controller;
    // A file where the local Preferences folder should be: that domain cannot be used.
    std::ofstream(LocalPrefs()).put('x');
    SInt16 volume = 0;
    SInt32 dir = 0;
    ASSERT_EQ(kFindPrefDriverFolder(&volume, &dir, true), noErr);
    SInt16 userVolume = 0;
    SInt32 userDir = 0;
    ASSERT_EQ(kFindPrefDriverFolder(&userVolume, &userDir, false), noErr);
    EXPECT_EQ(volume, userVolume);
    EXPECT_EQ(dir, userDir);
    EXPECT_TRUE(fs::is_regular_file(LocalPrefs()));
}

TEST_F(DriverFilesTest, TemporaryFolderFromTheControllerElseTheDriverFolder)
{
    FolderTestController controller;
    SInt16 volume = 0;
    SInt32 dir = 0;
    ASSERT_EQ(kFindTempFolder(&volume, &dir), noErr);
    SInt16 driverVolume = 0;
    SInt32 driverDir = 0;
    ASSERT_EQ(kFindPrefDriverFolder(&driverVolume, &driverDir, false), noErr);
    EXPECT_EQ(volume, driverVolume);
    EXPECT_EQ(dir, driverDir);

    controller.folderError = noErr;
    controller.folderVolume = -100;
    controller.folderID = 2;
    ASSERT_EQ(kFindTempFolder(&volume, &dir), noErr);
    EXPECT_EQ(volume, -100);
    EXPECT_EQ(dir, 2);
}

TEST_F(DriverFilesTest, PreferencesFileCreatedOnlyWhenAskedWithTheDriversIcon)
{
    FolderTestController controller;
    FSSpec spec{};
    EXPECT_EQ(GetPrefFileSpec(spec, false), fnfErr);
    const fs::path file = UserPrefs() / "Velmora 5710K" / "Velmora 5710K Preferences";
    EXPECT_FALSE(fs::exists(file));

    ASSERT_EQ(GetPrefFileSpec(spec, true), noErr);
    EXPECT_TRUE(fs::is_regular_file(file));
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kAny);
    EXPECT_EQ(info.fdCreator, kAny);
    EXPECT_TRUE(info.fdFlags & kHasCustomIcon);

    Handle source = ::GetResource('ICN#', 18000);
    ASSERT_NE(source, nullptr);
    std::vector<char> icon(size_t(GetHandleSize(source)));
    ASSERT_TRUE(GetResource(spec, 'ICN#', kCustomIconResource, icon.data(), uint32_t(icon.size())));
    EXPECT_EQ(std::memcmp(icon.data(), *source, icon.size()), 0);
    ReleaseResource(source);
    EXPECT_EQ(GetPrefFileSpec(spec, false), noErr) << "found the second time";
}

TEST_F(DriverFilesTest, ResourcesSetTwiceLeaveOne)
{
    const FSSpec spec = NewFile("settings");
    const SInt16 current = CurResFile();
    const UInt32 first = 0x11223344, second = 0xA1B2C3D4;
    ASSERT_TRUE(SetResource(spec, 'Info', 210, &first, sizeof first)) << "the fork is made";
    ASSERT_TRUE(SetResource(spec, 'Info', 210, &second, sizeof second));
    EXPECT_EQ(CurResFile(), current);

    UInt32 read = 0;
    ASSERT_TRUE(GetResource(spec, 'Info', 210, &read, sizeof read));
    EXPECT_EQ(read, second);
    UInt16 half = 0;
    EXPECT_TRUE(GetResource(spec, 'Info', 210, &half, sizeof half));
    UInt8 tooMuch[8] = {};
    EXPECT_FALSE(GetResource(spec, 'Info', 210, tooMuch, sizeof tooMuch)) << "not read past the end";
    EXPECT_FALSE(GetResource(spec, 'Info', 211, &read, sizeof read));
    EXPECT_EQ(CurResFile(), current);

    const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(ref, -1);
    EXPECT_EQ(Count1Resources('Info'), 1);
    CloseResFile(ref);
    UseResFile(current);

    const FSSpec missing = SpecIn(spec.vRefNum, spec.parID, "no such file");
    EXPECT_FALSE(GetResource(missing, 'Info', 210, &read, sizeof read));
    EXPECT_EQ(CurResFile(), current);
}

TEST_F(DriverFilesTest, CustomIconCopiedIntoTheFilesFork)
{
    const FSSpec spec = NewFile("tone");
    ASSERT_TRUE(SetCustomIcon(spec, 18001));
    ASSERT_TRUE(SetCustomIcon(spec, 18002)) << "replaces the first";
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_TRUE(info.fdFlags & kHasCustomIcon);
    EXPECT_EQ(info.fdType, OSType('TEXT'));

    const SInt16 current = CurResFile();
    const ResType types[] = {'ICN#', 'icl4', 'icl8', 'ics#', 'ics4', 'ics8'};
    std::vector<std::vector<char>> expected;
    for (ResType type : types) {
        Handle h = ::GetResource(type, 18002);
        ASSERT_NE(h, nullptr) << type;
        expected.emplace_back(*h, *h + GetHandleSize(h));
        ReleaseResource(h);
    }
    const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(ref, -1);
    for (size_t i = 0; i < std::size(types); ++i) {
        EXPECT_EQ(Count1Resources(types[i]), 1) << i;
        Handle h = Get1Resource(types[i], kCustomIconResource);
        ASSERT_NE(h, nullptr) << i;
        EXPECT_EQ(std::vector<char>(*h, *h + GetHandleSize(h)), expected[i]) << i;
    }
    CloseResFile(ref);
    UseResFile(current);
}

TEST(MemoryBlocksTest, ZeroFilledOrNull)
{
    for (SInt32 size : {1, 1000, 0x10000}) {
        char* p = kNewPtr(size);
        ASSERT_NE(p, nullptr) << size;
        for (SInt32 i = 0; i < size; ++i)
            ASSERT_EQ(p[i], 0) << size;
        std::memset(p, 0xAB, size_t(size));
        kDisposePtr(p);
    }
    char* empty = kNewPtr(0);
    kDisposePtr(empty); // valid or null, either way disposable
    kDisposePtr(nullptr);

    MemTestSetAllocationLimit(4096);
    EXPECT_EQ(kNewPtr(1 << 20), nullptr);
    EXPECT_NE(MemError(), noErr);
    MemTestSetAllocationLimit(0);
    char* after = kNewPtr(64);
    EXPECT_NE(after, nullptr);
    kDisposePtr(after);
}

TEST(FindProcessTest, ByTypeSignatureAndName)
{
    process_test::Reset();
    const ProcessSerialNumber monitor = process_test::Launch("Button Monitor", 'APPL', 'VlBm');
    ProcessSerialNumber psn{1, 1};
    ASSERT_TRUE(FindProcess('APPL', 'VlBm', nullptr, psn));
    EXPECT_EQ(psn.lowLongOfPSN, monitor.lowLongOfPSN);
    EXPECT_EQ(psn.highLongOfPSN, monitor.highLongOfPSN);
    const Str255 name = {14, 'B', 'u', 't', 't', 'o', 'n', ' ', 'M', 'o', 'n', 'i', 't', 'o', 'r'};
    EXPECT_TRUE(FindProcess('APPL', 'VlBm', name, psn));
    const Str255 lower = {14, 'b', 'u', 't', 't', 'o', 'n', ' ', 'm', 'o', 'n', 'i', 't', 'o', 'r'};
    EXPECT_FALSE(FindProcess('APPL', 'VlBm', lower, psn)) << "case counts";
    EXPECT_EQ(psn.lowLongOfPSN, 0u);
    EXPECT_FALSE(FindProcess('APPL', 'Othr', nullptr, psn));
    process_test::Quit(monitor);
    EXPECT_FALSE(FindProcess('APPL', 'VlBm', nullptr, psn));
    process_test::Reset();
}

} // namespace
