// Photo and illustration tables: the common output range over the channels' base curves, the
// 16-bit input points, one table only, the illustration's fixed exposure mode and switch
// levels without the base curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/toneanalysis/PhotoAnalysis.h"
#include "framework/toneanalysis/PhotoTables.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/ToneCurves.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"

using namespace stad;

namespace {

// Supplies both histograms, three base curves and the global parameters. The tests repeat the
// analysis directly with these parameters, build the expected tables from its result, and compare
// them entry by entry with what the table functions write.
struct PhotoTables : testing::Test {
    PhotoTables() : heap(256), wide(65536), bases(3, std::vector<UInt16>(65536))
    {
        // The added 2 keeps every bin filled; the peak at bin 100 is 502.
        for (int i = 0; i < 256; ++i)
            heap[i] = UInt32(500.0 * std::exp(-std::pow((i - 100) / 50.0, 2)) + 2);
        // There is no floor here, so truncation empties both ends: counts drop below 1 about 23975
        // levels away from the peak at 26000.
        for (int i = 0; i < 65536; ++i)
            wide[i] = UInt32(30.0 * std::exp(-std::pow((i - 26000) / 13000.0, 2)));
        // Exponents 0.8, 1.0 and 1.2 and tops 65000, 65200 and 65400 make the curves differ, so a
        // channel that used another's base would fail the comparison.
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 65536; ++j)
                bases[c][j] = UInt16(std::pow(j / 65535.0, 0.8 + 0.2 * c) * (65000 + 200 * c));
        pBaseGammaR = bases[0].data();
        pBaseGammaG = bases[1].data();
        pBaseGammaB = bases[2].data();
        IPPforSTAD.fPhotoParameterF1 = 0.001f;
        IPPforSTAD.fPhotoParameterD1 = 0.0001;
        // Entry 2 is the exposure mode, entries 3 and 4 the effects and 5 and 6 the clip factors,
        // matching the arguments 0, 40, 60, 5, 5 in the direct analysis calls.
        UInt32 ver10[15] = {0, 0, 0, 40, 60, 5, 5, 0, 0, 0, 0, 30, 70, 6, 6};
        std::copy(ver10, ver10 + 15, IPPforSTAD.Ver10Parameter);
        UInt32 ver11[28] = {5, 10, 20, 20, 10, 5, 1, 3, 10, 10000, 1, 3, 10, 10000,
                            40000, 50, 50, 0, 400, 0, 0, 300, 0, 0, 500, 500, 1000, 1000};
        std::copy(ver11, ver11 + 28, IPPforSTAD.PhotoVer11Parameter);
        std::copy(ver11, ver11 + 28, IPPforSTAD.IllustrationVer11Parameter);
    }
    UInt32 Samples(const std::vector<UInt32>& h) const
    {
        UInt32 n = 0;
        for (UInt32 v : h)
            n += v;
        return n;
    }
    // Three tables back to back, prefilled with 0xABAB so that entries nobody wrote can be
    // recognised.
    std::vector<UInt16> Tables() const { return std::vector<UInt16>(3 * 65536, 0xABAB); }

    stadtest::WideTableScope scope;
    std::vector<UInt32> heap, wide;
    std::vector<std::vector<UInt16>> bases;
};

TEST_F(PhotoTables, Version10SharesOneOutputRangeOverTheBases)
{
    double gamma;
    UInt16 h, s;
    AnalyzeGammaPhoto_ver10(heap.data(), Samples(heap), 40, 60, 280, 0, 5, 5, 0.001f, &gamma, &h,
                            &s);
    // Turns 8-bit cut-offs into 16-bit curve inputs, widened by 127 and clamped: a shadow of 10
    // reads at 2433, a shadow of 0 at 0 rather than -127.
    int hi = std::min(h * 256 + 127, 65535), lo = std::max(s * 256 - 127, 0);
    int setMax = 0, setMin = 65535;
    for (auto& b : bases) {
        // The range runs from the lowest shadow output to the highest highlight output of the
        // three curves. Each channel then bends its own base inside this common range, with the
        // same gamma.
        setMax = std::max<int>(setMax, b[hi]);
        setMin = std::min<int>(setMin, b[lo]);
    }
    for (UInt8 level : {UInt8(0x11), UInt8(0x22)}) {
        std::vector<UInt16> t = Tables();
        AdaptiveGammaPhoto_ver10(heap.data(), Samples(heap), level, nullptr, nullptr, &t[0],
                                 &t[65536], &t[131072]);
        for (int c = 0; c < 3; ++c) {
            std::vector<UInt16> want(65536);
            AdaptiveGammaPhotoCalulateType2(gamma, setMax, setMin, setMax - setMin + 1,
                                            bases[c].data(), want.data());
            ASSERT_TRUE(std::equal(want.begin(), want.end(), t.begin() + c * 65536)) << c;
        }
    }
}

TEST_F(PhotoTables, HighlightAndShadowInputPoints)
{
    // Everything at the ends: shadow 0 and highlight 255 read the bases at 0 and 65407.
    std::vector<UInt32> ends(256, 0);
    ends[0] = 1000;
    ends[255] = 1000;
    IPPforSTAD.Ver10Parameter[2] = 7;   // full range
    // With one table only the red base sets the output range. Blue's base is higher at 65407, so
    // including it would change the expected maximum.
    GenerateNumberOfGammaTable = 1;
    std::vector<UInt16> t = Tables();
    AdaptiveGammaPhoto_ver10(ends.data(), 2000, 0x11, nullptr, nullptr, &t[0], &t[65536],
                             &t[131072]);
    double gamma;
    UInt16 h, s;
    AnalyzeGammaPhoto_ver10(ends.data(), 2000, 40, 60, 280, 7, 5, 5, 0.001f, &gamma, &h, &s);
    ASSERT_EQ(h, 255);
    ASSERT_EQ(s, 0);
    std::vector<UInt16> want(65536);
    // The highlight input is 255 * 256 + 127 = 65407, and the shadow input is clamped to 0.
    AdaptiveGammaPhotoCalulateType2(gamma, bases[0][65407], bases[0][0], 0, bases[0].data(),
                                    want.data());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), t.begin()));
    // One table: green and blue stay untouched.
    EXPECT_EQ(t[65536], 0xABAB);
    EXPECT_EQ(t[3 * 65536 - 1], 0xABAB);
}

TEST_F(PhotoTables, IllustrationVersion10AlwaysMode1)
{
    for (UInt32 mode : {0u, 6u, 7u}) {
        IPPforSTAD.Ver10Parameter[2] = mode;
        std::vector<UInt16> t = Tables();
        UInt16 code = AdaptiveGammaIllustration_ver10(heap.data(), Samples(heap), 0x33, nullptr,
                                                      nullptr, &t[0], &t[65536], &t[131072]);
        // The mask drops bit 3, which the change limit may set depending on the histogram. The
        // remaining code stays 0x3010 for each requested mode, where photo analysis gives 0x3080
        // for mode 6 and 0x3090 for mode 7.
        EXPECT_EQ(code & 0xFFF7, 0x3010) << mode;
    }
}

TEST_F(PhotoTables, OtherSwitchLevelsLeaveTheBaseOut)
{
    double gamma;
    UInt16 h, s;
    AnalyzeGammaPhoto_ver10(heap.data(), Samples(heap), 40, 60, 280, 0, 5, 5, 0.001f, &gamma, &h,
                            &s);
    std::vector<UInt16> want(65536);
    // This form takes only the gamma and the two cut-offs, so one expected table serves all three
    // channels. Level 0x12 shows that a mix of the two base levels does not count as either.
    AdaptiveGammaPhotoCalulateType1(gamma, h, s, want.data());
    for (UInt8 level : {UInt8(0x33), UInt8(0x00), UInt8(0x12)}) {
        std::vector<UInt16> t = Tables();
        AdaptiveGammaPhoto_ver10(heap.data(), Samples(heap), level, nullptr, nullptr, &t[0],
                                 &t[65536], &t[131072]);
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(std::equal(want.begin(), want.end(), t.begin() + c * 65536)) << c;
    }
}

TEST_F(PhotoTables, Version11ThroughTheShoulderAndToeForms)
{
    const UInt32* p = IPPforSTAD.PhotoVer11Parameter;
    auto e = [&](int i) { return int(p[i]); };
    double gamma;
    ToneTailPoints r;
    // The last four width arguments are not in table order: entries 24, 26, 27 and 25 pass 500,
    // 1000, 1000, 500. Entry 14 is the change limit, and entries 15 and 16 are the effects.
    AnalyzeGammaPhoto_ver11(wide.data(), Samples(wide), 0.0001, e(15), e(16), 280, e(14), e(0),
                            e(1), e(2), e(3), e(4), e(5), e(6), e(7), e(8), e(9), e(10), e(11),
                            e(12), e(13), e(24), e(26), e(27), e(25), &gamma, &r.catchlight,
                            &r.highlightMax, &r.highlightMin, &r.midtoneMax, &r.midtoneMin,
                            &r.shadowMax, &r.shadowMin, &r.solid);
    ToneTailStrength st{0.0001, e(18), e(19), e(20), e(21), e(22), e(23)};
    std::vector<UInt16> t = Tables();
    AdaptiveGammaPhoto_ver11(wide.data(), Samples(wide), 0x22, nullptr, nullptr, &t[0],
                             &t[65536], &t[131072]);
    for (int c = 0; c < 3; ++c) {
        std::vector<UInt16> want(65536);
        AdaptiveGammaPhotoCalulateType4(gamma, r, st, bases[c].data(), want.data());
        ASSERT_TRUE(std::equal(want.begin(), want.end(), t.begin() + c * 65536)) << c;
    }
    std::vector<UInt16> plain(65536);
    AdaptiveGammaPhotoCalulateType3(gamma, r, st, plain.data());
    // The illustration parameters equal the photo ones, so gamma, points and strengths from above
    // still apply. The buffer holds the photo tables until this call overwrites them; level 0x33
    // leaves out the bases.
    AdaptiveGammaIllustration_ver11(wide.data(), Samples(wide), 0x33, nullptr, nullptr, &t[0],
                                    &t[65536], &t[131072]);
    for (int c = 0; c < 3; ++c)
        ASSERT_TRUE(std::equal(plain.begin(), plain.end(), t.begin() + c * 65536)) << c;
}

}  // namespace
