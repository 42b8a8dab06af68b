// `twscan --ui` on the virtual scanner, on a virtual X display, driven by xdotool: the preview
// (its button, Command-1) with its progress dialog and the rows coming in as they arrive, a crop
// drawn with the mouse, the scan (its button, Command-2) handing the client that crop, which is
// compared with a scan of the same frame without the interface; the preview's dialog cancelled
// with Escape as it comes up and once many rows came (a first and a second preview); Command-W
// during the final scan doing nothing; the scanner unplugged during a preview, its alert, and the source
// closing. Each picture in the test output folder is the capture its checks read.
#include "testsupport/DesktopShot.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using desktop::Capture;
using desktop::Geometry;
using desktop::Shell;
using desktop::Xdo;

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool Running(int pid)
{
    return pid > 0 && ::kill(pid, 0) == 0 && Shell("ps -o stat= -p " + std::to_string(pid)).find('Z') == std::string::npos;
}

bool IsWhite(const Capture::Rgb& p) { return p.r > 250 && p.g > 250 && p.b > 250; }

// A frame the source reported before a transfer (`twscan --trace`), in inches, and the image's size.
struct Layout {
    double left = 0, top = 0, right = 0, bottom = 0;
    int width = 0, height = 0;
    bool found = false;
};

Layout LayoutIn(const std::string& log)
{
    Layout layout;
    const size_t at = log.find("twscan: layout ");
    if (at != std::string::npos)
        layout.found = std::sscanf(log.c_str() + at, "twscan: layout %lf,%lf,%lf,%lf; image %dx%d", &layout.left,
                                   &layout.top, &layout.right, &layout.bottom, &layout.width, &layout.height) == 6;
    return layout;
}

// A PNG's pixels as 8-bit RGB, through ImageMagick.
std::vector<uint8_t> RgbOf(const fs::path& png)
{
    const std::string raw = Shell("convert '" + png.string() + "' -depth 8 rgb:- 2>/dev/null");
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

// The first desktop window whose title holds these words (none: width 0).
Geometry WindowTitled(const std::string& words)
{
    Geometry g;
    std::string id = Shell("xdotool search --onlyvisible --name '" + words + "' 2>/dev/null | head -n 1");
    if (id.empty())
        return g;
    id.erase(id.find_last_not_of("\n ") + 1);
    const std::string shell = Shell("xdotool getwindowgeometry --shell " + id);
    if (const size_t at = shell.find("X="); at != std::string::npos)
        std::sscanf(shell.c_str() + at, "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y, &g.width, &g.height);
    return g;
}

// The smallest area holding both, with a margin of ten pixels round the second.
Geometry Joined(Geometry a, const Geometry& b)
{
    if (b.width <= 0)
        return a;
    const int right = std::max(a.x + a.width, b.x + b.width + 10), bottom = std::max(a.y + a.height, b.y + b.height + 10);
    a.x = std::min(a.x, b.x - 10);
    a.y = std::min(a.y, b.y - 10);
    a.width = right - a.x;
    a.height = bottom - a.y;
    return a;
}

class PreviewScanDesktopTest : public ::testing::Test {
protected:
    testsupport::TempRoot root;
    fs::path errors;
    fs::path output;
    int pid = -1;
    Geometry frame;  // the window's X frame (title bar included)
    // The preview's page in window content coordinates, measured on the empty page (its black
    // outline on the frame's grey): the first and last pixel inside the outline.
    int pageLeft = 0, pageTop = 0, pageRight = 0, pageBottom = 0;

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        for (const char* domain : {"Library", "System"})
            fs::copy(fs::path(STAGE_ROOT) / domain, root.root() / domain, fs::copy_options::recursive);
        errors = root.path() / "twscan.err";
        output = root.path() / "out.png";
    }
    void TearDown() override
    {
        if (Running(pid))
            ::kill(pid, SIGKILL);
    }
    fs::path Preferences() const { return root.root() / "Library/Preferences"; }

    // twscan with the interface, in colour at 134 dpi; its window up, the Advanced tab chosen
    // (the preview's own buttons), the empty page measured.
    void Start()
    {
        const std::string command = "LSAN_OPTIONS=suppressions=" + std::string(DISPLAY_LSAN_SUPPRESSIONS) + " '" +
                                    TWSCAN + "' --ui --trace --mode color --resolution 134 -o '" + output.string() +
                                    "' > /dev/null 2> '" + errors.string() + "' & echo $!";
        pid = std::atoi(Shell(command).c_str());
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 300 && frame.width == 0; ++i) {
            Wait(0.1);
            frame = desktop::WindowNamed("Velmora 5710K");
        }
        ASSERT_GT(frame.width, 0) << Log();
        // A loaded machine may take the window's first click before it listens: the tab is
        // clicked again until the advanced page shows.
        const auto advanced = [&](const Capture& c) { return PreviewEnabled(c) && IsWhite(Content(c, 320, 300)); };
        Capture shot;
        for (int attempt = 0; attempt < 3; ++attempt) {
            Xdo("mousemove " + At(741, 18) + " click 1");
            Rest();
            shot = Shot("preview-empty.png", advanced, 80);
            if (advanced(shot))
                break;
        }
        ASSERT_TRUE(PreviewEnabled(shot)) << Log();
        ASSERT_TRUE(MeasurePage(shot));
        ASSERT_TRUE(IsWhite(Content(shot, pageLeft, pageTop)) && IsWhite(Content(shot, pageRight, pageBottom)))
            << pageLeft << "," << pageTop << " to " << pageRight << "," << pageBottom;
        // The page's queued work holds clicks until it is done: the tests click once the
        // window has stopped changing.
        desktop::WaitUntilStill(frame);
    }
    // The page's outline (black on the frame's grey, below the preview's buttons): along a
    // middle row, then along the page's middle column. The page takes the preview image's shape
    // once one came, so it is measured again then.
    bool MeasurePage(const Capture& shot)
    {
        const auto dark = [&](int h, int v) { return Content(shot, h, v).r < 40; };
        for (pageLeft = 30; pageLeft < 400 && !dark(pageLeft - 1, 350); ++pageLeft) {}
        for (pageRight = 620; pageRight > 300 && !dark(pageRight + 1, 350); --pageRight) {}
        const int middle = (pageLeft + pageRight) / 2;
        for (pageTop = 84; pageTop < 300 && !dark(middle, pageTop - 1); ++pageTop) {}
        for (pageBottom = 634; pageBottom > 300 && !dark(middle, pageBottom + 1); --pageBottom) {}
        return pageRight - pageLeft > 300 && pageBottom - pageTop > 400;
    }
    std::string Log() const
    {
        std::ifstream in(errors);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool WaitForExit(double seconds)
    {
        for (int i = 0; i < int(seconds * 10) && Running(pid); ++i)
            Wait(0.1);
        return !Running(pid);
    }

    // Window content coordinates to the screen's: one pixel of frame and a 22-pixel title bar.
    int X(int h) const { return frame.x + 1 + h; }
    int Y(int v) const { return frame.y + 22 + v; }
    std::string At(int h, int v) const { return std::to_string(X(h)) + " " + std::to_string(Y(v)); }
    Capture::Rgb Content(const Capture& c, int h, int v) const { return c.At(X(h), Y(v)); }
    // The mouse away from the view and the buttons (a help tag would cover them).
    void Rest() { Xdo("mousemove " + std::to_string(frame.x + frame.width + 100) + " " + std::to_string(frame.y + 100)); }

    // The window and, when it is up, the preview's dialog: the picture's area.
    Geometry Around() const
    {
        return Joined({frame.x - 10, frame.y - 10, frame.width + 20, frame.height + 20}, desktop::WindowNamed("Preview"));
    }
    template <typename Shows>
    Capture Shot(const std::string& name, Shows shows, int tries = 40)
    {
        return desktop::ScreenshotShowing(std::string(TEST_OUTPUT_DIR) + "/" + name, Around(), shows, tries, 0.25);
    }

    // The Preview button's title dark (enabled) rather than greyed.
    bool PreviewEnabled(const Capture& c) const
    {
        int dark = 0;
        for (int v = 57; v < 72; ++v)
            for (int h = 12; h < 95; ++h)
                dark += Content(c, h, v).r < 90;
        return dark > 20;
    }
    // The advanced page's Source pop-up drawn, greyed or not: a good part of its box differs
    // from the page beside it.
    bool SourceMenuDrawn(const Capture& c) const
    {
        const Capture::Rgb page = Content(c, 748, 68);
        int differing = 0, n = 0;
        for (int v = 60; v < 77; v += 2)
            for (int h = 756; h < 944; h += 2, ++n) {
                const Capture::Rgb p = Content(c, h, v);
                differing += std::abs(p.r - page.r) + std::abs(p.g - page.g) + std::abs(p.b - page.b) > 12;
            }
        return differing * 5 > n;
    }
    // The page's pixels that are not white: the preview's rows shown.
    int Shown(const Capture& c, int fromV = 0) const
    {
        int count = 0;
        for (int v = std::max(fromV, pageTop); v <= pageBottom; v += 2)
            for (int h = pageLeft; h <= pageRight; h += 2)
                count += !IsWhite(Content(c, h, v));
        return count;
    }
    int PageArea() const { return ((pageBottom - pageTop) / 2 + 1) * ((pageRight - pageLeft) / 2 + 1); }

    // The preview's dialog as the capture shows it: none (width 0), or its frame and how much of
    // its bar is filled (its interior: content 21 to 278 along row 31).
    struct Dialog {
        Geometry at;
        int filled = 0;
    };
    Dialog DialogIn(const Capture& c) const
    {
        Dialog d{desktop::WindowNamed("Preview"), 0};
        if (d.at.width <= 0)
            return d;
        for (int h = 21; h <= 278; ++h) {
            const Capture::Rgb p = c.At(d.at.x + 1 + h, d.at.y + 22 + 31);
            d.filled += p.b > p.r + 40;  // the bar's blue, not its light grey track
        }
        return d;
    }

    // A drag with the mouse from one content point to another, in steps.
    void Drag(int h0, int v0, int h1, int v1)
    {
        Xdo("mousemove " + At(h0, v0) + " mousedown 1 sleep 0.2 mousemove " + At((h0 + h1) / 2, (v0 + v1) / 2) +
            " sleep 0.2 mousemove " + At(h1, v1) + " sleep 0.2 mouseup 1");
        Rest();
    }
    // The marquee of a crop: dashes along each of its four sides, drawn inverted over the
    // picture, so a good share of each side differs from the capture before the crop.
    bool MarqueeAt(const Capture& c, const Capture& before, int h0, int v0, int h1, int v1) const
    {
        const auto dashed = [&](int fromH, int fromV, int toH, int toV) {
            int changed = 0, n = 0;
            for (int i = 4; i < 60; ++i, ++n) {
                const int h = fromH + (toH - fromH) * i / 64, v = fromV + (toV - fromV) * i / 64;
                const Capture::Rgb p = Content(c, h, v), q = Content(before, h, v);
                changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
            }
            return changed > n / 4;
        };
        // The drag's end is the first pixel outside: the marquee's right and bottom lie on the
        // pixel before it (allowed a pixel either way).
        const auto near = [&](int a0, int b0, int a1, int b1, bool vertical) {
            for (int d = -1; d <= 1; ++d)
                if (vertical ? dashed(a0 + d, b0, a1 + d, b1) : dashed(a0, b0 + d, a1, b1 + d))
                    return true;
            return false;
        };
        return near(h0, v0, h1, v0, false) && near(h0, v1 - 1, h1, v1 - 1, false) && near(h0, v0, h0, v1, true) &&
               near(h1 - 1, v0, h1 - 1, v1, true);
    }
};

// The Preview button: the dialog comes up, the rows come in as they arrive while its bar grows,
// and when all came the dialog goes and the window is enabled again. A crop drawn with the mouse
// is the frame the Scan button hands the client: the source's layout is the drawn rectangle on
// the preview's scale, and the image written is the one a scan of that frame without the
// interface writes.
TEST_F(PreviewScanDesktopTest, PreviewButtonShowsTheRowsAsTheyArriveAndScanHandsTheClientTheCropDrawn)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Xdo("mousemove " + At(40, 64) + " click 1");
    Rest();
    const int area = PageArea();
    // Under way: the dialog up, some rows shown, most of the page still white; then more rows
    // and more of the bar.
    Capture early = Shot("preview-running.png", [&](const Capture& c) {
        const int shown = Shown(c);
        return DialogIn(c).filled > 0 && shown > area / 50 && shown < area / 3;
    }, 200);
    const Dialog earlyDialog = DialogIn(early);
    const int earlyShown = Shown(early);
    ASSERT_GT(earlyDialog.at.width, 0) << "the preview's dialog";
    EXPECT_GT(earlyDialog.filled, 0);
    EXPECT_GT(earlyShown, area / 50);
    EXPECT_LT(earlyShown, area / 3);
    EXPECT_TRUE(IsWhite(Content(early, (pageLeft + pageRight) / 2, pageBottom - 4))) << "the page's foot not yet in";
    EXPECT_FALSE(PreviewEnabled(early)) << "the window disabled while the preview runs";
    EXPECT_TRUE(SourceMenuDrawn(early)) << "the pop-ups drawn greyed while the preview runs";
    const Capture later = Shot("preview-running-later.png", [&](const Capture& c) {
        return DialogIn(c).filled > earlyDialog.filled && Shown(c) > earlyShown + area / 20;
    });
    EXPECT_GT(DialogIn(later).filled, earlyDialog.filled);
    EXPECT_GT(Shown(later), earlyShown + area / 20);

    // Done: the dialog gone, the window enabled, the page's foot in (the chart's colour ramp).
    const Capture done = Shot("preview-done.png", [&](const Capture& c) {
        return DialogIn(c).at.width == 0 && PreviewEnabled(c) && !IsWhite(Content(c, (pageLeft + pageRight) / 2, pageBottom - 4));
    }, 160);
    EXPECT_EQ(DialogIn(done).at.width, 0) << "the dialog closed";
    EXPECT_TRUE(PreviewEnabled(done));
    EXPECT_FALSE(IsWhite(Content(done, (pageLeft + pageRight) / 2, pageBottom - 4))) << "the last rows in";
    EXPECT_GT(Shown(done), area / 2);
    ASSERT_TRUE(MeasurePage(done));

    // A crop with the mouse.
    constexpr int h0 = 200, v0 = 200, h1 = 400, v1 = 450;
    Drag(h0, v0, h1, v1);
    const Capture cropped = Shot("preview-crop.png", [&](const Capture& c) { return MarqueeAt(c, done, h0, v0, h1, v1); });
    EXPECT_TRUE(MarqueeAt(cropped, done, h0, v0, h1, v1)) << "the crop's marquee where it was drawn";

    // Scan: the client gets the transfer, writes it, and ends.
    Xdo("mousemove " + At(600, 64) + " click 1");
    Rest();
    ASSERT_TRUE(WaitForExit(120)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("MSG_XFERREADY"), std::string::npos) << log;
    EXPECT_NE(log.find("twscan: transfer done"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    const Layout ui = LayoutIn(log);
    ASSERT_TRUE(ui.found) << log;
    ASSERT_TRUE(fs::exists(output));

    // The layout is the rectangle drawn: its four sides on one scale (inches a screen pixel, the
    // page's width the glass's), within a screen pixel and a half.
    const double scale = (ui.right - ui.left) / double(h1 - h0);
    EXPECT_NEAR(ui.left, scale * (h0 - pageLeft), 1.5 * scale);
    EXPECT_NEAR(ui.right, scale * (h1 - pageLeft), 1.5 * scale);
    EXPECT_NEAR(ui.top, scale * (v0 - pageTop), 1.5 * scale);
    EXPECT_NEAR(ui.bottom, scale * (v1 - pageTop), 1.5 * scale);
    EXPECT_NEAR(scale * (pageRight - pageLeft + 1), 8.49, 0.1) << "the page is the glass's width";
    // The resolution is the window's (the simple page's purpose sets it, whatever the client
    // asked): the image is the layout at one resolution across and down.
    const int dpi = int(std::lround(ui.width / (ui.right - ui.left)));
    EXPECT_GE(dpi, 50);
    EXPECT_EQ(ui.width, int(std::lround((ui.right - ui.left) * dpi)));
    EXPECT_EQ(ui.height, int(std::lround((ui.bottom - ui.top) * dpi)));

    // The same frame without the interface, in a fresh root of its own (a quarter pixel in, so
    // that its rounding to whole pixels lands where the interface's frame starts).
    const fs::path plain = root.path() / "plain";
    fs::create_directories(plain / "root");
    for (const char* domain : {"Library", "System"})
        fs::copy(fs::path(STAGE_ROOT) / domain, plain / "root" / domain, fs::copy_options::recursive);
    fs::create_directories(plain / "home" / "Library");
    const fs::path plainOutput = root.path() / "plain.png", plainErrors = root.path() / "plain.err";
    char frameArgument[200];
    std::snprintf(frameArgument, sizeof frameArgument, "%.6f,%.6f,%.6f,%.6f", ui.left + 0.25 / dpi, ui.top + 0.25 / dpi,
                  ui.right - ui.left, ui.bottom - ui.top);
    Shell("CARBON_HEADLESS=1 CARBON_ROOT='" + (plain / "root").string() + "' CARBON_HOME='" + (plain / "home").string() +
          "' LSAN_OPTIONS=suppressions=" + DISPLAY_LSAN_SUPPRESSIONS + " '" + TWSCAN +
          "' --trace --mode color --resolution " + std::to_string(dpi) + " --area " + frameArgument + " -o '" + plainOutput.string() + "' > /dev/null 2> '" +
          plainErrors.string() + "'");
    std::stringstream plainLog;
    plainLog << std::ifstream(plainErrors).rdbuf();
    const Layout without = LayoutIn(plainLog.str());
    ASSERT_TRUE(without.found) << plainLog.str();
    EXPECT_NEAR(without.left, ui.left, 0.5 / dpi);
    EXPECT_NEAR(without.top, ui.top, 0.5 / dpi);
    EXPECT_EQ(without.width, ui.width);
    EXPECT_EQ(without.height, ui.height);

    // The images: the same size; where both are flat (a 5 x 5 neighbourhood within 6 levels) the
    // same colour within 4 levels (a frame a pixel off moves every patch's edge, and fails). The
    // fine lines and the edges differ a little: the interface's frame lies a fraction of a pixel
    // from the whole-pixel one of the scan without it.
    const std::vector<uint8_t> a = RgbOf(output), b = RgbOf(plainOutput);
    const size_t bytes = size_t(ui.width) * size_t(ui.height) * 3;
    ASSERT_EQ(a.size(), bytes) << "the client's image is the layout's size";
    ASSERT_EQ(b.size(), bytes);
    const int w = ui.width, hgt = ui.height;
    const auto at = [&](const std::vector<uint8_t>& p, int x, int y, int ch) { return int(p[(size_t(y) * w + x) * 3 + ch]); };
    const auto flat = [&](const std::vector<uint8_t>& p, int x, int y) {
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    lo = std::min(lo, at(p, x + dx, y + dy, ch));
                    hi = std::max(hi, at(p, x + dx, y + dy, ch));
                }
            if (hi - lo > 6)
                return false;
        }
        return true;
    };
    long flats = 0, same = 0, pixels = 0;
    for (int y = 2; y < hgt - 2; ++y)
        for (int x = 2; x < w - 2; ++x, ++pixels) {
            if (!flat(a, x, y) || !flat(b, x, y))
                continue;
            ++flats;
            bool equal = true;
            for (int ch = 0; ch < 3; ++ch)
                equal = equal && std::abs(at(a, x, y, ch) - at(b, x, y, ch)) <= 4;
            same += equal;
        }
    EXPECT_GT(flats, pixels / 4) << "the crop holds the chart's patches";
    EXPECT_GE(double(same), 0.99 * double(flats)) << same << " of " << flats << " flat pixels the same";
}

// Command-1 starts the preview; Escape in its dialog as it comes up cancels it at once (nothing
// or its first band shown). Command-1 again previews the whole glass, Command-2 scans the crop
// drawn on it, and Command-W during that final scan does nothing: no close request, the image
// written whole.
TEST_F(PreviewScanDesktopTest, EscapeCancelsAPreviewAsItStartsCommandWDoesNothingDuringTheScan)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Xdo("key ctrl+1");
    const Capture waiting = Shot("preview-cancel-early.png", [&](const Capture& c) {
        const Dialog d = DialogIn(c);
        return d.at.width > 0 && d.filled == 0;
    }, 200);
    ASSERT_GT(DialogIn(waiting).at.width, 0) << "Command-1 brings the preview's dialog up";
    ASSERT_EQ(Shown(waiting), 0) << "no rows yet";
    Xdo("key Escape");
    const auto ended = [&](const Capture& c) { return DialogIn(c).at.width == 0 && PreviewEnabled(c); };
    Shot("preview-cancel-discarded.png", ended, 160);
    Wait(1);  // and nothing more comes
    const Capture discarded = Shot("preview-cancel-discarded.png", ended);
    EXPECT_EQ(DialogIn(discarded).at.width, 0);
    EXPECT_TRUE(PreviewEnabled(discarded));
    // Before its first band the preview is discarded; a band on its way when the key came is
    // kept with it (the headless tests hold the exact row counts). Either way it stopped early.
    EXPECT_EQ(Shown(discarded, pageBottom - 80), 0) << "the preview stopped";

    Xdo("key ctrl+1");
    const Capture done = Shot("preview-again-done.png", [&](const Capture& c) {
        return ended(c) && !IsWhite(Content(c, (pageLeft + pageRight) / 2, pageBottom - 4));
    }, 200);
    ASSERT_TRUE(ended(done)) << Log();

    // A crop; Command-2; Command-W while the final scan runs.
    constexpr int h0 = 200, v0 = 100, h1 = 400, v1 = 160;
    Drag(h0, v0, h1, v1);
    const Capture cropped = Shot("preview-cancel-crop.png", [&](const Capture& c) { return MarqueeAt(c, done, h0, v0, h1, v1); });
    EXPECT_TRUE(MarqueeAt(cropped, done, h0, v0, h1, v1));
    Xdo("key ctrl+2");
    const Capture scanning = Shot("scan-command-w.png", [&](const Capture& c) { return !PreviewEnabled(c); });
    EXPECT_FALSE(PreviewEnabled(scanning)) << "the final scan under way";
    Xdo("key ctrl+w");
    ASSERT_TRUE(WaitForExit(120)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("twscan: transfer done\n"), std::string::npos) << "no close request before the image: " << log;
    EXPECT_EQ(log.find("MSG_CLOSEDSREQ"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    const Layout layout = LayoutIn(log);
    ASSERT_TRUE(layout.found) << log;
    EXPECT_EQ(RgbOf(output).size(), size_t(layout.width) * size_t(layout.height) * 3) << "the image written whole";
}

// A preview cancelled with Escape when a good part of its rows came keeps them, the rest white;
// the second of a session too, whose rows replace the first's as they come (its bar tells them
// from the first preview's rows still shown).
TEST_F(PreviewScanDesktopTest, EscapeAfterManyRowsKeepsTheRowsShown)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int area = PageArea();
    const auto ended = [&](const Capture& c) { return DialogIn(c).at.width == 0 && PreviewEnabled(c); };
    Xdo("key ctrl+1");
    const Capture coming = Shot("preview-cancel-late.png", [&](const Capture& c) {
        return DialogIn(c).at.width > 0 && Shown(c) > area / 8;
    }, 200);
    ASSERT_GT(Shown(coming), area / 8) << "rows well past the minimum";
    const int shownWhenCancelled = Shown(coming);
    Xdo("key Escape");
    Shot("preview-cancel-kept.png", ended, 160);
    Wait(1);
    const Capture kept = Shot("preview-cancel-kept.png", ended);
    EXPECT_TRUE(SourceMenuDrawn(kept)) << "the pop-ups drawn again after the cancel";
    EXPECT_EQ(DialogIn(kept).at.width, 0);
    EXPECT_TRUE(PreviewEnabled(kept));
    EXPECT_GE(Shown(kept), shownWhenCancelled) << "the rows shown stay";
    // The key comes a screenshot after the rows were seen, later still on a loaded machine, so
    // only the page's foot is sure to be white.
    EXPECT_EQ(Shown(kept, pageBottom - 10), 0) << "the page's foot white: the preview stopped";

    // The second preview, cancelled once its bar is an eighth along (the bar's interior is 257
    // pixels).
    Xdo("key ctrl+1");
    const Capture again = Shot("preview-cancel-second.png", [&](const Capture& c) { return DialogIn(c).filled > 32; }, 200);
    ASSERT_GT(DialogIn(again).filled, 32) << Log();
    Xdo("key Escape");
    Shot("preview-cancel-second-kept.png", ended, 160);
    Wait(1);
    const Capture second = Shot("preview-cancel-second-kept.png", ended);
    EXPECT_EQ(DialogIn(second).at.width, 0) << "the dialog closed";
    EXPECT_TRUE(PreviewEnabled(second));
    EXPECT_GT(Shown(second), area / 16) << "the second preview's rows kept";
    // As above, only the page's foot is sure to be white.
    EXPECT_EQ(Shown(second, pageBottom - 10), 0) << "the page's foot white: the second preview stopped";
}

// The scanner unplugged while the preview's rows come in: the preview thread's alert (1800) is
// posted again to close the source; it is shown; once it is answered the client hears the close
// request and closes the source, cleanly.
TEST_F(PreviewScanDesktopTest, AScannerUnpluggedDuringAPreviewShowsItsAlertAndTheSourceCloses)
{
    // The virtual scanner's cable: pulled when this file appears.
    const fs::path plist = Preferences() / "com.velmora.VirtualUSB.plist";
    std::string text;
    {
        std::stringstream s;
        s << std::ifstream(plist).rdbuf();
        text = s.str();
    }
    const size_t at = text.find("<key>FilmAdapter</key>");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "<key>UnplugFile</key><string>pulled</string>\n\t\t\t");
    std::ofstream(plist) << text;

    ASSERT_NO_FATAL_FAILURE(Start());
    const int area = PageArea();
    Xdo("mousemove " + At(40, 64) + " click 1");
    Rest();
    const Capture coming = Shot("preview-unplug-rows.png", [&](const Capture& c) { return Shown(c) > area / 50; }, 200);
    ASSERT_GT(Shown(coming), area / 50) << Log();
    std::ofstream(Preferences() / "pulled") << "";

    // The alert: a window of its own, named by its message; the source not yet asked to close.
    Geometry alert;
    for (int i = 0; i < 80 && alert.width == 0; ++i) {
        Wait(0.25);
        alert = WindowTitled("does not respond");
    }
    ASSERT_GT(alert.width, 0) << Log();
    // Drawn: its light background, and its message's dark text.
    const auto drawn = [&](const Capture& c) {
        const Capture::Rgb corner = c.At(alert.x + 12, alert.y + alert.height - 12);
        int text = 0;
        for (int v = alert.y + 30; v < alert.y + alert.height - 40; ++v)
            for (int h = alert.x + alert.width / 4; h < alert.x + alert.width - 10; ++h)
                text += c.At(h, v).r < 60;
        return corner.r > 200 && corner.g > 200 && corner.b > 200 && text > 100;
    };
    const Capture shown = desktop::ScreenshotShowing(std::string(TEST_OUTPUT_DIR) + "/preview-unplugged-alert.png",
                                                     Joined(Around(), alert), drawn, 20, 0.25);
    EXPECT_TRUE(drawn(shown)) << "the alert drawn";
    EXPECT_EQ(Log().find("MSG_CLOSEDSREQ"), std::string::npos) << "the close waits for the alert's answer";
    Xdo("key Return");
    ASSERT_TRUE(WaitForExit(60)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("MSG_CLOSEDSREQ"), std::string::npos) << log;
    EXPECT_EQ(log.find("MSG_XFERREADY"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
