// `twscan --ui` on the virtual scanner in a copy of the staged tree, for the tests under a
// virtual X server: started, its scanning window found, its error output read, killed when the
// test ends; window content coordinates converted to the screen's.
#pragma once

#include "testsupport/Desktop.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace twscanwindow {

inline void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

inline bool Running(int pid)
{
    return pid > 0 && ::kill(pid, 0) == 0 &&
           desktop::Shell("ps -o stat= -p " + std::to_string(pid)).find('Z') == std::string::npos;
}

class TwscanWindowTest : public ::testing::Test {
protected:
    testsupport::TempRoot root;
    std::filesystem::path errors;
    int pid = -1;
    desktop::Geometry frame;  // the window's X frame (title bar included)

    // Without a display the test is skipped; the staged tree is copied into the test's root.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        for (const char* domain : {"Library", "System"})
            std::filesystem::copy(std::filesystem::path(STAGE_ROOT) / domain, root.root() / domain,
                                  std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        if (Running(pid))
            ::kill(pid, SIGKILL);
    }
    // twscan started with the options (after --ui), its window waited for (30 seconds).
    void Launch(const std::string& inOptions = "")
    {
        errors = root.path() / "twscan.err";
        frame = {};
        const std::string command = "LSAN_OPTIONS=suppressions=" + std::string(DISPLAY_LSAN_SUPPRESSIONS) + " '" +
                                    TWSCAN + "' --ui " + inOptions + " -o '" + (root.path() / "out.png").string() +
                                    "' > /dev/null 2> '" + errors.string() + "' & echo $!";
        pid = std::atoi(desktop::Shell(command).c_str());
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 300 && frame.width == 0; ++i) {
            Wait(0.1);
            frame = desktop::WindowNamed("Velmora 5710K");
        }
        ASSERT_GT(frame.width, 0) << Log();
    }
    std::string Log() const
    {
        std::ifstream in(errors);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The window holds clicks (and its close box) while its own queued work waits (the
    // start-up's, a new source's or mode's), and that work waits for the window's drawing to
    // end, which a loaded machine with a sanitised build takes seconds over: a person clicks once
    // the window has stopped changing, and so do the tests (the window unchanged for three
    // seconds, or 30 seconds).
    void Settle() const { desktop::WaitUntilStill(frame); }
    // Window content coordinates to the screen's: one pixel of frame and a 22-pixel title bar.
    int X(int h) const { return frame.x + 1 + h; }
    int Y(int v) const { return frame.y + 22 + v; }
    std::string At(int h, int v) const { return std::to_string(X(h)) + " " + std::to_string(Y(v)); }
};

}  // namespace twscanwindow
