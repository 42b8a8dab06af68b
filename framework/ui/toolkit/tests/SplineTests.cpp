// Tone curves from control points: identity, a smooth curve through its points that never
// leaves the range, straight lines through two points with flat ends, the 16-bit tables scaled
// by 257, and the damaged lists (equal inputs, no usable point, removed points, too many).
#include "framework/ui/toolkit/CSpline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Point Pt(SInt16 input, SInt16 output) { return Point{output, input}; }

std::vector<unsigned char> Table8(std::vector<Point> points)
{
    std::vector<unsigned char> t(256, 0xAB);
    CSpline().CalculateGraph(t.data(), points.data(), int(points.size()));
    return t;
}

std::vector<unsigned short> Table16(std::vector<Point> points)
{
    std::vector<unsigned short> t(65536, 0xABCD);
    CSpline().CalculateGraph16(t.data(), points.data(), int(points.size()));
    return t;
}

TEST(SplineTest, TheEndPointsAloneGiveTheIdentity)
{
    const auto t8 = Table8({Pt(0, 0), Pt(255, 255)});
    const auto t16 = Table16({Pt(0, 0), Pt(255, 255)});
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t8[size_t(i)], i);
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(t16[size_t(i)], i);
}

TEST(SplineTest, ThreePointsGiveASmoothCurveThroughThemWithinTheRange)
{
    const auto t = Table8({Pt(0, 0), Pt(255, 255), Pt(128, 200)});  // out of order
    EXPECT_EQ(t[128], 200);
    EXPECT_EQ(t[255], 255);
    EXPECT_EQ(t[0], 0);
    int steepest = 0;
    for (int i = 1; i < 256; ++i)
        steepest = std::max(steepest, std::abs(int(t[size_t(i)]) - int(t[size_t(i - 1)])));
    EXPECT_LT(steepest, 6) << "no jumps";
    // A curve that overshoots is clipped to the range.
    const auto over = Table8({Pt(0, 0), Pt(30, 250), Pt(60, 255), Pt(255, 0)});
    bool clipped = false;
    for (int i = 30; i < 70; ++i)
        clipped |= over[size_t(i)] == 255;
    EXPECT_TRUE(clipped);
    const auto t16 = Table16({Pt(0, 0), Pt(128, 200), Pt(255, 255)});
    EXPECT_EQ(t16[128 * 257], 200 * 257);
    EXPECT_EQ(t16[65535], 65535);
}

TEST(SplineTest, TwoPointsGiveALineWithFlatEnds)
{
    const auto t = Table8({Pt(50, 20), Pt(200, 220)});
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(t[size_t(i)], 20) << i;
    for (int i = 200; i < 256; ++i)
        EXPECT_EQ(t[size_t(i)], 220) << i;
    for (int i = 50; i < 200; ++i)
        EXPECT_EQ(t[size_t(i)], int(20 + (i - 50) * 200.0 / 150)) << i;
    const auto last200 = Table8({Pt(0, 0), Pt(100, 90), Pt(200, 180)});
    for (int i = 200; i < 256; ++i)
        EXPECT_EQ(last200[size_t(i)], 180);
    const auto one = Table8({Pt(100, 77)});
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(one[size_t(i)], 77);
}

TEST(SplineTest, DamagedPointListsGiveSoundTables)
{
    // Equal inputs: the first one holds, no division by zero.
    const auto twice = Table8({Pt(0, 0), Pt(128, 200), Pt(128, 50), Pt(255, 255)});
    EXPECT_EQ(twice[128], 200);
    const auto pair = Table8({Pt(128, 10), Pt(128, 250)});
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(pair[size_t(i)], 10);
    // Removed points are left out; none left: the identity.
    const auto removed = Table8({Pt(0, 0), Pt(128, -100), Pt(255, 255)});
    EXPECT_EQ(removed[128], 128);
    const auto none = Table8({Pt(10, -100), Pt(20, -100)});
    const auto empty = Table8({});
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(none[size_t(i)], i);
        EXPECT_EQ(empty[size_t(i)], i);
    }
    const auto none16 = Table16({});
    EXPECT_EQ(none16[65535], 65535);
    // Only the first 15 points count.
    std::vector<Point> many;
    for (int i = 0; i < 15; ++i)
        many.push_back(Pt(SInt16(i * 10), SInt16(i * 10)));
    many.push_back(Pt(255, 0));
    const auto capped = Table8(many);
    EXPECT_EQ(capped[255], 140) << "the 16th point is not considered";
    // Inputs outside the range stay inside the table.
    const auto wild = Table8({Pt(-50, 0), Pt(400, 255)});
    EXPECT_EQ(wild[255], 172);  // 305 x 255 / 450
}

}  // namespace
