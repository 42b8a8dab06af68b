// The windows on a real desktop (run under xvfb-run): each visible window is a desktop window
// of its own, of its structure's size and at its global place, showing the stand-in's pixels,
// and stacked in the window list's order.
#include "platform/cf/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"
#include "testsupport/Desktop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using desktop::Shell;
using desktop::BuildPath;
using desktop::Geometry;

Geometry DesktopWindowNamed(const std::string& title)
{
    return desktop::WindowNamed(title);
}

std::vector<uint8_t> DesktopPixels(int* width, int* height)
{
    return desktop::Pixels(width, height);
}

CFStringRef Str(const char* s)
{
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

WindowRef MakeWindow(const char* title, Rect content, WindowClass c = kDocumentWindowClass)
{
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(c, kWindowCloseBoxAttribute | kWindowStandardHandlerAttribute, &content, &w), noErr);
    CFStringRef t = Str(title);
    SetWindowTitleWithCFString(w, t);
    CFRelease(t);
    ControlRef root = nullptr;
    CreateRootControl(w, &root);
    ControlRef box = nullptr, button = nullptr;
    Rect boxRect{20, 20, 40, 200}, buttonRect{60, 20, 80, 120};
    CFStringRef boxTitle = Str("Descreen"), buttonTitle = Str("Scan");
    CreateCheckBoxControl(w, &boxRect, boxTitle, 1, true, &box);
    CreatePushButtonControl(w, &buttonRect, buttonTitle, &button);
    CFRelease(boxTitle);
    CFRelease(buttonTitle);
    return w;
}

void ShowDrawn(WindowRef w)
{
    ShowWindow(w);
    uitest::PumpEvents();  // the update draws the controls and ends, which shows the pixels
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
}

class DesktopDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ui::Display())
            GTEST_SKIP() << "no display server could be opened (run under xvfb-run): desktop windows not tested";
    }
    void TearDown() override
    {
        uitest::Reset();
        if (ui::Display())
            ui::Display()->Sync();
    }

    // The stand-in's screen composite and the desktop agree on every pixel of the windows'
    // structures inside this rectangle (the desktop's background is not the stand-in's).
    void ExpectDesktopShows(const Rect& r)
    {
        EXPECT_EQ(DifferingPixels(r), 0) << "rectangle " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
    }
    int DifferingPixels(const Rect& r)
    {
        std::vector<Rect> structures;
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (IsWindowVisible(w)) {
                Rect s{};
                GetWindowBounds(w, kWindowStructureRgn, &s);
                structures.push_back(s);
            }
        auto covered = [&](int x, int y) {
            for (const Rect& s : structures)
                if (x >= s.left && x < s.right && y >= s.top && y < s.bottom)
                    return true;
            return false;
        };
        ui::Display()->Sync();
        int sw = 0, sh = 0, dw = 0, dh = 0;
        std::vector<UInt8> screen = uitest::ScreenRGB(&sw, &sh);
        std::vector<uint8_t> desk = DesktopPixels(&dw, &dh);
        if (dh < r.bottom || dw < r.right)
            return -1;
        int differing = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                for (int k = 0; k < 3 && covered(x, y); ++k)
                    differing += screen[(size_t(y) * sw + x) * 3 + k] != desk[(size_t(y) * dw + x) * 3 + k];
        return differing;
    }
};

TEST_F(DesktopDisplay, WindowShowsAtItsPlaceWithItsSizeTitleAndPixels)
{
    WindowRef w = MakeWindow("Velmora Desktop One", Rect{120, 100, 320, 460});
    EXPECT_EQ(DesktopWindowNamed("Velmora Desktop One").width, 0) << "hidden windows are not on the desktop";
    ShowDrawn(w);
    ui::Display()->Sync();
    Rect s{};
    GetWindowBounds(w, kWindowStructureRgn, &s);
    Geometry g = DesktopWindowNamed("Velmora Desktop One");
    EXPECT_EQ(g.x, s.left);
    EXPECT_EQ(g.y, s.top);
    EXPECT_EQ(g.width, s.right - s.left);
    EXPECT_EQ(g.height, s.bottom - s.top);
    ExpectDesktopShows(s);

    // A move and a new size follow; a hidden window leaves the desktop.
    MoveWindow(w, 300, 200, false);
    SizeWindow(w, 300, 150, true);
    uitest::PumpEvents();
    ui::Display()->Sync();
    GetWindowBounds(w, kWindowStructureRgn, &s);
    g = DesktopWindowNamed("Velmora Desktop One");
    EXPECT_EQ(g.x, s.left);
    EXPECT_EQ(g.y, s.top);
    EXPECT_EQ(g.width, s.right - s.left);
    ExpectDesktopShows(s);
    HideWindow(w);
    ui::Display()->Sync();
    EXPECT_EQ(DesktopWindowNamed("Velmora Desktop One").width, 0);
}

TEST_F(DesktopDisplay, StackingFollowsTheWindowListGroupsIncluded)
{
    WindowRef back = MakeWindow("Velmora Back", Rect{100, 100, 300, 400});
    WindowRef front = MakeWindow("Velmora Front", Rect{150, 250, 350, 550});
    WindowRef floater = MakeWindow("Velmora Floater", Rect{200, 350, 280, 600}, kFloatingWindowClass);
    ShowDrawn(back);
    ShowDrawn(front);
    ShowDrawn(floater);
    Rect all{60, 80, 380, 640};
    ExpectDesktopShows(all);
    // For people to look at: the desktop as the X server shows it.
    Shell("import -window root -crop 640x400+0+0 " + BuildPath("desktop_display_stacking.png"));
    // Selecting the back document brings it above the other document, never above the floater.
    SelectWindow(back);
    uitest::PumpEvents();
    ExpectDesktopShows(all);
    SendBehind(back, front);
    uitest::PumpEvents();
    ExpectDesktopShows(all);
}

}  // namespace

namespace {

// Another application's window (ImageMagick's viewer) covers ours and goes away: the desktop
// shows our pixels again. Nothing in this process changes meanwhile and its event loop does not
// run, so only the display answering the desktop's exposure can draw them.
TEST_F(DesktopDisplay, AWindowUncoveredIsDrawnAgain)
{
    WindowRef w = MakeWindow("Velmora Covered", Rect{120, 100, 320, 460});
    ShowDrawn(w);
    Rect s{};
    GetWindowBounds(w, kWindowStructureRgn, &s);
    ExpectDesktopShows(s);
    const std::string viewer =
        Shell("display -title 'Velmora Cover' -geometry +150+150 -size 240x120 xc:red >/dev/null 2>&1 & echo $!");
    ASSERT_FALSE(viewer.empty());
    auto waitFor = [](const std::function<bool()>& done) {
        return desktop::PumpUntil(done, 10, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    };
    EXPECT_TRUE(waitFor([] { return DesktopWindowNamed("Velmora Cover").width > 0; })) << "the viewer never showed";
    EXPECT_TRUE(waitFor([&] { return DifferingPixels(s) > 0; })) << "the viewer covers the window";
    Shell("kill " + viewer);
    EXPECT_TRUE(waitFor([] { return DesktopWindowNamed("Velmora Cover").width == 0; }));
    EXPECT_TRUE(waitFor([&] { return DifferingPixels(s) == 0; })) << "the uncovered part still shows the viewer";
}

TEST_F(DesktopDisplay, DrawingOutsideAnUpdateShowsAtTheNextPassOfTheEventLoop)
{
    WindowRef w = MakeWindow("Velmora Progress", Rect{500, 100, 600, 400});
    ShowDrawn(w);
    ui::Display()->Sync();
    {
        // A progress bar drawn between events, with no flush of its own.
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(w);
        RGBColor blue{0x2000, 0x4000, 0xE000};
        RGBForeColor(&blue);
        Rect bar{60, 150, 80, 280};
        PaintRect(&bar);
        SetPort(saved);
    }
    EXPECT_TRUE(QDIsPortBufferDirty(GetWindowPort(w)));
    RunCurrentEventLoop(0.01);
    EXPECT_FALSE(QDIsPortBufferDirty(GetWindowPort(w))) << "the loop flushed the window";
    ExpectDesktopShows(Rect{540, 230, 600, 400});
}

}  // namespace
