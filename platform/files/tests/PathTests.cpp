// Where FSSpecs lead: partial and full paths, directory ids across runs, and the
// bounds of a volume (no ".." out, no links off the volume).
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "FilesTestSupport.h"
#include "platform/files/Folders.h"
#include "platform/files/PosixBridge.h"

using namespace filestest;
namespace fs = std::filesystem;

namespace {

// Helpers for naming folders by id and for comparing where a spec leads with a real path on the
// host disk.
class Paths : public FilesTest {
protected:
    // Makes a folder below parent and returns its directory id. The result of FSMakeFSSpec is not
    // checked, because a name that does not exist yet answers fnfErr and still fills the spec,
    // which is what FSpDirCreate needs.
    SInt32 MakeFolder(SInt32 parent, const std::string& name)
    {
        FSSpec spec{};
        FSMakeFSSpec(0, parent, PStr(name), &spec);
        SInt32 id = 0;
        EXPECT_EQ(FSpDirCreate(&spec, smSystemScript, &id), noErr) << name;
        return id;
    }
    // Uses EXPECT rather than ASSERT, since a fatal GoogleTest assertion needs a function that
    // returns void. On failure the text returned will not match and the calling test reports that
    // too.
    std::string PathOf(const FSSpec& spec)
    {
        std::string path;
        EXPECT_EQ(platform::files::PathFromSpec(spec, path), noErr);
        return path;
    }
    // weakly_canonical resolves links in the part that exists and accepts a tail that does not, so
    // expected paths can name files that were never created.
    std::string Canonical(const fs::path& p) { return fs::weakly_canonical(p).string(); }
};

TEST_F(Paths, PartialPathsFromAFolder)
{
    const SInt32 prefs = MakeFolder(fsRtDirID, "Preferences");
    const SInt32 sollary = MakeFolder(prefs, "Sollary");
    struct Case {
        SInt32 from;
        const char* path;
        OSErr expected;
        const char* lands;  // below the root
    };
    // A leading colon makes a path partial, and a further colon steps up one folder. From Sollary,
    // "::" lands in Preferences and ":::" on the root, while ":Sollary::Sollary" from Preferences
    // goes down, up and down again. Full paths start with the volume name, whose case does not
    // matter, and work with directory id 0.
    const Case cases[] = {
        {prefs, ":Sollary:RHV5417S.dat", fnfErr, "Preferences/Sollary/RHV5417S.dat"},
        {prefs, "Sollary", noErr, "Preferences/Sollary"},
        {prefs, ":Sollary:", noErr, "Preferences/Sollary"},
        {sollary, "::", noErr, "Preferences"},
        {sollary, ":::", noErr, ""},
        {sollary, "::Sollary:x", fnfErr, "Preferences/Sollary/x"},
        {prefs, ":Sollary::Sollary", noErr, "Preferences/Sollary"},
        {sollary, "", noErr, "Preferences/Sollary"},
        {sollary, ":", noErr, "Preferences/Sollary"},
        {0, "Macintosh HD:Preferences:Sollary", noErr, "Preferences/Sollary"},
        {0, "macintosh hd:Preferences", noErr, "Preferences"},
        {0, "Macintosh HD:", noErr, ""},
    };
    for (const auto& c : cases) {
        FSSpec spec{};
        // fnfErr is not a failure to resolve: the parent was found and the spec is filled, so the
        // next check applies to those rows as well.
        EXPECT_EQ(FSMakeFSSpec(0, c.from, PStr(c.path), &spec), c.expected) << c.path;
        EXPECT_EQ(PathOf(spec), Canonical(m_root.root() / c.lands)) << c.path;
    }
    // A spec of a folder names it in its parent; the root is named in directory 1.
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, sollary, nullptr, &spec), noErr);
    EXPECT_EQ(SInt32(spec.parID), prefs);
    EXPECT_EQ(Name(spec), "Sollary");
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr(""), &spec), noErr);
    EXPECT_EQ(SInt32(spec.parID), fsRtParID);
    EXPECT_EQ(Name(spec), "Macintosh HD");
}

TEST_F(Paths, NeverAboveTheVolumeRoot)
{
    const SInt32 a = MakeFolder(fsRtDirID, "a");
    // These paths climb past the root even when they first go down: ":a:::x" enters a, steps up to
    // the root, then steps up once more, and that last step must fail.
    const char* escapes[] = {"::", ":::x", "::::etc:passwd", "Macintosh HD::x", ":a:::x"};
    for (const char* path : escapes) {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr(path), &spec), dirNFErr) << path;
    }
    FSSpec spec{};
    // The folder a is one level deep, so the first step up reaches the root and the second has
    // nowhere to go. The same ":::" from Sollary, two levels deep, is valid.
    EXPECT_EQ(FSMakeFSSpec(0, a, PStr(":::"), &spec), dirNFErr);
    // "." and ".." are names to the Mac, and never steps out of a folder here.
    const char* dots[] = {"..", ".", ":..:x", ":a:..:..:x", ":a:.."};
    // The answer is bdNamErr even for ":a:..", which would stay on the volume if it were followed,
    // so the name itself is refused and not just the place it leads to.
    for (const char* path : dots)
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr(path), &spec), bdNamErr) << path;
    // A spec forged with a bad name does not lead anywhere either.
    FSSpec forged{};
    forged.vRefNum = -100;
    forged.parID = a;
    // A Pascal string keeps its length in byte 0 and its characters after it, so these lines spell
    // "..".
    forged.name[0] = 2;
    forged.name[1] = forged.name[2] = '.';
    std::string path;
    EXPECT_EQ(platform::files::PathFromSpec(forged, path), bdNamErr);
    forged.name[0] = 10;
    std::memcpy(forged.name + 1, "../../etc/", 10);
    EXPECT_EQ(platform::files::PathFromSpec(forged, path), bdNamErr);
    // The name field holds 63 characters at most, so a length byte of 200 has to be refused before
    // anything is read by it.
    forged.name[0] = 200;  // longer than the record holds
    EXPECT_EQ(platform::files::PathFromSpec(forged, path), bdNamErr);
    EXPECT_EQ(platform::files::SpecFromPath("/etc/passwd", spec), nsvErr);
    // Once the dots are worked out, this path names a sibling of the root folder, which belongs to
    // no volume, hence nsvErr.
    EXPECT_EQ(platform::files::SpecFromPath((m_root.root() / "a/../../outside").string(), spec), nsvErr);
}

TEST_F(Paths, LinksOffTheVolumeAreNotFollowed)
{
    // Lies next to the root folder and not below it, so a link to it leaves the volume.
    const fs::path outside = m_root.path() / "outside";
    fs::create_directories(outside);
    WriteBytes(outside / "secret", {'s'});
    fs::create_directory_symlink(outside, m_root.root() / "away");
    fs::create_symlink(outside / "secret", m_root.root() / "secret-link");
    fs::create_directories(m_root.root() / "inside");
    WriteBytes(m_root.root() / "inside/real", {'r'});
    fs::create_symlink(m_root.root() / "inside/real", m_root.root() / "near-link");

    FSSpec spec{};
    // Here the link is a folder in the middle of the path; in the next check it is the last name.
    // Both places have to be tested for leaving the volume.
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr(":away:secret"), &spec), afpAccessDenied);
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr("secret-link"), &spec), afpAccessDenied);
    spec = RootSpec("secret-link");
    SInt16 ref = 0;
    // Opening and creating must refuse the link themselves and not rely on FSMakeFSSpec having
    // been asked first.
    EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), afpAccessDenied);
    EXPECT_EQ(FSpCreate(&spec, FourCC("????"), FourCC("????"), smSystemScript), afpAccessDenied);
    std::vector<UInt8> bytes;
    // Coming from a host path the answer differs: the resolved target is on no known volume, so it
    // is nsvErr and not afpAccessDenied.
    EXPECT_EQ(platform::files::SpecFromPath((m_root.root() / "away/secret").string(), spec), nsvErr);
    // A link that stays on the volume is followed.
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr("near-link"), &spec), noErr);
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    char c = 0;
    SInt32 count = 1;
    // Reading 'r' shows that the link led to inside/real.
    EXPECT_EQ(FSRead(ref, &count, &c), noErr);
    EXPECT_EQ(c, 'r');
    EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(Paths, DirectoryIdsSurviveANewRun)
{
    const SInt32 prefs = MakeFolder(fsRtDirID, "Preferences");
    const SInt32 sollary = MakeFolder(prefs, "Sollary");
    EXPECT_NE(prefs, sollary);
    // HFS reserves the ids below 16, so an ordinary folder must get 16 or more.
    EXPECT_GE(prefs, 16);
    FSSpec before{};
    ASSERT_EQ(FSMakeFSSpec(0, sollary, PStr("RHV5417S.dat"), &before), fnfErr);

    // Drops what is held in memory, so the ids below have to come back from the table on disk.
    platform::files::ForgetDirectoryTables();  // a new run
    FSSpec after{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, PStr(":Preferences:Sollary:RHV5417S.dat"), &after), fnfErr);
    // Compares whole records, bytes behind the name included. Both specs start zeroed, so leftover
    // bytes cannot hide or fake a difference.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);  // a stored FSSpec still works
    const SInt32 third = MakeFolder(fsRtDirID, "Third");
    // Ids handed out before the reload must not be given to a new folder, or old specs would lead
    // to the wrong place.
    EXPECT_NE(third, prefs);
    EXPECT_NE(third, sollary);

    // Renaming keeps the ids of the folder and of what is inside it.
    FSSpec prefsSpec{};
    ASSERT_EQ(FSMakeFSSpec(0, prefs, nullptr, &prefsSpec), noErr);
    ASSERT_EQ(FSpRename(&prefsSpec, PStr("Renamed")), noErr);
    platform::files::ForgetDirectoryTables();
    FSSpec moved{};
    // Looks the inner folder up by its own id, though the path above it has changed.
    ASSERT_EQ(FSMakeFSSpec(0, sollary, nullptr, &moved), noErr);
    EXPECT_EQ(SInt32(moved.parID), prefs);
    EXPECT_EQ(PathOf(moved), Canonical(m_root.root() / "Renamed/Sollary"));

    // A folder that is gone answers dirNFErr for its id, also after a new run.
    fs::remove_all(m_root.root() / "Third");
    platform::files::ForgetDirectoryTables();
    FSSpec gone{};
    // The folder was removed through std::filesystem, not through the File Manager calls, so the
    // lookup has to notice that it is missing on disk.
    EXPECT_EQ(FSMakeFSSpec(0, third, PStr("x"), &gone), dirNFErr);
}

TEST_F(Paths, AnotherProcessSeesTheSameIds)
{
    const SInt32 mine = MakeFolder(fsRtDirID, "Mine");
    int pipeFds[2];
    // Carries the two ids from the child back to the parent, where the assertions run.
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other process knows nothing yet; it finds our folder and adds one.
        platform::files::ForgetDirectoryTables();
        FSSpec spec{};
        SInt32 ids[2] = {0, 0};
        if (FSMakeFSSpec(0, fsRtDirID, PStr(":Mine:x"), &spec) == fnfErr)
            ids[0] = spec.parID;
        FSMakeFSSpec(0, fsRtDirID, PStr("Theirs"), &spec);
        FSpDirCreate(&spec, smSystemScript, &ids[1]);
        const ssize_t written = write(pipeFds[1], ids, sizeof ids);
        // _exit skips destructors and exit handlers, so the child neither tears down the fixture
        // the parent is still using nor runs the remaining tests.
        _exit(written == sizeof ids ? 0 : 1);
    }
    // With the parent's write end closed, read returns early if the child dies without writing,
    // instead of blocking forever.
    close(pipeFds[1]);
    SInt32 ids[2] = {0, 0};
    ASSERT_EQ(read(pipeFds[0], ids, sizeof ids), ssize_t(sizeof ids));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(ids[0], mine);
    EXPECT_NE(ids[1], mine);
    FSSpec spec{};
    // The parent has had its table in memory since before the fork, so it must pick up the record
    // that the child added.
    ASSERT_EQ(FSMakeFSSpec(0, ids[1], PStr("y"), &spec), fnfErr);
    EXPECT_EQ(PathOf(spec), Canonical(m_root.root() / "Theirs/y"));
    // The next id has to continue after the child's, not after the last one this process gave out.
    EXPECT_EQ(MakeFolder(fsRtDirID, "Later") > ids[1], true);
}

TEST_F(Paths, DamagedIdTableIsNotTrusted)
{
    const SInt32 folder = MakeFolder(fsRtDirID, "Kept");
    const fs::path table = m_root.root() / ".carbon/DirectoryIDs";
    auto text = ReadBytes(table);
    // Records are an id, a tab and a path below the root. The bad ones have no tab, a negative id,
    // a path that climbs, an absolute path, an empty path part, and an id too large for 32 bits.
    const std::string junk = "garbage line\n-5\tx\n17\t../../etc\n18\t/abs\n19\ta//b\n99999999999\tbig\n";
    text.insert(text.end(), junk.begin(), junk.end());
    WriteBytes(table, text);
    platform::files::ForgetDirectoryTables();
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(0, folder, PStr("x"), &spec), fnfErr);  // the good record still works
    EXPECT_EQ(FSMakeFSSpec(0, 17, PStr("passwd"), &spec), dirNFErr);
    EXPECT_EQ(FSMakeFSSpec(0, 18, PStr("x"), &spec), dirNFErr);

    // Replaces the whole table, so the record for Kept is lost. The folder is still on disk but
    // can no longer be reached by its number.
    WriteBytes(table, {'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'b', 'l', 'e'});
    platform::files::ForgetDirectoryTables();
    EXPECT_EQ(FSMakeFSSpec(0, folder, PStr("x"), &spec), dirNFErr);
}

TEST_F(Paths, BridgeBetweenSpecsAndPaths)
{
    const SInt32 folder = MakeFolder(fsRtDirID, "Folder");
    FSSpec spec{};
    // The parent exists and the file does not, so the spec is filled and the answer is fnfErr;
    // compare NoFolder below, where a missing parent gives dirNFErr.
    ASSERT_EQ(platform::files::SpecFromPath((m_root.root() / "Folder/new.dat").string(), spec), fnfErr);
    EXPECT_EQ(SInt32(spec.parID), folder);
    EXPECT_EQ(Name(spec), "new.dat");
    ASSERT_EQ(platform::files::SpecFromPath(m_root.root().string(), spec), noErr);
    EXPECT_EQ(SInt32(spec.parID), fsRtParID);
    EXPECT_EQ(PathOf(spec), Canonical(m_root.root()));
    // Mac Roman names become UTF-8 and back.
    ASSERT_EQ(FSMakeFSSpec(0, folder, PStr("Caf\x8E"), &spec), fnfErr);
    ASSERT_EQ(FSpCreate(&spec, FourCC("????"), FourCC("????"), smSystemScript), noErr);
    // Byte 8E is é in Mac Roman, and on disk it must appear as the UTF-8 bytes C3 A9.
    EXPECT_TRUE(fs::exists(m_root.root() / "Folder/Caf\xC3\xA9"));
    FSSpec back{};
    ASSERT_EQ(platform::files::SpecFromPath((m_root.root() / "Folder/Caf\xC3\xA9").string(), back), noErr);
    EXPECT_EQ(Name(back), "Caf\x8E");
    // The colon separates folders in Mac paths, so a host name containing one cannot become a Mac
    // name.
    EXPECT_EQ(platform::files::SpecFromPath((m_root.root() / "Folder/no:colon").string(), back), bdNamErr);
    EXPECT_EQ(platform::files::SpecFromPath((m_root.root() / "NoFolder/x").string(), back), dirNFErr);
    EXPECT_EQ(platform::files::LocalRoot(), Canonical(m_root.root()));
    EXPECT_EQ(platform::files::UserHome(), Canonical(m_root.home()));
}

TEST_F(Paths, HomeOutsideTheRootIsAVolumeOfItsOwn)
{
    std::string prefs;
    ASSERT_EQ(platform::files::FolderPath(kUserDomain, kPreferencesFolderType, true, prefs), noErr);
    FSSpec spec{};
    // fnfErr, not dirNFErr, shows that the Preferences folder itself is there.
    ASSERT_EQ(platform::files::SpecFromPath(prefs + "/file", spec), fnfErr);
    EXPECT_EQ(spec.vRefNum, -101);
    FSSpec root{};
    ASSERT_EQ(FSMakeFSSpec(-101, fsRtDirID, nullptr, &root), noErr);
    EXPECT_EQ(Name(root), "home");
    // Its ids are its own: the same number on the two volumes is two folders.
    std::string path;
    ASSERT_EQ(platform::files::PathFromSpec(spec, path), noErr);
    EXPECT_EQ(path, Canonical(m_root.home() / "Library/Preferences/file"));
    // With a name given, the volume is found by it although the reference number is 0.
    EXPECT_EQ(FlushVol(PStr("home"), 0), noErr);
    EXPECT_EQ(FlushVol(PStr("Nowhere"), 0), nsvErr);
}

} // namespace
