// The windows on a dense desktop (run under xvfb-run with CARBON_SCALE=2): every stand-in pixel
// is a 2 x 2 square, clicks are mapped back, and the main screen is the work area halved.
#include "platform/cf/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"
#include "testsupport/Desktop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Has to match the CARBON_SCALE of the run: each desktop coordinate expected below is a window
// coordinate times this.
constexpr int kScale = 2;

TEST(DesktopScale, WindowsShowAtTheScaleAndClicksMapBack)
{
    if (!ui::Display())
        GTEST_SKIP() << "no display server could be opened (run under xvfb-run): scaling not tested";
    Rect screen = (**GetMainDevice()).gdRect;
    int displayWidth = 0, displayHeight = 0;
    desktop::ScreenSize(&displayWidth, &displayHeight);
    ASSERT_GT(displayWidth, 0);
    // Whole-number division, so a desktop 1281 pixels wide should give a main screen of 640.
    EXPECT_EQ(screen.right - screen.left, displayWidth / kScale);
    EXPECT_EQ(screen.bottom - screen.top, displayHeight / kScale);

    // Rect lists top, left, bottom, right: content 300 wide and 120 high, or 600 by 240 on the
    // desktop.
    Rect content{100, 80, 220, 380};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &w), noErr);
    SetWindowTitleWithCFString(w, CFSTR("Velmora Dense"));
    ControlRef root = nullptr, box = nullptr;
    CreateRootControl(w, &root);
    Rect boxRect{20, 20, 40, 200};
    CreateCheckBoxControl(w, &boxRect, CFSTR("Descreen"), 0, true, &box);
    ShowWindow(w);
    uitest::PumpEvents();
    ui::Display()->Sync();

    Rect s{};
    GetWindowBounds(w, kWindowStructureRgn, &s);
    // The lookup goes by title, so the string has to be the one set on the window above.
    desktop::Geometry g = desktop::WindowNamed("Velmora Dense");
    EXPECT_EQ(g.x, s.left * kScale);
    EXPECT_EQ(g.y, s.top * kScale);
    EXPECT_EQ(g.width, (s.right - s.left) * kScale);
    EXPECT_EQ(g.height, (s.bottom - s.top) * kScale);

    int width = 0, height = 0, sw = 0, sh = 0;
    std::vector<uint8_t> desk = desktop::Pixels(&width, &height);
    std::vector<UInt8> pixels = uitest::ScreenRGB(&sw, &sh);
    // Counts colour channels, not pixels: one wrong pixel can add up to 3.
    int differing = 0;
    for (int y = s.top * kScale; y < s.bottom * kScale && y < height; ++y)
        for (int x = s.left * kScale; x < s.right * kScale; ++x)
            for (int k = 0; k < 3; ++k)
                differing += pixels[(size_t(y / kScale) * sw + x / kScale) * 3 + k] != desk[(size_t(y) * width + x) * 3 + k];
    EXPECT_EQ(differing, 0) << "each pixel a square of the scale";

    const Point at = uitest::ControlCenter(box);
    // The extra 1 aims at the last pixel of the 2 x 2 square: a centre at 190 is clicked at 381,
    // and 381 / 2 is 190 again.
    desktop::Xdo("mousemove " + std::to_string(at.h * kScale + 1) + " " + std::to_string(at.v * kScale + 1) + " click 1");
    // The click comes from outside the program, so events are pumped until the value changes.
    EXPECT_TRUE(desktop::PumpUntil([&] { return GetControlValue(box) == 1; })) << "the click lands on the check box";
    DisposeWindow(w);
    ui::Display()->Sync();
}

}  // namespace
