// The private temporary folder and its files: made owner-only, an open folder closed, links and
// foreign entries refused, files created exclusively and never opened through a link.
#include "framework/engine/DriverFolders.h"
#include "framework/engine/PrivateTempFiles.h"
#include "platform/core/MacErrors.h"
#include "platform/files/PosixBridge.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks the private temporary folder and its files on the real file system, looking at each
// result by path as well as by returned code. SetUp finds the preferences folder as a volume and a
// directory ID. The tests pass that pair to kFindPrivateTempFolder, and the folder ID it gives
// back goes into File to name a file there. That lookup has to come first, since a spec built
// before it would carry folder 0.
struct PrivateTempTest : ::testing::Test {
    void SetUp() override { ASSERT_EQ(kFindPrefDriverFolder(&m_volume, &m_folder, false), noErr); }
    fs::path Parent() const
    {
        FSSpec spec{};
        // A Pascal string: length 1, then the name x, which is only a placeholder that parent_path
        // drops again. The escape ends at x because x is no hex digit; a leaf such as a would be
        // read into it as \x1a.
        const char name[] = "\x01x";
        FSMakeFSSpec(m_volume, m_folder, reinterpret_cast<const unsigned char*>(name), &spec);
        std::string path;
        platform::files::PathFromSpec(spec, path);
        return fs::path(path).parent_path();
    }
    FSSpec File(SInt32 folder, const char* leaf) const
    {
        FSSpec spec{};
        spec.vRefNum = m_volume;
        spec.parID = folder;
        // The name's first byte is its length and no terminator follows: work.tmp stores 8 and
        // then eight characters. The leaf has to fit the spec's 63 bytes.
        spec.name[0] = UInt8(std::strlen(leaf));
        std::memcpy(spec.name + 1, leaf, spec.name[0]);
        return spec;
    }

    testsupport::TempRoot m_root;
    SInt16 m_volume = 0;
    SInt32 m_folder = 0;
};

mode_t ModeOf(const fs::path& p)
{
    struct stat st;
    // lstat reports a link itself, not its target. A missing path gives 0, which matches neither
    // 0700 nor 0600.
    return lstat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(PrivateTempTest, FolderIsMadeAndClosedToOthers)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    ASSERT_EQ(kFindPrivateTempFolder(m_volume, m_folder, &volume, &folder), noErr);
    const fs::path path = Parent() / kPrivateTempFolderName;
    EXPECT_EQ(ModeOf(path), 0700u);
    // Opened to everyone, so the second lookup has to find the same folder and close it again.
    chmod(path.c_str(), 0777);
    SInt32 again = 0;
    ASSERT_EQ(kFindPrivateTempFolder(m_volume, m_folder, &volume, &again), noErr);
    EXPECT_EQ(again, folder);
    EXPECT_EQ(ModeOf(path), 0700u);
}

TEST_F(PrivateTempTest, ALinkOrAFileInItsPlaceIsRefused)
{
    const fs::path path = Parent() / kPrivateTempFolderName;
    const fs::path elsewhere = m_root.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link leads to a usable folder, so a lookup that followed it would succeed.
    fs::create_directory_symlink(elsewhere, path);
    SInt16 volume = 0;
    SInt32 folder = 0;
    EXPECT_NE(kFindPrivateTempFolder(m_volume, m_folder, &volume, &folder), noErr);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Removes the link, not its target, which frees the name for a plain file.
    fs::remove(path);
    std::ofstream(path) << "not a folder";
    EXPECT_EQ(kFindPrivateTempFolder(m_volume, m_folder, &volume, &folder), permErr);
}

TEST_F(PrivateTempTest, FilesAreExclusiveOwnerOnlyAndNeverFollowLinks)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    ASSERT_EQ(kFindPrivateTempFolder(m_volume, m_folder, &volume, &folder), noErr);
    const FSSpec spec = File(folder, "work.tmp");
    OSErr err = noErr;
    const int fd = kCreatePrivateTempFile(spec, &err);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string path;
    ASSERT_EQ(kPrivateTempPath(spec, path), noErr);
    EXPECT_EQ(ModeOf(path), 0600u);
    // The name is taken now, so a second creation has to fail rather than reopen the file.
    EXPECT_EQ(kCreatePrivateTempFile(spec, &err), -1);
    EXPECT_EQ(err, dupFNErr);
    const int reopened = kOpenPrivateTempFile(spec, true, &err);
    EXPECT_GE(reopened, 0);
    close(reopened);

    const FSSpec link = File(folder, "link.tmp");
    std::string linkPath;
    kPrivateTempPath(link, linkPath);
    const fs::path victim = m_root.path() / "victim";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, linkPath);
    EXPECT_EQ(kOpenPrivateTempFile(link, true, &err), -1);
    EXPECT_NE(err, noErr);
    EXPECT_EQ(kCreatePrivateTempFile(link, &err), -1);
    // Still the four bytes of "keep": neither call truncated the file behind the link.
    EXPECT_EQ(fs::file_size(victim), 4u);

    EXPECT_EQ(kDeletePrivateTempFile(spec), noErr);
    EXPECT_FALSE(fs::exists(path));
    // Deleting a file that is already gone counts as success.
    EXPECT_EQ(kDeletePrivateTempFile(spec), noErr);
    EXPECT_EQ(kOpenPrivateTempFile(spec, false, &err), -1);
    EXPECT_EQ(err, fnfErr);
}

// A process that exits while its files are still there (a client ending during a scan) takes
// them with it; one removed before, or a file another process made, is left alone.
TEST_F(PrivateTempTest, TheFilesAProcessStillHasGoWhenItExits)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    ASSERT_EQ(kFindPrivateTempFolder(m_volume, m_folder, &volume, &folder), noErr);
    const FSSpec others = File(folder, "others.tmp");
    std::string othersPath;
    kPrivateTempPath(others, othersPath);
    // Written directly by the parent, so the child never created it through
    // kCreatePrivateTempFile.
    std::ofstream(othersPath) << "another process's";
    struct Case {
        bool exits;  // by exit, else _exit (no handlers run, as when killed)
        bool left;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.exits ? "exit" : "_exit");
        const FSSpec kept = File(folder, "kept.tmp"), removed = File(folder, "removed.tmp");
        std::string keptPath, removedPath;
        kPrivateTempPath(kept, keptPath);
        kPrivateTempPath(removed, removedPath);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OSErr err = noErr;
            const int a = kCreatePrivateTempFile(kept, &err);
            const int b = kCreatePrivateTempFile(removed, &err);
            // The child leaves by an exit code on each path and never returns into the test
            // runner; 2 reaches the parent as a failed setup.
            if (a < 0 || b < 0 || kDeletePrivateTempFile(removed) != noErr)
                _exit(2);
            // Made again by someone else under the removed file's name: not the child's.
            std::ofstream(removedPath) << "made after";
            if (c.exits)
                std::exit(0);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(fs::exists(keptPath), c.left);
        // Holds in both cases: after exit it shows that a deleted file's name is no longer
        // removed.
        EXPECT_TRUE(fs::exists(removedPath));
        EXPECT_TRUE(fs::exists(othersPath));
        // Both names must be free for the next case, because creation is exclusive. After exit the
        // kept file is already gone, which remove accepts.
        fs::remove(keptPath);
        fs::remove(removedPath);
    }
}

} // namespace
