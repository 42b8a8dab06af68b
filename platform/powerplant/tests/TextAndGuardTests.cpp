// Justified text in a rectangle, the drawing-procedure and device-loop guards, and idlers that
// keep an interval.
#include "PaneTestSupport.h"

#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UTextDrawing.h"
#include "platform/ui/TextEdit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using panetests::ClipBounds;
using panetests::R;

namespace {

// The columns and rows that hold dark pixels in a part of the current port.
struct Ink {
    // The bounds start inverted, with left and top beyond the scanned area and right and bottom at
    // -1, so the first dark pixel replaces all four. A right that is still -1 means that no dark
    // pixel was found, and Any relies on that.
    int left = 10000, right = -1, top = 10000, bottom = -1;
    bool Any() const { return right >= 0; }
};

// Scans r pixel by pixel in the current port, so the world must be open for drawing. The result is
// half-open like a Rect: a single dark pixel at column 20 gives left 20 and right 21.
Ink InkIn(const Rect& r)
{
    Ink ink;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h) {
            RGBColor c;
            GetCPixel(SInt16(h), SInt16(v), &c);
            // The red component alone tells dark text from the white ground. Half of the 16-bit
            // range is the limit, so the paler edge pixels of a smoothed glyph do not count.
            if (c.red < 0x8000) {
                ink.left = std::min(ink.left, h);
                ink.right = std::max(ink.right, h + 1);
                ink.top = std::min(ink.top, v);
                ink.bottom = std::max(ink.bottom, v + 1);
            }
        }
    return ink;
}

class Text : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = new LGWorld(R(0, 0, 200, 300), 32, 0);
        // Erasing, font settings and pixel reads all work on the current port, so nothing else in
        // the fixture is meaningful unless this succeeds.
        ASSERT_TRUE(world->BeginDrawing());
        Rect all = R(0, 0, 200, 300);
        EraseRect(&all);
        TextFont(kFontIDGeneva);
        TextSize(12);
    }
    void TearDown() override
    {
        // Drawing ends before the world is deleted, so the world is not torn down while still in
        // use as the port.
        world->EndDrawing();
        delete world;
    }
    void Draw(const std::string& s, const Rect& r, SInt16 just, Boolean wrap = true)
    {
        // The whole world is erased, not just r, so ink measured afterwards comes from this call
        // alone, even where it falls outside the rectangle.
        Rect all = R(0, 0, 200, 300);
        EraseRect(&all);
        std::string copy = s;
        UTextDrawing::DrawWithJustification(copy.data(), SInt32(copy.size()), r, just, wrap);
    }
    LGWorld* world = nullptr;
};

TEST_F(Text, EachJustificationPlacesTheLineInTheRectangle)
{
    const Rect box = R(20, 50, 60, 250);
    // Measured with the font and size chosen in SetUp; 8 is the number of bytes in the string. It
    // bounds the width of the ink in the last check.
    const SInt16 width = TextWidth("Index 12", 0, 8);
    Draw("Index 12", box, teFlushLeft);
    Ink left = InkIn(R(0, 0, 200, 300));
    ASSERT_TRUE(left.Any());
    // A glyph's ink may begin slightly inside its advance width, hence a tolerance of 2 pixels
    // instead of equality.
    EXPECT_LE(left.left - box.left, 2);
    Draw("Index 12", box, teFlushRight);
    Ink right = InkIn(R(0, 0, 200, 300));
    EXPECT_LE(box.right - right.right, 2);
    Draw("Index 12", box, teCenter);
    Ink centre = InkIn(R(0, 0, 200, 300));
    // The box runs from 50 to 250, so the middle of the ink has to lie within 2 pixels of 150.
    const int middle = (centre.left + centre.right) / 2;
    EXPECT_LE(std::abs(middle - (box.left + box.right) / 2), 2);
    // The default justification is the left one; nothing lies outside the box.
    Draw("Index 12", box, teFlushDefault);
    Ink deflt = InkIn(R(0, 0, 200, 300));
    EXPECT_EQ(deflt.left, left.left);
    EXPECT_GE(deflt.top, box.top);
    EXPECT_LE(deflt.right - deflt.left, width + 1);
}

TEST_F(Text, LongTextBreaksAtWordsAndStopsAtTheBottom)
{
    FontInfo fi;
    GetFontInfo(&fi);
    const int line = fi.ascent + fi.descent + fi.leading;
    // Exactly two lines high and 80 pixels wide, so the eight words have to wrap and cannot all
    // fit.
    const Rect narrow = R(10, 10, 10 + line * 2, 90);
    Draw("alpha beta gamma delta epsilon zeta eta theta", narrow, teFlushLeft);
    Ink inside = InkIn(R(0, 0, 200, 300));
    EXPECT_LE(inside.right, narrow.right + 1);
    EXPECT_GT(inside.bottom - inside.top, line);  // two lines
    // The lines below the rectangle are not drawn.
    EXPECT_FALSE(InkIn(R(narrow.bottom + fi.descent + 1, 0, 200, 300)).Any());
    // Without wrapping only a return breaks the line.
    Draw("alpha beta gamma delta epsilon", narrow, teFlushLeft, false);
    // One unwrapped line is no taller than the line height and runs past the right edge at 90.
    Ink one = InkIn(R(0, 0, 200, 300));
    EXPECT_LT(one.bottom - one.top, line + 1);
    EXPECT_GT(one.right, narrow.right);
    Draw("ab\rcd", R(10, 10, 100, 200), teFlushLeft, false);
    EXPECT_GT(InkIn(R(0, 0, 200, 300)).bottom - InkIn(R(0, 0, 200, 300)).top, line);
    // Nothing to draw, or no room: nothing drawn.
    Draw("", narrow, teCenter);
    EXPECT_FALSE(InkIn(R(0, 0, 200, 300)).Any());
    // Left and right are both 10, so the rectangle has height but no width.
    Draw("xyz", R(10, 10, 50, 10), teCenter);
    EXPECT_FALSE(InkIn(R(0, 0, 200, 300)).Any());
}

// A QuickDraw bottleneck is a plain function pointer with no context argument, so the count has to
// be global. The test resets it before use.
int gRectCalls = 0;
// Passes the call on to StdRect, so the rectangle is still painted while it is counted.
void CountingRect(GrafVerb verb, const Rect* r)
{
    ++gRectCalls;
    StdRect(verb, r);
}

TEST(DrawingGuards, TheProceduresOfThePortComeBack)
{
    LGWorld world(R(0, 0, 10, 10), 32, 0);
    ASSERT_TRUE(world.BeginDrawing());
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    CQDProcs counting;
    // Fills every entry with the standard procedures first; setting rectProc before this would
    // lose it.
    SetStdCProcs(&counting);
    counting.rectProc = CountingRect;
    const CQDProcsPtr before = GetPortGrafProcs(port);
    gRectCalls = 0;
    {
        StCQDProcsState keep(true, &counting, port);
        Rect r = R(1, 1, 5, 5);
        PaintRect(&r);
        EXPECT_EQ(gRectCalls, 1);
        {
            StCQDProcsState inner;  // holds whatever is set meanwhile
            // With no procedure record the port uses the standard routines, so the next PaintRect
            // leaves the count at 1.
            SetPortGrafProcs(port, nullptr);
            PaintRect(&r);
            EXPECT_EQ(gRectCalls, 1);
        }
        EXPECT_EQ(GetPortGrafProcs(port), &counting);
    }
    EXPECT_EQ(GetPortGrafProcs(port), before);
    world.EndDrawing();
}

TEST(DrawingGuards, TheDeviceLoopGivesEachScreenDepthWithItsClip)
{
    LGWorld world(R(0, 0, 40, 40), 32, 0);
    ASSERT_TRUE(world.BeginDrawing());
    Rect clip = R(0, 0, 30, 30);
    // Set before the loop is built, because this is the clip that must be back once the loop is
    // destroyed.
    ClipRect(&clip);
    {
        // The area reaches to 35, past the clip at 30, so the clip seen in a turn has to be the
        // overlap or the old clip, not the full area.
        StDeviceLoop loop(R(10, 10, 35, 35));
        SInt16 depth = 0;
        int turns = 0;
        while (loop.NextDepth(depth)) {
            ++turns;
            EXPECT_EQ(depth, 32);
            const Rect b = ClipBounds();
            EXPECT_TRUE(EqualRect(&b, &clip) || (b.right <= 30 && b.bottom <= 30));
        }
        EXPECT_EQ(turns, 1);
    }
    const Rect after = ClipBounds();
    EXPECT_TRUE(EqualRect(&after, &clip));
    world.EndDrawing();
}

class Blinker : public LPeriodical {
public:
    int calls = 0;
    void SpendTime(const EventRecord&) override { ++calls; }
};

TEST(Idlers, AnIntervalKeepsIdleCallsApart)
{
    Blinker plain, slow;
    plain.StartIdling();
    slow.StartIdling(0.2);
    // A zeroed event is enough, since Blinker ignores its argument.
    EventRecord null{};
    for (int i = 0; i < 5; ++i)
        LPeriodical::DevoteTimeToIdlers(null);
    EXPECT_EQ(plain.calls, 5);
    EXPECT_EQ(slow.calls, 1);  // the first pass, then not before 0.2 s
    // 250 ms leaves a margin of 50 ms over the 0.2 s interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    LPeriodical::DevoteTimeToIdlers(null);
    EXPECT_EQ(slow.calls, 2);
    // Starting again without an interval drops it.
    slow.StartIdling();
    // This pass follows the previous one at once, so the count could not reach 3 if the 0.2 s
    // interval still held.
    LPeriodical::DevoteTimeToIdlers(null);
    EXPECT_EQ(slow.calls, 3);
}

}  // namespace
