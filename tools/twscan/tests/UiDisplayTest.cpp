// twscan --ui needs a display for the source's windows: without one it refuses before it
// opens anything, and says why. CARBON_HEADLESS asks for offscreen windows: no refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// The status stays -1 when the shell could not be started or the command did not exit normally, so
// neither can pass for the expected 1.
struct Refusal {
    int status = -1;
    std::string err;
};

// The environment text goes in front of the quoted program path, as a call of env. The order of
// the redirections matters: stderr is joined to the pipe first and stdout dropped after, so err
// holds only what twscan writes to stderr.
Refusal RunUi(const std::string& environment)
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    std::string command = environment + " '" + std::string(dir ? dir : ".") +
                          "/bin/twscan' --ui --output /nonexistent/never.png 2>&1 >/dev/null";
    Refusal r;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            r.err.append(buffer, n);
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return r;
}

TEST(TwscanUi, RefusesWithoutADisplay)
{
    // Both cases unset CARBON_HEADLESS, since a value inherited from the test's own environment
    // would turn the refusal off.
    const struct {
        const char* environment;
        const char* reason;
    } cases[] = {
        {"env -u CARBON_HEADLESS -u DISPLAY -u WAYLAND_DISPLAY", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"env -u CARBON_HEADLESS -u WAYLAND_DISPLAY DISPLAY=:32000", "could not be opened"},
    };
    for (const auto& c : cases) {
        Refusal r = RunUi(c.environment);
        EXPECT_EQ(r.status, 1) << c.environment;
        EXPECT_NE(r.err.find("--ui shows the source's windows, which needs a display"), std::string::npos)
            << c.environment << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.environment << ": " << r.err;
    }
    // Only the missing refusal text counts here; the exit status is left unchecked.
    Refusal headless = RunUi("env CARBON_HEADLESS=1 -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(headless.err.find("needs a display"), std::string::npos) << headless.err;
}

} // namespace
