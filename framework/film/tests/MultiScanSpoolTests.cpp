// The run's two spool files in the private temporary folder: names of this process, made
// exclusively and never through a link, checked writes (a full disk is an error of its own),
// reads past the end refused, files of processes that are gone removed at a start.
#include "MultiScanFixture.h"

#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace multitest;

class MultiSpoolTest : public MultiScanTest {
protected:
    void TearDown() override
    {
        CMultiMode::MultiDeleteFile(kMultiFileSpool, true);
        CMultiMode::MultiDeleteFile(kMultiFileCorrected, true);
        MultiScanTest::TearDown();
    }
    static fs::path Folder() { return Root().home() / "Library/Preferences/Velmora 5710K/Temporary Items (private)"; }
    static std::string Name(EMultiFileType type)
    {
        const SMultiFileParam* row = CMultiMode::GetFileParam(type);
        Str63 name;
        CMultiMode::SpoolFileName(row->listID, row->index, name);
        return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(MultiSpoolTest, EachFileIsThisProcesssOwnWrittenReadAndRemoved)
{
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(Name(kMultiFileSpool), "~LVMultiScan-" + pid + ".tmp");
    EXPECT_EQ(Name(kMultiFileCorrected), "~LVMultiArea-" + pid + ".tmp");

    // Not made yet: nothing to open, position or write.
    EXPECT_EQ(CMultiMode::MultiCreateFile(kMultiFileSpool, false), fnfErr);
    const UInt8 rows[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_NE(CMultiMode::MultiWriteFile(kMultiFileSpool, 6, rows), noErr);
    EXPECT_EQ(CMultiMode::MultiCreateFile(kMultiFileEnd, true), -1) << "no such row";

    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileSpool, true), noErr);
    const fs::path file = Folder() / Name(kMultiFileSpool);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(CMultiMode::MultiWriteFile(kMultiFileSpool, 6, rows), noErr);
    ASSERT_EQ(CMultiMode::MultiDeleteFile(kMultiFileSpool, false), noErr) << "closed, kept";
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileSpool, false), noErr) << "opened again at its start";
    UInt8 back[4] = {};
    ASSERT_EQ(CMultiMode::MultiReadFile(kMultiFileSpool, 2, 2, back), noErr);
    EXPECT_EQ(back[3], 4);
    EXPECT_EQ(CMultiMode::MultiReadFile(kMultiFileSpool, 2, 2, back), eofErr) << "two bytes are left, not four";

    // Made again: the old one goes first.
    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileSpool, true), noErr);
    EXPECT_EQ(fs::file_size(file), 0u);
    ASSERT_EQ(CMultiMode::MultiDeleteFile(kMultiFileSpool, true), noErr);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(CMultiMode::MultiDeleteFile(kMultiFileSpool, true), noErr) << "twice is harmless";
}

TEST_F(MultiSpoolTest, ALinkPlantedUnderTheNameIsNeverWrittenThroughAndGoesAtTheStart)
{
    fs::create_directories(Folder());
    const fs::path victim = Root().home() / "victim.txt";
    std::ofstream(victim) << "mine";
    const fs::path link = Folder() / Name(kMultiFileCorrected);
    fs::create_symlink(victim, link);

    EXPECT_EQ(CMultiMode::MultiCreateFile(kMultiFileCorrected, true), dupFNErr);
    EXPECT_EQ(Read(victim), "mine");

    CMultiMode::DeleteLeftSpoolFiles();
    EXPECT_FALSE(fs::is_symlink(link));
    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileCorrected, true), noErr);
    const UInt8 data[3] = {'x', 'y', 'z'};
    ASSERT_EQ(CMultiMode::MultiWriteFile(kMultiFileCorrected, 3, data), noErr);
    EXPECT_EQ(Read(victim), "mine");
}

TEST_F(MultiSpoolTest, AStartRemovesTheFilesOfProcessesThatAreGoneOnly)
{
    fs::create_directories(Folder());
    const std::string self = std::to_string(getpid());
    const std::string living = std::to_string(getppid());
    struct Case {
        std::string name;
        bool kept;
    };
    const Case cases[] = {
        {"~LVMultiScan-2147483646.tmp", false},  // a process that is gone
        {"~LVMultiArea-2147483645.tmp", false},
        {"~LVMultiScan-" + self + ".tmp", false},  // this process's, not in its table
        {"~LVMultiScan-" + living + ".tmp", true},  // a process that lives
        {"~LVMultiArea-" + living + ".tmp", true},
        {"~LVMultiScan-12x.tmp", true},  // not a name of the table
        {"~LVMultiScan-99999999999.tmp", true},
        {"~LVMultiScan.tmp", true},
        {"~LVTemp.tmp", true},
    };
    for (const Case& c : cases)
        std::ofstream(Folder() / c.name) << "x";
    // This process's file in its table stays.
    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileCorrected, true), noErr);
    CMultiMode::DeleteLeftSpoolFiles();
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(Folder() / c.name), c.kept) << c.name;
    EXPECT_TRUE(fs::exists(Folder() / Name(kMultiFileCorrected)));
}

// A write the disk has no room for fails as a full disk, not as a short file read later; shown
// here with a file-size limit (SIGXFSZ ignored, the write answers EFBIG as a full disk answers
// ENOSPC).
TEST_F(MultiSpoolTest, AWriteWithoutRoomIsAFullDisk)
{
    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileSpool, true), noErr);
    std::vector<UInt8> rows(256 * 1024, 0x5A);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SInt16 full = CMultiMode::MultiWriteFile(kMultiFileSpool, rows.size(), rows.data());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(full, dskFulErr);
}

} // namespace
