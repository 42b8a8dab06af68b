/*
 * Checks the minimum, low, high and maximum levels that CalcMinMax finds per channel, and how film
 * bases alter them for negatives. The caller fills dwBase before the call: kAgNoBase asks for a
 * positive measurement, other values, 0 included, for a negative one. Measure recomputes the
 * positive result by sorting every sample, as a reference for frames that force many buffer
 * refills. Further tests use frames with known peaks to pin the base rules, and the last one lists
 * areas that must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TestFrame.h"

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace statistics_tests {

MinMax Positive()
{
    MinMax stats{};
    // The marker must be in all three entries before the call, as dwBase is read as input; a
    // positive call leaves it there.
    std::fill(stats.dwBase, stats.dwBase + 3, kAgNoBase);
    return stats;
}

MinMax Negative(uint32_t r, uint32_t g, uint32_t b)
{
    MinMax stats{};
    stats.dwBase[0] = r, stats.dwBase[1] = g, stats.dwBase[2] = b;
    return stats;
}

// Order statistics of the inner area computed the plain way.
struct Reference {
    uint32_t min, low, high, max;
};

Reference Measure(const TestFrame& frame, const IMAGE_INFO& info, int channel)
{
    // The margins are 5 % per side, truncated: an area of 230 x 170 loses 11 columns and 8 lines
    // on each side, leaving 208 x 154 pixels.
    const uint32_t my = static_cast<uint32_t>(0.05 * info.dwHeight);
    const uint32_t mx = static_cast<uint32_t>(0.05 * info.dwWidth);
    std::vector<uint16_t> v;
    for (uint32_t y = info.dwTop + my; y < info.dwTop + info.dwHeight - my; ++y)
        for (uint32_t x = info.dwLeft + mx; x < info.dwLeft + info.dwWidth - mx; ++x)
            v.push_back(frame.Get(x, y, channel));
    // k comes from the whole area and not from the inner one: 230 x 170 gives 39.1, so 39. It must
    // be at least 1, or the index k - 1 below would wrap.
    const size_t k = static_cast<size_t>(double(info.dwWidth) * info.dwHeight * 0.001);
    std::sort(v.begin(), v.end());
    // Low is the k-th smallest sample and high the k-th largest, so with k = 39 they sit at index
    // 38 and at 39 from the end.
    Reference r{v.front(), v[k - 1], v[v.size() - k], v.back()};
    if (r.low == r.min)
        r.low = r.min + 1;
    return r;
}

TEST(WexlowStatistics, BoundedBuffersGiveTheExactOrderStatisticsOfTheInnerArea)
{
    // A sub-area of a padded image, random levels (many buffer refills), border extremes
    // that must not count.
    for (unsigned seed : {1u, 2u, 3u}) {
        TestFrame frame(260, 190, 7);
        std::mt19937 random(seed);
        std::normal_distribution<double> level(30000.0, 9000.0);
        // Zero is only 3.3 standard deviations below the mean, so some draws fall outside the
        // range; they are clamped because converting a negative double to an unsigned type is
        // undefined.
        auto draw = [&] { return static_cast<uint16_t>(std::clamp(level(random), 0.0, 65535.0)); };
        for (uint32_t y = 0; y < frame.height(); ++y)
            for (uint32_t x = 0; x < frame.width(); ++x)
                frame.Set(x, y, draw(), draw(), draw());
        IMAGE_INFO info = frame.Info(false);
        info.dwLeft = 20, info.dwTop = 10, info.dwWidth = 230, info.dwHeight = 170;
        for (uint32_t x = 20; x < 250; ++x)
            frame.Set(x, 10, 0, 65535, 0);  // first line: inside the margin

        MinMax stats = Positive();
        ASSERT_EQ(CalcMinMax(frame.data(), &info, &stats), 0);
        for (int c = 0; c < 3; ++c) {
            const Reference r = Measure(frame, info, c);
            EXPECT_EQ(stats.dwMin[c], r.min) << c;
            EXPECT_EQ(stats.dwLow[c], r.low) << c;
            EXPECT_EQ(stats.dwHigh[c], r.high) << c;
            EXPECT_EQ(stats.dwMax[c], r.max) << c;
            EXPECT_EQ(stats.dwBase[c], kAgNoBase);
        }
    }
}

TEST(WexlowStatistics, DescendingLevelsRefillTheLowBufferManyTimes)
{
    TestFrame frame(300, 200);  // k = 60, buffers of 1,024
    // Red falls by one per pixel from 65000 to 5001 without wrapping, so each sample is a new
    // minimum. Green rises at the same pace, which puts the same load on the high side.
    uint16_t v = 65000;
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 300; ++x, --v)
            frame.Set(x, y, v, uint16_t(65535 - v), uint16_t(v / 2));
    const IMAGE_INFO info = frame.Info(false);
    MinMax stats = Positive();
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &stats), 0);
    for (int c = 0; c < 3; ++c) {
        const Reference r = Measure(frame, info, c);
        EXPECT_EQ(stats.dwMin[c], r.min);
        EXPECT_EQ(stats.dwLow[c], r.low);
        EXPECT_EQ(stats.dwHigh[c], r.high);
        EXPECT_EQ(stats.dwMax[c], r.max);
    }
}

TEST(WexlowStatistics, LowLevelEqualToTheMinimumIsTakenOneHigher)
{
    TestFrame frame(50, 40);  // 2,000 pixels: k = 2
    frame.Fill(30000, 0, 65535);
    const IMAGE_INFO info = frame.Info(false);
    MinMax stats = Positive();
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &stats), 0);
    EXPECT_EQ(stats.dwMin[0], 30000u);
    EXPECT_EQ(stats.dwLow[0], 30001u);
    EXPECT_EQ(stats.dwLow[1], 1u);
    EXPECT_EQ(stats.dwLow[2], 65536u);  // one past the last level; the tables stay in range
    // Only the low level is moved, so in a flat channel it ends one above the high level, and code
    // using both must cope with that order.
    EXPECT_EQ(stats.dwHigh[0], 30000u);
    EXPECT_EQ(stats.dwMax[2], 65535u);
}

// A negative frame: orange mask levels with a few brighter pixels per channel.
TestFrame NegativeFrame(uint16_t maxR, uint16_t maxG, uint16_t maxB)
{
    TestFrame frame(120, 100);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 120; ++x)
            frame.Set(x, y, uint16_t(maxR / 2 + x * 20), uint16_t(maxG / 2 + y * 15),
                      uint16_t(maxB / 2 + (x + y) * 5));
    // The single peak lies inside the margins and sets the maximum alone. With 12,000 pixels k is
    // 12, so the high level still comes from the ramps.
    frame.Set(60, 50, maxR, maxG, maxB);
    return frame;
}

TEST(WexlowStatistics, NegativeMaximaBecomeTheFilmBaseWhenItIsPlausible)
{
    const TestFrame frame = NegativeFrame(40000, 30000, 20000);
    const IMAGE_INFO info = frame.Info(true);

    // The ratios to the measured maxima are 1.1, 1.1 and 1.05, all within the accepted range.
    MinMax plausible = Negative(44000, 33000, 21000);
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &plausible), 0);
    EXPECT_EQ(plausible.dwMax[0], 44000u);
    EXPECT_EQ(plausible.dwMax[1], 33000u);
    EXPECT_EQ(plausible.dwMax[2], 21000u);

    // One base outside 0.7 .. 2 times its maximum: the measured maxima stay.
    MinMax implausible = Negative(44000, 33000, 41000);
    // Blue is 41,000 / 20,000 = 2.05 times its maximum. That one channel rejects the base for all
    // three, although red and green alone would pass.
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &implausible), 0);
    EXPECT_EQ(implausible.dwMax[0], 40000u);
    EXPECT_EQ(implausible.dwMax[1], 30000u);
    EXPECT_EQ(implausible.dwMax[2], 20000u);

    // On return dwBase holds the fixed bases whether or not the given ones were accepted, so a
    // caller that needs its own values again must keep a copy.
    for (const MinMax& s : {plausible, implausible}) {
        EXPECT_EQ(s.dwBase[0], 32000u);
        EXPECT_EQ(s.dwBase[1], 15360u);
        EXPECT_EQ(s.dwBase[2], 8960u);
    }
}

TEST(WexlowStatistics, ThinNegativeGetsTheFixedBases)
{
    // Every maximum below 32,000 / 15,360 / 8,960 and red below half of its value.
    const TestFrame frame = NegativeFrame(15000, 15000, 8000);
    const IMAGE_INFO info = frame.Info(true);
    MinMax stats = Negative(0, 0, 0);
    // Bases of 0 fail the plausibility range, which leaves the decision to the fixed values. Red
    // at 15,000 is under half of 32,000, and green and blue are under 15,360 and 8,960, so all
    // three maxima are replaced.
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &stats), 0);
    EXPECT_EQ(stats.dwMax[0], 32000u);
    EXPECT_EQ(stats.dwMax[1], 15360u);
    EXPECT_EQ(stats.dwMax[2], 8960u);

    // Green at its fixed value: not every maximum is below, they stay.
    const TestFrame dense = NegativeFrame(15000, 15360, 8000);
    MinMax kept = Negative(0, 0, 0);
    // The same info serves both frames because it describes only the geometry, and their sizes are
    // equal.
    ASSERT_EQ(CalcMinMax(dense.data(), &info, &kept), 0);
    EXPECT_EQ(kept.dwMax[1], 15360u);
    EXPECT_EQ(kept.dwMax[0], 15000u);
}

TEST(WexlowStatistics, NegativeHighLevelsAreStretchedInDensity)
{
    const TestFrame frame = NegativeFrame(40000, 30000, 20000);
    const IMAGE_INFO info = frame.Info(true);
    MinMax positive = Positive(), negative = Negative(0, 0, 0);
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &positive), 0);
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &negative), 0);
    for (int c = 0; c < 3; ++c) {
        // The minimum and low level must not depend on the film type. For the high level only the
        // limits are checked here: not under the low level and not past 16 bits.
        EXPECT_EQ(negative.dwMin[c], positive.dwMin[c]);
        EXPECT_EQ(negative.dwLow[c], positive.dwLow[c]);
        EXPECT_GE(negative.dwHigh[c], negative.dwLow[c]);
        EXPECT_LE(negative.dwHigh[c], 65535u);
    }
}

TEST(WexlowStatistics, UnmeasurableAreasAreRefused)
{
    TestFrame frame(40, 25);  // exactly 1,000 pixels: k = 1
    frame.Fill(100, 200, 300);
    IMAGE_INFO info = frame.Info(false);
    MinMax stats = Positive();
    EXPECT_EQ(CalcMinMax(frame.data(), &info, &stats), 0);
    // With k = 1 the low level is the minimum itself, 100, and is therefore raised by one.
    EXPECT_EQ(stats.dwLow[0], 101u);

    info.dwHeight = 24;  // 960 pixels: k = 0
    EXPECT_EQ(CalcMinMax(frame.data(), &info, &stats), kAgNotMeasured);
    // The geometry is taken afresh before each of the next changes, so that each refusal has a
    // single cause.
    info = frame.Info(false);
    info.dwBytesPerLine -= 2;  // lines shorter than the area
    EXPECT_EQ(CalcMinMax(frame.data(), &info, &stats), kAgNotMeasured);
    info = frame.Info(false);
    // Adding the width of 40 wraps to 24 in 32 bits, which would look like a valid right edge.
    info.dwLeft = 0xFFFFFFF0;  // right edge past 32 bits
    EXPECT_EQ(CalcMinMax(frame.data(), &info, &stats), kAgNotMeasured);
    info = frame.Info(false);
    info.dwHeight = 0xFFFFFFFF;  // beyond what 32-bit geometry can address
    EXPECT_EQ(CalcMinMax(frame.data(), &info, &stats), kAgNotMeasured);
    EXPECT_EQ(CalcMinMax(nullptr, &info, &stats), kAgNotMeasured);
    EXPECT_EQ(CalcMinMax(frame.data(), nullptr, &stats), kAgNotMeasured);
    EXPECT_EQ(CalcMinMax(frame.data(), &info, nullptr), kAgNotMeasured);
}

}  // namespace statistics_tests
