// The working histograms at each switch level: copies and channel sums, the identity base
// curve's interpolation, unreachable low bins, plateaus, per-channel curves and a base curve
// that falls back (the exact search).
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "framework/toneanalysis/HeapUpdate.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/tests/HeapBuffers.h"

using namespace stad;

namespace {

struct ToneHeapUpdate : testing::Test {
    ToneHeapUpdate() : curves(3, std::vector<UInt16>(65536))
    {
        UInt32* narrow[] = {HeapDensityR, HeapDensityG, HeapDensityB, HeapDensityM};
        UInt32* wide[] = {HeapDensityR2, HeapDensityG2, HeapDensityB2, HeapDensityM2};
        for (int c = 0; c < 4; ++c) {
            for (UInt32 i = 0; i < 256; ++i)
                narrow[c][i] = (i * 7919u + c * 104729u) % 1000u + 1u;
            for (UInt32 i = 0; i < 65536; ++i)
                wide[c][i] = (i * 2654435761u + c * 40503u) % 97u;
        }
        for (auto& curve : curves)
            for (int j = 0; j < 65536; ++j)
                curve[j] = UInt16(j);
        pBaseGammaR = pBaseGammaM = curves[0].data();
        pBaseGammaG = curves[1].data();
        pBaseGammaB = curves[2].data();
    }
    ~ToneHeapUpdate() override { pBaseGammaR = pBaseGammaG = pBaseGammaB = pBaseGammaM = nullptr; }

    stadtest::HeapBuffers buffers;
    std::vector<std::vector<UInt16>> curves;
};

UInt32 Sum(const UInt32* h, size_t n) { return std::accumulate(h, h + n, 0u); }

} // namespace

TEST_F(ToneHeapUpdate, OtherLevelsCopyOrSum)
{
    for (UInt8 level : {UInt8(0x22), UInt8(0x33), UInt8(0x00)}) {
        UpdateHeapDensity_With2ndBase_MONO(level);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(HeapDensityW[i], HeapDensityM[i]);
        for (int i = 0; i < 65536; ++i)
            ASSERT_EQ(HeapDensityW2[i], HeapDensityM2[i]);
        EXPECT_EQ(SampleOfDensityW, Sum(HeapDensityM, 256));
        EXPECT_EQ(SampleOfDensityW2, Sum(HeapDensityM2, 65536));
        UpdateHeapDensity_With2ndBase_RGB(level);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(HeapDensityW[i], HeapDensityR[i] + HeapDensityG[i] + HeapDensityB[i]);
        for (int i = 0; i < 65536; ++i)
            ASSERT_EQ(HeapDensityW2[i], HeapDensityR2[i] + HeapDensityG2[i] + HeapDensityB2[i]);
        EXPECT_EQ(SampleOfDensityW,
                  Sum(HeapDensityR, 256) + Sum(HeapDensityG, 256) + Sum(HeapDensityB, 256));
    }
}

TEST_F(ToneHeapUpdate, IdentityBaseInterpolates)
{
    UpdateHeapDensity_With2ndBase_MONO(0x11);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(HeapDensityW[i], (HeapDensityM[i] + HeapDensityM[i + 1]) / 2) << i;
    EXPECT_EQ(HeapDensityW[255], HeapDensityM[255]);
    for (int i = 0; i < 65535; ++i)
        ASSERT_EQ(HeapDensityW2[i],
                  UInt32(HeapDensityM2[i] * (1.0 - ((i + 0.499) - i)) +
                         HeapDensityM2[i + 1] * ((i + 0.499) - i)))
            << i;
    EXPECT_EQ(HeapDensityW2[65535], HeapDensityM2[65535]);
    EXPECT_EQ(SampleOfDensityW, Sum(HeapDensityW, 256));
    EXPECT_EQ(SampleOfDensityW2, Sum(HeapDensityW2, 65536));
}

TEST_F(ToneHeapUpdate, BinsBelowTheCurveStartAreEmpty)
{
    // Curve starts at 0x4000 and climbs with slope 3/4 to 0xFFFF.
    for (int j = 0; j < 65536; ++j)
        curves[0][j] = UInt16(0x4000 + (j * 3) / 4);
    UpdateHeapDensity_With2ndBase_MONO(0x11);
    for (int i = 0; i < 0x4000; ++i)
        ASSERT_EQ(HeapDensityW2[i], 0u) << i;
    for (int i = 0; i * 257 < 0x4000; ++i)
        ASSERT_EQ(HeapDensityW[i], 0u) << i;
    // 0x4000 is met at inputs 0 and 1: their middle 0.5, read at 0.999.
    double r = 0.5 + 0.499;
    EXPECT_EQ(HeapDensityW2[0x4000], UInt32(HeapDensityM2[0] * (1 - r) + HeapDensityM2[1] * r));
    // Every bin the curve reaches is filled from the measured count at its inverse.
    EXPECT_EQ(HeapDensityW[255], HeapDensityM[255]);
}

TEST_F(ToneHeapUpdate, PlateausTakeTheirMiddleAndGapsInterpolate)
{
    // 0..2047 map to 0; then 2j - 4096 (even values only, odd targets interpolate).
    for (int j = 0; j < 65536; ++j)
        curves[0][j] = UInt16(j < 2048 ? 0 : std::min(65535, 2 * j - 4096));
    UpdateHeapDensity_With2ndBase_MONO(0x11);
    // Target 0: the plateau 0..2048 (j = 2048 gives 0 too), middle 1024.
    double p = 1024 + 0.499;
    EXPECT_EQ(HeapDensityW2[0],
              UInt32(HeapDensityM2[1024] * (1 - (p - 1024)) + HeapDensityM2[1025] * (p - 1024)));
    // Target 1001 lies between 1000 (j 2548) and 1002 (j 2549): f = 2548.5.
    p = 2548.5 + 0.499;
    EXPECT_EQ(HeapDensityW2[1001],
              UInt32(HeapDensityM2[2548] * (1 - (p - 2548)) + HeapDensityM2[2549] * (p - 2548)));
}

TEST_F(ToneHeapUpdate, ChannelsGoThroughTheirOwnCurves)
{
    for (int j = 0; j < 65536; ++j) {
        curves[1][j] = UInt16(j / 2);            // G: everything lands in the lower half
        curves[2][j] = UInt16(j < 32768 ? 0 : 65535);   // B: two plateaus
    }
    UpdateHeapDensity_With2ndBase_RGB(0x11);
    // Each channel alone through the MONO path gives its share of the sum.
    const UInt32* saved = HeapDensityM;
    UInt16* savedCurve = pBaseGammaM;
    std::vector<UInt32> sumW(HeapDensityW, HeapDensityW + 256);
    std::vector<UInt32> sumW2(HeapDensityW2, HeapDensityW2 + 65536);
    std::vector<UInt32> alone(256, 0), alone2(65536, 0);
    UInt32* heaps[] = {HeapDensityR, HeapDensityG, HeapDensityB};
    UInt32* heaps2[] = {HeapDensityR2, HeapDensityG2, HeapDensityB2};
    UInt32* m2 = HeapDensityM2;
    for (int c = 0; c < 3; ++c) {
        HeapDensityM = heaps[c];
        HeapDensityM2 = heaps2[c];
        pBaseGammaM = curves[c].data();
        UpdateHeapDensity_With2ndBase_MONO(0x11);
        for (int i = 0; i < 256; ++i)
            alone[i] += HeapDensityW[i];
        for (int i = 0; i < 65536; ++i)
            alone2[i] += HeapDensityW2[i];
        if (c == 1) {
            // G halves: bin 100 (25700) comes from input 51400.5, between bins 200 and 201;
            // nothing reaches above 32767.
            EXPECT_EQ(HeapDensityW[100], UInt32(heaps[1][200] * 0.5 + heaps[1][201] * 0.5));
            EXPECT_EQ(HeapDensityW2[40000], 0u);
        }
    }
    HeapDensityM = const_cast<UInt32*>(saved);
    HeapDensityM2 = m2;
    pBaseGammaM = savedCurve;
    EXPECT_EQ(sumW, alone);
    EXPECT_EQ(sumW2, alone2);
}

TEST_F(ToneHeapUpdate, FallingCurveUsesTheExactSearch)
{
    // Reaches 65535 at j = 1024 and falls to 0 at the very end; the search stops at the first
    // position above a target, so only the top target sees the fall.
    std::vector<UInt16> rising(65536);
    for (int j = 0; j < 65536; ++j)
        rising[j] = curves[0][j] = UInt16(std::min(65535, 64 * j));
    curves[0][65535] = 0;
    UpdateHeapDensity_With2ndBase_MONO(0x11);
    std::vector<UInt32> falling(HeapDensityW2, HeapDensityW2 + 65536);
    std::vector<UInt32> fallingNarrow(HeapDensityW, HeapDensityW + 256);
    pBaseGammaM = rising.data();
    UpdateHeapDensity_With2ndBase_MONO(0x11);
    for (int i = 0; i < 65535; ++i)
        ASSERT_EQ(falling[i], HeapDensityW2[i]) << i;
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(fallingNarrow[i], HeapDensityW[i]) << i;
    // Top target: equal from 1024 to 65534 when falling (middle 33279), to 65535 when rising.
    double p = 33279 + 0.499;
    EXPECT_EQ(falling[65535],
              UInt32(HeapDensityM2[33279] * (1 - (p - 33279)) + HeapDensityM2[33280] * (p - 33279)));
    p = 33279.5 + 0.499;
    EXPECT_EQ(HeapDensityW2[65535],
              UInt32(HeapDensityM2[33279] * (1 - (p - 33279)) + HeapDensityM2[33280] * (p - 33279)));
}
