// Synthetic strips through the steps in the order the frame search takes them, with the
// installed parameters: gaps, frames between them, frames filled in where gaps are missing,
// and each frame's edges refined onto its picture.
#include "framework/detection/FilmPositions.h"
#include "framework/detection/SleeveDivider.h"
#include "framework/detection/Snakes.h"

#include "ParameterFileSupport.h"
#include "OwnedRecords.h"
#include "SyntheticFilm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace caps {
namespace {

using test::DividerPtr;
using test::TestPreview;

class StripDetection : public ::testing::Test {
protected:
    StripDetection() : m_param(test::InstalledRecord()), p(*m_param.record), preview(535, 1890)
    {
        test::DrawHolder(preview);
    }

    // Gaps and frames of one reading, as the 35 mm search takes them.
    FilmPosition Frames35(const test::StripLayout& strip, bool negative, DividerPtr& divider)
    {
        const CapsRect area = test::StripArea(strip);
        divider.reset(GetSleeveDivider(preview.info(), preview.data(), &area, negative, negative ? &p.NegDividerParam : &p.PosDividerParam));
        EXPECT_TRUE(divider);
        FilmPosition found = GetFilmPositionSleeveEx(preview.data(), preview.info(), divider.get(), area, p.Sleeve35Full,
                                                     negative ? 1 : 0, &p);
        if (found.count == 0)
            found = GetFilmPositionSleeveEx(preview.data(), preview.info(), divider.get(), area, p.Sleeve35Half,
                                            negative ? 1 : 0, &p);
        return found;
    }

    // A refined frame lies on its picture's edges (as far inside as the settings step), each
    // side with its step.
    static void ExpectOnPicture(const CapsRect& r, const CapsRect& picture, const SnakesParameter& edges,
                                double strongerThan)
    {
        EXPECT_NEAR(r.left, picture.left + edges.LeftAdjust, 1);
        EXPECT_NEAR(r.right, picture.right - 1 - edges.RightAdjust, 1);
        EXPECT_NEAR(r.top, picture.top + edges.TopAdjust, 1);
        EXPECT_NEAR(r.bottom, picture.bottom - 1 - edges.BottomAdjust, 1);
        for (double edge : {r.edgeLeft, r.edgeRight, r.edgeTop, r.edgeBottom})
            EXPECT_GT(edge, strongerThan);
    }

    // Each found frame lies on a picture, its top and bottom within tolerance rows.
    static void ExpectOnPictures(const FilmPosition& found, const test::StripLayout& strip, int tolerance)
    {
        ASSERT_EQ(found.count, strip.frames);
        for (int i = 0; i < found.count; ++i) {
            const CapsRect picture = test::PictureRect(strip, i);
            EXPECT_NEAR(found.rect[i].top, picture.top, tolerance) << "frame " << i;
            EXPECT_NEAR(found.rect[i].bottom, picture.bottom, tolerance) << "frame " << i;
        }
    }

    test::ParameterRecord m_param;
    CapsParameter& p;
    TestPreview preview;
};

TEST_F(StripDetection, NegativeStripGapsFramesBaseAndEdges)
{
    const test::StripLayout strip = test::Strip35(20, 60, 6);
    test::DrawStrip(preview, strip, true);
    DividerPtr divider;
    FilmPosition found = Frames35(strip, true, divider);
    ExpectOnPictures(found, strip, 2);
    for (int i = 0; i < found.count; ++i) {
        EXPECT_EQ(found.format[i], kFormat35Full);
        // The film base of the gaps: the orange of the base, within the lamp's falloff.
        EXPECT_NEAR(found.base[i].red, test::kNegativeBase.red, 0.03 * test::kNegativeBase.red);
        EXPECT_NEAR(found.base[i].green, test::kNegativeBase.green, 0.03 * test::kNegativeBase.green);
        EXPECT_NEAR(found.base[i].blue, test::kNegativeBase.blue, 0.03 * test::kNegativeBase.blue);
    }
    // The positive reading of a negative strip sees no gaps: its dark rows are pictures.
    DividerPtr positive;
    EXPECT_EQ(Frames35(strip, false, positive).count, 0);

    // The rough frames (the strip's width, from gap to gap) move onto the pictures' edges, each
    // side with the size of its step.
    for (int i = 0; i < found.count; ++i) {
        CapsRect r = found.rect[i];
        r.left -= p.SleeveFilmguideXadjust;
        r.right += p.SleeveFilmguideXadjust;
        SnakesNeg(preview.data(), preview.info(), &r, test::StripArea(strip), &p.NegaSleeveSnakes, &p.NegaSleeveSnakesPano);
        SCOPED_TRACE(i);
        ExpectOnPicture(r, test::PictureRect(strip, i), p.NegaSleeveSnakes, p.NegaSleeveSnakes.MinDiff);
    }
}

TEST_F(StripDetection, PositiveStripGapsFramesAndEdges)
{
    const test::StripLayout strip = test::Strip35(300, 60, 6);
    test::DrawStrip(preview, strip, false);
    DividerPtr divider;
    FilmPosition found = Frames35(strip, false, divider);
    ExpectOnPictures(found, strip, 2);
    EXPECT_LT(found.base[0].luminance, 1500); // unexposed film between the slides
    DividerPtr negative;
    EXPECT_EQ(Frames35(strip, true, negative).count, 0);
    for (int i = 0; i < found.count; ++i) {
        CapsRect r = found.rect[i];
        SnakesPos(preview.data(), preview.info(), &r, test::StripArea(strip), &p.PosiSleeveSnakes);
        SCOPED_TRACE(i);
        ExpectOnPicture(r, test::PictureRect(strip, i), p.PosiSleeveSnakes, 8000.0);
    }
}

// Two gaps the pictures run over: the frames on either side of each are no frame lengths,
// and interpolation at the full frame's pitch puts them back.
TEST_F(StripDetection, MissingGapsAreFilledAtThePitch)
{
    test::StripLayout strip = test::Strip35(20, 60, 6);
    strip.joined = {1, 4};
    test::DrawStrip(preview, strip, true);
    DividerPtr divider;
    FilmPosition found = Frames35(strip, true, divider);
    ASSERT_EQ(found.count, 2); // pictures 0 and 3
    const CapsRect area = test::StripArea(strip);
    GetFilmPositionInterpolate(preview.data(), preview.info(), &found, divider.get(), &area, &p, 1, p.Sleeve35Full, 0);
    EXPECT_EQ(found.method, kMethodInterpolated);
    ExpectOnPictures(found, strip, 20);
}

// A blank frame (unexposed) between gaps is no frame, and interpolation does not put one
// there either.
TEST_F(StripDetection, BlankFrameStaysOut)
{
    test::StripLayout strip = test::Strip35(20, 60, 6);
    strip.blank = {2};
    test::DrawStrip(preview, strip, true);
    DividerPtr divider;
    FilmPosition found = Frames35(strip, true, divider);
    ASSERT_EQ(found.count, 5);
    const CapsRect area = test::StripArea(strip);
    GetFilmPositionInterpolate(preview.data(), preview.info(), &found, divider.get(), &area, &p, 1, p.Sleeve35Full, 0);
    ASSERT_EQ(found.count, 5);
    for (int i = 0; i < found.count; ++i)
        EXPECT_GT(std::abs(found.rect[i].top - test::PictureRect(strip, 2).top), 100) << i;
}

// Strips of 120 film: the film-length records tried longest first give their 6 x 6 frames,
// and where a gap is missing interpolation at that format's pitch fills them in.
class OneTwentyStrip : public StripDetection {
protected:
    OneTwentyStrip()
    {
        strip.left = 39, strip.right = 496, strip.margin = 20;
        strip.firstFrame = 160, strip.frameLength = 441, strip.gap = 48, strip.frames = 3;
        strip.top = 120, strip.bottom = 160 + 3 * 489 - 48 + 40;
    }
    FilmPosition Frames(DividerPtr& divider)
    {
        const CapsRect area = test::StripArea(strip);
        divider.reset(GetSleeveDivider(preview.info(), preview.data(), &area, 1, &p.NegDividerParam));
        EXPECT_TRUE(divider);
        for (const FilmLength* length : {&p.Blowne120, &p.Blowne90, &p.Blowne80, &p.Blowne70, &p.Blowne60, &p.Blowne45}) {
            FilmPosition found = GetFilmPositionSleeveEx(preview.data(), preview.info(), divider.get(), area, *length, 1, &p);
            if (found.count)
                return found;
        }
        return FilmPosition{};
    }

    test::StripLayout strip;
};

TEST_F(OneTwentyStrip, FramesByFormat)
{
    test::DrawStrip(preview, strip, true);
    DividerPtr divider;
    const FilmPosition found = Frames(divider);
    ExpectOnPictures(found, strip, 2);
    for (int i = 0; i < found.count; ++i)
        EXPECT_EQ(found.format[i], kFormatBlowne60);
}

TEST_F(OneTwentyStrip, MissingGapFilledAtThePitch)
{
    strip.joined = {0};
    test::DrawStrip(preview, strip, true);
    DividerPtr divider;
    FilmPosition found = Frames(divider);
    ASSERT_EQ(found.count, 1); // the last picture; the first two run into each other
    const CapsRect area = test::StripArea(strip);
    GetFilmPositionInterpolate(preview.data(), preview.info(), &found, divider.get(), &area, &p, 1, p.Blowne60, 0);
    ExpectOnPictures(found, strip, 20);
    for (int i = 0; i < found.count; ++i)
        EXPECT_EQ(found.format[i], kFormatBlowne60);
}

} // namespace
} // namespace caps
