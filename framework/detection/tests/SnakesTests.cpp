// Edge refinement: mount windows, positive and negative frames, the rise-or-fall choice, the
// panorama start, and scans that would leave the image.
#include "framework/detection/Snakes.h"

#include "SyntheticFilm.h"

#include <gtest/gtest.h>

namespace caps {
namespace {

using test::MakeRect;
using test::TestPreview;

SnakesParameter Settings(int xrange, int yrange, int adjust, double maxDiff, int minDiff = 0, double ratio = 1.0)
{
    SnakesParameter sp{};
    sp.LeftAdjust = sp.RightAdjust = sp.TopAdjust = sp.BottomAdjust = adjust;
    sp.Xrange = xrange;
    sp.Yrange = yrange;
    sp.MaxDiff = maxDiff;
    sp.MinDiff = minDiff;
    sp.RatioX = sp.RatioY = ratio;
    return sp;
}

void ExpectRect(const CapsRect& r, int left, int top, int right, int bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST(SnakesMount, FindsTheWindowOfAMount)
{
    TestPreview preview(300, 260);
    preview.FillGrey(0, 0, 300, 260, 800);     // the mount's frame
    preview.FillGrey(100, 100, 200, 170, 30000); // its window, columns 100-199, rows 100-169
    CapsRect r = MakeRect(94, 94, 206, 176);
    const SnakesParameter sp = Settings(24, 24, 2, 1300.0);
    SnakesMount(preview.data(), preview.info(), &r, &sp);
    ExpectRect(r, 102, 102, 197, 167);
    EXPECT_EQ(r.edgeLeft, kUnmeasuredEdge);
    EXPECT_EQ(r.edgeRight, kUnmeasuredEdge);
    EXPECT_EQ(r.edgeTop, kUnmeasuredEdge);
    EXPECT_EQ(r.edgeBottom, kUnmeasuredEdge);
}

TEST(SnakesMount, NoStepAboveTheLimitLeavesTheRectangle)
{
    TestPreview preview(120, 120);
    preview.FillGrey(0, 0, 120, 120, 800);
    preview.FillGrey(30, 30, 90, 90, 2000); // a step of 1200 only
    CapsRect r = MakeRect(20, 20, 100, 100);
    const SnakesParameter sp = Settings(24, 24, 2, 1300.0);
    SnakesMount(preview.data(), preview.info(), &r, &sp);
    ExpectRect(r, 20, 20, 100, 100);
    EXPECT_EQ(r.edgeTop, kUnmeasuredEdge);
    // A range of 0 scans nothing, whatever the steps.
    CapsRect r2 = MakeRect(20, 20, 100, 100);
    const SnakesParameter none = Settings(0, 0, 2, 100.0);
    SnakesMount(preview.data(), preview.info(), &r2, &none);
    ExpectRect(r2, 20, 20, 100, 100);
}

TEST(SnakesPos, UniformAreaKeepsTheRectangleAndMeasuresNothing)
{
    TestPreview preview(200, 200);
    preview.FillGrey(0, 0, 200, 200, 5000);
    CapsRect r = MakeRect(50, 50, 150, 150);
    const SnakesParameter sp = Settings(30, 20, 2, 8000.0);
    SnakesPos(preview.data(), preview.info(), &r, MakeRect(40, 0, 160, 200), &sp);
    ExpectRect(r, 50, 50, 150, 150);
    EXPECT_EQ(r.edgeLeft, 0.0);
    EXPECT_EQ(r.edgeRight, 0.0);
    EXPECT_EQ(r.edgeTop, 0.0);
    EXPECT_EQ(r.edgeBottom, 0.0);
}

// A positive picture in unexposed film: the rough frame (the strip's width, the gap rows) moves
// onto the picture's edges, each with the size of its step.
TEST(SnakesPos, RoughFrameMovesOntoThePicture)
{
    TestPreview preview(260, 500);
    test::StripLayout strip = test::Strip35(20, 100, 1);
    test::DrawHolder(preview);
    test::DrawStrip(preview, strip, false);
    const CapsRect picture = test::PictureRect(strip, 0); // columns 30-217, rows 100-382
    CapsRect r = MakeRect(strip.left, picture.top - 6, strip.right, picture.bottom + 5);
    const SnakesParameter sp = Settings(60, 12, 2, 8000.0);
    SnakesPos(preview.data(), preview.info(), &r, test::StripArea(strip), &sp);
    EXPECT_EQ(r.left, picture.left + 2);
    EXPECT_EQ(r.right, picture.right - 1 - 2);
    EXPECT_EQ(r.top, picture.top + 2);
    EXPECT_EQ(r.bottom, picture.bottom - 1 - 2);
    for (double edge : {r.edgeLeft, r.edgeRight, r.edgeTop, r.edgeBottom}) {
        EXPECT_GT(edge, 8000.0);
        EXPECT_LT(edge, 40000.0);
    }
}

// A strip whose area ends a row past its last picture (the film cut close, bare light below):
// the bottom is still found on the picture's edge, not inside the picture.
TEST(SnakesPos, LastPictureAtTheStripsEnd)
{
    TestPreview preview(260, 500);
    test::StripLayout strip = test::Strip35(20, 100, 1);
    test::DrawHolder(preview);
    test::DrawStrip(preview, strip, false);
    const CapsRect picture = test::PictureRect(strip, 0);
    preview.FillGrey(strip.left, strip.bottom, strip.right, strip.bottom + 40, 62000);
    CapsRect area = test::StripArea(strip);
    area.bottom = picture.bottom + 1;
    CapsRect r = MakeRect(strip.left, picture.top - 6, strip.right, area.bottom);
    const SnakesParameter sp = Settings(60, 12, 2, 8000.0);
    SnakesPos(preview.data(), preview.info(), &r, area, &sp);
    EXPECT_EQ(r.top, picture.top + 2);
    EXPECT_EQ(r.bottom, picture.bottom - 1 - 2);
}

TEST(SnakesNeg, StepsBelowTheMinimumMoveBySideAdjustsAlone)
{
    TestPreview preview(200, 200);
    preview.FillGrey(0, 0, 200, 200, 20000);
    preview.FillGrey(60, 60, 140, 140, 19000);
    CapsRect r = MakeRect(50, 50, 150, 150);
    SnakesParameter sp = Settings(30, 20, 0, 0.0, 5000, 2.0);
    sp.LeftAdjust = 3, sp.RightAdjust = 4, sp.TopAdjust = 5, sp.BottomAdjust = 6;
    SnakesNeg(preview.data(), preview.info(), &r, MakeRect(0, 0, 200, 200), &sp, nullptr);
    ExpectRect(r, 53, 55, 146, 144);
    EXPECT_EQ(r.edgeLeft, 0.0);
    EXPECT_EQ(r.edgeRight, 0.0);
    EXPECT_EQ(r.edgeTop, 0.0);
    EXPECT_EQ(r.edgeBottom, 0.0);
}

// Inward from the left: a fall of 1000 at column 10, then a rise of 3000 at column 20. The
// rise wins when it is at least RatioX times the fall.
TEST(SnakesNeg, RiseOrFallByTheRatio)
{
    TestPreview preview(100, 60);
    preview.FillGrey(0, 0, 10, 60, 20000);
    preview.FillGrey(10, 0, 20, 60, 19000);
    preview.FillGrey(20, 0, 100, 60, 22000);
    struct Case {
        double ratio;
        int left;
        double strength;
    } cases[] = {{2.5, 21, 3000.0}, {4.0, 11, 1000.0}, {3.0, 21, 3000.0}};
    for (const Case& c : cases) {
        CapsRect r = MakeRect(0, 10, 60, 50);
        SnakesParameter sp = Settings(40, 0, 1, 0.0, 100, c.ratio);
        SnakesNeg(preview.data(), preview.info(), &r, MakeRect(0, 0, 100, 60), &sp, nullptr);
        EXPECT_EQ(r.left, c.left) << c.ratio;
        EXPECT_EQ(r.edgeLeft, c.strength) << c.ratio;
    }
}

// A panorama frame: bare base in bands inside both sides; the side scans then start Length
// inside and pass over the mask's edge (a strong step near the frame's side).
TEST(SnakesNeg, PanoramaFrameStartsInside)
{
    TestPreview preview(240, 120);
    preview.FillGrey(0, 0, 240, 120, 30000); // base
    preview.FillGrey(10, 0, 14, 120, 2000);  // a dark line near each side: the mask's edge
    preview.FillGrey(216, 0, 220, 120, 2000);
    preview.FillGrey(60, 0, 180, 120, 12000); // the picture, 50 pixels in from the frame's sides
    const PanoramaParameter pano{20000, 500.0, 35, 20, 40};
    const SnakesParameter sp = Settings(40, 0, 0, 0.0, 300, 2.0);

    CapsRect plain = MakeRect(0, 0, 230, 120);
    SnakesNeg(preview.data(), preview.info(), &plain, MakeRect(0, 0, 240, 120), &sp, nullptr);
    EXPECT_EQ(plain.left, 10);
    EXPECT_EQ(plain.right, 219);

    CapsRect panorama = MakeRect(0, 0, 230, 120);
    SnakesNeg(preview.data(), preview.info(), &panorama, MakeRect(0, 0, 240, 120), &sp, &pano);
    EXPECT_EQ(panorama.left, 60);
    EXPECT_EQ(panorama.right, 179);
    EXPECT_EQ(panorama.edgeLeft, 18000.0);

    // Bands that are not smooth are no panorama (a bright line in the right band).
    preview.FillGrey(200, 0, 201, 120, 60000);
    CapsRect rough = MakeRect(0, 0, 230, 120);
    SnakesNeg(preview.data(), preview.info(), &rough, MakeRect(0, 0, 240, 120), &sp, &pano);
    EXPECT_EQ(rough.left, 10);
}

// Frames at the preview's edges with ranges far beyond it: every scan stays on the image (the
// rows below the buffer would fail the address check) and ends at once.
TEST(Snakes, ScansStayOnTheImage)
{
    TestPreview preview(64, 48);
    preview.FillGrey(0, 0, 64, 48, 3000);
    preview.FillGrey(8, 8, 56, 40, 20000);
    const CapsRect strips[] = {MakeRect(0, 0, 64, 48), MakeRect(-50, -50, 200, 200), MakeRect(30, 30, 31, 31)};
    for (const CapsRect& strip : strips) {
        for (int range : {5, 1000, 2000000000}) {
            SnakesParameter sp = Settings(range, range, 1, 4000.0, 100, 2.0);
            sp.LeftAdjust = -2000000000; // coordinates are held to 32 bits, never overflow
            CapsRect a = MakeRect(-3, -3, 70, 52), b = a, c = a;
            SnakesMount(preview.data(), preview.info(), &a, &sp);
            SnakesPos(preview.data(), preview.info(), &b, strip, &sp);
            SnakesNeg(preview.data(), preview.info(), &c, strip, &sp, nullptr);
        }
    }
    const PanoramaParameter pano{0, 1e9, 2000000000, -2000000000, 2000000000};
    SnakesParameter sp = Settings(100, 100, 0, 0.0, 100, 2.0);
    CapsRect d = MakeRect(2, 2, 60, 44);
    SnakesNeg(preview.data(), preview.info(), &d, MakeRect(0, 0, 64, 48), &sp, &pano);
    EXPECT_GE(d.top, 0);
    EXPECT_LE(d.bottom, 48);
}

} // namespace
} // namespace caps
