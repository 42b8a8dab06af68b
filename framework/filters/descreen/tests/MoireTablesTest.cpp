// The built-in tables and the routines that read and change them.
#include <gtest/gtest.h>

#include "framework/filters/descreen/MoireFilter.h"
#include "framework/filters/descreen/MoireWorkers.h"
#include "framework/filters/descreen/tests/DescreenTestImages.h"

namespace moire::test {
namespace {

// Checks the built-in weight patterns, the table that picks a pattern by resolution, reduction and
// product, and the division applied to weighted sums. The pattern tests compare what the setup
// routine derives with the facts listed in kPatterns. Two tests change a table row or a pattern
// that other tests read as built in, so each holds a guard object while it does so.
struct PatternFacts {
    int number;
    int total;
    UInt32 cells;
    SInt32 up, down, left, right;
};

// Totals and cell counts as the patterns were designed; reaches follow from the run layout.
constexpr PatternFacts kPatterns[] = {
    {0, 13, 13, 2, 2, 2, 2},    {1, 52, 24, 2, 3, 2, 3},   {2, 117, 37, 3, 3, 3, 3},
    {3, 208, 52, 3, 4, 3, 4},   {4, 5, 5, 1, 1, 1, 1},     {5, 20, 12, 1, 2, 1, 2},
    {6, 45, 21, 2, 2, 2, 2},    {7, 80, 32, 2, 3, 2, 3},   {8, 25, 25, 3, 3, 3, 3},
    {9, 100, 40, 3, 4, 3, 4},   {10, 225, 57, 4, 4, 4, 4}, {11, 400, 76, 4, 5, 4, 5},
    {12, 200, 40, 1, 2, 5, 6},  {13, 41, 41, 4, 4, 4, 4},  {14, 1, 1, 0, 0, 0, 0},
    {15, 1, 1, 0, 0, 0, 0},
};

TEST(MoirePatterns, TotalsCellsReachesAndRunLists)
{
    for (const PatternFacts& p : kPatterns) {
        SCOPED_TRACE(p.number);
        UInt8 weights[kPatternCells];
        // The call fills the grid and also returns the sum of its weights: pattern 1 gives 52,
        // spread over 24 cells.
        EXPECT_EQ(MoireGetFilterPattern(p.number, weights), p.total);
        tagFILTER_INFO info;
        ASSERT_EQ(SetFilterPattern(&info, p.number), 0);
        EXPECT_EQ(info.total, UInt32(p.total));
        EXPECT_EQ(info.a.count, p.cells);
        EXPECT_EQ(info.up, p.up);
        EXPECT_EQ(info.down, p.down);
        EXPECT_EQ(info.left, p.left);
        EXPECT_EQ(info.right, p.right);
        // One run per pattern row: B and C split A, and every run has one start and one end.
        EXPECT_EQ(info.b.count + info.c.count, info.a.count);
        // Pattern 12 reaches 1 row up and 2 down, so C has 1 + 2 + 1 = 4 entries and B the other
        // 36 of the 40 cells.
        EXPECT_EQ(info.c.count, UInt32(p.up + p.down + 1));
        EXPECT_EQ(info.d.count, info.c.count);
        // List A is closed by one more entry after the counted ones, so its array needs room for
        // count + 1.
        EXPECT_EQ(info.a.cell[info.a.count].weight, 0u);
        EXPECT_EQ(info.a.cell[info.a.count].offset, kListEndOffset);
        EXPECT_GT(weights[kPatternCentre * kPatternSide + kPatternCentre], 0);
    }
    UInt8 weights[kPatternCells];
    // The numbers just outside 0 to 15 are refused from both ends.
    EXPECT_EQ(MoireGetFilterPattern(-1, weights), -1);
    EXPECT_EQ(MoireGetFilterPattern(16, weights), -1);
    tagFILTER_INFO info;
    EXPECT_EQ(SetFilterPattern(&info, 16), -1);
}

TEST(MoireTables, ThisScannersRowsAndTheMissingOnes)
{
    struct Row {
        UInt32 dpi;
        int rx, ry;
        int pattern;
    };
    // A pattern of -1 marks a combination without a row; unequal reductions such as 2 x 1 are
    // refused here even where 1 x 1 and 2 x 2 exist.
    const Row rows[] = {
        {3200, 1, 1, 13}, {1600, 1, 1, 13}, {800, 1, 1, 8}, {800, 2, 2, 9}, {800, 4, 4, 11},
        {400, 1, 1, 0},   {400, 2, 2, 1},   {400, 4, 4, 3}, {800, 3, 3, -1}, {400, 3, 3, -1},
        {600, 1, 1, -1},  {4800, 1, 1, -1}, {800, 2, 1, -1}, {3200, 2, 2, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MoireGetTable(r.dpi, r.dpi, r.rx, r.ry, kProduct), r.pattern)
            << r.dpi << " " << r.rx << "x" << r.ry;
    EXPECT_EQ(MoireGetTable(800, 400, 1, 1, kProduct), -1);
    // The product must match with its padding: the bare name is refused, and so is one with a
    // blank too many.
    EXPECT_EQ(MoireGetTable(800, 800, 1, 1, "QZ-71045K"), -1);
    EXPECT_EQ(MoireGetTable(800, 800, 1, 1, "QZ-71045K        "), -1);
    EXPECT_EQ(MoireGetTable(800, 800, 1, 1, nullptr), -1);
    // Another product of the table, the one row with a 4 x 2 reduction.
    EXPECT_EQ(MoireGetTable(1200, 1200, 4, 2, "QZ-81040K       "), 12);
}

TEST(MoireTables, SetTableChangesOneRowOfOneProduct)
{
    {
        // The inner block ends the guard's life before the last check, which proves that the row
        // is back at 9.
        TableRowGuard guard(800, 2, 2);
        EXPECT_EQ(MoireSetTable(800, 800, 2, 2, 5, kProduct), 0);
        EXPECT_EQ(MoireGetTable(800, 800, 2, 2, kProduct), 5);
        EXPECT_EQ(MoireGetTable(800, 800, 2, 2, "QZ-71050K       "), 9);
        EXPECT_EQ(MoireGetTable(800, 800, 1, 1, kProduct), 8);
        // No such row: nothing changes, still 0; an unknown product or pattern: -1.
        EXPECT_EQ(MoireSetTable(600, 600, 1, 1, 5, kProduct), 0);
        // Setting a row that does not exist returned 0 but must not have added it.
        EXPECT_EQ(MoireGetTable(600, 600, 1, 1, kProduct), -1);
        EXPECT_EQ(MoireSetTable(800, 800, 2, 2, 1, "QZ-71045K"), -1);
        EXPECT_EQ(MoireSetTable(800, 800, 2, 2, 16, kProduct), -1);
        EXPECT_EQ(MoireGetTable(800, 800, 2, 2, kProduct), 5);
    }
    EXPECT_EQ(MoireGetTable(800, 800, 2, 2, kProduct), 9);
}

TEST(MoirePatterns, SetFilterPatternRefusesHeavyWeightsAndAnEmptyCentre)
{
    PatternGuard guard(4);
    UInt8 before[kPatternCells], p[kPatternCells], after[kPatternCells];
    MoireGetFilterPattern(4, before);

    std::memcpy(p, before, sizeof p);
    // 33 is one above the heaviest weight accepted; 32 passes further down.
    p[0] = 33;
    EXPECT_EQ(MoireSetFilterPattern(4, p), -1);
    std::memcpy(p, before, sizeof p);
    p[kPatternCentre * kPatternSide + kPatternCentre] = 0;
    EXPECT_EQ(MoireSetFilterPattern(4, p), -1);
    EXPECT_EQ(MoireSetFilterPattern(16, before), -1);
    // The three refused calls must leave the stored pattern whole, not partly overwritten.
    EXPECT_EQ(MoireGetFilterPattern(4, after), 5);
    EXPECT_EQ(std::memcmp(before, after, sizeof after), 0);

    std::memcpy(p, before, sizeof p);
    p[0] = 32;
    // The corner cell was empty, so the total grows from 5 to 5 + 32 = 37.
    EXPECT_EQ(MoireSetFilterPattern(4, p), 37);
    EXPECT_EQ(MoireGetFilterPattern(4, after), 37);
}

TEST(MoireDivider, ExactAtEveryQuotientBoundary)
{
    // Any total a pattern can have, any sum of weight x 16-bit sample it can make.
    const UInt32 maxTotal = kMaxPatternWeight * kPatternCells;
    for (UInt32 d = 1; d <= maxTotal; ++d) {
        const Divider divide(d);
        const UInt32 maxSum = d * 65535;
        // Each multiple of d and the number just below it straddle a step of the quotient: for d =
        // 13 and k = 256, 3328 gives 256 and 3327 gives 255.
        for (UInt32 k : {1u, 2u, 3u, 255u, 256u, 4097u, 65535u}) {
            const UInt32 n = k * d;
            ASSERT_EQ(divide(n), k) << n << "/" << d;
            ASSERT_EQ(divide(n - 1), k - 1) << n - 1 << "/" << d;
        }
        // The largest dividend that still yields 65535, which leaves room for a rounding term of
        // up to d - 1: for d = 13 it is 851955 + 12.
        ASSERT_EQ(divide(maxSum + d - 1), 65535u) << d;
        ASSERT_EQ(divide(0), 0u);
    }
}

} // namespace
} // namespace moire::test
