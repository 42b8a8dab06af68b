// The selection: point sets, the rectangle fit, overlaps, lengths, and the result record.
#include "framework/detection/MultiPhotoSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace caps {
namespace {

using namespace mc;

LabelImage Blank(int width, int height)
{
    LabelImage image;
    image.width = width;
    image.height = height;
    image.count = 1;
    image.labels = StWorkBlock<int32_t>(image.size());
    return image;
}

// A square of side `side` about (cx, cy), turned by `degrees` clockwise, drawn with label.
void DrawSquare(LabelImage& image, double cx, double cy, double side, double degrees, int32_t label)
{
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double u = dx * c + dy * s, v = -dx * s + dy * c;
            if (std::fabs(u) <= side / 2 && std::fabs(v) <= side / 2)
                image.at(x, y) = label;
        }
    image.count = std::max(image.count, label + 1);
}

MC_PARAM Settings()
{
    MC_PARAM p{};
    p.MinAngle = 80;
    p.MaxAngle = 100;
    p.MinLength = 20;
    p.NgPaper = 3;
    return p;
}

void ExpectNear(const MC_POINT& p, double x, double y, double tolerance)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

TEST(MultiPhotoSelection, ATenDegreeSquareFromItsDiagonalSetAThirtyDegreeOneFromItsAxisSet)
{
    for (double degrees : {10.0, 30.0}) {
        SCOPED_TRACE(degrees);
        LabelImage image = Blank(120, 120);
        DrawSquare(image, 60, 60, 60, degrees, 1);
        MC_POINT sets[2][4];
        GetRectanglePoint(image, 1, sets);
        MC_POINT corners[4];
        ASSERT_EQ(NomalizeRect(corners, sets, 80, 100), 0);
        // The square's corners, turned: top-left, top-right, bottom-right, bottom-left.
        const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        double cx[4], cy[4];
        const double local[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
        for (int k = 0; k < 4; ++k) {
            cx[k] = 60 + local[k][0] * c - local[k][1] * s;
            cy[k] = 60 + local[k][0] * s + local[k][1] * c;
        }
        // From the diagonal set corner 0 is the top-left corner; from the axis set the leftmost,
        // which for a clockwise turn is the bottom-left one.
        const int first = degrees < 22.5 ? 0 : 3;
        for (int k = 0; k < 4; ++k)
            ExpectNear(corners[k], cx[(first + k) % 4], cy[(first + k) % 4], 2.0);
    }
}

TEST(MultiPhotoSelection, PointSetsTakeTheFirstPixelInRasterOrder)
{
    LabelImage image = Blank(10, 10);
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 8; ++x)
            image.at(x, y) = 1;
    MC_POINT sets[2][4];
    GetRectanglePoint(image, 1, sets);
    EXPECT_EQ(sets[0][0].x, 3); // smallest x + y
    EXPECT_EQ(sets[0][0].y, 2);
    EXPECT_EQ(sets[1][0].y, 2); // smallest x: first met on row 2
    EXPECT_EQ(sets[1][1].x, 3); // smallest y: first met at x 3
    EXPECT_EQ(sets[1][2].y, 2); // largest x 7, first on row 2
    EXPECT_EQ(sets[1][3].x, 3); // largest y 5, first at x 3
}

TEST(MultiPhotoSelection, CornersOutsideTheWindowGiveTheDiagonalSet)
{
    // A right triangle: no corner near 90 degrees but the one, whose sides are the longest.
    MC_POINT sets[2][4] = {{{10, 10}, {50, 10}, {50, 11}, {10, 50}}, {{10, 10}, {10, 10}, {50, 10}, {10, 50}}};
    MC_POINT corners[4];
    EXPECT_EQ(NomalizeRect(corners, sets, 80, 100), 0);
    EXPECT_EQ(corners[2].x, 50); // completed from corner 0
    EXPECT_EQ(corners[2].y, 50);
    // A window no corner fits: the diagonal set as it is.
    EXPECT_EQ(NomalizeRect(corners, sets, 91, 100), 1);
    EXPECT_EQ(corners[2].y, 11);
}

TEST(MultiPhotoSelection, AnglesAndLengths)
{
    EXPECT_DOUBLE_EQ(CalcLength(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(CalcAngle(1, 0, 0, 5), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(CalcAngle(0, 0, 0, 5), 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(CalcAngle(3, 3, 6, 6), 0.0); // parallel, not a NaN from rounding
    EXPECT_DOUBLE_EQ(CalcAngle(3, 3, -6, -6), std::numbers::pi);
}

MC_PICTURE_INFO Quad(MC_POINT a, MC_POINT b, MC_POINT c, MC_POINT d)
{
    MC_PICTURE_INFO p{};
    p.corner[0] = a, p.corner[1] = b, p.corner[2] = c, p.corner[3] = d;
    return p;
}

TEST(MultiPhotoSelection, OnlyTheCandidatesCornersAreTestedForOverlap)
{
    const MC_PICTURE_INFO accepted = Quad({0, 0}, {100, 0}, {100, 100}, {0, 100});
    // A corner inside, though the candidate holds none of accepted's corners.
    const MC_PICTURE_INFO poking = Quad({90, 40}, {200, 40}, {200, 60}, {90, 60});
    EXPECT_EQ(ColigionDetect(poking, accepted), 1);
    EXPECT_EQ(ColigionDetect(accepted, poking), 0);
    // On an edge counts as inside; a cross of two bars with no corner inside does not overlap.
    EXPECT_EQ(ColigionDetect(Quad({100, 50}, {150, 50}, {150, 80}, {100, 80}), accepted), 1);
    const MC_PICTURE_INFO bar = Quad({-10, 40}, {110, 40}, {110, 60}, {-10, 60});
    const MC_PICTURE_INFO upright = Quad({40, -10}, {60, -10}, {60, 110}, {40, 110});
    EXPECT_EQ(ColigionDetect(bar, upright), 0);
}

TEST(MultiPhotoSelection, ShortSidesCountAsTooShort)
{
    MC_PARAM p = Settings();
    EXPECT_EQ(CheckRect(Quad({0, 0}, {20, 0}, {20, 20}, {0, 20}), p), 1);
    EXPECT_EQ(CheckRect(Quad({0, 0}, {19, 0}, {19, 40}, {0, 40}), p), 0);
    EXPECT_EQ(CheckRect(Quad({0, 0}, {40, 0}, {40, 19}, {0, 19}), p), 0);
}

TEST(MultiPhotoSelection, NoAreaGivesTheWholeImage)
{
    const LabelImage image = Blank(50, 40);
    MC_SEARCH_RESULT result{};
    EXPECT_EQ(Selection(image, result, Settings()), 0);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.picture[0].bounds.left, 0);
    EXPECT_EQ(result.picture[0].bounds.top, 0);
    EXPECT_EQ(result.picture[0].bounds.right, 49);
    EXPECT_EQ(result.picture[0].bounds.bottom, 39);
}

TEST(MultiPhotoSelection, PhotosInLabelOrderAndTheWholeAreaAroundThem)
{
    LabelImage image = Blank(200, 150);
    DrawSquare(image, 50, 40, 40, 5, 1);
    DrawSquare(image, 140, 50, 50, -20, 2);
    DrawSquare(image, 60, 110, 30, 40, 3);
    MC_SEARCH_RESULT result{};
    Selection(image, result, Settings());
    ASSERT_EQ(result.count, 4);
    EXPECT_NEAR((result.picture[1].bounds.left + result.picture[1].bounds.right) / 2.0, 50, 2);
    EXPECT_NEAR((result.picture[2].bounds.left + result.picture[2].bounds.right) / 2.0, 140, 2);
    EXPECT_NEAR((result.picture[3].bounds.top + result.picture[3].bounds.bottom) / 2.0, 110, 2);
    const MC_RECT& whole = result.picture[0].bounds;
    EXPECT_EQ(whole.left, std::min({result.picture[1].bounds.left, result.picture[2].bounds.left, result.picture[3].bounds.left}));
    EXPECT_EQ(whole.bottom, result.picture[3].bounds.bottom);
    EXPECT_EQ(whole.right, result.picture[2].bounds.right);

    // One photo: entry 0 is a copy of it.
    LabelImage single = Blank(200, 150);
    DrawSquare(single, 100, 70, 60, 12, 1);
    MC_SEARCH_RESULT one{};
    Selection(single, one, Settings());
    ASSERT_EQ(one.count, 2);
    EXPECT_EQ(std::memcmp(&one.picture[0], &one.picture[1], sizeof one.picture[0]), 0);
}

TEST(MultiPhotoSelection, TooManyAreasOrTooManyShortOnesGiveNothing)
{
    LabelImage many = Blank(400, 400);
    for (int i = 0; i < 15; ++i)
        DrawSquare(many, 40 + (i % 5) * 75, 50 + (i / 5) * 100, 40, 0, i + 1);
    MC_SEARCH_RESULT result{};
    Selection(many, result, Settings());
    EXPECT_EQ(result.count, 1);

    LabelImage fourteen = Blank(400, 400);
    for (int i = 0; i < 14; ++i)
        DrawSquare(fourteen, 40 + (i % 5) * 75, 50 + (i / 5) * 100, 40, 0, i + 1);
    Selection(fourteen, result, Settings());
    EXPECT_EQ(result.count, 15);

    // Three photos and short areas: two short ones are let through, the third ends the search.
    for (int shortOnes : {2, 3}) {
        LabelImage image = Blank(400, 400);
        int label = 1;
        for (int i = 0; i < 3; ++i)
            DrawSquare(image, 60 + i * 120, 60, 60, 0, label++);
        for (int i = 0; i < shortOnes; ++i)
            DrawSquare(image, 60 + i * 100, 300, 12, 0, label++);
        Selection(image, result, Settings());
        EXPECT_EQ(result.count, shortOnes == 2 ? 4 : 1) << shortOnes;
    }
}

} // namespace
} // namespace caps
