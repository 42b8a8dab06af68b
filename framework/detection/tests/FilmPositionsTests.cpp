// Frames from gaps: the film-presence test, the length bounds, interpolation at the pitch,
// the order of a list, the merge of both readings and the large-format frame.
#include "framework/detection/FilmPositions.h"

#include "ParameterFileSupport.h"
#include "OwnedRecords.h"
#include "SyntheticFilm.h"

#include <gtest/gtest.h>

#include <memory>

namespace caps {
namespace {

using test::MakeRect;
using test::ListPtr;
using test::TestPreview;

class FilmPositions : public ::testing::Test {
protected:
    FilmPositions() : m_param(test::InstalledRecord()), p(*m_param.record) {}

    // A divider of the given entries (start, end), with a fresh film base.
    static std::unique_ptr<Divider> MakeDivider(std::initializer_list<std::pair<int, int>> entries)
    {
        auto d = std::make_unique<Divider>();
        for (auto [start, end] : entries) {
            d->start[d->count] = start;
            d->end[d->count] = end;
            ++d->count;
        }
        return d;
    }
    static std::unique_ptr<FilmPosition> MakeList(std::initializer_list<std::pair<int, int>> frames, int method = 0)
    {
        auto list = std::make_unique<FilmPosition>();
        for (auto [top, bottom] : frames)
            list->rect[list->count++] = MakeRect(0, top, 200, bottom);
        list->method = method;
        return list;
    }

    test::ParameterRecord m_param;
    CapsParameter& p;
};

TEST_F(FilmPositions, FilmPresenceByBlocks)
{
    TestPreview preview(200, 400);
    test::DrawHolder(preview, 30700); // bare negative base: flat, no picture
    test::DrawPicture(preview, MakeRect(0, 200, 200, 400), true, 3);
    const auto* info = preview.info();
    Divider fresh{};
    // Too small for one whole block: no block, every ratio 0 / 0, film.
    EXPECT_EQ(DetectFilm(preview.data(), info, MakeRect(0, 0, 16, 16), &fresh, &p, 1), 0);
    EXPECT_EQ(DetectFilm(preview.data(), info, MakeRect(0, 0, 200, 190), &fresh, &p, 1), 1); // blank: flat
    EXPECT_EQ(DetectFilm(preview.data(), info, MakeRect(0, 200, 200, 400), &fresh, &p, 1), 0);
    EXPECT_EQ(DetectFilm(preview.data(), info, MakeRect(0, 200, 200, 400), nullptr, &p, 0), 0);

    TestPreview light(200, 200);
    test::DrawHolder(light, test::kBareLight);
    EXPECT_EQ(DetectFilm(light.data(), light.info(), MakeRect(0, 0, 200, 200), &fresh, &p, 0), 1);
    // Blocks that look like the film base measured in the gaps.
    p.DetectRatio1[1] = 2.0; // flatness alone no longer refuses
    Divider measured{};
    measured.baseMin = PixelStat{46000, 26000, 13000, 30700};
    EXPECT_EQ(DetectFilm(preview.data(), info, MakeRect(0, 0, 200, 190), &measured, &p, 1), 1);
    EXPECT_EQ(DetectFilm(preview.data(), info, MakeRect(0, 0, 200, 190), &fresh, &p, 1), 0);
}

TEST_F(FilmPositions, FilmPresenceOfComparedReadings)
{
    TestPreview preview(200, 300);
    test::DrawPicture(preview, MakeRect(0, 0, 200, 300), true, 5);
    const auto* info = preview.info();
    const CapsRect frame = MakeRect(0, 0, 200, 300);

    // Two inner gaps longer than a half frame mark wide gaps; one does not.
    auto one = MakeDivider({{0, 10}, {20, 200}, {300, 310}, {400, 410}});
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, one.get(), &p, 0), 0);
    EXPECT_EQ(one->wideGaps, 0);
    auto two = MakeDivider({{0, 10}, {20, 200}, {300, 450}, {500, 510}});
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, two.get(), &p, 0), 0);
    EXPECT_EQ(two->wideGaps, 1);

    // Positive chosen by comparing: a base above 3500 in a channel is no positive's, unless
    // the strip has wide gaps.
    one->baseMin = PixelStat{3600, 100, 100, 0};
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, one.get(), &p, 2), 1);
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, one.get(), &p, 0), 0);
    two->baseMin = one->baseMin;
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, two.get(), &p, 2), 0);

    // Negative chosen by comparing: no base measured on a strip with gaps, or bare light.
    auto gaps = MakeDivider({{0, 10}, {20, 30}, {400, 410}});
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, gaps.get(), &p, 3), 1);
    gaps->baseMax = PixelStat{46000, 26000, 13000, 30700};
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, gaps.get(), &p, 3), 0);
    gaps->baseMin = PixelStat{61000, 100, 100, 100};
    EXPECT_EQ(DetectFilm(preview.data(), info, frame, gaps.get(), &p, 3), 1);
}

// Spaces of 250, 251, 317 and 318 rows between gaps: only those strictly inside the bounds are
// frames, in row order, with the strip's columns and film base.
TEST_F(FilmPositions, SpacesBetweenGapsWithinTheLengthBounds)
{
    TestPreview preview(200, 1400);
    test::DrawPicture(preview, MakeRect(0, 0, 200, 1400), true, 9);
    auto d = MakeDivider({{0, 10}, {260, 270}, {521, 531}, {849, 859}, {1176, 1186}, {1399, 1399}});
    const CapsRect area = MakeRect(20, 10, 180, 1390);
    const FilmLength length{250, 318, 283, kFormat35Full};
    FilmPosition found = GetFilmPositionSleeveEx(preview.data(), preview.info(), d.get(), area, length, 1, &p);
    ASSERT_EQ(found.count, 2);
    EXPECT_EQ(found.method, kMethodGaps);
    EXPECT_EQ(found.rect[0].top, 270);
    EXPECT_EQ(found.rect[0].bottom, 521);
    EXPECT_EQ(found.rect[1].top, 859);
    EXPECT_EQ(found.rect[1].bottom, 1176);
    EXPECT_EQ(found.rect[0].left, 20);
    EXPECT_EQ(found.rect[0].right, 180);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(found.format[i], kFormat35Full);
        EXPECT_EQ(found.base[i].red, d->baseMax.red);
        EXPECT_EQ(found.base[i].luminance, d->baseMax.luminance);
    }
    EXPECT_NE(d->baseMax.luminance, 0);
}

TEST_F(FilmPositions, SortKeepsEqualTopsInOrderAndSlotsInPlace)
{
    auto list = MakeList({{300, 400}, {100, 200}, {300, 350}, {0, 90}});
    for (int i = 0; i < 4; ++i) {
        list->format[i] = 10 + i;
        list->negPos[i] = i;
        list->strip[i] = 20 + i;
        list->base[i].red = uint16_t(30 + i);
    }
    SortFrame(list.get());
    const int tops[] = {0, 100, 300, 300}, formats[] = {13, 11, 10, 12};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->rect[i].top, tops[i]);
        EXPECT_EQ(list->format[i], formats[i]);
        EXPECT_EQ(list->negPos[i], formats[i] - 10);
        EXPECT_EQ(list->strip[i], 20 + i);
        EXPECT_EQ(list->base[i].red, 30 + i);
    }
}

class Interpolation : public FilmPositions {
protected:
    Interpolation() : preview(200, 1000)
    {
        test::DrawPicture(preview, MakeRect(0, 0, 200, 1000), true, 4);
        divider->baseMax = PixelStat{46000, 26000, 13000, 30700};
    }
    void Interpolate(FilmPosition& list, int areaTop, int areaBottom)
    {
        const CapsRect area = MakeRect(0, areaTop, 200, areaBottom);
        GetFilmPositionInterpolate(preview.data(), preview.info(), &list, divider.get(), &area, &p, 1, kPitch100, 0);
    }
    static constexpr FilmLength kPitch100{50, 150, 100, kFormat35Full};

    TestPreview preview;
    std::unique_ptr<Divider> divider = MakeDivider({{0, 0}, {999, 999}});
};

TEST_F(Interpolation, BeforeTheFirstFrame)
{
    // 2.95 pitches before the first frame: too close to three, nothing is tried.
    auto near3 = MakeList({{295, 395}});
    Interpolate(*near3, 0, 395);
    EXPECT_EQ(near3->count, 1);
    EXPECT_EQ(near3->method, kMethodGaps);

    // 2.5 pitches: two frames, 20 rows apart.
    auto list = MakeList({{250, 350}});
    Interpolate(*list, 0, 350);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->method, kMethodInterpolated);
    const int tops[] = {10, 130, 250}, bottoms[] = {110, 230, 350};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->rect[i].top, tops[i]);
        EXPECT_EQ(list->rect[i].bottom, bottoms[i]);
    }
    EXPECT_EQ(list->base[1].red, 46000); // added to a gap list: the strip's base

    // Each candidate is kept only where there is film.
    test::DrawHolder(preview, 30700);
    test::DrawPicture(preview, MakeRect(0, 120, 200, 1000), true, 4);
    auto blank = MakeList({{250, 350}});
    Interpolate(*blank, 0, 350);
    ASSERT_EQ(blank->count, 2);
    EXPECT_EQ(blank->rect[0].top, 130);
}

TEST_F(Interpolation, BetweenFramesAndAfterTheLast)
{
    auto between = MakeList({{0, 100}, {330, 430}});
    Interpolate(*between, 0, 430);
    ASSERT_EQ(between->count, 4);
    EXPECT_EQ(between->rect[1].top, 110);
    EXPECT_EQ(between->rect[1].bottom, 210);
    EXPECT_EQ(between->rect[2].top, 220);
    EXPECT_EQ(between->rect[2].bottom, 320);

    // 2.5 pitches after the last frame: whole gaps of 25 rows.
    auto after = MakeList({{0, 100}});
    Interpolate(*after, 0, 350);
    ASSERT_EQ(after->count, 3);
    EXPECT_EQ(after->rect[1].top, 125);
    EXPECT_EQ(after->rect[2].top, 250);
    EXPECT_EQ(after->rect[2].bottom, 350);

    // 2.7 pitches: the gap from 95 % of the space, the last frame cut at the area's bottom.
    auto longer = MakeList({{0, 100}});
    Interpolate(*longer, 0, 370);
    ASSERT_EQ(longer->count, 3);
    EXPECT_EQ(longer->rect[1].top, 105);
    EXPECT_EQ(longer->rect[2].top, 210);
    EXPECT_EQ(longer->rect[2].bottom, 310);
}

TEST_F(Interpolation, EstimatedListsStayEstimatedAndListsStayBounded)
{
    auto estimated = MakeList({{0, 100}}, kMethodEstimated);
    Interpolate(*estimated, 0, 350);
    EXPECT_EQ(estimated->count, 3);
    EXPECT_EQ(estimated->method, kMethodEstimated);
    EXPECT_EQ(estimated->base[1].red, 0);

    // A full list takes no more frames; nothing is written past it.
    auto full = std::make_unique<FilmPosition>();
    for (int i = 0; i < kMaxFrames - 1; ++i)
        full->rect[full->count++] = MakeRect(0, 0, 200, 10);
    full->rect[full->count++] = MakeRect(0, 10, 200, 20);
    Interpolate(*full, 0, 1000);
    EXPECT_EQ(full->count, kMaxFrames);
}

TEST(FilmPositionFinal, ReadingChosenStripByStrip)
{
    auto lists = [](std::initializer_list<int> counts) {
        std::vector<FilmPosition> v(counts.size());
        int i = 0;
        for (int n : counts) {
            for (int f = 0; f < n; ++f) {
                v[size_t(i)].rect[f] = MakeRect(0, 100 * f, 10, 100 * f + 90);
                v[size_t(i)].format[f] = i;
            }
            v[size_t(i++)].count = n;
        }
        return v;
    };
    struct Case {
        int mode;
        std::vector<FilmPosition> positives, negatives;
        std::vector<int> markers; // per final frame
    };
    Case cases[] = {
        {3, lists({2}), lists({2}), {256, 256}},                // a tie goes to negative
        {3, lists({3}), lists({2}), {0, 0, 0}},                 // more positive frames
        {3, lists({0, 1}), lists({0, 0}), {0}},                 // both empty: the start (positive)
        {3, lists({0, 0, 1}), lists({1, 0, 0}), {256, 0}},      // both empty keeps negative
        {1, lists({1, 0}), lists({2, 2}), {0}},
        {2, lists({1, 0}), lists({2, 2}), {256, 256, 256, 256}},
        {0, lists({1}), lists({2}), {0}},                       // another mode: the start stands
    };
    for (const Case& c : cases) {
        ListPtr final(GetFilmPositionFinal(c.positives.data(), c.negatives.data(), int(c.positives.size()), c.mode));
        ASSERT_TRUE(final);
        ASSERT_EQ(final->count, int(c.markers.size())) << c.mode;
        for (int f = 0; f < final->count; ++f)
            EXPECT_EQ(final->negPos[f], c.markers[size_t(f)]) << c.mode << " frame " << f;
    }
    // Strip indices, and at most 60 frames.
    std::vector<FilmPosition> many(3), none(3);
    for (FilmPosition& list : many)
        list.count = 25;
    ListPtr final(GetFilmPositionFinal(many.data(), none.data(), 3, 3));
    ASSERT_TRUE(final);
    EXPECT_EQ(final->count, kMaxFrames);
    EXPECT_EQ(final->strip[24], 0);
    EXPECT_EQ(final->strip[25], 1);
    EXPECT_EQ(final->strip[59], 2);
}

TEST_F(FilmPositions, LargeFormatFrame)
{
    TestPreview preview(535, 1890);
    test::DrawHolder(preview, test::kBareLight);
    const auto* info = preview.info();
    // Bare light in the window: no film, no frame.
    ListPtr empty(SetFramePosition(preview.data(), info, &p, kHolderLarge));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count, 0);

    test::DrawPicture(preview, p.Film4X5, false, 2);
    ListPtr found(SetFramePosition(preview.data(), info, &p, kHolderLarge));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->count, 1);
    EXPECT_EQ(found->rect[0].left, p.Film4X5.left);
    EXPECT_EQ(found->rect[0].bottom, p.Film4X5.bottom);
    EXPECT_EQ(found->format[0], kFormatLarge);
    EXPECT_EQ(found->negPos[0], kPositiveFilm);
    EXPECT_EQ(found->rect[0].edgeTop, kUnmeasuredEdge);

    // The second form measures its middle 250 pixels in from the sides; frame type 0.
    p.Blowne4X5SET = MakeRect(-100, 200, 700, 1700);
    ListPtr second(SetFramePosition(preview.data(), info, &p, kHolderLarge2));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->count, 1);
    EXPECT_EQ(second->format[0], kFormat35Full);
    EXPECT_EQ(second->rect[0].left, 0); // the window as far as it lies on the preview
    EXPECT_EQ(second->rect[0].right, 535);

    // Other holders, and a window off the preview, give no frame.
    ListPtr strips(SetFramePosition(preview.data(), info, &p, 0));
    EXPECT_EQ(strips->count, 0);
    p.Film4X5 = MakeRect(600, 100, 900, 400);
    ListPtr outside(SetFramePosition(preview.data(), info, &p, kHolderLarge));
    EXPECT_EQ(outside->count, 0);
}

} // namespace
} // namespace caps
