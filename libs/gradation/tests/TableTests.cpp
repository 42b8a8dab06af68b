/*
 * Checks the preview and scan level tables against closed formulas and fixed numbers. The tests
 * that start from a frame paint a synthetic one, have the tables computed, mostly through RunAg,
 * and check the status before trusting any entry. Negative tests also measure the same frame
 * themselves and predict the knee and end points from those statistics, so frame and film base
 * must be the same in both calls. A scan table holds the preview's curve with its levels
 * multiplied by the channel's gain.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestFrame.h"

namespace {

// The tables checked here top out at 64000, not 65535. The knee lies 768 below that, where a
// negative table's linear segment hands over to the density curve.
constexpr uint16_t kFull = 64000;
constexpr uint16_t kKnee = 63232;

// The ramps end at 10900, 10080 and 8400, so with arguments above those the single pixel at (45,
// 30) sets all three maxima. It sits mid-frame because the statistics leave out a border.
TestFrame PositiveFrame(uint16_t maxR, uint16_t maxG, uint16_t maxB)
{
    TestFrame frame(90, 60);
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 90; ++x)
            frame.Set(x, y, uint16_t(2000 + x * 100), uint16_t(3000 + y * 120),
                      uint16_t(1000 + (x + y) * 50));
    frame.Set(45, 30, maxR, maxG, maxB);
    return frame;
}

// Equal neighbours are allowed, since a table stays flat at the full level. ASSERT ends this
// helper at the first break instead of reporting thousands of levels; the calling test still goes
// on.
void ExpectNonDecreasing(const std::vector<RGBSET>& t)
{
    for (int c = 0; c < 3; ++c)
        for (uint32_t i = 1; i < kAgTableEntries; ++i)
            ASSERT_LE(Channel(t[i - 1], c), Channel(t[i], c)) << "channel " << c << " level " << i;
}

void ExpectNonIncreasing(const std::vector<RGBSET>& t)
{
    for (int c = 0; c < 3; ++c)
        for (uint32_t i = 1; i < kAgTableEntries; ++i)
            ASSERT_GE(Channel(t[i - 1], c), Channel(t[i], c)) << "channel " << c << " level " << i;
}

TEST(WexlowPositiveTables, CommonMaximumMapsToFullLevel)
{
    // The largest of the three maxima is common to all channels.
    const AgResult r = RunAg(PositiveFrame(50000, 42000, 30000), false, FreshAgData(), 0);
    ASSERT_EQ(r.status, 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Channel(r.preview[50000], c), kFull);
        // Truncates 63998.72 to 63998. The product 3,199,936,000 still fits in 32 unsigned bits,
        // though not in signed ones.
        EXPECT_EQ(Channel(r.preview[49999], c), 49999u * 64000 / 50000);
        EXPECT_EQ(Channel(r.preview[25000], c), 32000);
        EXPECT_EQ(Channel(r.preview[0], c), 0);
        EXPECT_EQ(Channel(r.preview[65535], c), kFull);
    }
    ExpectNonDecreasing(r.preview);
    ExpectNonDecreasing(r.scan);
}

TEST(WexlowPositiveTables, ScanTableMapsTheScannedMaximumToFullLevel)
{
    // Common gain 1.0, front end 60,000 / 50,000 = 1.2 -> code 110, 208 / 173.
    const AgResult r = RunAg(PositiveFrame(50000, 42000, 30000), false, FreshAgData(), 0);
    ASSERT_EQ(r.status, 0);
    const double factor = 208.0 / 173;
    // 50000 x 1.2023 truncates to 60115, the level the brightest sample has once scanned with this
    // gain. The front-end word holds the same factor in 4096ths, here 4924.
    const uint32_t scanned = static_cast<uint32_t>(50000 * factor);
    EXPECT_EQ(r.ag.words[kAgWordFrontEndR], static_cast<uint16_t>(factor * 4096));
    ASSERT_LT(scanned, 65536u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Channel(r.scan[scanned], c), kFull);
        EXPECT_LT(Channel(r.scan[scanned - 1], c), kFull);
    }
}

TEST(WexlowPositiveTables, DimFrameMapsTwentyThousandScaledToFullLevel)
{
    for (uint8_t scale : {100, 80, 125}) {
        const AgResult r = RunAg(PositiveFrame(15000, 12000, 9000), false, FreshAgData(), 0,
                                 scale);
        ASSERT_EQ(r.status, 0);
        // A scale of 100 gives level 20000, 80 gives 25000 and 125 gives 16000. The frame's own
        // maximum of 15000 would put full level lower, so this shows the floor of 20000 at work.
        const uint32_t level = 20000u * 100 / scale;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(Channel(r.preview[level], c), kFull) << int(scale);
            EXPECT_LT(Channel(r.preview[level - 1], c), kFull) << int(scale);
        }
    }
}

// A negative: dense orange mask with thinner image areas.
TestFrame NegativeFrame()
{
    TestFrame frame(120, 90);
    for (uint32_t y = 0; y < 90; ++y)
        for (uint32_t x = 0; x < 120; ++x)
            frame.Set(x, y, uint16_t(9000 + x * 200), uint16_t(5000 + y * 200),
                      uint16_t(3000 + (x + y) * 80));
    return frame;
}

// The base is an input and has to be in the record before CalcMinMax runs. EXPECT is used because
// a fatal ASSERT cannot return from a function that has a result.
MinMax NegativeStats(const TestFrame& frame, uint16_t r, uint16_t g, uint16_t b)
{
    MinMax stats{};
    stats.dwBase[0] = r, stats.dwBase[1] = g, stats.dwBase[2] = b;
    const IMAGE_INFO info = frame.Info(true);
    EXPECT_EQ(CalcMinMax(frame.data(), &info, &stats), 0);
    return stats;
}

TEST(WexlowNegativeTables, PreviewTableInvertsFromTheKneeAtTheLowLevel)
{
    const TestFrame frame = NegativeFrame();
    const uint16_t base[3] = {34000, 24000, 15000};
    const MinMax s = NegativeStats(frame, base[0], base[1], base[2]);
    const AgResult r = RunAg(frame, true, FreshAgData(), 1, 100, base[0], base[1], base[2]);
    ASSERT_EQ(r.status, 0);
    const double density[3] = {6.7, 9.0, 9.8};
    for (int c = 0; c < 3; ++c) {
        const uint32_t min = s.dwMin[c], low = s.dwLow[c], high = s.dwHigh[c];
        ASSERT_LT(min, low);
        ASSERT_LT(low, high);
        EXPECT_EQ(Channel(r.preview[0], c), kFull);
        EXPECT_EQ(Channel(r.preview[min - 1], c), kFull);
        EXPECT_EQ(Channel(r.preview[min], c), kFull);
        EXPECT_EQ(Channel(r.preview[low], c), kKnee) << c;
        // Blue has minimum 3800 and low level 4040, so the middle is 3920 and the table must hold
        // 63232 + 768 x 120 / 240 = 63616. The signed casts matter: both differences are negative
        // and would wrap in unsigned arithmetic.
        const uint32_t mid = (min + low) / 2;
        EXPECT_EQ(Channel(r.preview[mid], c),
                  kKnee + (64000 - kKnee) * (int64_t(mid) - low) / (int64_t(min) - low));
        // The high level lands at E x H x e^-K: a straight line in density.
        const double H = 1.0 - high / 65535.0;
        // For red the high level is 40016, so H is about 0.389 and the result 63232 x 0.389 x
        // e^-6.7, about 30.
        EXPECT_NEAR(Channel(r.preview[high], c), kKnee * H * std::exp(-density[c]), 1.0) << c;
        EXPECT_EQ(Channel(r.preview[65535], c), 0);
    }
    ExpectNonIncreasing(r.preview);
    ExpectNonIncreasing(r.scan);
}

TEST(WexlowNegativeTables, FilmBaseSetsTheGains)
{
    // With a plausible base the gains follow it; with none the measured maxima count.
    const TestFrame frame = NegativeFrame();
    const MinMax measured = NegativeStats(frame, 0, 0, 0);
    const AgResult withBase = RunAg(frame, true, FreshAgData(), 1, 100, 34000, 24000, 15000);
    const AgResult without = RunAg(frame, true, FreshAgData(), 1, 100, 0, 0, 0);
    ASSERT_EQ(withBase.status, 0);
    ASSERT_EQ(without.status, 0);
    const uint16_t base[3] = {34000, 24000, 15000};
    for (int c = 0; c < 3; ++c) {
        // Digital gains are rounded down to steps of 0.5 so that a channel is not driven past
        // 60000. Red: 60000 / 34000 = 1.76 becomes 1.5, stored as 6144. A base of 15000 gives
        // exactly 4.0, the cap that the measured maxima need spelled out below.
        const double fromBase = std::floor(60000.0 / base[c] * 2) / 2;
        const double fromMax = std::min(4.0, std::floor(60000.0 / measured.dwMax[c] * 2) / 2);
        EXPECT_EQ(withBase.ag.words[kAgWordDigitalR + c], uint16_t(fromBase * 4096)) << c;
        EXPECT_EQ(without.ag.words[kAgWordDigitalR + c], uint16_t(fromMax * 4096)) << c;
    }
}

TEST(WexlowNegativeTables, ScanTableHasItsKneeAtTheScannedLowLevel)
{
    const TestFrame frame = NegativeFrame();
    const uint16_t base[3] = {34000, 24000, 15000};
    const MinMax s = NegativeStats(frame, base[0], base[1], base[2]);
    const AgResult r = RunAg(frame, true, FreshAgData(), 1, 100, base[0], base[1], base[2]);
    ASSERT_EQ(r.status, 0);
    for (int c = 0; c < 3; ++c) {
        const double digital = r.ag.words[kAgWordDigitalR + c] / 4096.0;
        const double needed = 60000.0 / base[c];
        // The front end makes up what the half steps of the digital gain leave over. Red needs
        // 1.76 and has 1.5, so AFE_round is asked for about 1.18; green and blue are met exactly
        // and need 1.0.
        const double factor = digital * AFE_round(needed / digital);
        const uint32_t low = static_cast<uint32_t>(s.dwLow[c] * factor);
        ASSERT_LT(low, 65536u);
        EXPECT_EQ(Channel(r.scan[low], c), kKnee) << c;
        EXPECT_GE(Channel(r.scan[low - 1], c), kKnee) << c;
    }
}

TEST(WexlowNegativeTables, LevelScaleMovesTheKnee)
{
    const TestFrame frame = NegativeFrame();
    const MinMax s = NegativeStats(frame, 34000, 24000, 15000);
    const AgResult r = RunAg(frame, true, FreshAgData(), 1, 50, 34000, 24000, 15000);
    ASSERT_EQ(r.status, 0);
    // Half the scale doubles the levels: red's low level 10201 has its knee at 20402.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Channel(r.preview[s.dwLow[c] * 2], c), kKnee) << c;
}

TEST(WexlowNegativeTables, LinearSegmentOfOneLevelWhenTheMinimumIsTheLowLevel)
{
    TestFrame frame(60, 50);
    frame.Fill(20000, 12000, 7000);
    MinMax stats{};
    const IMAGE_INFO info = frame.Info(true);
    ASSERT_EQ(CalcMinMax(frame.data(), &info, &stats), 0);
    // In a flat frame the low level would equal the minimum, so the statistics raise it by one.
    // Without that the segment between them would have no width to divide by.
    ASSERT_EQ(stats.dwLow[0], 20001u);
    const AgResult r = RunAg(frame, true, FreshAgData(), 1);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.preview[20000].R, kFull);
    EXPECT_EQ(r.preview[20001].R, kKnee);
    ExpectNonIncreasing(r.preview);
}

TEST(WexlowTables, ExportedTablesTakeTheStatisticsTheyAreGiven)
{
    std::vector<RGBSET> t(kAgTableEntries);
    MinMax s{};
    for (int c = 0; c < 3; ++c)
        s.dwMin[c] = 1000, s.dwLow[c] = 2000, s.dwHigh[c] = 30000, s.dwMax[c] = 40000;
    s.dwMax[1] = 0;  // nothing but black below a maximum of 0
    // Called directly, each channel follows its own maximum: blue at 20000 of 40000 is half of
    // 64000. Green's maximum of 0 must not become a divisor, so level 0 stays 0 and level 1 is
    // already full.
    CalcGammaTablePos(t.data(), &s);
    EXPECT_EQ(t[40000].R, kFull);
    EXPECT_EQ(t[20000].B, 32000);
    EXPECT_EQ(t[0].G, 0);
    EXPECT_EQ(t[1].G, kFull);

    const PixelD unit{{1.0, 1.0, 1.0}};
    CalcGammaTableNeg(t.data(), &s, &unit);
    EXPECT_EQ(t[999].R, kFull);
    EXPECT_EQ(t[2000].G, kKnee);
    // Low and high levels that coincide: a step at the knee.
    s.dwHigh[2] = 2000;
    CalcGammaTableNeg(t.data(), &s, &unit);
    EXPECT_EQ(t[2000].B, kKnee);
    EXPECT_EQ(t[2001].B, 0);
    // A high level at full scale: the limit of the curve, linear in transmission.
    s.dwHigh[2] = 65535;
    CalcGammaTableNeg(t.data(), &s, &unit);
    EXPECT_EQ(t[2000].B, kKnee);
    // Level 33767 is halfway from 2000 to 65535, so about half the knee value is due, near 31616.
    EXPECT_NEAR(t[33767].B, kKnee * (1 - 33767 / 65535.0) / (1 - 2000 / 65535.0), 1.0);
    // Hostile scales give values, not faults.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        const PixelD scale{{bad, bad, bad}};
        CalcGammaTableNeg(t.data(), &s, &scale);
        for (uint32_t i = 0; i < kAgTableEntries; ++i)
            ASSERT_LE(t[i].R, kFull);
    }
    // Nothing is compared after these calls: coming back from each null argument is the whole
    // check.
    CalcGammaTableNeg(nullptr, &s, &unit);
    CalcGammaTableNeg(t.data(), nullptr, &unit);
    CalcGammaTableNeg(t.data(), &s, nullptr);
    CalcGammaTablePos(nullptr, &s);
    CalcGammaTablePos(t.data(), nullptr);
}

TEST(WexlowTables, EachTableIsExactlyTheInterleavedEntriesOfItsSize)
{
    EXPECT_EQ(kAgTableBytes, 393216u);
    // One entry past each table is never touched (sanitizers watch the exact-size tables of
    // the other tests).
    std::vector<RGBSET> scan(kAgTableEntries + 1, RGBSET{0xABCD, 0xABCD, 0xABCD});
    std::vector<RGBSET> preview = scan;
    const TestFrame frame = NegativeFrame();
    const IMAGE_INFO info = frame.Info(true);
    tagsAgData ag = FreshAgData();
    const uint8_t mode = 0;
    ASSERT_EQ(DoAgFunc(frame.data(), &info, &ag, scan.data(), preview.data(), nullptr, 0, &mode,
                       100, 34000, 24000, 15000),
              0);
    for (const auto* t : {&scan, &preview}) {
        EXPECT_EQ((*t)[kAgTableEntries].R, 0xABCD);
        EXPECT_EQ((*t)[kAgTableEntries].B, 0xABCD);
        // The last real entry must have lost its filler, which shows the table was written right
        // up to its end.
        EXPECT_NE((*t)[kAgTableEntries - 1].R, 0xABCD);
    }
    // R, G and B of one level sit side by side: the channels differ by their density constant.
    EXPECT_NE(preview[40000].R, preview[40000].B);
}

}  // namespace

namespace {

// Expected values from a separate model of the negative path written from the same rules
// (order statistics by a full sort, dark share 0.199, median ratio 0.358, stretch F 1.3765).
TEST(WexlowNegativeTables, AgreesWithAnIndependentModel)
{
    const TestFrame frame = NegativeFrame();
    const MinMax s = NegativeStats(frame, 34000, 24000, 15000);
    // The low level is the tenth smallest inner sample (0.1 % of 10800 pixels). Red's first ten
    // are all 10200, so it becomes 10201; blue's values 3800, 3880, 3960 and 4040 occur 1, 2, 3
    // and 4 times, so the tenth is 4040. The maximum column is the film base that was passed in.
    const uint32_t expected[3][4] = {
        {10200, 10201, 40016, 34000}, {5800, 5801, 29310, 24000}, {3800, 4040, 18600, 15000}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s.dwMin[c], expected[c][0]) << c;
        EXPECT_EQ(s.dwLow[c], expected[c][1]) << c;
        EXPECT_EQ(s.dwHigh[c], expected[c][2]) << c;
        EXPECT_EQ(s.dwMax[c], expected[c][3]) << c;
    }

    const AgResult r = RunAg(frame, true, FreshAgData(), 1, 100, 34000, 24000, 15000);
    ASSERT_EQ(r.status, 0);
    const uint16_t digital[3] = {6144, 10240, 16384}, frontEnd[3] = {4840, 4096, 4096};
    const uint32_t probe[7] = {0, 12000, 20000, 30000, 40000, 50000, 60000};
    const int preview[3][7] = {{64000, 45622, 9226, 797, 30, 0, 0},
                               {64000, 7731, 346, 2, 0, 0, 0},
                               {64000, 349, 0, 0, 0, 0, 0}};
    // Green's gain of 2.5 ties the two tables together: scan level 30000 equals preview level
    // 12000 (7731), and 50000 equals 20000 (346). At 12000 every scan channel is still below its
    // scaled minimum, hence full.
    const int scan[3][7] = {{64000, 64000, 52034, 17596, 5204, 1296, 257},
                            {64000, 64000, 30795, 7731, 1743, 346, 59},
                            {64000, 64000, 35046, 7205, 1381, 245, 40}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(r.ag.words[kAgWordDigitalR + c], digital[c]) << c;
        EXPECT_EQ(r.ag.words[kAgWordFrontEndR + c], frontEnd[c]) << c;
        for (int p = 0; p < 7; ++p) {
            EXPECT_NEAR(Channel(r.preview[probe[p]], c), preview[c][p], 1) << c << " " << probe[p];
            EXPECT_NEAR(Channel(r.scan[probe[p]], c), scan[c][p], 1) << c << " " << probe[p];
        }
    }
}

}  // namespace
