// `twscan --ui` on the virtual scanner, on a real (virtual) X display, driven by xdotool: the
// scanning window opens at its layout with its toolbar, tabs and empty preview; a help tag shows
// under a toolbar button the mouse rests on; the Advanced tab switches the toolbar and the
// preview's buttons; the close box ends the session, the client disabling the source, without
// a leak. The screenshots go to the test output folder.
#include "TwscanWindow.h"
#include "testsupport/DesktopShot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

namespace {

using desktop::Shell;
using desktop::Xdo;
using twscanwindow::Running;
using twscanwindow::Wait;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class ScanningWindowDesktopTest : public twscanwindow::TwscanWindowTest {
protected:
    void SetUp() override
    {
        TwscanWindowTest::SetUp();
        if (!IsSkipped())
            Launch("--trace");
    }

    // The area around the window, where its pictures are cut from.
    desktop::Geometry Around() const { return {frame.x - 10, frame.y - 10, frame.width + 20, frame.height + 20}; }
    // Screenshots until what the picture should show is there (a loaded machine draws late), or
    // 20 seconds; the last one is kept, written from the very capture that was checked.
    template <typename Shows>
    std::vector<uint8_t> ScreenshotShowing(const std::string& name, int* width, Shows shows)
    {
        desktop::Capture shot = desktop::ScreenshotShowing(std::string(TEST_OUTPUT_DIR) + "/" + name, Around(),
                                                           [&](const desktop::Capture& c) {
                                                               *width = c.width;
                                                               return shows(c.rgb);
                                                           });
        *width = shot.width;
        return std::move(shot.rgb);
    }
    Rgb PixelAt(const std::vector<uint8_t>& screen, int width, int h, int v) const
    {
        const size_t at = (size_t(Y(v)) * size_t(width) + size_t(X(h))) * 3;
        if (at + 2 >= screen.size())
            return {};
        return Rgb{screen[at], screen[at + 1], screen[at + 2]};
    }
};

TEST_F(ScanningWindowDesktopTest, OpensShowsHelpTagsSwitchesModeAndClosesFromItsCloseBox)
{
    int width = 0;
    // Opened: the preview frame's grey, the empty preview's white, the settings panel, the
    // status bar, the simple toolbar's first icon.
    const auto darkInIcon = [&](const std::vector<uint8_t>& screen) {
        int dark = 0;
        for (int v = 8; v < 42; ++v)
            for (int h = 12; h < 46; ++h)
                dark += PixelAt(screen, width, h, v).r < 80;
        return dark;
    };
    std::vector<uint8_t> screen = ScreenshotShowing("scanning-window.png", &width, [&](const std::vector<uint8_t>& s) {
        return PixelAt(s, width, 30, 300).r < 200 && darkInIcon(s) > 40;
    });
    const Rgb frameGrey = PixelAt(screen, width, 30, 300), page = PixelAt(screen, width, 320, 300);
    const Rgb panel = PixelAt(screen, width, 800, 400), status = PixelAt(screen, width, 600, 668);
    EXPECT_LT(frameGrey.r, 200) << "the preview frame";
    EXPECT_EQ(page.r + page.g + page.b, 3 * 255) << "the empty preview";
    EXPECT_GT(panel.r, 230) << "the settings panel";
    EXPECT_LT(panel.r, 255);
    EXPECT_GT(status.r, 200) << "the status bar";
    EXPECT_LT(status.b - status.r, 20);
    EXPECT_GT(darkInIcon(screen), 40) << "the information button's icon";

    // The mouse resting on the information button: its tag below it, pale yellow.
    const auto tagPixels = [&](const std::vector<uint8_t>& screen) {
        int tag = 0;
        for (int v = 46; v < 80; ++v)
            for (int h = 10; h < 200; ++h) {
                const Rgb p = PixelAt(screen, width, h, v);
                tag += p.r > 240 && p.g > 240 && p.b > 180 && p.b < 225;
            }
        return tag;
    };
    Shell("xdotool mousemove " + At(28, 25) + " sleep 0.3 mousemove " + At(29, 26) + " sleep 30 >/dev/null 2>&1 & echo $! > '" +
          (root.path() / "hover.pid").string() + "'");
    Wait(2);
    screen = ScreenshotShowing("scanning-window-help-tag.png", &width,
                               [&](const std::vector<uint8_t>& s) { return tagPixels(s) > 500; });
    EXPECT_GT(tagPixels(screen), 500) << "the help tag under the button";
    {
        std::ifstream in(root.path() / "hover.pid");
        int hover = 0;
        if (in >> hover && hover > 0)
            ::kill(hover, SIGTERM);
    }

    // The Advanced tab: selected, the tag gone, the full toolbar and the preview's buttons over
    // the frame (inside the Preview button, left of its title).
    Xdo("mousemove " + At(741, 18) + " click 1");
    const auto advanced = [&](const std::vector<uint8_t>& s) {
        const Rgb tab = PixelAt(s, width, 709, 23);
        return tab.b - tab.r > 60 && tagPixels(s) < 50 && PixelAt(s, width, 28, 64).r > 200;
    };
    screen = ScreenshotShowing("scanning-window-advanced.png", &width, advanced);
    const Rgb tab = PixelAt(screen, width, 709, 23);
    EXPECT_GT(tab.b - tab.r, 60) << "the Advanced tab selected";
    EXPECT_LT(tagPixels(screen), 50) << "the help tag gone";
    EXPECT_GT(PixelAt(screen, width, 28, 64).r, 200) << "the Preview button on the frame's strip";

    // The close box: the client hears the request, disables and closes; no leak at its exit.
    Settle();
    Xdo("mousemove " + std::to_string(frame.x + 14) + " " + std::to_string(frame.y + 10) + " click 1");
    for (int i = 0; i < 300 && Running(pid); ++i)
        Wait(0.1);
    EXPECT_FALSE(Running(pid)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("MSG_CLOSEDSREQ"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

}  // namespace
