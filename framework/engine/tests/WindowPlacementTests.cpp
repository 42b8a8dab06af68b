// Driver windows are pulled back onto the main screen, title bar included.
#include "framework/engine/WindowPlacement.h"

#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how MoveWindowInsertInScreen holds a window inside the available area of the main device,
// both in the position it writes back and in where the window ends up. Each test builds its window
// with Make, calls the function, then compares the coordinates and Content with expected numbers.
// Those numbers rest on a right edge of 1280 and a bottom edge of 854.
constexpr UInt32 kAttrs = windAttr_Regular | windAttr_TitleBar | windAttr_CloseBox;

struct Screen {
    Rect avail;
    int titleBar;
    int top() const { return avail.top + titleBar; }
};

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Reset();
        UDesktop::Activate();
    }
    void TearDown() override
    {
        // Without this, the member would be destroyed after TearDown, and so after the reset
        // below.
        window.reset();
        uitest::Reset();
    }

    LWindow* Make(int left, int top, int width, int height)
    {
        // Rect takes top, left, bottom, right, unlike the parameters: Make(10, 60, 300, 200) gives
        // {60, 10, 260, 310}.
        Rect bounds{SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
        // The fixture keeps ownership; the returned pointer dies at the next Make or
        // window.reset().
        window = std::make_unique<LWindow>(nullptr, bounds, nullptr, kAttrs);
        return window.get();
    }
    Screen ScreenOf(LWindow* w)
    {
        Screen s{};
        GetAvailableWindowPositioningBounds(GetMainDevice(), &s.avail);
        Rect bar;
        GetWindowBounds(w->GetMacWindow(), kWindowTitleBarRgn, &bar);
        s.titleBar = bar.bottom - bar.top;
        return s;
    }
    Rect Content()
    {
        Rect r;
        window->GetGlobalBounds(r);
        return r;
    }

    std::unique_ptr<LWindow> window;
};

TEST_F(WindowPlacementTest, PositionsAreHeldInsideTheScreen)
{
    struct Case {
        const char* what;
        int width, height;      // window content
        int givenH, givenV;     // proposed position (0 = keep the window's own)
        int startH, startV;     // where the window is before
        int wantH, wantV;       // -1: the screen's left edge; -2: the screen's top below the title bar
    };
    // At 1200 a width of 300 would end at 1500, so the wanted left is 980. A window too large for
    // the screen keeps its left or top edge visible instead. In the last case the single 0
    // discards the given 400 as well, leaving 50, 90.
    const Case cases[] = {
        {"inside stays", 300, 200, 100, 200, 10, 60, 100, 200},
        {"off the right", 300, 200, 1200, 200, 10, 60, 1280 - 300, 200},
        {"off the bottom", 300, 200, 100, 800, 10, 60, 100, 854 - 200},
        {"above the title bar", 300, 200, 100, 5, 10, 60, 100, -2},
        {"wider than the screen", 1500, 200, 100, 200, 10, 60, -1, 200},
        {"taller than the screen", 300, 1000, 100, 200, 10, 60, 100, -2},
        {"both zero keeps the own position", 300, 200, 0, 0, 1100, 700, 1280 - 300, 854 - 200},
        {"one zero keeps the own position", 300, 200, 0, 400, 50, 90, 50, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LWindow* w = Make(c.startH, c.startV, c.width, c.height);
        Screen s = ScreenOf(w);
        int wantH = c.wantH == -1 ? s.avail.left : c.wantH;
        int wantV = c.wantV == -2 ? s.top() : c.wantV;
        // The literals in the table hold only for this screen, so another size stops the test
        // here.
        ASSERT_EQ(s.avail.right, 1280);
        ASSERT_EQ(s.avail.bottom, 854);

        SInt16 h = SInt16(c.givenH), v = SInt16(c.givenV);
        MoveWindowInsertInScreen(w, &h, &v, true);
        EXPECT_EQ(h, wantH);
        EXPECT_EQ(v, wantV);
        Rect r = Content();
        EXPECT_EQ(r.left, wantH);
        EXPECT_EQ(r.top, wantV);
        EXPECT_EQ(r.right - r.left, c.width);
        window.reset();
    }
}

TEST_F(WindowPlacementTest, WithoutMoveOnlyTheAnswerChanges)
{
    LWindow* w = Make(1100, 700, 300, 200);
    // Both zero, so the window's own 1100, 700 is the start: 1400 passes 1280 and 900 passes 854,
    // which gives 980 and 654.
    SInt16 h = 0, v = 0;
    MoveWindowInsertInScreen(w, &h, &v, false);
    EXPECT_EQ(h, 1280 - 300);
    EXPECT_EQ(v, 854 - 200);
    EXPECT_EQ(Content().left, 1100);
    EXPECT_EQ(Content().top, 700);
}

TEST_F(WindowPlacementTest, NullPositionsMeanTheWindowsOwn)
{
    LWindow* w = Make(1100, 700, 300, 200);
    MoveWindowInsertInScreen(w, nullptr, nullptr, true);
    EXPECT_EQ(Content().left, 1280 - 300);
    EXPECT_EQ(Content().top, 854 - 200);

    // The 40 is dropped because the top counts as 0; the window already stands at 980 from the
    // first call, and that is the answer.
    SInt16 h = 40;
    MoveWindowInsertInScreen(w, &h, nullptr, true);  // a missing top counts as 0
    EXPECT_EQ(h, 1280 - 300);
    MoveWindowInsertInScreen(nullptr, &h, nullptr, true);  // no window: nothing happens
    EXPECT_EQ(h, 1280 - 300);
}

}  // namespace
