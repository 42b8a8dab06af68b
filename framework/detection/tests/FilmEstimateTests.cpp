// One frame by rule on strips whose gaps gave none: the 35 mm estimate and its reading, and
// the 120 frame whose format follows from the strip's length.
#include "framework/detection/FilmPositions.h"

#include "ParameterFileSupport.h"
#include "SyntheticFilm.h"

#include <gtest/gtest.h>

namespace caps {
namespace {

using test::MakeRect;
using test::TestPreview;

class FilmEstimate : public ::testing::Test {
protected:
    FilmEstimate() : m_param(test::InstalledRecord()), p(*m_param.record) {}

    test::ParameterRecord m_param;
    CapsParameter& p;
    FilmPosition positive{}, negative{};
};

// A strip without gaps (one long picture): the estimate's frame at the strip's top, in the
// record of the reading its film base shows.
TEST_F(FilmEstimate, ThirtyFiveMillimetreFrameByTheFilmBase)
{
    for (bool isNegative : {true, false}) {
        TestPreview preview(260, 900);
        test::DrawHolder(preview);
        test::StripLayout strip = test::Strip35(20, 60, 1);
        strip.top = 0; // a long leader: the base is measured from 20 rows in
        strip.frameLength = 800;
        strip.bottom = 880;
        test::DrawStrip(preview, strip, isNegative);
        const CapsRect area = test::StripArea(strip);
        positive = FilmPosition{};
        negative = FilmPosition{};
        GetFilmPositionEstimate(preview.data(), preview.info(), &positive, &negative, &area, &p, 3);
        const FilmPosition& chosen = isNegative ? negative : positive;
        const FilmPosition& other = isNegative ? positive : negative;
        ASSERT_EQ(chosen.count, 1) << isNegative;
        EXPECT_EQ(other.count, 0);
        EXPECT_EQ(chosen.method, kMethodEstimated);
        EXPECT_EQ(chosen.format[0], kFormat35Full);
        EXPECT_EQ(chosen.rect[0].left, 124 - 94);
        EXPECT_EQ(chosen.rect[0].right, 124 + 94);
        EXPECT_EQ(chosen.rect[0].top, area.top);
        EXPECT_EQ(chosen.rect[0].bottom, area.top + 283);
        EXPECT_EQ(chosen.base[0].red, 0);
    }
}

TEST_F(FilmEstimate, ThirtyFiveMillimetreModesAndLimits)
{
    TestPreview preview(260, 400);
    test::DrawHolder(preview, 5000);
    const CapsRect area = MakeRect(20, 50, 228, 350);
    GetFilmPositionEstimate(preview.data(), preview.info(), &positive, &negative, &area, &p, 2);
    EXPECT_EQ(negative.count, 1);
    EXPECT_EQ(positive.count, 0);
    GetFilmPositionEstimate(preview.data(), preview.info(), &positive, &negative, &area, &p, 1);
    EXPECT_EQ(positive.count, 1);

    // Shorter than one frame: nothing; as tall as one frame: the frame.
    FilmPosition a{}, b{};
    const CapsRect shorter = MakeRect(20, 50, 228, 50 + 282);
    GetFilmPositionEstimate(preview.data(), preview.info(), &a, &b, &shorter, &p, 1);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.method, 0);
    const CapsRect exact = MakeRect(20, 50, 228, 50 + 283);
    GetFilmPositionEstimate(preview.data(), preview.info(), &a, &b, &exact, &p, 1);
    EXPECT_EQ(a.count, 1);

    // Only black there: the frame is written but does not count.
    TestPreview black(260, 400);
    FilmPosition c{}, d{};
    GetFilmPositionEstimate(black.data(), black.info(), &c, &d, &area, &p, 1);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.method, kMethodEstimated);
    EXPECT_EQ(c.rect[0].bottom, area.top + 283);
}

// Model 930 starts 63 rows in and moves the top by the picture's edge; after the strip-area
// detection found its top shifted it starts at the top.
TEST_F(FilmEstimate, ContactSensorModelCorrectsTheTop)
{
    p.Scanner = kModel930;
    TestPreview preview(260, 600);
    preview.FillGrey(0, 0, 260, 600, 60); // dark: a positive frame's top rows read below 100
    const CapsRect area = MakeRect(20, 50, 228, 550);
    GetFilmPositionEstimate(preview.data(), preview.info(), &positive, &negative, &area, &p, 1);
    EXPECT_EQ(positive.rect[0].top, 50 + 63 + 13);
    p.SleeveTopShifted = 1;
    FilmPosition a{}, b{};
    GetFilmPositionEstimate(preview.data(), preview.info(), &a, &b, &area, &p, 1);
    EXPECT_EQ(a.rect[0].top, 50);
}

struct BlowneCase {
    int32_t model;
    int height;
    int length; // 0: no frame
    int32_t format;
};

TEST_F(FilmEstimate, OneTwentyFrameByTheStripsLength)
{
    const BlowneCase cases[] = {
        {kModel5710, 399, 0, 0},      {kModel5710, 400, 440, kFormatBlowne60},
        {kModel5710, 499, 440, kFormatBlowne60}, {kModel5710, 500, 543, kFormatBlowne70},
        {kModel5710, 665, 600, kFormatBlowne80}, {kModel5710, 666, 646, kFormatBlowne90},
        {kModel5710, 891, 880, kFormatBlowne120}, {kModel5710, 892, 0, 0},
        {kModel2760, 400, 490, kFormatBlowne45}, {kModel2760, 600, 660, kFormatBlowne60},
        {kModel2760, 899, 814, kFormatBlowne70}, {kModel2760, 900, 900, kFormatBlowne80},
        {kModel2760, 1199, 970, kFormatBlowne90}, {kModel2760, 1389, 1330, kFormatBlowne120},
        {kModel2760, 1390, 0, 0},
    };
    TestPreview preview(800, 1500);
    test::DrawHolder(preview, 5000);
    for (const BlowneCase& c : cases) {
        p.Scanner = c.model;
        FilmPosition pos{}, neg{};
        const CapsRect area = MakeRect(100, 20, 700, 20 + c.height);
        GetFilmPositionEstimateBlowne(preview.data(), preview.info(), &pos, &neg, &area, &p, 1);
        if (c.length == 0) {
            EXPECT_EQ(pos.count, 0) << c.model << " " << c.height;
            EXPECT_EQ(pos.method, 0);
            continue;
        }
        ASSERT_EQ(pos.count, 1) << c.model << " " << c.height;
        EXPECT_EQ(pos.rect[0].bottom - pos.rect[0].top, c.length) << c.height;
        EXPECT_EQ(pos.format[0], c.format) << c.height;
        EXPECT_EQ(pos.rect[0].right - pos.rect[0].left, c.model == kModel5710 ? 430 : 640);
        EXPECT_EQ(pos.method, kMethodEstimated);
    }
}

TEST_F(FilmEstimate, OneTwentyReadingByTheFilmBase)
{
    for (bool isNegative : {true, false}) {
        TestPreview preview(535, 900);
        test::DrawHolder(preview);
        test::StripLayout strip;
        strip.left = 39, strip.right = 496, strip.margin = 10;
        strip.top = 20, strip.bottom = 500, strip.firstFrame = 40, strip.frameLength = 441, strip.frames = 1;
        test::DrawStrip(preview, strip, isNegative);
        const CapsRect area = test::StripArea(strip);
        FilmPosition pos{}, neg{};
        GetFilmPositionEstimateBlowne(preview.data(), preview.info(), &pos, &neg, &area, &p, 3);
        EXPECT_EQ((isNegative ? neg : pos).count, 1) << isNegative;
        EXPECT_EQ((isNegative ? pos : neg).count, 0) << isNegative;
        EXPECT_EQ((isNegative ? neg : pos).format[0], kFormatBlowne60);
    }
}

} // namespace
} // namespace caps
