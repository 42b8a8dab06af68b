/*
 * Holds the weight patterns and, for each product, the rows that name a pattern for an input
 * resolution and reduction. A lookup goes from product code to device index (CheckDevice), from
 * there to a row (FindRow), and the row's pattern number leads to the weights (PatternWeights).
 * Patterns and rows are writable state shared by the whole process. MoireExecute reads both on a
 * first band only, so a change made while a job is open takes effect with the next first band.
 */
#include "framework/filters/descreen/MoireTables.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace moire {
namespace {

// ---- Accepted scan resolutions (16 slots, 0 ends the list) ----

constexpr UInt32 s_dwResolutionList[16] = {4800, 3200, 2400, 1600, 1200, 800, 600, 400, 300};

// ---- Weight patterns ----

// One row of a pattern: the run of weighted cells at row offset dy, from column offset dx.
struct PatternRun {
    // Both offsets are relative to the centre cell and lie in -6 .. 6.
    int dy;
    int dx;
    std::initializer_list<UInt8> weights;
};

using Pattern = std::array<UInt8, kPatternCells>;

// Cells that no run covers stay 0. The run {-1, -1, {1, 3, 3, 1}} starts at (-1 + 6) * 13 - 1 + 6
// = 70 and fills cells 70 to 73. The index is flat, so a run has to end at column offset 6 or
// before; a longer one would continue in the next row of the pattern.
constexpr Pattern MakePattern(std::initializer_list<PatternRun> runs)
{
    Pattern p{};
    for (const PatternRun& run : runs) {
        int dx = run.dx;
        for (UInt8 w : run.weights)
            p[size_t((run.dy + kPatternCentre) * kPatternSide + dx++ + kPatternCentre)] = w;
    }
    return p;
}

// Smooth bell shapes grow with the scan resolution and the reduction (wider for a stronger
// reduction so that the kept samples carry no screen); the uniform ones are averaged with
// running sums; 14 and 15 pass the sample through.
constexpr std::array<Pattern, kPatternCount> kBuiltInPatterns = {{
    MakePattern({{-2, 0, {1}}, {-1, -1, {1, 1, 1}}, {0, -2, {1, 1, 1, 1, 1}}, {1, -1, {1, 1, 1}},
                 {2, 0, {1}}}),
    MakePattern({{-2, 0, {1, 1}}, {-1, -1, {1, 3, 3, 1}}, {0, -2, {1, 3, 4, 4, 3, 1}},
                 {1, -2, {1, 3, 4, 4, 3, 1}}, {2, -1, {1, 3, 3, 1}}, {3, 0, {1, 1}}}),
    MakePattern({{-3, -1, {1, 1, 1}}, {-2, -2, {1, 3, 4, 3, 1}}, {-1, -3, {1, 3, 6, 7, 6, 3, 1}},
                 {0, -3, {1, 4, 7, 9, 7, 4, 1}}, {1, -3, {1, 3, 6, 7, 6, 3, 1}},
                 {2, -2, {1, 3, 4, 3, 1}}, {3, -1, {1, 1, 1}}}),
    MakePattern({{-3, -1, {1, 1, 1, 1}}, {-2, -2, {1, 3, 4, 4, 3, 1}},
                 {-1, -3, {1, 3, 6, 8, 8, 6, 3, 1}}, {0, -3, {1, 4, 8, 11, 11, 8, 4, 1}},
                 {1, -3, {1, 4, 8, 11, 11, 8, 4, 1}}, {2, -3, {1, 3, 6, 8, 8, 6, 3, 1}},
                 {3, -2, {1, 3, 4, 4, 3, 1}}, {4, -1, {1, 1, 1, 1}}}),
    MakePattern({{-1, 0, {1}}, {0, -1, {1, 1, 1}}, {1, 0, {1}}}),
    MakePattern({{-1, 0, {1, 1}}, {0, -1, {1, 3, 3, 1}}, {1, -1, {1, 3, 3, 1}}, {2, 0, {1, 1}}}),
    MakePattern({{-2, -1, {1, 1, 1}}, {-1, -2, {1, 3, 4, 3, 1}}, {0, -2, {1, 4, 5, 4, 1}},
                 {1, -2, {1, 3, 4, 3, 1}}, {2, -1, {1, 1, 1}}}),
    MakePattern({{-2, -1, {1, 1, 1, 1}}, {-1, -2, {1, 3, 4, 4, 3, 1}}, {0, -2, {1, 4, 5, 5, 4, 1}},
                 {1, -2, {1, 4, 5, 5, 4, 1}}, {2, -2, {1, 3, 4, 4, 3, 1}}, {3, -1, {1, 1, 1, 1}}}),
    MakePattern({{-3, 0, {1}}, {-2, -1, {1, 1, 1}}, {-1, -2, {1, 1, 1, 1, 1}},
                 {0, -3, {1, 1, 1, 1, 1, 1, 1}}, {1, -2, {1, 1, 1, 1, 1}}, {2, -1, {1, 1, 1}},
                 {3, 0, {1}}}),
    MakePattern({{-3, 0, {1, 1}}, {-2, -1, {1, 3, 3, 1}}, {-1, -2, {1, 3, 4, 4, 3, 1}},
                 {0, -3, {1, 3, 4, 4, 4, 4, 3, 1}}, {1, -3, {1, 3, 4, 4, 4, 4, 3, 1}},
                 {2, -2, {1, 3, 4, 4, 3, 1}}, {3, -1, {1, 3, 3, 1}}, {4, 0, {1, 1}}}),
    MakePattern({{-4, -1, {1, 1, 1}}, {-3, -2, {1, 3, 4, 3, 1}}, {-2, -3, {1, 3, 6, 7, 6, 3, 1}},
                 {-1, -4, {1, 3, 6, 8, 9, 8, 6, 3, 1}}, {0, -4, {1, 4, 7, 9, 9, 9, 7, 4, 1}},
                 {1, -4, {1, 3, 6, 8, 9, 8, 6, 3, 1}}, {2, -3, {1, 3, 6, 7, 6, 3, 1}},
                 {3, -2, {1, 3, 4, 3, 1}}, {4, -1, {1, 1, 1}}}),
    MakePattern({{-4, -1, {1, 1, 1, 1}}, {-3, -2, {1, 3, 4, 4, 3, 1}},
                 {-2, -3, {1, 3, 6, 8, 8, 6, 3, 1}}, {-1, -4, {1, 3, 6, 10, 12, 12, 10, 6, 3, 1}},
                 {0, -4, {1, 4, 8, 12, 15, 15, 12, 8, 4, 1}},
                 {1, -4, {1, 4, 8, 12, 15, 15, 12, 8, 4, 1}},
                 {2, -4, {1, 3, 6, 10, 12, 12, 10, 6, 3, 1}}, {3, -3, {1, 3, 6, 8, 8, 6, 3, 1}},
                 {4, -2, {1, 3, 4, 4, 3, 1}}, {5, -1, {1, 1, 1, 1}}}),
    MakePattern({{-1, -3, {1, 2, 3, 4, 4, 3, 2, 1}}, {0, -5, {1, 2, 5, 8, 11, 13, 13, 11, 8, 5, 2, 1}},
                 {1, -5, {1, 2, 5, 8, 11, 13, 13, 11, 8, 5, 2, 1}},
                 {2, -3, {1, 2, 3, 4, 4, 3, 2, 1}}}),
    MakePattern({{-4, 0, {1}}, {-3, -1, {1, 1, 1}}, {-2, -2, {1, 1, 1, 1, 1}},
                 {-1, -3, {1, 1, 1, 1, 1, 1, 1}}, {0, -4, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
                 {1, -3, {1, 1, 1, 1, 1, 1, 1}}, {2, -2, {1, 1, 1, 1, 1}}, {3, -1, {1, 1, 1}},
                 {4, 0, {1}}}),
    MakePattern({{0, 0, {1}}}),
    MakePattern({{0, 0, {1}}}),
}};

// The working copy that MoireSetFilterPattern overwrites. Products share it, so a changed pattern
// affects every table row that names its number.
std::array<Pattern, kPatternCount> s_bFilterPattern = kBuiltInPatterns;

// ---- Resolution tables ----

using ResTable = std::array<tagMOIRE_RES_ROW, 13>;   // up to 12 rows and the closing row

// A table row as written in the source; the output resolutions are left out because MakeTable
// derives them.
struct ResRow {
    UInt32 xRes;
    UInt32 yRes;
    UInt16 reduceX;
    UInt16 reduceY;
    UInt8 pattern;
};

// Rows not given stay zero, and the first of them closes the table for FindRow, so at most 12 rows
// may be listed. The output resolution is the input divided by the reduction: {800, 800, 4, 4, 11}
// gets 200 x 200.
constexpr ResTable MakeTable(std::initializer_list<ResRow> rows)
{
    ResTable t{};
    size_t i = 0;
    for (const ResRow& r : rows)
        t[i++] = {r.xRes, r.yRes, r.xRes / r.reduceX, r.yRes / r.reduceY, r.reduceX, r.reduceY,
                  r.pattern};
    return t;
}

// This scanner: 3200 and 1600 dpi are taken as they come with the widest uniform mean (their
// screens are many pixels wide), 800 and 400 dpi also serve the reduced 400, 200 and 100 dpi
// outputs with bells wide enough for the reduction.
constexpr ResTable kTableQZ71045K = MakeTable({
    {3200, 3200, 1, 1, 13}, {1600, 1600, 1, 1, 13}, {800, 800, 1, 1, 8}, {800, 800, 2, 2, 9},
    {800, 800, 4, 4, 11}, {400, 400, 1, 1, 0}, {400, 400, 2, 2, 1}, {400, 400, 4, 4, 3},
});

// The maker's other products; this system never scans with them, the rows only keep the table
// whole. Each family follows the same rule as the row above: pattern by input resolution band
// (300: 4..7, 400/600: 0..3, 800/1200: 8..11, above: 13) and by reduction.
constexpr ResTable kFamily4800 = MakeTable({
    {4800, 4800, 1, 1, 13}, {2400, 2400, 1, 1, 13}, {1200, 1200, 1, 1, 8},
    {1200, 1200, 2, 2, 9}, {1200, 1200, 3, 3, 10}, {1200, 1200, 4, 4, 11}, {600, 600, 1, 1, 0},
    {600, 600, 2, 2, 1}, {600, 600, 3, 3, 2}, {600, 600, 4, 4, 3}, {300, 300, 1, 1, 4},
    {300, 300, 2, 2, 5},
});
// The 4 x 2 row is the one place in these tables where the two reductions differ. Its pattern 12
// is wide and flat to match: it reaches 5 cells left and 6 right, but only 1 up and 2 down.
constexpr ResTable kFamily4800Wide = MakeTable({
    {4800, 4800, 1, 1, 13}, {2400, 2400, 1, 1, 13}, {1200, 1200, 1, 1, 8},
    {1200, 1200, 2, 2, 9}, {1200, 1200, 4, 2, 12}, {1200, 1200, 4, 4, 11}, {600, 600, 1, 1, 0},
    {600, 600, 2, 2, 1}, {600, 600, 4, 4, 3}, {300, 300, 1, 1, 4},
});
// A combination without a row is refused, not approximated: 400 dpi reduced by 3 finds nothing
// here, and MoireExecute answers kMoireNoTableRow.
constexpr ResTable kFamily3200 = MakeTable({
    {3200, 3200, 1, 1, 13}, {1600, 1600, 1, 1, 13}, {800, 800, 1, 1, 8}, {800, 800, 2, 2, 9},
    {800, 800, 3, 3, 10}, {800, 800, 4, 4, 11}, {400, 400, 1, 1, 0}, {400, 400, 2, 2, 1},
});
// Within a resolution band the number is the band's first pattern plus the reduction less 1: 1200
// dpi by 4 gives 8 + 3 = 11, 600 dpi by 3 gives 0 + 2 = 2.
constexpr ResTable kFamily2400 = MakeTable({
    {2400, 2400, 1, 1, 13}, {1200, 1200, 1, 1, 8}, {1200, 1200, 2, 2, 9},
    {1200, 1200, 4, 4, 11}, {600, 600, 1, 1, 0}, {600, 600, 2, 2, 1}, {600, 600, 3, 3, 2},
    {300, 300, 1, 1, 4}, {300, 300, 2, 2, 5},
});
constexpr ResTable kFamily1600 = MakeTable({
    {1600, 1600, 1, 1, 13}, {800, 800, 1, 1, 8}, {800, 800, 2, 2, 9}, {800, 800, 4, 4, 11},
    {400, 400, 1, 1, 0}, {400, 400, 2, 2, 1}, {300, 300, 1, 1, 4},
});
// At 300 dpi this family has reductions 1 and 3 but not 2.
constexpr ResTable kFamily1200 = MakeTable({
    {1200, 1200, 1, 1, 8}, {1200, 1200, 2, 2, 9}, {600, 600, 1, 1, 0}, {600, 600, 2, 2, 1},
    {300, 300, 1, 1, 4}, {300, 300, 3, 3, 6},
});

// Links a code to a family table that several products may share; MakeAllTables later separates
// them.
struct ProductTemplate {
    const char* code;
    const ResTable* table;
};

// The position here is the device index used by s_ResTables, s_DevName and FindRow. The list has
// to fill all kProductCount slots, because an empty one would hold null pointers that the code
// below reads. Each code is blank-padded to full length, since kProductCodeLength + 1 characters
// are copied from it.
constexpr ProductTemplate kProducts[kProductCount] = {
    {"QZ-21010K       ", &kFamily1200}, {"QZ-21012K       ", &kFamily1200},
    {"QZ-21020K       ", &kFamily1200}, {"QZ-21030K       ", &kFamily1200},
    {"QZ-31010K       ", &kFamily1600}, {"QZ-31015K       ", &kFamily1600},
    {"QZ-31020K       ", &kFamily1600}, {"QZ-31030K       ", &kFamily1600},
    {"QZ-41010K       ", &kFamily2400}, {"QZ-41012K       ", &kFamily2400},
    {"QZ-41020K       ", &kFamily2400}, {"QZ-41025K       ", &kFamily2400},
    {"QZ-41030K       ", &kFamily2400}, {"QZ-51010K       ", &kFamily3200},
    {"QZ-51020K       ", &kFamily3200}, {"QZ-51030K       ", &kFamily3200},
    {"QZ-61010K       ", &kFamily3200}, {"QZ-61020K       ", &kFamily3200},
    {"QZ-71010K       ", &kFamily3200}, {"QZ-71020K       ", &kFamily3200},
    {"QZ-71045K       ", &kTableQZ71045K}, {"QZ-71050K       ", &kFamily3200},
    {"QZ-81010K       ", &kFamily4800}, {"QZ-81020K       ", &kFamily4800},
    {"QZ-81030K       ", &kFamily4800}, {"QZ-81040K       ", &kFamily4800Wide},
    {"QZ-91010K       ", &kFamily4800}, {"QZ-91020K       ", &kFamily4800},
    {"QZ-91030K       ", &kFamily4800}, {"QZ-12010F       ", &kFamily2400},
    {"QZ-12020F       ", &kFamily2400}, {"QZ-13010F       ", &kFamily4800},
    {"QZ-13020F       ", &kFamily4800},
};

// Every product its own copy, so a changed row belongs to one product only.
struct tagMOIRE_DEVICE {
    // Holds the padded code together with its terminating zero, which CheckDevice compares as
    // well.
    char code[kProductCodeLength + 1];
    // Points into s_ResTables; null marks the closing row.
    tagMOIRE_RES_ROW* table;
};

// Copies whole tables by value, closing zero rows included, so each copy can be searched on its
// own.
constexpr std::array<ResTable, kProductCount> MakeAllTables()
{
    std::array<ResTable, kProductCount> all{};
    for (int i = 0; i < kProductCount; ++i)
        all[size_t(i)] = *kProducts[i].table;
    return all;
}

// The rows MoireSetTable writes to; the family tables they were copied from stay constant.
std::array<ResTable, kProductCount> s_ResTables = MakeAllTables();

// The product table with its closing row of zeros.
const std::array<tagMOIRE_DEVICE, kProductCount + 1> s_DevName = [] {
    // Value-initialised, so the extra last row keeps a null table, the mark at which CheckDevice
    // stops.
    std::array<tagMOIRE_DEVICE, kProductCount + 1> rows{};
    for (int i = 0; i < kProductCount; ++i) {
        std::memcpy(rows[size_t(i)].code, kProducts[i].code, kProductCodeLength + 1);
        // s_DevName itself is const, but this pointer is to writable rows, which is how
        // MoireSetTable can change a pattern number through it.
        rows[size_t(i)].table = s_ResTables[size_t(i)].data();
    }
    return rows;
}();

// The first match wins, and both resolutions and both reductions must be equal. device must be an
// index from CheckDevice, as it is not checked here. The row returned is the live one, not a copy.
tagMOIRE_RES_ROW* FindRow(UInt32 xRes, UInt32 yRes, int reduceX, int reduceY, int device)
{
    for (tagMOIRE_RES_ROW* row = s_DevName[size_t(device)].table; row->inXResolution != 0; ++row)
        if (row->inXResolution == xRes && row->inYResolution == yRes && row->reduceX == reduceX &&
            row->reduceY == reduceY)
            return row;
    return nullptr;
}

} // namespace

// Answers the device index, or -1 for a null or unknown code. Comparing one character more than
// the code length takes in the terminating zero: "QZ-71045K" without its blanks differs at the
// tenth character, and a longer string differs where the stored code ends.
int CheckDevice(const char* productCode)
{
    if (!productCode)
        return -1;
    for (int i = 0; s_DevName[size_t(i)].table; ++i)
        if (std::strncmp(s_DevName[size_t(i)].code, productCode, kProductCodeLength + 1) == 0)
            return i;
    return -1;
}

// Answers the place in the list, 0 for 4800 up to 8 for 300, or -1. A resolution of 0 is refused
// too, because the search stops at the first zero slot before comparing it. Callers that only
// validate test for a negative answer.
int CheckResolution(UInt32 resolution)
{
    for (int i = 0; i < 16 && s_dwResolutionList[i] != 0; ++i)
        if (s_dwResolutionList[i] == resolution)
            return i;
    return -1;
}

// The sum of a pattern's weights, equal to the total SetFilterInfo finds for it: 13 for built-in
// pattern 0, 1 for pattern 14. With 169 cells of at most 32 it cannot exceed 5408.
int CalcScale(int number)
{
    if (number < 0 || number >= kPatternCount)
        return -1;
    int total = 0;
    for (UInt8 w : s_bFilterPattern[size_t(number)])
        total += w;
    return total;
}

// Points at the working weights, not at a copy, so SetFilterPattern takes its own. Null for a
// number outside 0..15 is what makes SetFilterPattern fail.
const UInt8* PatternWeights(int number)
{
    return number >= 0 && number < kPatternCount ? s_bFilterPattern[size_t(number)].data()
                                                 : nullptr;
}

// An unknown product and a missing row both give -1. Pattern 0 is a valid answer, so callers must
// test for less than 0, not for 0.
int MoireGetTable(UInt32 xRes, UInt32 yRes, int reduceX, int reduceY, const char* productCode)
{
    int device = CheckDevice(productCode);
    if (device < 0)
        return -1;
    const tagMOIRE_RES_ROW* row = FindRow(xRes, yRes, reduceX, reduceY, device);
    return row ? row->pattern : -1;
}

// Changes the pattern number of an existing row in this product's table and adds no rows.
int MoireSetTable(UInt32 xRes, UInt32 yRes, int reduceX, int reduceY, UInt8 pattern,
                  const char* productCode)
{
    int device = CheckDevice(productCode);
    // A number past the patterns would leave the table naming a pattern that does not exist.
    if (device < 0 || pattern >= kPatternCount)
        return -1;
    if (tagMOIRE_RES_ROW* row = FindRow(xRes, yRes, reduceX, reduceY, device))
        row->pattern = pattern;
    return 0;
}

// pattern must have room for 169 bytes, written row by row from the top left cell (dx and dy both
// -6). The answer is the sum of the weights.
int MoireGetFilterPattern(int number, UInt8* pattern)
{
    if (number < 0 || number >= kPatternCount || !pattern)
        return -1;
    std::memcpy(pattern, s_bFilterPattern[size_t(number)].data(), kPatternCells);
    return CalcScale(number);
}

// All checks come before the copy, so a refused pattern leaves the old one whole. On success the
// answer is the new sum, which is at least 1 because the centre is weighted, and so cannot be
// mistaken for the -1 of a failure.
int MoireSetFilterPattern(int number, const UInt8* pattern)
{
    if (number < 0 || number >= kPatternCount || !pattern)
        return -1;
    // The limit bounds the arithmetic: even 169 cells of weight 32 over 16-bit samples sum to 5408
    // * 65535 = 354413280, which fits in 32 bits.
    for (int i = 0; i < kPatternCells; ++i)
        if (pattern[i] > kMaxPatternWeight)
            return -1;
    // Every mean has the centre among its cells, so no divisor can be 0.
    if (pattern[kPatternCentre * kPatternSide + kPatternCentre] == 0)
        return -1;
    std::memcpy(s_bFilterPattern[size_t(number)].data(), pattern, kPatternCells);
    return CalcScale(number);
}

} // namespace moire
