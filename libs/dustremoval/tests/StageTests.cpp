// The stages on small hand-made bands: checks, thresholds, resampling, shadows, shift, slide
// choice, expansion and the protected write.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"
#include "libs/dustremoval/tests/VoraTestSupport.h"

using namespace quenby;
using namespace voratest;

namespace {

// Goes through Set_Correct_Param, so the stages are tested with values derived from a Record and
// each test overrides only the fields it is about. The 960 row bytes are 320 pixels of three 8-bit
// samples.
tagCORRECT_PARAM Params(const Record& r = {})
{
    std::vector<UInt8> c = Container(r);
    tagVORA1_IMAGE_INFO vis = {320, 240, r.resolution, r.resolution, 960, 3000, 0, 3, 8, 1,
                               UInt8(r.filmType)};
    tagCORRECT_PARAM p{};
    tagCOEFFICIENT_PARAM coef{};
    EXPECT_EQ(Set_Correct_Param(c.data(), UInt32(c.size()), &vis, &p, &coef, kProduct,
                                UInt16(r.level)),
              0);
    return p;
}

// One byte per pixel and no row padding, so tests can address a pixel as y * width + x. It
// describes masks, infrared lines and grey visible bands alike.
tagVORA1_IMAGE_INFO Grey(UInt32 width, UInt32 height, UInt32 dpi = 800)
{
    return {width, height, dpi, dpi, width, 3000, 0, 1, 8, 1, 0};
}

}  // namespace

TEST(VoraImage, ChecksInOrder)
{
    const tagVORA1_IMAGE_INFO vis = {100, 50, 800, 800, 300, 0, 0, 3, 8, 1, 0};
    const tagVORA1_IMAGE_INFO mask = Grey(100, 50);
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*damage)(tagVORA1_IMAGE_INFO& v, tagVORA1_IMAGE_INFO& m);
        unsigned char code;
    };
    // The first row breaks the sample count, the depth and the resolution at once; the answer 16
    // shows that the sample count is checked first. Most other rows break one thing, so each code
    // is tied to its cause.
    const Case cases[] = {
        {"four samples before all else",
         [](auto& v, auto& m) { v.bColors = 4; v.bBits = 12; v.dwXResolution = 1000; }, 16},
        {"mask of two samples", [](auto&, auto& m) { m.bColors = 2; }, 16},
        {"12 bits", [](auto& v, auto&) { v.bBits = 12; }, 17},
        {"16-bit mask", [](auto&, auto& m) { m.bBits = 16; }, 17},
        {"colour not interleaved", [](auto& v, auto&) { v.bInterleave = 0; }, 18},
        {"1000 dpi", [](auto& v, auto&) { v.dwXResolution = v.dwYResolution = 1000; }, 19},
        {"not square", [](auto& v, auto&) { v.dwYResolution = 1600; }, 19},
        {"mask of another resolution",
         [](auto&, auto& m) { m.dwXResolution = m.dwYResolution = 1600; }, 19},
        {"film type 2", [](auto& v, auto&) { v.bFilmType = 2; }, 20},
        {"heights differ", [](auto&, auto& m) { m.dwHeight = 49; }, 21},
        {"widths differ", [](auto&, auto& m) { m.dwWidth = 101; }, 21},
    };
    for (const Case& c : cases) {
        // Fresh copies for each row, so the damage does not add up from one case to the next.
        tagVORA1_IMAGE_INFO v = vis, m = mask;
        c.damage(v, m);
        EXPECT_EQ(CheckImageInfo(&v, &m), c.code) << c.what;
    }
    EXPECT_EQ(CheckImageInfo(&vis, &mask), 0);
    // Shows that the interleave check depends on the sample count: the same 0 that gives 18 for
    // three samples is accepted for one.
    tagVORA1_IMAGE_INFO grey = vis;
    grey.bColors = 1;
    grey.bInterleave = 0;
    EXPECT_EQ(CheckImageInfo(&grey, &mask), 0) << "one sample needs no interleave";
}

TEST(VoraImage, SixteenBitSamplesAreLittleEndian)
{
    tagVORA1_IMAGE_INFO info = {2, 1, 800, 800, 12, 0, 0, 3, 16, 1, 0};
    UInt8 data[12] = {};
    const UInt32 in[3] = {0x1234, 0xABCD, 7};
    // Pixel 1 starts at byte 6, after three samples of two bytes, and the low byte of 0x1234 comes
    // first.
    SetPixelValue(data, &info, 1, 0, in);
    EXPECT_EQ(data[6], 0x34);
    EXPECT_EQ(data[7], 0x12);
    UInt32 out[3] = {};
    GetPixelValue(data, &info, 1, 0, out);
    EXPECT_EQ(out[0], 0x1234u);
    // Above 0x7FFF, so this would fail if a sample were read as a signed 16-bit number.
    EXPECT_EQ(out[1], 0xABCDu);
    EXPECT_EQ(out[2], 7u);
}

namespace {
std::vector<unsigned char> gSeen;
// Returning 0 lets the work go on; the values are kept for the test to compare.
unsigned char Seen(unsigned char p)
{
    gSeen.push_back(p);
    return 0;
}
}  // namespace

TEST(VoraProgress, WeightsAndOverallPercent)
{
    Record r;
    // The low byte of 0x103 is 3, which appears as the weight of stage 6 below.
    r.patternPasses = 0x103;  // only the low byte weighs
    tagCORRECT_PARAM p = Params(r);
    Calc_CallWeight(&p);
    const unsigned char expected[] = {1, 1, 0, 1, 1, 1, 3, 1, 1, 1, 0};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(gcCallWeight[i], expected[i]) << i;
    // The sum of the eleven weights, by which each stage's share of a band is divided.
    EXPECT_EQ(gwWeightTotal, 11);

    fnCallBackFnc = Seen;
    gSeen.clear();
    gwBandCnt = 2;
    // The second of two bands covers 50 to 100 percent, so one unit of weight is worth 50 / 11,
    // about 4.5 percent.
    gwBandNo = 2;
    gwCalNo = 0;
    CallBackFnc(50);  // band 2 starts: 50 + 50 / 11 * 0.5
    gwCalNo = 1;
    CallBackFnc(0);   // stage 0 done: 50 + 50 / 11
    // Stages 1 to 5 are skipped on purpose: adding up all the weights below stage 6 would give 86
    // instead of 72.
    gwCalNo = 6;
    CallBackFnc(100); // a jump of the stage index adds only the weight of the stage last seen
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[0], 52);
    EXPECT_EQ(gSeen[1], 54);
    EXPECT_EQ(gSeen[2], 72);  // 50 + 2 * 50 / 11 + 3 * 50 / 11
    // The callback is global, so it is cleared for the tests that follow.
    fnCallBackFnc = nullptr;
}

TEST(VoraThreshold, MethodsAndTheirCodes)
{
    Record r;
    r.irFloor = 8;
    tagCORRECT_PARAM p = Params(r);
    // Level 200 is the film itself and 120 a few darker pixels; the levels added further down lie
    // below the threshold and below the floor.
    UInt32 h[256] = {};
    h[200] = 1000;
    h[120] = 10;
    tagDEVIATION dev{};
    tagTHRESHOLD t{};
    // 9 is neither of the two answers expected later, so a call that left the flag unset would be
    // noticed.
    UInt8 floorSeen = 9;
    // Method 0: factor times the most frequent level.
    p.wThresholdMethod = 0;
    // The threshold would be 0.5 * 200 = 100 and the darkest level present is 120, so there is
    // nothing to mark and the level is returned as 0.
    EXPECT_EQ(Calc_Threshold(h, &dev, &t, 0.5, &p, &floorSeen), kVoraNoDefect)
        << "nothing below 100";
    EXPECT_EQ(t.wLevel, 0);
    EXPECT_EQ(floorSeen, 0);
    // Level 60 lies under the threshold of 100 and gives the method something to find. Level 4
    // lies under the floor of 8 and only sets the flag.
    h[60] = 3;
    h[4] = 1;
    EXPECT_EQ(Calc_Threshold(h, &dev, &t, 0.5, &p, &floorSeen), 0);
    EXPECT_EQ(t.wLevel, 100);
    EXPECT_EQ(floorSeen, 1);
    // Method 0 refuses a factor of 1.0, while method 2 accepts the same factor below.
    EXPECT_EQ(Calc_Threshold(h, &dev, &t, 1.0, &p, &floorSeen), kVoraBadParam);
    // Method 1: mean less the capped deviation times the factor.
    p.wThresholdMethod = 1;
    // 1000 + 10 + 3 pixels; the one at level 4 is below the floor and is left out here and in both
    // sums.
    UInt64 n = 1013;
    dev.dSum = 200.0 * 1000 + 120 * 10 + 60 * 3;
    dev.dSquareSum = 200.0 * 200 * 1000 + 120.0 * 120 * 10 + 60.0 * 60 * 3;
    // The mean is about 198.8 and the deviation about 10.9, so the cap of 5 takes effect: 198.8 -
    // 2 * 5 gives level 188.
    dev.dwDeviationCap = 5;
    double mean = dev.dSum / n;
    ASSERT_EQ(Calc_Threshold(h, &dev, &t, 2.0, &p, &floorSeen), 0);
    EXPECT_EQ(t.wLevel, UInt16(mean - 10));
    // Method 2: the top percentile mirrored below the mean.
    p.wThresholdMethod = 2;
    ASSERT_EQ(Calc_Threshold(h, &dev, &t, 1.0, &p, &floorSeen), 0);
    // The top level 200 is about 1.2 above the mean, so the threshold falls as far below it: about
    // 197.6, cut to 197.
    EXPECT_EQ(t.wLevel, UInt16(mean - (200 - mean)));
    p.wThresholdMethod = 3;
    EXPECT_EQ(Calc_Threshold(h, &dev, &t, 1.0, &p, &floorSeen), kVoraBadParam);
    // Nothing above the floor.
    UInt32 dark[256] = {};
    // The only level present is below the floor of 8, so method 1 has no pixels to take a mean
    // from.
    dark[3] = 50;
    p.wThresholdMethod = 1;
    EXPECT_EQ(Calc_Threshold(dark, &dev, &t, 1.0, &p, &floorSeen), kVoraNoSignal);
}

TEST(VoraThreshold, MixingOfAnAllDarkMaskHasNoSignal)
{
    tagCORRECT_PARAM p = Params();
    tagVORA1_IMAGE_INFO vis = {16, 16, 800, 800, 48, 0, 0, 3, 8, 1, 0};
    tagVORA1_IMAGE_INFO mask = Grey(16, 16);
    std::vector<UInt8> v(48 * 16, 128), m(16 * 16, 5);
    UInt32 h[256] = {};
    h[100] = 5;
    tagDEVIATION dev{};
    double g, b, mean, spread;
    // All mask pixels are at level 5, so no signal is left to mix, whatever the visible band
    // holds.
    EXPECT_EQ(IrReduce_Threshold(v.data(), &vis, m.data(), &mask, h, &dev, 0, &g, &b, &mean,
                                 &spread, &p, 10, nullptr),
              kVoraNoSignal);
    // Positive film: a dark visible pixel raises the mixed level.
    std::fill(m.begin(), m.end(), 100);
    // One black pixel among levels of 128 lets the test compare two different mixes in the same
    // band.
    v[0] = v[1] = v[2] = 0;
    std::fill(std::begin(h), std::end(h), 0);
    // A leftover count that must not survive: the result below is exactly 256, the pixels of the
    // band, and not 261.
    h[100] = 5;
    ASSERT_EQ(IrReduce_Threshold(v.data(), &vis, m.data(), &mask, h, &dev, 0, &g, &b, &mean,
                                 &spread, &p, 10, nullptr),
              0);
    // One part inverted visible level to seven parts infrared: (255 - 0 + 700) / 8 = 119 for the
    // black pixel and (255 - 128 + 700) / 8 = 103 for the others.
    EXPECT_EQ(m[0], (255 + 7 * 100) / 8);
    EXPECT_EQ(m[1], (127 + 7 * 100) / 8);
    EXPECT_EQ(h[100], 256u) << "the histogram holds the levels before mixing";
}

TEST(VoraCorrect, SearchPatternHalfWidths)
{
    // Row r lists the half widths of a round pattern from its centre line outward, r + 1 entries
    // in all. Radius 2 is {2, 2, 1}: lines of 5, 5 and 3 pixels.
    const std::vector<std::vector<UInt16>> table = {
        {1, 0}, {2, 2, 1}, {3, 3, 2, 1}, {4, 4, 3, 2, 1}, {5, 5, 5, 4, 3, 2},
        {6, 6, 6, 5, 4, 3, 2}, {7, 7, 7, 6, 6, 5, 4, 2}, {8, 8, 8, 7, 7, 6, 5, 4, 2},
        {9, 9, 9, 8, 8, 7, 7, 6, 4, 2}, {10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3}};
    for (int r = 1; r <= 10; ++r) {
        // Eleven entries hold the largest radius, 10, together with its centre line.
        UInt16 w[11] = {};
        MakeSearchPattern(w, r);
        EXPECT_EQ(std::vector<UInt16>(w, w + r + 1), table[r - 1]) << r;
    }
}

namespace {

// Owns the pixels, marks and parameters of a test band. band() hands out pointers into this
// object, so it is called afresh for each use and the object has to outlive the call.
struct SmallBand {
    tagVORA1_IMAGE_INFO vis, mask;
    std::vector<UInt8> visible, marks;
    tagCORRECT_PARAM p;
    CorrectionBand band() { return {visible.data(), &vis, marks.data(), &mask, 0, &p, 10, nullptr}; }
};

// A uniform band with all marks at 255, that is, without a defect; tests then set single pixels
// and marks.
SmallBand Band(UInt32 w, UInt32 h, UInt8 level)
{
    SmallBand b{Grey(w, h), Grey(w, h), std::vector<UInt8>(w * h, level),
                std::vector<UInt8>(w * h, 255), Params()};
    return b;
}

}  // namespace

TEST(VoraCorrect, ExpansionOfRadiusOneTakesTheFourNeighbours)
{
    SmallBand b = Band(7, 7, 100);
    b.p.wExpandRadius = 1;
    b.marks[3 * 7 + 3] = 0;
    ASSERT_EQ(ExpandDefect(b.band()), 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            int d = std::abs(x - 3) + std::abs(y - 3);
            // The defect keeps its 0 and the pixels added around it get 1, so the two stay
            // distinguishable. A mark at distance two would mean that pixels just added had been
            // expanded in turn.
            UInt8 want = d == 0 ? 0 : d == 1 ? 1 : 255;
            EXPECT_EQ(b.marks[y * 7 + x], want) << x << "," << y;
        }
}

TEST(VoraCorrect, SinglePixelTakesItsLeftNeighbour)
{
    // One line: no vertical run is bounded, so only the horizontal half fills.
    SmallBand b = Band(9, 1, 90);
    b.p.wPatternMaxRun = 2;
    b.visible[3] = 100;  // left
    b.visible[4] = 10;   // the defect
    // 4 away from the left neighbour, so both sides agree and the run between them can be filled.
    b.visible[5] = 104;  // right, within the tolerance
    b.marks[4] = 0;
    ASSERT_EQ(PatternCoverDefect(b.band()), 0);
    // The left value is copied as it is; an average of both sides would give 102.
    EXPECT_EQ(b.visible[4], 100);
    EXPECT_EQ(b.marks[4], 64);

    // A run touching the first column has no clean pixel on that side: not a pattern's.
    SmallBand edge = Band(9, 1, 90);
    // The call still answers 0 for this band, and the two pixels keep mark 0, so they remain open
    // defects.
    edge.marks[0] = edge.marks[1] = 0;
    ASSERT_EQ(PatternCoverDefect(edge.band()), 0);
    EXPECT_EQ(edge.marks[0], 0);
    EXPECT_EQ(edge.marks[1], 0);
}

TEST(VoraCorrect, ProtectedWrites)
{
    SmallBand b = Band(4, 1, 250);
    // The limit itself counts as bright: 250 is protected and 249, tried next, is overwritten.
    b.p.wBrightLimit = 250;
    const UInt32 value[3] = {20, 20, 20};
    CorrectPixel(b.band(), 1, 0, value, 16);
    EXPECT_EQ(b.visible[1], 250) << "bright pixels are left alone";
    EXPECT_EQ(b.marks[1], 255);
    b.visible[2] = 249;
    CorrectPixel(b.band(), 2, 0, value, 16);
    EXPECT_EQ(b.visible[2], 20);
    EXPECT_EQ(b.marks[2], 16);

    // Colour: a dark channel is not brightened when the dark protection is on.
    tagVORA1_IMAGE_INFO vis = {1, 1, 800, 800, 3, 0, 0, 3, 8, 1, 0};
    tagVORA1_IMAGE_INFO mask = Grey(1, 1);
    UInt8 px[3] = {5, 100, 100}, mark = 0;
    tagCORRECT_PARAM p = Params();
    p.nDarkProtect = 6;
    // The band holds a pointer to p, so the later change of nDarkProtect takes effect without
    // building it again.
    CorrectionBand colour{px, &vis, &mark, &mask, 0, &p, 10, nullptr};
    const UInt32 brighter[3] = {40, 90, 90};
    CorrectPixel(colour, 0, 0, brighter, 32);
    EXPECT_EQ(px[0], 5);
    // A refused write also takes the defect mark away: it goes from 0 to 255, so the pixel no
    // longer counts as a defect.
    EXPECT_EQ(mark, 255);
    // -1 switches the dark protection off, and the same write now goes through with its mark.
    p.nDarkProtect = -1;
    mark = 0;
    CorrectPixel(colour, 0, 0, brighter, 32);
    EXPECT_EQ(px[0], 40);
    EXPECT_EQ(mark, 32);
}

TEST(VoraPrepare, ResamplingChecksAndClampedExtrapolation)
{
    tagVORA1_IMAGE_INFO mask = Grey(100, 3);
    tagVORA1_IMAGE_INFO ir = Grey(180, 3);  // 100 + 120 * 2/3 at 800 dpi
    // The infrared line is 80 pixels longer than the visible one, 40 on each side, so it has to
    // start 40 to the left.
    ir.dwLeftOffset = mask.dwLeftOffset - 40;
    std::vector<UInt8> irData(180 * 3, 100), m(100 * 3);
    tagCOEFFICIENT_PARAM coef{0, 0, 0, 0, 5100};
    EXPECT_EQ(IrScaleDown(irData.data(), &ir, m.data(), &mask, &coef, 10, nullptr), 0);
    EXPECT_EQ(m[0], 100);
    // The width must match exactly; one pixel either way gives the size code, while a shifted
    // offset gives 22 below.
    for (int delta : {-1, 1}) {
        tagVORA1_IMAGE_INFO bad = ir;
        bad.dwWidth += delta;
        EXPECT_EQ(IrScaleDown(irData.data(), &bad, m.data(), &mask, &coef, 10, nullptr), 21);
    }
    tagVORA1_IMAGE_INFO moved = ir;
    moved.dwLeftOffset += 1;
    EXPECT_EQ(IrScaleDown(irData.data(), &moved, m.data(), &mask, &coef, 10, nullptr), 22);
    EXPECT_EQ(IrScaleDown(irData.data(), &ir, m.data(), &mask, &coef, 0, nullptr), 255);

    // A strong lens term puts the first columns left of the infrared line and the last ones
    // beyond it: the extrapolated levels stay inside 0..255.
    irData[0] = irData[180] = irData[360] = 100;
    irData[1] = irData[181] = irData[361] = 110;
    irData[178] = irData[358] = irData[538] = 100;
    irData[179] = irData[359] = irData[539] = 200;
    coef = {1.0, 0, 0, 0, 4000};  // centre inside the line: both ends move outward
    tagVORA1_IMAGE_INFO wide = mask;
    // The lens centre of 4000 is 2666 at this resolution, so the line starts at 2616 and the
    // centre falls on its column 50.
    wide.dwLeftOffset = 4000 * 2 / 3 - 50;
    tagVORA1_IMAGE_INFO irWide = ir;
    irWide.dwLeftOffset = wide.dwLeftOffset - 40;
    ASSERT_EQ(IrScaleDown(irData.data(), &irWide, m.data(), &wide, &coef, 10, nullptr), 0);
    // The raw value would be 1000 and is held at 255; without the clamp it would wrap when stored
    // in a byte.
    EXPECT_EQ(m[99], 255) << "beyond the last column: 100 + 100 x 9";
    EXPECT_EQ(m[0], 0) << "left of the first column: 100 - 10 x 10.7";
}

TEST(VoraPrepare, ShadowMedianAndErase)
{
    UInt16 two[] = {20, 10};
    // With an even count the two middle values are averaged: (10 + 20) / 2.
    EXPECT_EQ(ShadowMedian(two, 2), 15u);
    UInt16 three[] = {40, 10, 20};
    EXPECT_EQ(ShadowMedian(three, 3), 20u);
    // An empty column gives 0 and no element is read.
    EXPECT_EQ(ShadowMedian(three, 0), 0u);

    // A holder shadow over the first 10 lines at 400 dpi (margin 6) is filled down to line 16.
    tagCORRECT_PARAM p = Params();
    tagVORA1_IMAGE_INFO mask = Grey(40, 60, 400);
    std::vector<UInt8> m(40 * 60, 200);
    std::fill(m.begin(), m.begin() + 40 * 10, 2);
    ASSERT_EQ(IrShadowErase(m.data(), &mask, &p), 0);
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ(m[y * 40 + 5], y <= 16 ? 200 : 200) << y;
    // Looks at the whole mask, while the loop above follows column 5 only.
    EXPECT_EQ(std::count(m.begin(), m.end(), 2), 0);
    // No shadow on any edge: untouched.
    std::vector<UInt8> clean(40 * 60, 150);
    // A dark spot in the middle is a defect to be found later, not a holder shadow, so the erase
    // must leave it in place.
    clean[30 * 40 + 20] = 50;
    std::vector<UInt8> copy = clean;
    ASSERT_EQ(IrShadowErase(clean.data(), &mask, &p), 0);
    EXPECT_EQ(clean, copy);
}

namespace {
unsigned char Quiet(unsigned char)
{
    return 0;
}
}  // namespace

TEST(VoraPrepare, HorizontalShift)
{
    tagCORRECT_PARAM p = Params();
    tagVORA1_IMAGE_INFO mask = Grey(6, 2);
    std::vector<UInt8> m = {10, 20, 30, 40, 50, 60, 1, 2, 3, 4, 5, 6};
    std::vector<UInt8> before = m;
    UInt32 h[256] = {};
    // The histogram mean, (3 * 100 + 200) / 4 = 125, is the level that fills the columns the shift
    // leaves empty.
    h[100] = 3;
    h[200] = 1;
    gwCalNo = 0;
    ASSERT_EQ(IrMove(m.data(), &mask, 0, h, &p, 10, Quiet), 0);
    EXPECT_EQ(m, before);
    EXPECT_EQ(gwCalNo, 0) << "a zero slide is not counted";
    ASSERT_EQ(IrMove(m.data(), &mask, 2, h, &p, 10, Quiet), 0);
    // Each line moves by two on its own: its last two pixels drop out and nothing passes into the
    // next line.
    EXPECT_EQ(m, (std::vector<UInt8>{125, 125, 10, 20, 30, 40, 125, 125, 1, 2, 3, 4}));
    EXPECT_EQ(gwCalNo, 1);
    EXPECT_EQ(IrMove(m.data(), &mask, 11, h, &p, 10, Quiet), kVoraBadParam);
}

// The trial that stands out most from the others wins: the darkest under dust, the brightest
// under a scratch; ties go to the first, and a trial not made (-1) never wins.
TEST(VoraSlide, TheTrialStandingOutMostWinsWithTiesToTheFirst)
{
    struct Trial {
        int h, v;
        SInt32 sum;
    };
    struct Case {
        const char* name;
        std::vector<Trial> trials;  // over 1000 everywhere else
        int h, v;
    };
    // What counts is the distance from the 1000 of the other trials: 5 is 995 away and beats 1400,
    // and 3000 is 2000 away and beats 700. In the tie the smaller horizontal slide comes first,
    // though it is listed second.
    for (const Case& c : {
             Case{"dust: the darkest", {{1, -2, 5}, {0, 1, 1400}}, 1, -2},
             Case{"a scratch: the brightest", {{-1, 2, 3000}, {1, 1, 700}}, -1, 2},
             Case{"ties to the first", {{1, -2, 5}, {-1, 3, 5}}, -1, 3},
             Case{"a trial not made never wins", {{2, 0, -1}, {0, -1, 900}}, 0, -1},
         }) {
        SCOPED_TRACE(c.name);
        tagCORRECT_PARAM p = Params();
        DensityTable table;
        for (auto& row : table)
            for (SInt32& value : row.lSum)
                value = 1000;
        // Slides are signed, so the table is indexed from its middle: h = 1, v = -2 is row 11,
        // column 13.
        for (const Trial& t : c.trials)
            table[size_t(10 + t.h)].lSum[15 + t.v] = t.sum;
        SInt8 v = 0, h = 0;
        ASSERT_EQ(Calc_Slidevalue(&table, &p, &v, &h), 0);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
    }
    tagCORRECT_PARAM p = Params();
    DensityTable table{};
    SInt8 v = 0, h = 0;
    // Column 15 is the zero slide, so a range of 16 would start before the row; it is refused
    // before any trial is compared.
    p.wSlideRangeV = 16;
    EXPECT_EQ(Calc_Slidevalue(&table, &p, &v, &h), kVoraBadParam);
}
