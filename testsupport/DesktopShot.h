// A screenshot for the tests under a virtual X server: the display captured once, the picture
// kept written from that same capture, and its pixels handed back for the checks, so that the
// picture a person looks at is the moment the test checked (two captures would be two moments).
// Link PNG::PNG.
#pragma once

#include "testsupport/Desktop.h"
#include "testsupport/PngFile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

struct Capture {
    std::vector<uint8_t> rgb;  // the whole display, 3 bytes a pixel
    int width = 0;
    int height = 0;

    // The pixel at display coordinates, black outside the display.
    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    Rgb At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {};
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return at + 2 < rgb.size() ? Rgb{rgb[at], rgb[at + 1], rgb[at + 2]} : Rgb{};
    }
};

// The display now; with a path, the area (cut to the display) is written there as a PNG from
// this capture.
inline Capture Screenshot(const std::string& path = {}, const Geometry& area = {})
{
    Capture shot;
    shot.rgb = Pixels(&shot.width, &shot.height);
    if (path.empty() || area.width <= 0 || area.height <= 0)
        return shot;
    const int x0 = std::clamp(area.x, 0, shot.width), y0 = std::clamp(area.y, 0, shot.height);
    const int x1 = std::clamp(area.x + area.width, 0, shot.width), y1 = std::clamp(area.y + area.height, 0, shot.height);
    std::vector<uint8_t> cut;
    cut.reserve(size_t(x1 - x0) * size_t(y1 - y0) * 3);
    for (int y = y0; y < y1; ++y) {
        const auto row = shot.rgb.begin() + (ptrdiff_t(y) * shot.width + x0) * 3;
        cut.insert(cut.end(), row, row + ptrdiff_t(x1 - x0) * 3);
    }
    testsupport::WritePng(path, uint32_t(x1 - x0), uint32_t(y1 - y0), 3, cut);
    return shot;
}

// Screenshots until the capture shows what it should (a loaded machine draws late) or the
// tries run out; the last capture is the one kept and answered.
template <typename Shows>
Capture ScreenshotShowing(const std::string& path, const Geometry& area, Shows shows, int tries = 40,
                          double pause = 0.5)
{
    Capture shot;
    for (int i = 0; i < tries; ++i) {
        shot = Screenshot(path, area);
        if (shows(shot))
            break;
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    }
    return shot;
}

}  // namespace desktop
