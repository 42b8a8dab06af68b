// For the tests that run under a virtual X server: the desktop as xdotool and ImageMagick see
// it, the user's mouse and keys through xdotool, and a wait that pumps the event loop.
#pragma once

#include "platform/events/CarbonEvents.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// xdotool with these arguments (the user at the keyboard and the mouse).
inline void Xdo(const std::string& arguments)
{
    Shell("xdotool " + arguments + " 2>/dev/null");
}

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

// The desktop window with this exact title, as xdotool sees it (none: width 0).
inline Geometry WindowNamed(const std::string& title)
{
    Geometry g;
    std::string id = Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n 1");
    if (id.empty())
        return g;
    id.erase(id.find_last_not_of("\n ") + 1);
    std::string shell = Shell("xdotool getwindowgeometry --shell " + id);
    std::sscanf(shell.c_str() + shell.find("X="), "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y, &g.width, &g.height);
    return g;
}

inline std::string BuildPath(const std::string& name)
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

// For people to look at: the part of the display around a window as the X server shows it, a
// margin of the desktop around it, written to the build folder.
inline void Snapshot(const Geometry& g, const std::string& name, int margin = 20)
{
    if (g.width <= 0)
        return;
    Shell("import -window root -crop " + std::to_string(g.width + 2 * margin) + "x" +
          std::to_string(g.height + 2 * margin) + "+" + std::to_string(g.x - margin) + "+" +
          std::to_string(g.y - margin) + " +repage " + BuildPath(name) + " 2>/dev/null");
}

// The whole display as RGB, read back from the X server at whatever size it has. Piped rather
// than written to a file: desktop tests run side by side, each on its own server.
inline std::vector<uint8_t> Pixels(int* width, int* height)
{
    // A binary PPM: "P6", the width, the height and the largest value, then the pixels.
    const std::string raw = Shell("import -window root -depth 8 ppm:-");
    int w = 0, h = 0, most = 0, header = 0;
    *width = *height = 0;
    if (std::sscanf(raw.c_str(), "P6 %d %d %d%n", &w, &h, &most, &header) != 3 || w <= 0 || h <= 0 ||
        raw.size() < size_t(header) + 1 + size_t(w) * size_t(h) * 3)
        return {};
    *width = w;
    *height = h;
    const auto begin = raw.begin() + header + 1;  // one whitespace byte ends the header
    return std::vector<uint8_t>(begin, begin + ptrdiff_t(w) * h * 3);
}

// Waits until the window's area of the screen has not changed for three seconds (at most 30):
// a window's queued work waits for its drawing to end, which a loaded machine with a sanitised
// build takes seconds over, and a person clicks once the window has stopped changing.
inline void WaitUntilStill(const Geometry& inFrame)
{
    const auto area = [&] {
        int w = 0, h = 0;
        const std::vector<uint8_t> screen = Pixels(&w, &h);
        std::vector<uint8_t> out;
        const size_t rowBytes = size_t(std::max(inFrame.width, 0)) * 3;
        for (int y = std::max(inFrame.y, 0); y < inFrame.y + inFrame.height && y < h; ++y) {
            const size_t at = (size_t(y) * size_t(w) + size_t(std::max(inFrame.x, 0))) * 3;
            if (at + rowBytes <= screen.size())
                out.insert(out.end(), screen.begin() + long(at), screen.begin() + long(at + rowBytes));
        }
        return out;
    };
    std::vector<uint8_t> last;
    for (int i = 0, still = 0; i < 120 && still < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::vector<uint8_t> now = area();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// The display's size in pixels (0 x 0 when it cannot be read).
inline void ScreenSize(int* width, int* height)
{
    *width = *height = 0;
    const std::string info = Shell("xwininfo -root 2>/dev/null");
    const size_t w = info.find("Width:"), h = info.find("Height:");
    if (w != std::string::npos && h != std::string::npos) {
        *width = std::atoi(info.c_str() + w + 6);
        *height = std::atoi(info.c_str() + h + 7);
    }
}

// Runs the event loop (one pass: `pass`, by default the Carbon loop for a moment) until the
// condition holds or the time is up; answers the condition.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5,
                      const std::function<void()>& pass = [] { RunCurrentEventLoop(0.02); })
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pass();
    }
    return true;
}

// Runs the event loop for a while (for input that must have no effect).
inline void PumpFor(double seconds)
{
    PumpUntil([] { return false; }, seconds);
}

}  // namespace desktop
