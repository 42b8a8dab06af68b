// The gaps of a strip: the threshold choice, the majority filter, the contrast test, the
// record's bounds, and the gaps of synthetic negative and positive strips.
#include "framework/detection/SleeveDivider.h"

#include "framework/detection/RegionStats.h"
#include "OwnedRecords.h"
#include "SyntheticFilm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace caps {
namespace {

using test::MakeRect;
using test::DividerPtr;
using test::TestPreview;

DividerPtr Divide(const TestPreview& preview, const CapsRect& area, bool negative, const DividerParameter& dp)
{
    return DividerPtr(GetSleeveDivider(preview.info(), preview.data(), &area, negative ? 1 : 0, &dp));
}

// The installed file's settings.
constexpr DividerParameter kNegative{1.0, 0.3, 10000, 1000};
constexpr DividerParameter kPositive{0.9, 8.0, 12000, 100};

std::vector<uint16_t> Binarized(std::vector<uint16_t> profile, bool negative, const DividerParameter& dp,
                                int filterRows = kGapFilterRows)
{
    std::vector<uint16_t> sorted = profile;
    std::qsort(sorted.data(), sorted.size(), sizeof(uint16_t), negative ? comp_g : comp_l);
    if (negative)
        BinarizeNegSleeve(profile.data(), sorted.data(), int(profile.size()), &dp, filterRows);
    else
        BinarizePosSleeve(profile.data(), sorted.data(), int(profile.size()), &dp, filterRows);
    return profile;
}

TEST(SleeveDivider, EqualStepsTheFirstExaminedSetsTheThreshold)
{
    // Sorted 1000, 600, 400, 390, 300, 90: the steps at 1 and at 4 are both 100, the others
    // smaller; the threshold is then 1000 (before position 1), not 390.
    const std::vector<uint16_t> sorted = {1000, 600, 400, 390, 300, 90};
    std::vector<uint16_t> values = {1500, 999, 500, 100, 1001, 0};
    const DividerParameter dp{1.0, 0.05, 0, 0};
    BinarizeNegSleeve(values.data(), sorted.data(), 6, &dp);
    EXPECT_EQ(values, (std::vector<uint16_t>{1, 0, 0, 0, 1, 0}));
}

TEST(SleeveDivider, NoClearStepFallsBackToTheExtremes)
{
    // A flat strip, its first and last rows outside the area (their start values, sorted
    // last): no step, so only rows at the extreme stay gap rows.
    std::vector<uint16_t> negative(40, 20000);
    negative[0] = negative[39] = 65535;
    std::vector<uint16_t> sortedNegative(40, 20000);
    sortedNegative[38] = sortedNegative[39] = 0;
    BinarizeNegSleeve(negative.data(), sortedNegative.data(), 40, &kNegative);
    EXPECT_EQ(negative[0], 1);
    EXPECT_EQ(negative[39], 1);
    EXPECT_EQ(std::count(negative.begin(), negative.end(), 1), 2);

    std::vector<uint16_t> positive(40, 20000);
    positive[0] = positive[39] = 0;
    std::vector<uint16_t> sortedPositive(40, 20000);
    sortedPositive[38] = sortedPositive[39] = 65535;
    BinarizePosSleeve(positive.data(), sortedPositive.data(), 40, &kPositive);
    EXPECT_EQ(std::count(positive.begin(), positive.end(), 1), 2);

    // A threshold darker than a negative base can be counts as no gaps too.
    std::vector<uint16_t> dim(40, 2000);
    for (int y = 10; y < 16; ++y)
        dim[size_t(y)] = 9000;
    dim[16] = 8000;
    std::vector<uint16_t> none = Binarized(dim, true, kNegative);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
}

TEST(SleeveDivider, MajorityFilterDropsShortRuns)
{
    // Rows marked as gaps: with the usual 11 rows one lone row is dropped, five in a row too,
    // six stay; the narrow filter of 3 keeps two.
    struct Case {
        int filterRows, run, kept;
    } cases[] = {
        {kGapFilterRows, 1, 0}, {kGapFilterRows, 5, 0}, {kGapFilterRows, 6, 6}, {kGapFilterRows, 9, 9},
        {kNarrowGapFilterRows, 1, 0}, {kNarrowGapFilterRows, 2, 2}, {kNarrowGapFilterRows, 4, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> profile(60, 1000);
        for (int y = 20; y < 20 + c.run; ++y)
            profile[size_t(y)] = 50000;
        // The usual threshold is the row above the sharpest fall, not marked itself; the narrow
        // reading's lies inside the fall, and a row there would be marked.
        if (c.filterRows == kGapFilterRows)
            profile[size_t(20 + c.run)] = 40000;
        std::vector<uint16_t> marked = Binarized(profile, true, DividerParameter{1.0, 0.01, 0, 0}, c.filterRows);
        const long count = std::count(marked.begin(), marked.end(), 1);
        EXPECT_EQ(count, c.kept) << c.filterRows << " rows, run " << c.run;
        if (c.kept > 0) {
            EXPECT_EQ(marked[20], 1) << c.filterRows << " rows, run " << c.run;
        }
    }
}

// A 0.5 mm negative gap at 200 dpi as the film adapter reads it: four rows within 1 % of each
// other between a dark picture and a lighter one. The narrow reading marks all four; the usual
// threshold lands among them and its filter leaves nothing.
TEST(SleeveDivider, ANarrowGapOfRowsReadingAlikeIsKeptWhole)
{
    std::vector<uint16_t> profile(80, 720);
    for (int y = 44; y < 80; ++y)
        profile[size_t(y)] = uint16_t(5580 - 3 * (y - 44));
    const uint16_t gap[] = {27600, 27817, 27643, 27805};
    for (int k = 0; k < 4; ++k)
        profile[size_t(40 + k)] = gap[k];
    const DividerParameter dp{1.0, 0.3, 10000, 200};
    std::vector<uint16_t> narrow = Binarized(profile, true, dp, kNarrowGapFilterRows);
    EXPECT_EQ(std::count(narrow.begin(), narrow.end(), 1), 4);
    EXPECT_EQ(std::vector<uint16_t>(narrow.begin() + 40, narrow.begin() + 44), std::vector<uint16_t>(4, 1));
    std::vector<uint16_t> usual = Binarized(profile, true, dp);
    EXPECT_EQ(std::count(usual.begin(), usual.end(), 1), 0);
}

// A crafted strip: gap rows at 20000, frame rows from 10000 down to 5100 but exactly 10000 for
// three rows beside each gap, so the contrast across a gap's edge is 20000 - 10000; one frame
// row at 19000 becomes the threshold (rows equal to it are no gap rows).
constexpr DividerParameter kCrafted{1.0, 0.4, 0, 5000};

TestPreview CraftedStrip(const std::vector<std::pair<int, int>>& gaps, int height = 200)
{
    TestPreview preview(8, height);
    for (int y = 0; y < height; ++y)
        preview.FillGrey(0, y, 8, y + 1, uint16_t(10000 - (y % 50) * 100));
    for (auto [first, last] : gaps) {
        preview.FillGrey(0, first - 3, 8, last + 4, 10000);
        preview.FillGrey(0, first, 8, last + 1, 20000);
    }
    preview.FillGrey(0, 100, 8, 101, 19000);
    return preview;
}

TEST(SleeveDivider, GapEdgesNeedMoreContrastThanTheDifference)
{
    const TestPreview preview = CraftedStrip({{60, 79}, {140, 159}});
    const CapsRect area = MakeRect(0, 10, 8, 190);
    for (int difference : {9999, 10000}) {
        DividerParameter dp = kCrafted;
        dp.Difference = difference;
        DividerPtr d = Divide(preview, area, true, dp);
        ASSERT_TRUE(d);
        if (difference < 10000) {
            ASSERT_EQ(d->count, 4);
            EXPECT_EQ(d->start[1], 60);
            EXPECT_EQ(d->end[1], 79);
            EXPECT_EQ(d->start[2], 140);
            EXPECT_EQ(d->end[2], 159);
        } else {
            EXPECT_EQ(d->count, 2); // an equal contrast is not enough
        }
        EXPECT_EQ(d->start[0], 0);
        EXPECT_EQ(d->end[0], 10);
        EXPECT_EQ(d->start[d->count - 1], 189);
        EXPECT_EQ(d->end[d->count - 1], 199);
    }
}

// A dark slide's strip whose area takes in the holder's black plastic above it (rows at 0), its
// gaps of unexposed film all reading alike (41), its pictures dim (300 to 900): the gaps are
// found all the same, the holder's rows joining the first.
TEST(SleeveDivider, PositiveGapsBesideTheHoldersBlackAndRowsReadingAlike)
{
    TestPreview preview(8, 240);
    for (int y = 20; y < 240; ++y)
        preview.FillGrey(0, y, 8, y + 1, uint16_t(300 + (y % 60) * 10));
    for (int first : {20, 100, 180})
        preview.FillGrey(0, first, 8, first + 12, 41);
    DividerPtr d = Divide(preview, MakeRect(0, 0, 8, 230), false, kPositive);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->count, 5);
    EXPECT_EQ(d->start[1], 0);
    EXPECT_EQ(d->end[1], 31);
    EXPECT_EQ(d->start[2], 100);
    EXPECT_EQ(d->end[2], 111);
    EXPECT_EQ(d->start[3], 180);
    EXPECT_EQ(d->end[3], 191);
}

TEST(SleeveDivider, FlatAreaHasOnlyTheOuterEntries)
{
    TestPreview preview(8, 100);
    preview.FillGrey(0, 0, 8, 100, 12000);
    // (The positive search starting above the darkest row: from it, the step from the area's
    // rows to the rows outside it would read the whole flat area as one gap.)
    const DividerParameter positive{1.0, 8.0, 12000, 2000};
    for (bool negative : {true, false}) {
        DividerPtr d = Divide(preview, MakeRect(0, 20, 8, 80), negative, negative ? kNegative : positive);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->count, 2);
        EXPECT_EQ(d->end[0], 20);
        EXPECT_EQ(d->start[1], 79);
        EXPECT_EQ(d->end[1], 99);
    }
}

TEST(SleeveDivider, GapAtTheAreasEdges)
{
    // A gap open at the area's bottom closes at bottom - 1, where the closing entry starts; one
    // at the very top of the preview is read without going before row 0.
    const TestPreview preview = CraftedStrip({{0, 30}, {150, 199}});
    DividerPtr d = Divide(preview, MakeRect(0, 0, 8, 180), true, kCrafted);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->count, 4);
    EXPECT_EQ(d->start[1], 0);
    EXPECT_EQ(d->end[1], 30);
    EXPECT_EQ(d->start[2], 150);
    EXPECT_EQ(d->end[2], 179);
    EXPECT_EQ(d->start[3], 179);
    EXPECT_EQ(d->end[3], 199);
    // An area reaching past the preview is read as far as it lies on it.
    DividerPtr clipped = Divide(preview, MakeRect(-40, -40, 90, 500), true, kCrafted);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->end[0], 0);
    EXPECT_EQ(clipped->end[clipped->count - 1], 199);
}

// Thousands of gaps: the record keeps the first 1022 and its closing entry.
TEST(SleeveDivider, RecordHoldsAtMost1024Entries)
{
    const int height = 65535;
    TestPreview preview(1, height);
    for (int y = 0; y < height; ++y) {
        const bool gap = y % 12 < 6;
        preview.FillGrey(0, y, 1, y + 1, uint16_t(gap ? 30010 + (y % 7) * 10 : 5000 + (y % 5) * 10));
    }
    preview.FillGrey(0, 0, 1, 30, 29000); // the leader, the threshold's rows
    DividerPtr d = Divide(preview, MakeRect(0, 0, 1, height), true, kNegative);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->count, kDividerEntries);
    EXPECT_EQ(d->start[1], 36);
    EXPECT_EQ(d->end[1], 41);
    EXPECT_EQ(d->start[kDividerEntries - 1], height - 1);
    EXPECT_EQ(d->end[kDividerEntries - 1], height - 1);
}

struct StripCase {
    bool negative;
    const char* name;
};

// The gaps of 35 mm strips drawn as the film unit shows them: the leader above the first
// picture, the five gaps between the six pictures and the end below the last.
TEST(SleeveDivider, GapsOfSyntheticStrips)
{
    for (StripCase c : {StripCase{true, "negative"}, StripCase{false, "positive"}}) {
        TestPreview preview(260, 1890);
        test::DrawHolder(preview);
        const test::StripLayout strip = test::Strip35(20, 60, 6);
        test::DrawStrip(preview, strip, c.negative);
        DividerPtr d = Divide(preview, test::StripArea(strip), c.negative, c.negative ? kNegative : kPositive);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->count, 9) << c.name;
        EXPECT_EQ(d->start[1], strip.top) << c.name;
        EXPECT_NEAR(d->end[1], strip.firstFrame - 1, 1) << c.name;
        for (int g = 0; g < 5; ++g) {
            const CapsRect above = test::PictureRect(strip, g), below = test::PictureRect(strip, g + 1);
            EXPECT_NEAR(d->start[2 + g], above.bottom, 1) << c.name << " gap " << g;
            EXPECT_NEAR(d->end[2 + g], below.top - 1, 1) << c.name << " gap " << g;
        }
        EXPECT_NEAR(d->start[7], test::PictureRect(strip, 5).bottom, 1) << c.name;
        EXPECT_EQ(d->end[7], strip.bottom - 1) << c.name;
    }
}

} // namespace
} // namespace caps
