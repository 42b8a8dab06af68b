// twscan stopped in the middle of a scan of the installed Velmora driver on the virtual scanner
// (the staged tree): interrupted or terminated it removes its own temporary file and leaves none
// of the driver's; killed it leaves its temporary file, which the next run removes, and still
// none of the driver's (the driver's spool of the raw scan has no name while it is written).
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Named, not anonymous: a unity batch holds this file beside the other runs' helpers.
namespace twscan_signal_test {

namespace fs = std::filesystem;

std::string BuildDir()
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    return dir ? dir : ".";
}

class TwscanSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* domain : {"Library", "System"})
            fs::copy(fs::path(STAGE_ROOT) / domain, m_root.root() / domain,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        m_out = m_root.path() / "out";
        fs::create_directory(m_out);
    }

    // twscan scanning the glass into out/scan.png, its output to a log.
    pid_t Start(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {BuildDir() + "/bin/twscan", "-o", (m_out / "scan.png").string(),
                                         "--mode", "color"};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t child = fork();
        if (child == 0) {
            const std::string log = (m_root.path() / "twscan.log").string();
            freopen(log.c_str(), "a", stdout);
            freopen(log.c_str(), "a", stderr);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return child;
    }

    // Whether the process holds the driver's raw-scan spool open; and its name is gone.
    static bool HoldsTheSpool(pid_t pid, bool& named)
    {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            const std::string target = fs::read_symlink(fd.path(), error).string();
            if (target.find("~LVTemp.tmp") != std::string::npos) {
                named = target.find("(deleted)") == std::string::npos;
                return true;
            }
        }
        return false;
    }

    // Every file of the driver's (the "~LV" names) or twscan's (".~twscan-") in the tree.
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(m_root.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("~LV", 0) == 0 || name.rfind(".~twscan-", 0) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }

    std::string Log() const
    {
        std::ifstream in(m_root.path() / "twscan.log");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    static int WaitFor(pid_t pid, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }

    testsupport::TempRoot m_root;
    fs::path m_out;
};

TEST_F(TwscanSignal, StoppedMidScanLeavesNothingAndAKilledRunsFileGoesWithTheNextRun)
{
    for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        // Four inches of the glass at 300 dpi: long enough to be caught while it reads.
        const pid_t twscan = Start({"--resolution", "300", "--area", "0,0,4,4"});
        ASSERT_GT(twscan, 0);
        bool named = true, held = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!(held = HoldsTheSpool(twscan, named)) && std::chrono::steady_clock::now() < end &&
               waitpid(twscan, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(held) << "the scan never came to read into its spool";
        EXPECT_FALSE(named) << "the spool keeps its name while it is written";
        ASSERT_EQ(kill(twscan, signal), 0);
        const int status = WaitFor(twscan, std::chrono::seconds(30));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;

        std::vector<std::string> left = Temporaries();
        if (signal == SIGKILL) {
            // Only twscan's own file: the next run removes it and scans.
            ASSERT_EQ(left.size(), 1u) << left.front();
            EXPECT_EQ(fs::path(left.front()).filename().string(),
                      ".~twscan-" + std::to_string(twscan) + "-scan.png");
            const pid_t next = Start({"--resolution", "50", "--area", "0,0,1,1"});
            const int nextStatus = WaitFor(next, std::chrono::seconds(120));
            EXPECT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0) << nextStatus << "\n" << Log();
            EXPECT_TRUE(fs::exists(m_out / "scan.png"));
            left = Temporaries();
        }
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

} // namespace twscan_signal_test
