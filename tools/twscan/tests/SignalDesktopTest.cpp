// twscan on a desktop (run under xvfb-run): with a window of the source up, Ctrl-C (SIGINT) or
// SIGTERM ends the program at once, by that signal, and leaves no file behind; the display
// keeps no signal of its own. Two windows: whatever twscan --ui shows (the source's own window,
// or its alert when that window cannot be made), and the lamp's warm-up box ("Please Wait") of a
// scan without the user interface (twscan turns the source's progress window off: the warm-up
// box is what such a scan shows).
#include "testsupport/Desktop.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string BuildDir()
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    return dir ? dir : ".";
}

// Whether any window of the process shows on the desktop.
bool ShowsAWindow(pid_t pid)
{
    return !desktop::Shell("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null").empty();
}

// The status of the child once it ends, or -1 when it still runs after the time.
int WaitFor(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct SignalCase {
    const char* name;
    int signal;
    std::vector<std::string> args;
    const char* window;  // the title to wait for; null: any window of the process
};

class TwscanSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TwscanSignals, EndTheProgramWithItsWindowUp)
{
    if (desktop::Shell("xdotool getdisplaygeometry 2>/dev/null").empty())
        GTEST_SKIP() << "no display server (run under xvfb-run)";
    const SignalCase& c = GetParam();
    const int signal = c.signal;
    testsupport::TempRoot root;
    for (const char* domain : {"Library", "System"})
        fs::copy(fs::path(STAGE_ROOT) / domain, root.root() / domain,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path out = root.path() / "scan.png";
    const std::string program = BuildDir() + "/bin/twscan";
    std::vector<std::string> args{"twscan", "-o", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("CARBON_HEADLESS");
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    bool shown = false;
    for (int i = 0; i < 300 && !shown && WaitFor(child, std::chrono::milliseconds(0)) == -1; ++i) {
        shown = c.window ? desktop::WindowNamed(c.window).width > 0 : ShowsAWindow(child);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown) << "twscan showed no window";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the window settles, the user reacts
    if (c.window)
        desktop::Snapshot(desktop::WindowNamed(c.window), std::string("twscan_") + c.name + ".png");
    kill(child, signal);
    const int status = WaitFor(child, std::chrono::milliseconds(3000));
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        FAIL() << "twscan still ran 3 s after signal " << signal;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    for (const auto& entry : fs::directory_iterator(root.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".~twscan", 0), std::string::npos)
            << "left behind: " << entry.path();
    EXPECT_FALSE(fs::exists(out));
}

const std::vector<std::string> kScan{"--resolution", "50", "--mode", "gray", "--area", "0.5,0.5,3,4"};

INSTANTIATE_TEST_SUITE_P(
    CtrlCAndTerm, TwscanSignals,
    ::testing::Values(SignalCase{"UiSIGINT", SIGINT, {"--ui"}, nullptr}, SignalCase{"UiSIGTERM", SIGTERM, {"--ui"}, nullptr},
                      SignalCase{"WarmUpBoxSIGINT", SIGINT, kScan, "Please Wait"},
                      SignalCase{"WarmUpBoxSIGTERM", SIGTERM, kScan, "Please Wait"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

} // namespace
