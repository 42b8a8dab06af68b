// FindFolder and FSFindFolder: the domains, the volume selectors, creation on demand.
#include <cstdlib>

#include "FilesTestSupport.h"
#include "platform/files/Folders.h"
#include "platform/files/PosixBridge.h"

using namespace filestest;
namespace fs = std::filesystem;

namespace {

// The table-driven first test checks where each folder lands. The later ones cover refusals,
// creating files below a found folder, a home placed inside the root, and symbolic links. Expected
// locations are host paths below the test's own root or home, so each result is checked on disk as
// well as by its volume and directory id.
class Folders : public FilesTest {
protected:
    // Links are resolved in the part of the path that exists and the missing rest is kept, so a
    // path can be compared even though its last item, such as "probe", was never created.
    std::string Canonical(const fs::path& p) { return fs::weakly_canonical(p).string(); }
};

TEST_F(Folders, EveryTypeInEveryDomain)
{
    struct Case {
        SInt16 domain;
        OSType type;
        const char* below;  // "root/..." or "home/..."
    };
    // The rows share one root and run in order, so a folder made by an earlier row is still there
    // for a later one: the kUserDomain preferences row creates what the kOnSystemDisk row then
    // finds.
    const Case cases[] = {
        {kLocalDomain, kPreferencesFolderType, "root/Library/Preferences"},
        {kUserDomain, kPreferencesFolderType, "home/Library/Preferences"},
        {kSystemDomain, kPreferencesFolderType, "root/System/Library/Preferences"},
        {kOnSystemDisk, kPreferencesFolderType, "home/Library/Preferences"},
        {kOnAppropriateDisk, kPreferencesFolderType, "home/Library/Preferences"},
        {kLocalDomain, kFrameworksFolderType, "root/Library/Frameworks"},
        {kOnAppropriateDisk, kFrameworksFolderType, "root/System/Library/Frameworks"},
        {kLocalDomain, kColorSyncProfilesFolderType, "root/Library/ColorSync/Profiles"},
        {kOnSystemDisk, kColorSyncProfilesFolderType, "root/System/Library/ColorSync/Profiles"},
        {kUserDomain, kTemporaryFolderType, "home/Library/Caches/TemporaryItems"},
        {kOnSystemDisk, kTemporaryFolderType, "home/Library/Caches/TemporaryItems"},
        {kLocalDomain, kApplicationSupportFolderType, "root/Library/Application Support"},
        {kLocalDomain, kTWAINDataSourcesFolderType, "root/Library/Image Capture/TWAIN Data Sources"},
        {kLocalDomain, kImageCaptureFolderType, "root/Library/Image Capture"},
        {kLocalDomain, kSharedLibrariesFolderType, "root/Library/CFMSupport"},
        {kSystemDomain, kSystemSoundsFolderType, "root/System/Library/Sounds"},
        {kOnSystemDisk, kDesktopFolderType, "home/Desktop"},
        {kUserDomain, kDocumentsFolderType, "home/Documents"},
        {kOnSystemDisk, kSystemFolderType, "root/System"},
        {kUserDomain, kCurrentUserFolderType, "home"},
    };
    for (const auto& c : cases) {
        const std::string where = c.below;
        // The first five characters, "root/" or "home/", are cut off. The bare "home" has only
        // four, so min gives 4 and an empty rest; substr(5) would throw out_of_range there.
        const fs::path expected = where.rfind("root", 0) == 0 ? m_root.root() / where.substr(std::min<size_t>(5, where.size()))
                                                               : m_root.home() / where.substr(std::min<size_t>(5, where.size()));
        SInt16 vRefNum = 0;
        SInt32 dirID = 0;
        // Must be read before the first FindFolder call. The not-found answer can be expected only
        // for a folder that no earlier step has made.
        const bool existed = fs::exists(expected);
        if (!existed) {
            EXPECT_EQ(FindFolder(c.domain, c.type, kDontCreateFolder, &vRefNum, &dirID), fnfErr) << where;
        }
        ASSERT_EQ(FindFolder(c.domain, c.type, kCreateFolder, &vRefNum, &dirID), noErr) << where;
        EXPECT_TRUE(fs::is_directory(expected)) << where;
        // Root and home count as two volumes here, since the home is not inside the root.
        EXPECT_EQ(vRefNum, where.rfind("root", 0) == 0 ? -100 : -101) << where;
        // The folder found is where FSMakeFSSpec puts files of that folder.
        FSSpec spec{};
        // fnfErr is the good answer: "probe" does not exist, but the spec is still filled in and
        // can be turned into a path.
        EXPECT_EQ(FSMakeFSSpec(vRefNum, dirID, PStr("probe"), &spec), fnfErr) << where;
        std::string path;
        ASSERT_EQ(platform::files::PathFromSpec(spec, path), noErr);
        EXPECT_EQ(path, Canonical(expected / "probe")) << where;
        // Asked again without creating, it is found with the same id.
        SInt32 again = 0;
        EXPECT_EQ(FindFolder(c.domain, c.type, kDontCreateFolder, &vRefNum, &again), noErr) << where;
        EXPECT_EQ(again, dirID) << where;
    }
}

TEST_F(Folders, UnknownAndUnavailable)
{
    // Left unset on purpose, as only the result codes are compared here.
    SInt16 vRefNum;
    SInt32 dirID;
    EXPECT_EQ(FindFolder(kLocalDomain, 'zzzz', kCreateFolder, &vRefNum, &dirID), fnfErr);
    // The desktop type is known, as the table finds it through kOnSystemDisk, but the local domain
    // has no such folder and kCreateFolder does not make one.
    EXPECT_EQ(FindFolder(kLocalDomain, kDesktopFolderType, kCreateFolder, &vRefNum, &dirID), fnfErr);
    EXPECT_EQ(FindFolder(kNetworkDomain, kPreferencesFolderType, kCreateFolder, &vRefNum, &dirID), fnfErr);
    EXPECT_EQ(FindFolder(-5, kPreferencesFolderType, kCreateFolder, &vRefNum, &dirID), nsvErr);
    // A file where the folder should be is not taken for it.
    WriteBytes(m_root.root() / "Library/Frameworks", {'x'});
    // With creation the file's name is in the way, hence dupFNErr; without it the folder simply
    // counts as missing. WriteBytes makes no parent folders, so Library has to exist already.
    EXPECT_EQ(FindFolder(kLocalDomain, kFrameworksFolderType, kCreateFolder, &vRefNum, &dirID), dupFNErr);
    EXPECT_EQ(FindFolder(kLocalDomain, kFrameworksFolderType, kDontCreateFolder, &vRefNum, &dirID), fnfErr);
}

TEST_F(Folders, SystemDiskPreferencesBelongToTheUser)
{
    // The scan-state file's folder: the Preferences folder of the system disk.
    SInt16 vRefNum = 0;
    SInt32 prefsID = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRefNum, &prefsID), noErr);
    FSSpec folder{};
    // The leading colon makes the path relative to prefsID. The spec returned with fnfErr is what
    // FSpDirCreate needs.
    ASSERT_EQ(FSMakeFSSpec(vRefNum, prefsID, PStr(":Velmora 5710K"), &folder), fnfErr);
    SInt32 sub = 0;
    ASSERT_EQ(FSpDirCreate(&folder, smSystemScript, &sub), noErr);
    FSSpec file{};
    // The subfolder exists by now, so only the last name is missing.
    ASSERT_EQ(FSMakeFSSpec(vRefNum, prefsID, PStr(":Velmora 5710K:RHV5417S.dat"), &file), fnfErr);
    ASSERT_EQ(FSpCreate(&file, 'QW36', 'Calb', smSystemScript), noErr);
    EXPECT_TRUE(fs::exists(m_root.home() / "Library/Preferences/Velmora 5710K/RHV5417S.dat"));
    EXPECT_FALSE(fs::exists(m_root.root() / "Library/Preferences"));
}

TEST_F(Folders, HomeInsideTheRootSharesItsVolume)
{
    // Comes before UserHome and FindFolder so that both work with the changed home.
    unsetenv("CARBON_HOME");  // the home becomes <root>/Users/<login>
    const std::string home = platform::files::UserHome();
    // rfind with position 0 tests for a prefix. The added slash demands a folder below Users, so a
    // sibling such as "Users2" would not pass.
    EXPECT_EQ(home.rfind(Canonical(m_root.root() / "Users") + "/", 0), 0u);
    SInt16 vRefNum = 0;
    SInt32 dirID = 0;
    ASSERT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &vRefNum, &dirID), noErr);
    EXPECT_EQ(vRefNum, -100);
    EXPECT_TRUE(fs::is_directory(home + "/Library/Preferences"));
    FSRef ref;
    // Relies on the FindFolder call above having created the folder, since this one may not.
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &ref), noErr);
    UInt8 path[1024];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), home + "/Library/Preferences");
    std::string viaBridge;
    ASSERT_EQ(platform::files::FolderPath(kUserDomain, kPreferencesFolderType, false, viaBridge), noErr);
    EXPECT_EQ(viaBridge, home + "/Library/Preferences");
}

TEST_F(Folders, LinkedFolderOffTheVolumeIsRefused)
{
    const fs::path outside = m_root.path() / "elsewhere";
    fs::create_directories(outside);
    // The link itself sits inside the root; only its target lies outside.
    fs::create_directory_symlink(outside, m_root.root() / "Library/Frameworks");
    SInt16 vRefNum;
    SInt32 dirID;
    EXPECT_EQ(FindFolder(kLocalDomain, kFrameworksFolderType, kDontCreateFolder, &vRefNum, &dirID), afpAccessDenied);
    EXPECT_EQ(FindFolder(kLocalDomain, kFrameworksFolderType, kCreateFolder, &vRefNum, &dirID), afpAccessDenied);
    // Creating on demand does not create folders through a link that leaves the volume.
    fs::remove_all(m_root.root() / "Library");
    // remove_all deletes the earlier link without following it, so the outside folder survives.
    // Now a parent of the wanted folder is the link, not the folder itself.
    fs::create_directory_symlink(outside, m_root.root() / "Library");
    EXPECT_EQ(FindFolder(kLocalDomain, kColorSyncProfilesFolderType, kCreateFolder, &vRefNum, &dirID), afpAccessDenied);
    // The error code alone would not show whether ColorSync had been made through the link before
    // the refusal.
    EXPECT_FALSE(fs::exists(outside / "ColorSync"));
}

} // namespace
