// The numeric cases of each restoration step.

#include <gtest/gtest.h>

#include <cmath>

#include "libs/restoration/DerodSteps.h"
#include "libs/restoration/tests/DerodTestData.h"
#include "libs/restoration/tests/FailingAlloc.h"

using namespace derodtest;

namespace {

tagDEROD_RC_BIT_INFO_DAT Record8()
{
    tagDEROD_RC_BIT_INFO_DAT r{};
    r.dwMaxLevel = 255;
    r.dMinChroma = -128.0;
    r.dMaxChroma = 127.0;
    return r;
}

tagDEROD_RC_BIT_INFO_DAT Record16()
{
    tagDEROD_RC_BIT_INFO_DAT r{};
    r.dwMaxLevel = 65535;
    r.dMinChroma = -32768.0;
    r.dMaxChroma = 32767.0;
    return r;
}

struct Pixel {
    uint32_t v[3];
};

// Applies one step to a line of pixels and returns them.
std::vector<Pixel> Apply(DerodExec exec, const tagDEROD_RC_BIT_INFO_DAT& r,
                         std::vector<Pixel> pixels, uint8_t bits = 8)
{
    Image line(uint32_t(pixels.size()), 1, bits);
    for (size_t i = 0; i < pixels.size(); ++i)
        line.Set(uint32_t(i), 0, pixels[i].v[0], pixels[i].v[1], pixels[i].v[2]);
    const tagDEROD_LINE_INFO info = LineOf(uint32_t(pixels.size()), bits);
    EXPECT_EQ(exec(&r, &info, line.bytes.data()), 0u);
    for (size_t i = 0; i < pixels.size(); ++i)
        line.Get(uint32_t(i), 0, pixels[i].v);
    return pixels;
}

void ExpectPixel(const Pixel& p, uint32_t r, uint32_t g, uint32_t b)
{
    EXPECT_EQ(p.v[0], r);
    EXPECT_EQ(p.v[1], g);
    EXPECT_EQ(p.v[2], b);
}

} // namespace

// Colour tone balance

TEST(DerodColorTone, GreyImageIsAllNeutralWithNoMinorHues)
{
    Image image(8, 4, 8);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            image.Set(x, y, 30 * y + x, 30 * y + x, 30 * y + x);
    tagDEROD_PARAM p{};
    p.dwNeutralU = p.dwNeutralV = 4;
    p.dwMinorHueDiv = 10;
    p.dwExpRate = 10;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewColorToneBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(double(r.dNeutralRate), 100.0);
    EXPECT_EQ(double(r.dMinorHueRate), 0.0);
    EXPECT_EQ(double(r.dChromaDiv), 1.0);  // minor hues below the rate
    EXPECT_EQ(r.dwToneRGB[60][1], 60u);
}

TEST(DerodColorTone, EmptyTableFailsWith255)
{
    Image image(4, 4, 8);
    image.Fill(100, 100, 100);
    tagDEROD_PARAM p{};
    p.dwNeutralU = p.dwNeutralV = 4;
    p.dwNeutralLow = 50;   // all pixels neutral and the rate inside the band: no table
    p.dwNeutralHigh = 101;
    p.dwMinorHueDiv = 1;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    EXPECT_EQ(ViewColorToneBalance(&p, &r, 0, &image.info, image.bytes.data()), 255u);
    EXPECT_EQ(double(r.dNeutralRate), 0.0);  // nothing written
}

TEST(DerodColorTone, CastOfItsOwnChromaComesBackGreyAtTruncatedLuminance)
{
    // Only the plain removal of the cast: no rule applies with these rates.
    const uint32_t cases[][2] = {{1, 0}, {2, 1}, {4, 3}, {255, 255}};
    for (const auto& c : cases) {
        tagDEROD_RC_BIT_INFO_DAT r = Record8();
        r.dChromaDiv = 1.0;
        r.dNeutralRate = 100.0;
        r.dwNeutralHigh = 50;
        r.dwNeutralLow = 50;
        for (auto& level : r.dwToneRGB)
            level[0] = level[1] = level[2] = c[0];
        const auto out = Apply(ExecColorToneBalance, r, {{{c[0], c[0], c[0]}}});
        ExpectPixel(out[0], c[1], c[1], c[1]);
    }
}

TEST(DerodColorTone, EmptyLevelHasNoCastAndChromaIsHeldInRange)
{
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    r.dChromaDiv = 1.0;
    r.dNeutralRate = 100.0;
    r.dwNeutralHigh = 50;
    r.dwNeutralLow = 50;
    // An all-zero table: the pixel changes only by the truncation of the way back.
    const auto out = Apply(ExecColorToneBalance, r, {{{120, 80, 40}}, {{255, 0, 0}}});
    ExpectPixel(out[0], 119, 79, 40);
    // U of pure red is 130.3; held at 127, red comes back at 250 instead of 254.
    EXPECT_EQ(out[1].v[0], 250u);
}

TEST(DerodColorTone, SixteenBitAnalysisIsInEightBitScale)
{
    Image image(2, 2, 16);
    image.Fill(0x01FF, 0x01FF, 0x01FF);
    tagDEROD_PARAM p{};
    p.dwNeutralU = p.dwNeutralV = 4;
    p.dwMinorHueDiv = 10;
    tagDEROD_RC_BIT_INFO_DAT r = Record16();
    ASSERT_EQ(ViewColorToneBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(r.dwMeanRGB[0], 1u);
    EXPECT_EQ(r.dwToneRGB[0][0], 1u);  // Y of (1, 1, 1) truncates to level 0

    // The apply works on 0x01FF / 256, so the grey comes back nearly as it was.
    r.dChromaDiv = 1.0;
    r.dwNeutralHigh = r.dwNeutralLow = 50;
    const auto out = Apply(ExecColorToneBalance, r, {{{0x01FF, 0x01FF, 0x01FF}}}, 16);
    EXPECT_NEAR(double(out[0].v[1]), double(0x01FF), 1.0);
}

TEST(DerodColorTone, CastPerLevelIsRemovedFromColouredPixels)
{
    // A warm cast on every level; a colourful image keeps its strong colours.
    Image image(16, 16, 8);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t v = 16 * y + x / 2;
            image.Set(x, y, std::min(255u, v + 20), v, v > 15 ? v - 15 : 0);
        }
    tagDEROD_PARAM p{};
    p.dwNeutralU = p.dwNeutralV = 8;
    p.dwMinorHueDiv = 10;
    p.dwExpRate = 10;
    p.dwNeutralLow = 10;
    p.dwNeutralHigh = 60;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    r.dwNeutralU = r.dwNeutralV = 8;
    r.dwNeutralLow = 10;
    r.dwNeutralHigh = 60;
    r.dwExpRate = 10;
    r.dwMeanRate = 100;  // strong colours are not spared here
    r.dBlendGain = 1.0;
    r.dSuppressGain = 0.5;
    r.dMeanGain = 3.0;
    ASSERT_EQ(ViewColorToneBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(double(r.dNeutralRate), 0.0);
    EXPECT_EQ(double(r.dChromaDiv), 1.0);  // hardly any neutral pixels: the cast is taken whole
    // A pixel of the picture (v = 118) loses its level's cast and comes back near grey.
    const auto out = Apply(ExecColorToneBalance, r, {{{138, 118, 103}}});
    EXPECT_LE(std::abs(int(out[0].v[0]) - int(out[0].v[2])), 2);
    EXPECT_LE(std::abs(int(out[0].v[0]) - int(out[0].v[1])), 2);
}

// Black and white balance

TEST(DerodBlackWhite, BlackPointIsLimitedAroundGreenAndApplied)
{
    Image image(4, 4, 8);
    image.Fill(40, 30, 20);
    tagDEROD_PARAM p{};
    p.dwBlackLevel = 50;
    p.dwBlackRate = 50;
    p.dwBlackDevR = p.dwBlackDevB = 5;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewBlackBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(r.dwBlackRGB[0], 35u);
    EXPECT_EQ(r.dwBlackRGB[1], 30u);
    EXPECT_EQ(r.dwBlackRGB[2], 25u);
    const auto out = Apply(ExecBlackBalance, r, {{{35, 30, 25}}, {{3, 50, 9}}, {{250, 10, 250}}});
    ExpectPixel(out[0], 30, 30, 30);
    ExpectPixel(out[1], 0, 50, 14);
    ExpectPixel(out[2], 245, 10, 255);

    image.Fill(2, 1, 0);  // lower limits apply only when green reaches the deviation
    ASSERT_EQ(ViewBlackBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(r.dwBlackRGB[0], 2u);
    EXPECT_EQ(r.dwBlackRGB[2], 0u);
}

TEST(DerodBlackWhite, TooFewDarkPixelsTakeTheDarkEndByCumulativeRate)
{
    // 90 pixels at (60, 50, 40) and 10 at (10, 12, 14): the darkest 10 % make the black point.
    Image image(10, 10, 8);
    image.Fill(60, 50, 40);
    for (uint32_t x = 0; x < 10; ++x)
        image.Set(x, 9, 10, 12, 14);
    tagDEROD_PARAM p{};
    p.dwBlackLevel = 5;  // no pixel under it
    p.dwBlackRate = 1;
    p.dwBlackCumRate = 5;
    p.dwBlackDevR = p.dwBlackDevB = 100;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewBlackBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(r.dwBlackRGB[0], 10u);
    EXPECT_EQ(r.dwBlackRGB[2], 14u);
}

TEST(DerodBlackWhite, WhiteGainSteersRedToGreen)
{
    Image image(4, 4, 8);
    image.Fill(200, 220, 220);
    tagDEROD_PARAM p{};
    p.dwWhiteLevel = 150;
    p.dwWhiteRate = 50;
    p.dwWhiteDevR = p.dwWhiteDevB = 30;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewWhiteBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_DOUBLE_EQ(double(r.dWhiteGainR), 1.1);
    EXPECT_DOUBLE_EQ(double(r.dWhiteGainB), 1.0);
    const auto out = Apply(ExecWhiteBalance, r, {{{250, 1, 7}}});
    ExpectPixel(out[0], 255, 1, 7);

    // A tint steers red and blue apart from green: a = 0.1, b = 0.05 on Yw = 214.
    p.dWhiteTintA = 0.1;
    p.dWhiteTintB = 0.05;
    ASSERT_EQ(ViewWhiteBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_DOUBLE_EQ(double(r.dWhiteGainR), (440 + 214 * 0.15) / 400.0);
    EXPECT_DOUBLE_EQ(double(r.dWhiteGainB), (440 + 214 * 0.05) / 440.0);
}

TEST(DerodBlackWhite, CumulativeRateOf100TakesTheWholeArea)
{
    Image image(2, 2, 8);
    image.Set(0, 0, 100, 100, 100);
    image.Set(1, 0, 200, 210, 190);
    image.Set(0, 1, 40, 60, 80);
    image.Set(1, 1, 120, 110, 100);
    tagDEROD_PARAM p{};
    p.dwWhiteLevel = 255;
    p.dwWhiteRate = 1;
    p.dwWhiteCumRate = 100;
    p.dwWhiteDevR = p.dwWhiteDevB = 255;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewWhiteBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    // White point = mean (115, 120, 117): gains 240 / 230 and 240 / 234.
    EXPECT_DOUBLE_EQ(double(r.dWhiteGainR), 240.0 / 230.0);
    EXPECT_DOUBLE_EQ(double(r.dWhiteGainB), 240.0 / 234.0);
}

TEST(DerodBlackWhite, GainsAreOneWithoutLuminanceAndLimitedToTen)
{
    Image image(2, 2, 8);
    image.Fill(0, 0, 0);
    tagDEROD_PARAM p{};
    p.dwWhiteRate = 0;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewWhiteBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(double(r.dWhiteGainR), 1.0);
    EXPECT_EQ(double(r.dWhiteGainB), 1.0);

    // Red and blue truncate to 0 in the white point while their ratios are not 0: the
    // infinite gains are held at 10.
    image.Fill(0, 200, 0);
    image.Set(0, 0, 1, 200, 1);
    p.dwWhiteDevR = p.dwWhiteDevB = 255;
    ASSERT_EQ(ViewWhiteBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(double(r.dWhiteGainR), 10.0);
    EXPECT_EQ(double(r.dWhiteGainB), 10.0);
}

TEST(DerodBlackWhite, NoMemoryForTheHistogramGives255)
{
    Image image(2, 2, 8);
    tagDEROD_PARAM p{};
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    FailNextHistogram();
    EXPECT_EQ(ViewBlackBalance(&p, &r, 0, &image.info, image.bytes.data()), 255u);
    FailNextHistogram();
    EXPECT_EQ(ViewWhiteBalance(&p, &r, 0, &image.info, image.bytes.data()), 255u);
    EXPECT_EQ(double(r.dWhiteGainR), 0.0);
}

// Contrast balance

TEST(DerodContrast, OffWhenUpperIsZeroOrBelowLower)
{
    Image image(2, 2, 8);
    image.Fill(100, 110, 120);
    for (const auto& [upper, lower] : {std::pair<uint32_t, uint32_t>{0, 0}, {100, 101}}) {
        tagDEROD_PARAM p{};
        p.dwContrastUpper = upper;
        p.dwContrastLower = lower;
        tagDEROD_RC_BIT_INFO_DAT r = Record8();
        ASSERT_EQ(ViewContrastBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
        EXPECT_EQ(double(r.dContrastMean), -1.0);
        EXPECT_EQ(double(r.dContrastGamma[2]), -1.0);
        r.dwContrastUpper = upper;
        r.dwContrastLower = lower;
        const auto out = Apply(ExecContrastBalance, r, {{{10, 128, 250}}});
        ExpectPixel(out[0], 10, 128, 250);
    }
}

TEST(DerodContrast, CurveCarriesTheMeanToTheTarget)
{
    Image image(2, 2, 8);
    image.Fill(100, 110, 120);
    tagDEROD_PARAM p{};
    p.dwContrastUpper = 240;
    p.dwContrastLower = 16;
    p.dwContrastTargetRGB[0] = p.dwContrastTargetRGB[1] = p.dwContrastTargetRGB[2] = 128;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewContrastBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(double(r.dContrastMean), 110.0);
    const double g = std::log(128.0 / 240.0) / std::log(110.0 / 240.0);
    EXPECT_NEAR(g, 0.8057, 1e-4);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(double(r.dContrastGamma[c]), g);
    r.dwContrastUpper = 240;
    r.dwContrastLower = 16;
    const auto out = Apply(ExecContrastBalance, r, {{{110, 60, 240}}, {{250, 0, 0}}});
    ExpectPixel(out[0], 128, 78, 240);
    ExpectPixel(out[1], 248, 0, 0);

    // Per channel: each channel's own mean goes to its target.
    p.dwContrastPerChannel = 1;
    ASSERT_EQ(ViewContrastBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_DOUBLE_EQ(double(r.dContrastGamma[0]), std::log(128.0 / 240.0) / std::log(100.0 / 240.0));
    EXPECT_DOUBLE_EQ(double(r.dContrastGamma[2]), std::log(128.0 / 240.0) / std::log(120.0 / 240.0));
}

TEST(DerodContrast, TargetsBelowTheMeanAreMoved)
{
    Image image(2, 2, 8);
    image.Fill(150, 160, 170);
    tagDEROD_PARAM p{};
    p.dwContrastUpper = 240;
    p.dwContrastLower = 16;
    p.dwContrastTargetRGB[0] = 120;
    p.dwContrastTargetRGB[1] = 125;
    p.dwContrastTargetRGB[2] = 130;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewContrastBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(double(r.dContrastMean), 160.0);
    const double moved[3] = {152, 157, 162};
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(double(r.dContrastGamma[c]),
                         std::log(moved[c] / 240.0) / std::log(160.0 / 240.0));
}

TEST(DerodContrast, NoPixelInsideTheBoundsTakesTheTargetsAsMeans)
{
    Image image(2, 2, 8);
    image.Fill(250, 5, 250);
    tagDEROD_PARAM p{};
    p.dwContrastUpper = 240;
    p.dwContrastLower = 16;
    p.dwContrastTargetRGB[0] = 100;
    p.dwContrastTargetRGB[1] = 110;
    p.dwContrastTargetRGB[2] = 150;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewContrastBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_DOUBLE_EQ(double(r.dContrastMean), 120.0);
}

TEST(DerodContrast, LongLinesGiveWhatEachPixelGivesAlone)
{
    // Long 8-bit lines work their curve out once per line; the result must be the same.
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    r.dwContrastUpper = 235;
    r.dwContrastLower = 20;
    r.dContrastGamma[0] = 1.3;
    r.dContrastGamma[1] = 0.8;
    r.dContrastGamma[2] = -0.5;  // levels above nothing: the curve runs to the maximum
    std::vector<Pixel> line;
    for (uint32_t i = 0; i < 512; ++i)
        line.push_back({{i % 256, (i * 7) % 256, 255 - i % 256}});
    const auto whole = Apply(ExecContrastBalance, r, line);
    for (size_t i = 0; i < line.size(); ++i) {
        const auto alone = Apply(ExecContrastBalance, r, {line[i]});
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(whole[i].v[c], alone[0].v[c]) << i << " " << c;
    }
}

// Highlight/shadow balance and shine higher

TEST(DerodHighShadow, StretchOntoOutputLevels)
{
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    r.dwHighShadowMode = 0;
    for (int c = 0; c < 3; ++c) {
        r.dwShadowRGB[c] = 20;
        r.dwHighRGB[c] = 230;
    }
    r.lOutLowRGB[0] = 0;
    r.lOutHighRGB[0] = 255;
    r.lOutLowRGB[1] = r.lOutLowRGB[2] = 50;  // mode 0: ignored
    r.lOutHighRGB[1] = r.lOutHighRGB[2] = 60;
    const auto out = Apply(ExecHighShadowBalance, r,
                           {{{0, 0, 0}}, {{20, 20, 20}}, {{125, 125, 125}}, {{230, 230, 230}},
                            {{250, 250, 250}}});
    const uint32_t expected[5] = {0, 0, 127, 255, 255};
    for (int i = 0; i < 5; ++i)
        ExpectPixel(out[i], expected[i], expected[i], expected[i]);

    r.dwHighShadowMode = 1;  // per channel, with their own levels
    const auto perChannel = Apply(ExecHighShadowBalance, r, {{{125, 125, 125}}});
    EXPECT_EQ(perChannel[0].v[0], 127u);
    EXPECT_EQ(perChannel[0].v[1], 50u + uint32_t(105.0 * 10 / 210));
}

TEST(DerodHighShadow, LevelsFromTheHistograms)
{
    struct Case {
        uint32_t grey, upper;
        uint32_t high, shadow;
    };
    const Case cases[] = {{100, 200, 101, 100}, {255, 255, 255, 254}};
    for (const Case& k : cases) {
        Image image(4, 4, 8);
        image.Fill(k.grey, k.grey, k.grey);
        tagDEROD_PARAM p{};
        p.dwLevelUpper = k.upper;
        p.dwLevelLower = 10;
        p.dHighRate[0] = p.dShadowRate[0] = 50.0;
        tagDEROD_RC_BIT_INFO_DAT r = Record8();
        ASSERT_EQ(ViewHighShadowBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(r.dwHighRGB[c], k.high) << k.grey;
            EXPECT_EQ(r.dwShadowRGB[c], k.shadow) << k.grey;
        }
    }

    // A ramp 0..255 per channel; per channel rates: 10 % of 256 pixels from each end.
    Image ramp(256, 1, 8);
    for (uint32_t x = 0; x < 256; ++x)
        ramp.Set(x, 0, x, 255 - x, x / 2);
    tagDEROD_PARAM p{};
    p.dwHighShadowMode = 1;
    p.dwLevelUpper = 255;
    p.dHighRate[0] = p.dShadowRate[0] = 10.0;
    p.dHighRate[1] = 0.0;  // a rate of 0 takes the ends of the range
    p.dShadowRate[1] = 0.0;
    p.dHighRate[2] = p.dShadowRate[2] = 10.0;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewHighShadowBalance(&p, &r, 0, &ramp.info, ramp.bytes.data()), 0u);
    EXPECT_EQ(r.dwHighRGB[0], 231u);   // 25 levels from the top hold 25 pixels
    EXPECT_EQ(r.dwShadowRGB[0], 24u);
    EXPECT_EQ(r.dwHighRGB[1], 255u);
    EXPECT_EQ(r.dwShadowRGB[1], 0u);
    EXPECT_EQ(r.dwHighRGB[2], 115u);   // two pixels a level for 0..127
    EXPECT_EQ(r.dwShadowRGB[2], 12u);
}

TEST(DerodHighShadow, SearchRangeOutsideTheCountedLevelsFallsBackToTheFullRange)
{
    Image image(4, 4, 8);
    image.Fill(100, 100, 100);
    tagDEROD_PARAM p{};
    p.dwLevelUpper = 40000;  // beyond 8 bits: held at 255
    p.dwLevelLower = 300;    // above the upper bound: no level is found
    p.dHighRate[0] = p.dShadowRate[0] = 1.0;
    tagDEROD_RC_BIT_INFO_DAT r = Record8();
    ASSERT_EQ(ViewHighShadowBalance(&p, &r, 0, &image.info, image.bytes.data()), 0u);
    EXPECT_EQ(r.dwHighRGB[0], 255u);
    EXPECT_EQ(r.dwShadowRGB[0], 0u);
}

TEST(DerodShine, DistanceFromLuminanceIsScaled)
{
    struct Case {
        uint32_t in[3];
        double factor;
        uint32_t out[3];
    };
    const Case cases[] = {
        {{100, 90, 70}, 1.0, {99, 90, 70}},
        {{100, 90, 70}, 1.2, {100, 90, 66}},
        {{200, 100, 50}, 1.5, {236, 88, 13}},
        {{250, 20, 20}, 2.0, {255, 0, 0}},
    };
    for (const Case& k : cases) {
        tagDEROD_RC_BIT_INFO_DAT r = Record8();
        for (int c = 0; c < 3; ++c)
            r.dShineRGB[c] = k.factor;
        const auto out = Apply(ExecShineHigher, r, {{{k.in[0], k.in[1], k.in[2]}}});
        ExpectPixel(out[0], k.out[0], k.out[1], k.out[2]);
    }
}

// A step that fails stops the analysis: the steps before it have corrected the image, and
// the record of the other depth is never derived.
TEST(DerodAnalysis, FailingStepStopsTheAnalysis)
{
    AllStepsOn();
    const std::vector<uint8_t> container = BuildContainer({Keyed(0, 0, 0, 0)});
    Image image(16, 16, 8);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            image.Set(x, y, 60 + 10 * x, 40 + 12 * y, 30 + 5 * x);
    const Image original = image;
    const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
    tagDEROD_RC_BIT_INFO_DAT records[2];
    FailNextHistogram();  // the black balance's histogram
    EXPECT_EQ(DERODInciry(container.data(), uint32_t(container.size()), kProduct, &doc, records,
                          0, &image.info, image.bytes.data()),
              255u);
    EXPECT_NE(image.bytes, original.bytes);  // colour tone balance has run
    EXPECT_NE(records[0].dwToneRGB[128][1], 0u);
    EXPECT_EQ(records[1].dwToneRGB[128][1], 0u);  // not derived
    EXPECT_EQ(records[1].dwMaxLevel, 65535u);     // only the depth-fixed fields
}
