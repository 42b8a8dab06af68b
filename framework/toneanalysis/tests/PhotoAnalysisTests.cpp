// Photo analysis, both generations: forced and automatic exposure, the 128-level change limit,
// a flat image, the zero divisor of the enhanced highlight, the version-1.1 change limit, the
// gamma's limits and the line fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/toneanalysis/PhotoAnalysis.h"

using namespace stad;

namespace {

struct V10 {
    UInt16 code, highlight, shadow;
    double gamma;
};

// Effects 50/50, limit 2.8, clip factors 1 at scale f1.
V10 Run10(const std::vector<UInt32>& heap, UInt16 mode, float f1 = 0.0f, UInt16 p05 = 1,
          UInt16 p06 = 1, UInt16 e1 = 50, UInt16 e2 = 50)
{
    UInt32 n = 0;
    for (UInt32 v : heap)
        n += v;
    V10 r{};
    r.highlight = r.shadow = 0xBEEF;
    r.code = AnalyzeGammaPhoto_ver10(heap.data(), n, e1, e2, 280, mode, p05, p06, f1, &r.gamma,
                                     &r.highlight, &r.shadow);
    return r;
}

std::vector<UInt32> Band(int from, int to, UInt32 count)
{
    std::vector<UInt32> h(256, 0);
    for (int i = from; i <= to; ++i)
        h[i] = count;
    return h;
}

std::vector<UInt32> Photo256()
{
    // A skewed, photo-like spread with a long highlight tail.
    std::vector<UInt32> h(256);
    for (int i = 0; i < 256; ++i)
        h[i] = UInt32(1000.0 * std::exp(-std::pow((i - 90) / 45.0, 2)) + (i > 200 ? 30 : 0) + 1);
    return h;
}

} // namespace

TEST(TonePhotoAnalysis, ForcedFullRangeAndAsFound)
{
    V10 full = Run10(Photo256(), 7);
    EXPECT_EQ(full.code, 0x3090);
    EXPECT_EQ(full.shadow, 0);
    EXPECT_EQ(full.highlight, 255);
    // Mode 6 keeps the cut-offs as found: a band 40..200 with unit clip volumes.
    V10 found = Run10(Band(40, 200, 100), 6);
    EXPECT_EQ(found.code, 0x3080);
    EXPECT_EQ(found.shadow, 40);
    EXPECT_EQ(found.highlight, 200);
    // Cut-offs of 100 + 75 levels: the shadow side gives way, leaving exactly 127 levels.
    V10 narrow = Run10(Band(100, 180, 100), 6);
    EXPECT_EQ(narrow.code, 0x3088);
    EXPECT_EQ(narrow.shadow, 128 - 75);
    EXPECT_EQ(narrow.highlight, 180);
}

TEST(TonePhotoAnalysis, ChangeLimitLeaves127LevelsWhateverTheCode)
{
    for (UInt16 mode : {0, 1, 2, 3, 4, 5, 6}) {
        V10 r = Run10(Band(110, 170, 50), mode);
        EXPECT_EQ(r.code & 8, 8) << mode;
        EXPECT_EQ(r.highlight - r.shadow, 127) << mode;
    }
}

TEST(TonePhotoAnalysis, FlatImageWidensThenLimits)
{
    std::vector<UInt32> h(256, 0);
    h[128] = 5000;
    V10 r = Run10(h, 0);
    // 127..129 around the median 127; the shadow shortens, the change limit takes the rest.
    EXPECT_EQ(r.code, 0x3048);
    EXPECT_EQ(r.shadow, 2);
    EXPECT_EQ(r.highlight, 129);
}

TEST(TonePhotoAnalysis, HighlightOnTheMedianResetsTheRange)
{
    // Half the samples at 50 and a clip volume of half: the highlight lands on the median,
    // the enhanced highlight divides by zero, and under code 0x3020 the range resets.
    std::vector<UInt32> h(256, 0);
    h[20] = 10;
    h[50] = 90;
    h[200] = 100;
    V10 r = Run10(h, 2, 0.5f, 1, 0);
    EXPECT_EQ(r.code, 0x3020);
    EXPECT_EQ(r.shadow, 0);
    EXPECT_EQ(r.highlight, 255);
}

TEST(TonePhotoAnalysis, GammaStaysWithinItsLimits)
{
    std::vector<std::vector<UInt32>> heaps = {Photo256(), Band(0, 40, 10), Band(215, 255, 10),
                                             Band(0, 255, 1)};
    for (auto& h : heaps) {
        for (UInt16 e : {0, 50, 100, 300}) {
            V10 r = Run10(h, 0, 0.001f, 5, 5, e, e);
            ASSERT_FALSE(std::isnan(r.gamma));
            EXPECT_GE(r.gamma, 1 / 2.8 - 1e-12);
            EXPECT_LE(r.gamma, 2.8 + 1e-12);
            if (e == 0) {
                EXPECT_EQ(r.gamma, 1.0);   // no effect: the fit does not bend the curve
            }
        }
    }
    // A shadow-heavy image rises steeply at first: with full effect it gets a gamma below 1.
    EXPECT_LT(Run10(Band(0, 40, 10), 6, 0.0f, 1, 1, 100, 100).gamma, 1.0);
}

TEST(TonePhotoAnalysis, LinearMatching)
{
    double x[] = {0, 1, 2, 3}, y[] = {3, 5, 7, 9};
    double slope = 42, intercept = 42;
    EXPECT_EQ(LinearMatching(x, y, 0, &slope, &intercept), 0);
    EXPECT_EQ(slope, 42);
    EXPECT_EQ(LinearMatching(x, y, 4, &slope, &intercept), 1);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    EXPECT_DOUBLE_EQ(intercept, 3.0);
}

namespace {

struct V11 {
    UInt16 code, c, hMax, hMin, mMax, mMin, sMax, sMin, s;
    double gamma;
};

V11 Run11(const std::vector<UInt32>& heap, int p007, double d1 = 0.0001)
{
    UInt32 n = 0;
    for (UInt32 v : heap)
        n += v;
    V11 r{};
    // Clip factors in ten-thousandths: highlight/shadow 5, midtone 20, thresholds 1, 3, 10.
    r.code = AnalyzeGammaPhoto_ver11(heap.data(), n, d1, 50, 50, 280, p007, 5, 10, 20, 20, 10,
                                     5, 1, 3, 10, 10000, 1, 3, 10, 10000, 500, 1000, 1000, 500,
                                     &r.gamma, &r.c, &r.hMax, &r.hMin, &r.mMax, &r.mMin, &r.sMax,
                                     &r.sMin, &r.s);
    return r;
}

std::vector<UInt32> Photo65536()
{
    std::vector<UInt32> h(65536, 0);
    for (int i = 0; i < 65536; ++i)
        h[i] = UInt32(40.0 * std::exp(-std::pow((i - 24000) / 12000.0, 2)));
    return h;
}

} // namespace

TEST(TonePhotoAnalysis, Version11Levels)
{
    V11 r = Run11(Photo65536(), 40000);
    EXPECT_EQ(r.code, 0x3080);
    EXPECT_LE(r.sMin, r.mMin);
    EXPECT_LE(r.mMin, r.mMax);
    EXPECT_LE(r.mMax, r.hMax);
    EXPECT_LE(r.hMin, r.hMax);
    EXPECT_GE(r.sMax, r.sMin);
    // The width factor 1 puts catchlight above the highlight and solid below the shadow end.
    EXPECT_GT(r.c, r.hMax);
    EXPECT_LT(r.s, r.sMin);
    EXPECT_GE(r.gamma, 1 / 2.8);
    EXPECT_LE(r.gamma, 2.8);
}

TEST(TonePhotoAnalysis, Version11ZeroChangeLimitOpensTheRange)
{
    V11 r = Run11(Photo65536(), 0);
    EXPECT_EQ(r.code, 0x3088);
    EXPECT_EQ(r.hMax, 65535);
    EXPECT_EQ(r.sMin, 0);
    EXPECT_GE(r.gamma, 1 / 2.8);
    EXPECT_LE(r.gamma, 2.8);
    // A limit the cut-offs stay within moves nothing.
    EXPECT_EQ(Run11(Photo65536(), 65534).code, 0x3080);
}

TEST(TonePhotoAnalysis, Version11SingleLevelAndEmpty)
{
    std::vector<UInt32> h(65536, 0);
    h[30000] = 1000;
    for (int limit : {65535, 70000}) {
        V11 r = Run11(h, limit);
        EXPECT_FALSE(std::isnan(r.gamma));
    }
    std::vector<UInt32> empty(65536, 0);
    V11 e = Run11(empty, 20000);
    EXPECT_EQ(e.gamma, 1.0);
    std::vector<UInt32> empty256(256, 0);
    V10 e10 = Run10(empty256, 0);
    EXPECT_FALSE(std::isnan(e10.gamma));
}
