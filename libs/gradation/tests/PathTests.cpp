// The vector paths and the shortcuts of the counting and the tables give what the plain
// arithmetic gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "TestFrame.h"
#include "libs/gradation/AgArea.h"
#include "libs/gradation/AgGammaTables.h"
#include "libs/gradation/AgParam.h"
#include "libs/gradation/AgRangeCount.h"
#include "libs/gradation/AgTailCounts.h"
#include "testsupport/ThreadSetting.h"

namespace {

// Grainy levels around a level that drifts across the frame, and a few extremes.
TestFrame Grainy(uint32_t width, uint32_t height, unsigned seed)
{
    TestFrame frame(width, height, 3);
    std::mt19937 random(seed);
    std::normal_distribution<double> grain(0.0, 2500.0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            auto level = [&](double v) { return uint16_t(std::clamp(v + grain(random), 0.0, 65535.0)); };
            frame.Set(x, y, level(20000 + 9 * y), level(40000 - 7 * x), level(30000 + 3 * x + 5 * y));
        }
    for (int n = 0; n < 40; ++n)
        frame.Set(random() % width, random() % height, 0, 65535, uint16_t(random()));
    return frame;
}

AgArea AreaOf(const TestFrame& frame)
{
    const IMAGE_INFO info = frame.Info(false);
    AgArea area;
    EXPECT_TRUE(AgMeasurableArea(frame.data(), info, area));
    return area;
}

TEST(WexlowPaths, TailCountsOfTheVectorScanAreThePlainOnes)
{
    // Lines of 301 pixels: 18 blocks of 16 and a rest of 13.
    const TestFrame frame = Grainy(335, 260, 4);
    const AgArea area = AreaOf(frame);
    struct Bounds {
        uint32_t low, high;
    };
    // Everything beyond, tails, bounds that meet or touch, nothing beyond but the extremes.
    for (Bounds b : {Bounds{65535, 0}, Bounds{9000, 52000}, Bounds{15000, 15000}, Bounds{20000, 20001},
                     Bounds{0, 1}, Bounds{0, 65535}}) {
        std::vector<uint32_t> plainCounts(3 * kAgLevels, 0), wideCounts(3 * kAgLevels, 0);
        AgTailCounts plain, wide;
        plain.counts = plainCounts.data(), wide.counts = wideCounts.data();
        for (AgTailCounts* t : {&plain, &wide}) {
            t->k = area.k;
            t->countFloor = true;
            for (int c = 0; c < 3; ++c)
                t->low[c] = b.low, t->high[c] = b.high, t->floor[c] = uint16_t(14000 + 9000 * c);
        }
        AgCountTails(area, 0, area.lines(), plain, false);
        AgCountTails(area, 0, area.lines(), wide, true);
        EXPECT_EQ(plainCounts, wideCounts) << b.low;
        EXPECT_EQ(plain.atOrAboveFloor, wide.atOrAboveFloor);
        uint64_t above = 0;
        area.ForEachPixel([&](uint16_t r, uint16_t g, uint16_t bl) { above += r >= 14000 && g >= 23000 && bl >= 32000; });
        EXPECT_EQ(plain.atOrAboveFloor, above);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(plain.live[c], wide.live[c]);
            EXPECT_EQ(plain.low[c], wide.low[c]);
            EXPECT_EQ(plain.high[c], wide.high[c]);
            EXPECT_EQ(plain.below[c], wide.below[c]);
            EXPECT_EQ(plain.above[c], wide.above[c]);
        }
        // What lies at or below the bound it closed in to, and at or above the other, is the
        // full count of those levels.
        std::vector<uint32_t> all(3 * kAgLevels, 0);
        area.ForEachPixel([&](uint16_t r, uint16_t g, uint16_t bl) { ++all[r], ++all[kAgLevels + g], ++all[2 * kAgLevels + bl]; });
        for (int c = 0; c < 3; ++c)
            for (uint32_t v = 0; v < kAgLevels; ++v) {
                if (v <= plain.low[c] || v >= plain.high[c]) {
                    ASSERT_EQ(plain.Count(c, v), all[c * kAgLevels + v]) << c << " " << v;
                }
            }
    }
}

TEST(WexlowPaths, RangeCountOfTheVectorScanIsThePlainOne)
{
    const TestFrame frame = Grainy(347, 130, 5);
    const AgArea area = AreaOf(frame);
    std::mt19937 random(6);
    for (int n = 0; n < 40; ++n) {
        uint16_t from[3], to[3];
        for (int c = 0; c < 3; ++c) {
            uint16_t a = uint16_t(random()), b = uint16_t(random());
            if (n % 4 == 0)
                a = 0, b = 65535;
            from[c] = std::min(a, b), to[c] = std::max(a, b);
        }
        uint64_t expected = 0;
        area.ForEachPixel([&](uint16_t r, uint16_t g, uint16_t b) {
            expected += r >= from[0] && r <= to[0] && g >= from[1] && g <= to[1] && b >= from[2] && b <= to[2];
        });
        EXPECT_EQ(AgCountInRanges(area, 0, area.lines(), from, to, false), expected);
        EXPECT_EQ(AgCountInRanges(area, 0, area.lines(), from, to, true), expected);
    }
}

// A frame whose seed lines hold a few very dark pixels each: the bounds they suggest have far
// fewer than k samples beyond them, and the statistics come from counting everything again.
TEST(WexlowPaths, SeedThatMissesIsCountedAgain)
{
    TestFrame frame(800, 500);
    std::mt19937 random(8);
    for (uint32_t y = 0; y < 500; ++y)
        for (uint32_t x = 0; x < 800; ++x)
            frame.Set(x, y, uint16_t(30000 + random() % 9000), uint16_t(20000 + random() % 9000),
                      uint16_t(10000 + random() % 9000));
    const IMAGE_INFO info = frame.Info(false);
    AgArea area;
    ASSERT_TRUE(AgMeasurableArea(frame.data(), info, area));
    // Twice a seed's share of k on its lines, far fewer than k over the frame.
    const uint32_t spread = AgSpreadLines(area.lines(), area.k);
    ASSERT_GT(spread, 0u);
    const uint32_t perLine = uint32_t(2 * area.k / area.lines()) + 1;
    ASSERT_LT(spread * perLine, area.k / 2);
    for (uint32_t j = 0; j < spread; ++j)
        for (uint32_t x = 0; x < perLine; ++x)
            frame.Set(area.left + 100 + 7 * x, area.top + AgSpreadLine(j, area.lines()), 100, 200, 300);

    std::vector<uint16_t> sorted[3];
    area.ForEachPixel([&](uint16_t r, uint16_t g, uint16_t b) {
        sorted[0].push_back(r), sorted[1].push_back(g), sorted[2].push_back(b);
    });
    for (auto& v : sorted)
        std::sort(v.begin(), v.end());
    for (unsigned threads : {1u, 4u}) {
        const testsupport::ThreadSetting setting(threads);
        MinMax m{};
        std::fill(m.dwBase, m.dwBase + 3, kAgNoBase);
        ASSERT_EQ(CalcMinMax(frame.data(), &info, &m), 0);
        for (int c = 0; c < 3; ++c) {
            const std::vector<uint16_t>& v = sorted[c];
            EXPECT_EQ(m.dwMin[c], v.front()) << c;
            EXPECT_EQ(m.dwLow[c], v[area.k - 1]) << c;
            EXPECT_EQ(m.dwHigh[c], v[v.size() - area.k]) << c;
            EXPECT_EQ(m.dwMax[c], v.back()) << c;
        }
    }
}

// The negative curve the plain way, level by level, with the library's logarithm and
// exponential.
uint16_t PlainNegative(uint32_t i, uint32_t minimum, uint32_t low, uint32_t high, double s, double K)
{
    const int64_t full = 64000, knee = 63232;
    const double unit = 65535.0 * s, D = 1.0 - low / unit, H = 1.0 - high / unit;
    const double q = H > 0.0 ? (std::log(H) - K) / std::log(D / H) : -1.0;
    if (i < minimum)
        return uint16_t(full);
    if (i < low)
        return uint16_t(knee + (full - knee) * (int64_t(i) - low) / (int64_t(minimum) - low));
    const double I = 1.0 - i / unit;
    if (!(I > 1e-7))
        return 0;
    const double e = std::log(D / I) * q;
    const double J = std::isnan(e) ? double(knee) : knee * std::exp(e);
    if (!(J >= 0.0))
        return 0;
    return uint16_t(J > knee ? knee : int64_t(J));
}

TEST(WexlowPaths, NegativeTablesAreThePlainArithmeticAtEveryLevel)
{
    LoadParam();
    const double density[3] = {6.7, 9.0, 9.8};
    std::mt19937 random(9);
    std::vector<RGBSET> table(kAgTableEntries);
    struct Case {
        uint32_t minimum, low, high;
        double scale;
    };
    std::vector<Case> cases = {
        {100, 101, 65535, 1.0},       // high at full scale: H = 0
        {5000, 5001, 5001, 1.0},      // low and high together: 0 x infinity at the low level
        {5000, 6000, 4000, 1.0},      // high below low: a rising curve
        {0, 70000, 80000, 1.0},       // low beyond full scale: D below 0
        {200, 300, 60000, 0.001},     // a tiny scale: nearly every level past full scale
        {8000, 9000, 50000, 2.55},    // a level scale of 255 %
        {7000, 7940, 53785, 100.0 / 80},
        {0, 1, 2, 1.0},
    };
    for (int n = 0; n < 40; ++n) {
        uint32_t a = random() % 65536, b = random() % 65536;
        if (a > b)
            std::swap(a, b);
        cases.push_back({a / 2, a, b, 0.3 + (random() % 3000) / 1000.0});
    }
    for (bool wide : {true, false}) {
        gbAgWideTables = wide;
        for (const Case& k : cases) {
            MinMax m{};
            PixelD s{};
            for (int c = 0; c < 3; ++c)
                m.dwMin[c] = k.minimum, m.dwLow[c] = k.low, m.dwHigh[c] = k.high, s.d[c] = k.scale;
            CalcGammaTableNeg(table.data(), &m, &s);
            for (int c = 0; c < 3; ++c)
                for (uint32_t i = 0; i < kAgTableEntries; ++i)
                    ASSERT_EQ(Channel(table[i], c), PlainNegative(i, k.minimum, k.low, k.high, k.scale, density[c]))
                        << wide << " channel " << c << " level " << i << " low " << k.low << " high " << k.high
                        << " scale " << k.scale;
        }
    }
    gbAgWideTables = true;
}

}  // namespace
