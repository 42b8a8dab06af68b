// The temporary folder's write test: a folder that takes a new file passes and keeps nothing of
// the test; a folder that cannot (missing, a file, read-only, full) fails with its error; files
// already there, whatever their names, are never touched.
#include "framework/twain/DriverWindows.h"
#include "platform/files/MacFiles.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// The FSSpec of a path inside the test's volume (the temporary root).
FSSpec SpecOf(const fs::path& path)
{
    FSRef ref;
    FSSpec spec{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr) << path;
    return spec;
}

// The names in a folder.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return bool(out);
}

// Runs the check in a child process of its own user and mount namespace, where the folder can
// be a tmpfs mounted read-only or nearly full whoever runs the tests (root ignores modes). The
// child's answer comes back through a pipe; false when such a namespace cannot be made here.
bool CheckInOwnMount(const fs::path& folder, const std::string& options, const std::function<void()>& fill, OSErr* answer)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        OSErr result = 1; // no namespace
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            WriteFile("/proc/self/setgroups", "deny");
            WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
            if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0) {
                fill();
                if (!options.empty())
                    mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k");
                result = CPrefsWindow::CheckFolderAccess(SpecOf(folder));
                // Nothing of the test may be left behind.
                for (const auto& entry : fs::directory_iterator(folder))
                    if (entry.path().filename().string().rfind("~LVCheck", 0) == 0)
                        result = 3;
            }
        }
        [[maybe_unused]] ssize_t written = write(channel[1], &result, sizeof result);
        _exit(0);
    }
    close(channel[1]);
    OSErr result = 1;
    const bool got = read(channel[0], &result, sizeof result) == ssize_t(sizeof result);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || result == 1)
        return false;
    *answer = result;
    return true;
}

} // namespace

TEST(FolderAccess, AWritableFolderPassesAndKeepsNothingOfTheTest)
{
    testsupport::TempRoot root;
    const fs::path folder = root.root() / "scans";
    fs::create_directories(folder);
    EXPECT_EQ(CPrefsWindow::CheckFolderAccess(SpecOf(folder)), noErr);
    EXPECT_TRUE(Names(folder).empty());
}

// Files of the test's old fixed name, of this process's own test names, and a link planted
// under one of them: none is deleted, followed or written, and the test still passes.
TEST(FolderAccess, FilesAlreadyThereAreLeftAlone)
{
    testsupport::TempRoot root;
    const fs::path folder = root.root() / "scans";
    const fs::path elsewhere = root.root() / "elsewhere";
    fs::create_directories(folder);
    ASSERT_TRUE(WriteFile((folder / "~LVCheck.tmp").string(), "another user's"));
    ASSERT_TRUE(WriteFile((folder / ("~LVCheck-" + std::to_string(getpid()) + "-0.tmp")).string(), "mine"));
    ASSERT_TRUE(WriteFile(elsewhere.string(), "target"));
    fs::create_symlink(elsewhere, folder / ("~LVCheck-" + std::to_string(getpid()) + "-1.tmp"));

    EXPECT_EQ(CPrefsWindow::CheckFolderAccess(SpecOf(folder)), noErr);

    EXPECT_EQ(Names(folder).size(), 3u);
    std::ifstream old(folder / "~LVCheck.tmp");
    std::string text;
    std::getline(old, text);
    EXPECT_EQ(text, "another user's");
    std::ifstream target(elsewhere);
    std::getline(target, text);
    EXPECT_EQ(text, "target");
}

TEST(FolderAccess, WhatIsNoFolderFails)
{
    testsupport::TempRoot root;
    const fs::path file = root.root() / "a file";
    ASSERT_TRUE(WriteFile(file.string(), "x"));
    EXPECT_EQ(CPrefsWindow::CheckFolderAccess(SpecOf(file)), dirNFErr);

    const fs::path missing = root.root() / "removed";
    fs::create_directories(missing);
    const FSSpec gone = SpecOf(missing);
    fs::remove(missing);
    EXPECT_EQ(CPrefsWindow::CheckFolderAccess(gone), fnfErr);
}

// A read-only folder and a full one, as tmpfs mounts in a namespace of the test's own.
TEST(FolderAccess, AReadOnlyOrFullFolderFailsWithItsError)
{
    testsupport::TempRoot root;
    const fs::path folder = root.root() / "mounted";
    fs::create_directories(folder);
    OSErr readOnly = 0;
    if (!CheckInOwnMount(folder, "ro", [] {}, &readOnly))
        GTEST_SKIP() << "no user and mount namespace can be made here";
    EXPECT_EQ(readOnly, wPrErr);

    OSErr full = 0;
    auto fill = [&] {
        std::ofstream ballast(folder / "ballast", std::ios::binary);
        const std::string block(4096, 'b');
        for (int i = 0; i < 64 && ballast; ++i)
            ballast << block << std::flush;
    };
    ASSERT_TRUE(CheckInOwnMount(folder, "", fill, &full));
    EXPECT_EQ(full, dskFulErr);
}
