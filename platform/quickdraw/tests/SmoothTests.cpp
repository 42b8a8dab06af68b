// Smooth drawing: coverage follows the outline to a fraction of a pixel, the clip holds, paints
// blend, and pictures keep a classic copy of the shape.
#include "platform/quickdraw/QDSmooth.h"

#include "QDTestSupport.h"

#include <cmath>
#include <functional>

namespace {

using namespace qdt;
using qdsmooth::Box;
using qdsmooth::Paint;
using qdsmooth::PointF;

const RGBColor kInk{0, 0, 0};

// Called before drawing, so that every pixel starts as white paper, which Covered takes as zero.
void Clear(const World& w)
{
    for (int y = 0; y < w.height(); ++y)
        for (int x = 0; x < w.width(); ++x)
            w.set(x, y, kWhite);
}

// How much of the pixel black ink covers, 0 to 1, on white.
double Covered(const World& w, int x, int y) { return (255 - w.at(x, y).r) / 255.0; }

// The sum over all pixels is the inked area in square pixels, so it can be held against plain
// geometry: a half-covered pixel adds 0.5.
double TotalCoverage(const World& w)
{
    double sum = 0;
    for (int y = 0; y < w.height(); ++y)
        for (int x = 0; x < w.width(); ++x)
            sum += Covered(w, x, y);
    return sum;
}

TEST(Smooth, EachShapeCoversItsAreaWithPartlyCoveredPixelsOnTheOutline)
{
    constexpr double kPi = 3.14159265358979;
    // The areas are closed formulas. A round rectangle is its box less (4 - pi) r²: 40.5 by 22
    // with radius 6 gives 891 - 30.9 = 860.1. The rings subtract an inner shape, so their strokes
    // must lie wholly inside the given box. The line's extra circle stands for a half-round cap at
    // each end.
    struct Case {
        const char* name;
        std::function<void()> draw;
        double area;
    } cases[] = {
        {"round rect", [] { qdsmooth::FillRoundRect({10.25f, 8.5f, 50.75f, 30.5f}, 6, Paint::Solid(kInk)); },
         40.5 * 22 - (4 - kPi) * 36},
        {"round rect, two corners", [] {
             qdsmooth::FillRoundRect({10, 10, 50, 30}, qdsmooth::Radii(8, 8, 0, 0), Paint::Solid(kInk)); },
         40 * 20 - 2 * (1 - kPi / 4) * 64},
        {"oval", [] { qdsmooth::FillOval({12.5f, 6.5f, 52.5f, 36.5f}, Paint::Solid(kInk)); }, kPi * 20 * 15},
        {"ring", [] { qdsmooth::StrokeRoundRect({10, 10, 50, 30}, 5, 1.5f, Paint::Solid(kInk)); },
         (40 * 20 - (4 - kPi) * 25) - (37 * 17 - (4 - kPi) * 3.5 * 3.5)},
        {"oval ring", [] { qdsmooth::StrokeOval({10, 10, 40, 40}, 2, Paint::Solid(kInk)); }, kPi * (15 * 15 - 13 * 13)},
        {"triangle", [] { qdsmooth::FillPolygon({{10.5f, 30}, {50.2f, 30}, {30, 5.3f}}, Paint::Solid(kInk)); },
         0.5 * 39.7 * 24.7},
        {"stroke", [] { qdsmooth::StrokeLines({{10, 10}, {50, 30}}, 2.5f, Paint::Solid(kInk)); },
         std::hypot(40.0, 20.0) * 2.5 + kPi * 2.5 * 2.5 / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(64, 44);
        Clear(w);
        c.draw();
        // The tolerance is relative: 1.5 percent of 860 is about 13 pixels.
        EXPECT_NEAR(TotalCoverage(w), c.area, c.area * 0.015);
        int partial = 0;
        for (int y = 0; y < w.height(); ++y)
            for (int x = 0; x < w.width(); ++x)
                partial += Covered(w, x, y) > 0.05 && Covered(w, x, y) < 0.95;
        EXPECT_GT(partial, 8);  // the outline is blended, not stepped
    }
}

TEST(Smooth, AnEdgeBetweenPixelCentresCoversEachSideByItsShare)
{
    World w(40, 20);
    Clear(w);
    // The left edge at 10.5 leaves half of column 10 inked, and the right edge at 30.25 reaches a
    // quarter into column 30.
    qdsmooth::FillRoundRect({10.5f, 4, 30.25f, 16}, 0, Paint::Solid(kInk));
    EXPECT_EQ(w.at(9, 10), kWhite);
    EXPECT_NEAR(Covered(w, 10, 10), 0.5, 0.01);
    EXPECT_NEAR(Covered(w, 11, 10), 1.0, 0.01);
    EXPECT_NEAR(Covered(w, 29, 10), 1.0, 0.01);
    EXPECT_NEAR(Covered(w, 30, 10), 0.25, 0.01);
    EXPECT_EQ(w.at(31, 10), kWhite);
    EXPECT_NEAR(Covered(w, 20, 3), 0.0, 0.01);  // whole-pixel edges stay sharp
    EXPECT_NEAR(Covered(w, 20, 4), 1.0, 0.01);
}

TEST(Smooth, DrawingKeepsToTheClip)
{
    World w(40, 40);
    Clear(w);
    Rect clip = R(15, 0, 40, 25);
    ClipRect(&clip);
    qdsmooth::FillOval({0, 0, 40, 40}, Paint::Solid(kInk));
    qdsmooth::StrokeLines({{0, 20}, {40, 20}}, 3, Paint::Solid(kInk));
    // Inside the clip the expected value is the pixel itself, so only the outside is really
    // compared. The check at (20, 10) then shows that something was drawn at all.
    EXPECT_TRUE(MatchesEverywhere(w, [&](int x, int y) {
        return (x < 15 || y >= 25) ? kWhite : w.at(x, y);
    }));
    EXPECT_EQ(w.at(20, 10), kBlack);
}

TEST(Smooth, GradientsRunBetweenTheirEndsAndOpacityBlends)
{
    World w(20, 40);
    Clear(w);
    const RGBColor red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    qdsmooth::FillRoundRect({0, 0, 20, 40}, 0, Paint::Vertical(10, 30, {{0, red}, {1, blue}}));
    EXPECT_EQ(w.at(5, 2), (RGB8{255, 0, 0}));  // before the start: the first colour
    EXPECT_EQ(w.at(5, 38), (RGB8{0, 0, 255}));
    RGB8 mid = w.at(5, 20);
    // Row 20 is sampled at its centre, 20.5, which is (20.5 - 10) / 20 = 0.525 of the way: red 255
    // × 0.475 = 121 and blue 255 × 0.525 = 134.
    EXPECT_NEAR(mid.r, 121, 2);
    EXPECT_NEAR(mid.b, 134, 2);
    for (int y = 11; y < 30; ++y)
        EXPECT_LT(w.at(5, y).r, w.at(5, y - 1).r) << y;

    Clear(w);
    // A quarter of black over white leaves 255 × 0.75 = 191.
    qdsmooth::FillRoundRect({0, 0, 20, 40}, 0, Paint::Solid(kInk, 0.25f));
    EXPECT_NEAR(w.at(5, 5).r, 191, 1);
    // Red ink would lift the red channel above 191, so an unchanged value shows that zero opacity
    // draws nothing.
    qdsmooth::FillRoundRect({0, 0, 20, 40}, 0, Paint::Solid(Rgb(255, 0, 0), 0));
    EXPECT_NEAR(w.at(5, 5).r, 191, 1);
}

TEST(Smooth, PicturesKeepTheShapeAndAHiddenPenDrawsNothing)
{
    World w(40, 40);
    Clear(w);
    HidePen();
    qdsmooth::FillOval({5, 5, 35, 35}, Paint::Solid(kInk));
    ShowPen();
    EXPECT_EQ(w.at(20, 20), kWhite);

    Rect frame = R(0, 0, 40, 40);
    PicHandle pic = OpenPicture(&frame);
    qdsmooth::FillRoundRect({5, 5, 35, 35}, 4, Paint::Vertical(5, 35, {{0, Rgb(200, 0, 0)}, {1, Rgb(0, 0, 200)}}));
    qdsmooth::FillOval({0, 0, 10, 10}, Paint::Solid(kInk, 0.2f));  // too faint for a picture
    ClosePicture();
    ASSERT_NE(pic, nullptr);
    // Wiped first, so that what is found afterwards can only come from the picture.
    Clear(w);
    DrawPicture(pic, &frame);
    KillPicture(pic);
    // A smooth gradient would give about 97 and 103 in this row, so exactly 100 in both shows one
    // flat colour.
    EXPECT_EQ(w.at(20, 20), (RGB8{100, 0, 100}));  // the gradient's middle
    // This pixel lies inside the faint oval but outside the round rectangle.
    EXPECT_EQ(w.at(2, 2), kWhite);
}

}  // namespace
