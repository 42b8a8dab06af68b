// Text analysis and table, through tables of both versions and the colour-managed table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/TextThroughTables.h"
#include "framework/toneanalysis/ToneCurves.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"

using namespace stad;

namespace {

// Fixture for the tests below. They run on shared globals, so its constructor points those at
// buffers it owns and fills the parameter tables, which single tests then change before a call.
struct TextThrough : testing::Test {
    TextThrough() : logHeap(256), bases(3, std::vector<UInt16>(65536))
    {
        LogHeap = logHeap.data();
        IPPforSTAD.fTextParameterF1 = 0.001f;
        IPPforSTAD.fPhotoParameterD1 = 0.0001;
        IPPforSTAD.Ver10Parameter[7] = 60;    // effect
        IPPforSTAD.Ver10Parameter[8] = 100;   // second exponent 1
        IPPforSTAD.Ver10Parameter[9] = 5;
        IPPforSTAD.Ver10Parameter[10] = 5;
        UInt32 p[22] = {5, 10, 10, 5, 1, 3, 10, 10000, 1, 3, 10, 10000, 40000, 0,
                        400, 0, 0, 300, 0, 0, 500, 500};
        // Both version 1.1 parameter sets get the same 22 values; the last test relies on this
        // when it expects equal through and colour-managed tables.
        std::copy(p, p + 22, IPPforSTAD.ThroughVer11Parameter);
        std::copy(p, p + 22, IPPforSTAD.CMMVer11Parameter);
        // The same curve for all three channels, from 2000 to 60981. It never falls, but a step of
        // 0.9 truncates to repeated values: entries 0 and 1 are both 2000.
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 65536; ++j)
                bases[c][j] = UInt16(2000 + j * 0.9);
        pBaseGammaR = bases[0].data();
        pBaseGammaG = bases[1].data();
        pBaseGammaB = bases[2].data();
    }
    // The vector behind LogHeap dies after this body, so the global is cleared first.
    ~TextThrough() override { LogHeap = nullptr; }
    // Must stay the first member: it clears IPPforSTAD before the constructor body fills it, and
    // as the last one destroyed it restores the globals after the buffers are gone.
    stadtest::WideTableScope scope;
    std::vector<double> logHeap;
    std::vector<std::vector<UInt16>> bases;
};

struct Text {
    UInt16 code, hi, mid, lo;
    double gamma;
};

// Passes the sum of the bins as the sample count. The result also depends on IPPforSTAD, so set
// the effect before calling.
Text Analyze(const std::vector<UInt32>& heap)
{
    UInt32 n = 0;
    for (UInt32 v : heap)
        n += v;
    Text t{};
    t.code = AnalyzeGammaText(heap.data(), n, &t.gamma, &t.hi, &t.mid, &t.lo);
    return t;
}

// Paper and ink: a bright peak and a dark one.
std::vector<UInt32> Page(int paper, int ink)
{
    std::vector<UInt32> h(256, 0);
    // Truncation empties the bins away from the peaks: paper 230 and ink 30 leave bins 60 to 206
    // at zero.
    for (int i = 0; i < 256; ++i)
        h[i] = UInt32(4000.0 * std::exp(-std::pow((i - paper) / 8.0, 2)) +
                      400.0 * std::exp(-std::pow((i - ink) / 12.0, 2)));
    return h;
}

} // namespace

TEST_F(TextThrough, AllSamplesInBin128)
{
    std::vector<UInt32> h(256, 0);
    h[128] = 5000;
    Text t = Analyze(h);
    // One filled bin has no spread, yet the range comes out 127 wide (129 - 2). Code 0x1008 goes
    // with that width, and the gamma sits at its upper limit of 2.8.
    EXPECT_EQ(t.lo, 2);
    EXPECT_EQ(t.hi, 129);
    EXPECT_EQ(t.mid, 127);
    EXPECT_EQ(t.code, 0x1008);
    EXPECT_DOUBLE_EQ(t.gamma, 2.8);
    IPPforSTAD.Ver10Parameter[7] = 0;
    EXPECT_EQ(Analyze(h).gamma, 1.0);
}

TEST_F(TextThrough, TextGammaAndClipLimit)
{
    for (auto [paper, ink] : {std::pair{230, 30}, std::pair{200, 120}, std::pair{250, 10},
                              std::pair{90, 20}, std::pair{240, 200}}) {
        for (UInt32 effect : {0u, 50u, 100u, 400u}) {
            IPPforSTAD.Ver10Parameter[7] = effect;
            Text t = Analyze(Page(paper, ink));
            SCOPED_TRACE(testing::Message() << paper << "/" << ink << " effect " << effect);
            EXPECT_GE(t.gamma, 1 / 2.8);
            EXPECT_LE(t.gamma, 2.8);
            EXPECT_LE(t.lo, t.hi);
            EXPECT_GE(t.hi - t.lo, 127);
            if (t.code == 0x1008) {
                // Bit 0x0008 may appear only when the range is exactly 127, the narrowest allowed.
                EXPECT_EQ(t.hi - t.lo, 127);
            } else {
                EXPECT_EQ(t.code, 0x1000);
            }
        }
    }
    // Counts of one give a log of 0 everywhere: no midpoint, no zone mass, still a table.
    std::vector<UInt32> ones(256, 1);
    // The effect is still 400 from the loop, so a gamma of 1 here comes from the histogram and not
    // from a zero effect.
    Text t = Analyze(ones);
    EXPECT_EQ(t.gamma, 1.0);
    EXPECT_LE(t.lo, t.mid);
    EXPECT_LE(t.mid, t.hi);
}

TEST_F(TextThrough, SecondExponent)
{
    // Bin 128 with no effect: g = 1, shadow 2, middle 127, highlight 129 (as 16-bit levels).
    std::vector<UInt32> h(256, 0);
    h[128] = 5000;
    IPPforSTAD.Ver10Parameter[7] = 0;
    const double s = 2 << 8, m = 127 << 8, hi = 129 << 8, R = 65535;
    // 65535 x 32000 / 32512, truncated to 64502: the height of the straight part at the middle
    // level.
    const double H1 = std::trunc(R * (m - s) / (hi - s));
    // The exponent falls as the entry rises, with 100 neutral, but not along one line: 50 to 100
    // takes off 0.5, and so does 100 to 200.
    for (auto [entry, g2] : {std::pair{100u, 1.0}, std::pair{50u, 1.5}, std::pair{200u, 0.5}}) {
        IPPforSTAD.Ver10Parameter[8] = entry;
        std::vector<UInt16> t(65536);
        EXPECT_EQ(AdaptiveGammaText(h.data(), 5000, nullptr, nullptr, t.data()), 0x1008);
        // All three levels lie between shadow (512) and middle (32512), the stretch this formula
        // describes.
        for (int L : {1000, 9000, 20000}) {
            double w = (L - s) / (m - s) * H1;
            double want = R * w * std::pow((L - s) / (hi - s), g2) / (L - s);
            // The limit matters: with exponent 1, level 20000 works out at about 79180 and is held
            // at 65535.
            EXPECT_EQ(t[L], std::min(65535, int(want))) << entry << " at " << L;
        }
        EXPECT_EQ(t[s], 0);
        EXPECT_EQ(t[hi], 65535);
    }
}

TEST_F(TextThrough, TextTablesRiseWithTheAuthoredExponent)
{
    for (UInt32 entry : {60u, 100u})
        for (auto [paper, ink] : {std::pair{230, 30}, std::pair{200, 120}, std::pair{250, 10}}) {
            IPPforSTAD.Ver10Parameter[8] = entry;
            std::vector<UInt32> h = Page(paper, ink);
            UInt32 n = 0;
            for (UInt32 v : h)
                n += v;
            std::vector<UInt16> t(65536);
            AdaptiveGammaText(h.data(), n, nullptr, nullptr, t.data());
            // Flat runs pass; only a fall between neighbours fails. The effect stays at the
            // fixture's 60.
            for (int i = 1; i < 65536; ++i)
                ASSERT_GE(t[i], t[i - 1]) << entry << " " << paper << "/" << ink << " at " << i;
        }
}

TEST_F(TextThrough, Through10)
{
    std::vector<UInt32> h(256, 7);
    std::vector<UInt16> line(65536);
    // Reference table: level 0x33 must give exactly this in each channel, whatever the base curves
    // hold.
    AdaptiveGammaThruCalulateType1(255, 0, line.data());
    std::vector<UInt16> t(3 * 65536, 0xABAB);
    EXPECT_EQ(AdaptiveGammaThru_ver10(h.data(), 1792, 0x33, nullptr, nullptr, &t[0], &t[65536],
                                      &t[131072]),
              0x0080);
    for (int c = 0; c < 3; ++c)
        ASSERT_TRUE(std::equal(line.begin(), line.end(), t.begin() + c * 65536));
    for (UInt8 level : {UInt8(0x11), UInt8(0x22)}) {
        // No histogram and a count of 0: these levels must build their tables from the base curves
        // alone.
        AdaptiveGammaThru_ver10(nullptr, 0, level, nullptr, nullptr, &t[0], &t[65536],
                                &t[131072]);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 65536; ++i) {
                // Compared by base value, not by index, because the curve repeats values. Entries
                // at or below 2000 must give 0, those from 60866 (index 65407) up 65535; nothing
                // between is checked.
                int v = bases[c][i];
                if (v <= bases[c][0]) {
                    ASSERT_EQ(t[c * 65536 + i], 0);
                }
                if (v >= bases[c][65407]) {
                    ASSERT_EQ(t[c * 65536 + i], 65535);
                }
            }
    }
}

TEST_F(TextThrough, OneTableOnly)
{
    // All three output pointers stay valid, so only this count tells the functions to leave the
    // second and third tables alone.
    GenerateNumberOfGammaTable = 1;
    std::vector<UInt32> wide(65536, 0);
    for (int i = 1000; i < 60000; ++i)
        wide[i] = 3;
    using Fn = UInt16 (*)(const UInt32*, UInt32, UInt8, const tagSTAD_IMAGE_INFO*,
                          tagSTAD_GAMMA_INFO*, void*, void*, void*);
    for (Fn fn : {Fn(AdaptiveGammaThru_ver10), Fn(AdaptiveGammaThru_ver11),
                  Fn(AdaptiveGammaCMM_ver11)}) {
        std::vector<UInt16> t(3 * 65536, 0xABAB);
        fn(wide.data(), 59000 * 3, 0x11, nullptr, nullptr, &t[0], &t[65536], &t[131072]);
        EXPECT_EQ(t[0], 0);
        // The filler must survive at the first entry of the second table and the last of the
        // third.
        EXPECT_EQ(t[65536], 0xABAB);
        EXPECT_EQ(t[3 * 65536 - 1], 0xABAB);
    }
}

TEST_F(TextThrough, Through11AndColourManaged)
{
    std::vector<UInt32> wide(65536, 0);
    // Truncation leaves the bins below about 5770 and above about 54230 empty.
    for (int i = 0; i < 65536; ++i)
        wide[i] = UInt32(20.0 * std::exp(-std::pow((i - 30000) / 14000.0, 2)));
    UInt32 n = 0;
    for (UInt32 v : wide)
        n += v;
    std::vector<UInt16> a(3 * 65536), b(3 * 65536), c(3 * 65536);
    UInt16 code = AdaptiveGammaThru_ver11(wide.data(), n, 0x11, nullptr, nullptr, &a[0],
                                          &a[65536], &a[131072]);
    // The mask drops bit 0x0008, so 0x3080 and 0x3088 both pass.
    EXPECT_EQ(code & 0xFFF7, 0x3080);
    AdaptiveGammaThru_ver11(wide.data(), n, 0x33, nullptr, nullptr, &b[0], &b[65536], &b[131072]);
    AdaptiveGammaCMM_ver11(wide.data(), n, 0x11, nullptr, nullptr, &c[0], &c[65536], &c[131072]);
    // No effects: gamma 1, so the power form and the straight form coincide; colour-managed
    // always takes the straight form with the same parameters.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    // Walks the first table of one result only; the comparisons above tie the other two results to
    // it.
    for (int i = 1; i < 65536; ++i)
        ASSERT_GE(a[i], a[i - 1]);
}
