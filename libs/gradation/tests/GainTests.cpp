/*
 * Runs the gain calculation on small synthetic frames and compares the digital and front-end gains
 * it leaves in the record with fixed expected words. Each table row supplies the old gains, the
 * limits and the channel maxima; FrameFor turns the maxima into pixels, and the test puts the rest
 * into the record before the call. Gains are stored with 4096 for 1.0. A separate test pins the
 * scale on which front-end gains lie, which is why the expected front-end words are not plain
 * quotients.
 */
#include <gtest/gtest.h>

#include <array>

#include "TestFrame.h"

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace gain_tests {

using Words = std::array<uint16_t, 3>;

struct GainCase {
    const char* name;
    bool negative;
    uint8_t mode;
    // Mode 0 gives the three channels one digital gain, mode 1 gives each its own. The limit is on
    // the same scale as the gains, so 8192 stops a digital gain at 2.0.
    uint16_t gainLimit;   // word 1
    uint16_t oldDigital;  // words 18 to 20
    Words oldFrontEnd;    // words 8 to 10
    uint16_t word0;
    Words maxima;         // positive: levels in the frame; negative: the film base
    Words digital;        // expected words 18 to 20
    Words frontEnd;       // expected words 8 to 10
    uint16_t largest;     // expected word 2
};

// Needed gains 60,000 / maximum: 35,294 / 23,076 / 19,354 need 1.7, 2.6, 3.1.
const Words kNeeds17_26_31 = {35294, 23076, 19354};
const Words kOnes = {4096, 4096, 4096};

// The needed gain is the old digital gain times the old front-end gain times 60,000 / maximum. The
// digital part is that value taken down to a half step within the caps, and the front end supplies
// the rest. In NegativeSeparateInHalfSteps green needs 2.6: digital 2.5 is stored as 10240, and
// the remaining 1.04 becomes 208/199, stored as 4281. With an old digital gain of 2.0, red in
// NegativeSeparateCappedAtFour needs 3.4 and gets 3.0.
const GainCase kCases[] = {
    {"NegativeCommonTakesTheSmallest", true, 0, 16384, 4096, kOnes, 4096, kNeeds17_26_31,
     {6144, 6144, 6144}, {4655, 7159, 8519}, 6144},
    {"NegativeCommonUnlimited", true, 0, 65535, 4096, kOnes, 4096, kNeeds17_26_31,
     {6144, 6144, 6144}, {4655, 7159, 8519}, 6144},
    {"NegativeSeparateInHalfSteps", true, 1, 16384, 4096, kOnes, 4096, kNeeds17_26_31,
     {6144, 10240, 12288}, {4655, 4281, 4238}, 12288},
    {"NegativeSeparateUnderTheGainLimit", true, 1, 8192, 4096, kOnes, 4096, kNeeds17_26_31,
     {6144, 8192, 8192}, {4655, 5358, 6357}, 8192},
    {"NegativeSeparateCappedAtFour", true, 1, 65535, 8192, kOnes, 4096, kNeeds17_26_31,
     {12288, 16384, 16384}, {4655, 5358, 6357}, 16384},
    {"NeededGainBelowOneIsOne", false, 0, 65535, 4096, kOnes, 4096, {65000, 65000, 65000},
     kOnes, kOnes, 4096},
    {"PositiveCommonCappedAtOne", false, 0, 65535, 4096, kOnes, 4096, {20000, 20000, 20000},
     kOnes, {12347, 12347, 12347}, 4096},
    {"PositiveSeparateCappedAtTwo", false, 1, 65535, 4096, kOnes, 4096, {20000, 20000, 20000},
     {8192, 8192, 8192}, {6173, 6173, 6173}, 8192},
    {"PositiveSeparateFromOldFrontEndGains", false, 1, 65535, 4096, {6963, 10650, 12698}, 4096,
     {60000, 60000, 60000}, {6144, 8192, 8192}, {4655, 5358, 6357}, 8192},
    {"LargestGainAtLeastWordZero", false, 0, 65535, 4096, kOnes, 20000, {65000, 65000, 65000},
     kOnes, kOnes, 20000},
};

class WexlowGains : public testing::TestWithParam<GainCase> {};

TestFrame FrameFor(const GainCase& c)
{
    TestFrame frame(80, 60);
    if (c.negative) {
        // A spread of densities whose measured maxima lie close to the base, so the base is
        // taken as the maxima.
        for (uint32_t y = 0; y < 60; ++y)
            for (uint32_t x = 0; x < 80; ++x) {
                const double share = 0.3 + 0.6 * x / 79.0;
                frame.Set(x, y, uint16_t(c.maxima[0] * share), uint16_t(c.maxima[1] * share),
                          uint16_t(c.maxima[2] * share));
            }
    } else {
        frame.Fill(10000, 12000, 14000);
        // One pixel is enough, because the gains follow the true maximum and not the high order
        // statistic; it must lie inside the 5 % margin to be measured.
        frame.Set(40, 30, c.maxima[0], c.maxima[1], c.maxima[2]);
    }
    return frame;
}

TEST_P(WexlowGains, GainsWrittenToTheRecord)
{
    const GainCase& c = GetParam();
    tagsAgData ag = FreshAgData();
    ag.words[kAgWordGainLimit] = c.gainLimit;
    ag.words[kAgWordFloor] = c.word0;
    for (int i = 0; i < 3; ++i) {
        ag.words[kAgWordDigitalR + i] = c.oldDigital;
        ag.words[kAgWordFrontEndR + i] = c.oldFrontEnd[i];
    }
    const tagsAgData before = ag;
    const AgResult r = RunAg(FrameFor(c), c.negative, ag, c.mode, 100, c.maxima[0], c.maxima[1],
                             c.maxima[2]);
    ASSERT_EQ(r.status, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.ag.words[kAgWordDigitalR + i], c.digital[i]) << "channel " << i;
        EXPECT_EQ(r.ag.words[kAgWordFrontEndR + i], c.frontEnd[i]) << "channel " << i;
    }
    // Word 2 is the largest new digital gain, but no less than word 0: the last case expects 20000
    // although its gains are all 4096.
    EXPECT_EQ(r.ag.words[kAgWordLargestGain], c.largest);
    // Nothing else in the record changes.
    for (int w : {0, 1, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 21})
        EXPECT_EQ(r.ag.words[w], before.words[w]) << "word " << w;
}

INSTANTIATE_TEST_SUITE_P(Cases, WexlowGains, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WexlowFrontEnd, GainsLieOnTheFrontEndScale)
{
    // The expected gains are 208 / (283 - code), with a request taken up to the next whole code:
    // 1.5 asks for code 144.3, and code 145 gives 208/138, about 1.507.
    EXPECT_DOUBLE_EQ(AFE_round(1.0), 1.0);          // code 75
    EXPECT_DOUBLE_EQ(AFE_round(1.5), 208.0 / 138);  // code 145
    EXPECT_DOUBLE_EQ(AFE_round(3.0), 208.0 / 69);   // code 214
    EXPECT_DOUBLE_EQ(AFE_round(100.0), 208.0 / 28);  // code limited to 255
    EXPECT_DOUBLE_EQ(AFE_round(0.2), 1.0);          // no gain below 1
    EXPECT_DOUBLE_EQ(AFE_round(-1.0), 1.0);
    EXPECT_DOUBLE_EQ(Saturate(-5.0, 10, 20), 10.0);
    EXPECT_DOUBLE_EQ(Saturate(15.5, 10, 20), 15.5);
    EXPECT_DOUBLE_EQ(Saturate(25.0, 10, 20), 20.0);
}

}  // namespace gain_tests
