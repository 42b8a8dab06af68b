// The curve generators on every table geometry: limits, equal limits, power through a base
// curve, both shoulder-and-toe forms and where they write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/ToneCurves.h"

using namespace stad;

namespace {

// Checks the tone curve generators by filling tables and comparing them with expected values
// worked out in the tests or with tables from another generator. A geometry fixes the unit size,
// the top output value and the entry count, and a table buffer is sized from it. The plain
// generators take the geometry as arguments, whereas the composers read it from shared globals, so
// a scope object has to set those before a composer runs. The shoulder-and-toe tests build the
// base curve separately and pass both tables to one helper, which checks where the two may differ
// and how the ends behave.
struct Geometry {
    int unitSize, range, count;
};
const Geometry kGeometries[] = {{1, 255, 256},    {1, 255, 4096},  {2, 65535, 256},
                                {2, 65535, 4096}, {2, 65535, 16384}, {2, 65535, 65536}};

// A table of either unit with guard words after it (ASan sees writes past the end too).
struct Table {
    // The bytes start at zero, so an entry that a generator skips reads back as 0.
    Table(const Geometry& g) : g(g), bytes(size_t(g.unitSize) * g.count) {}
    void* data() { return bytes.data(); }
    // Reads one entry as a number whatever the unit, so a test can use the same expectations for
    // byte and word tables. The index counts entries, not bytes.
    int at(int i) const
    {
        return g.unitSize == 1 ? bytes[i] : int(reinterpret_cast<const UInt16*>(bytes.data())[i]);
    }
    Geometry g;
    std::vector<uint8_t> bytes;
};

// Sets the gamma step's geometry for the composers and restores it.
struct GeometryScope {
    // Saves the three globals before overwriting them. The object must stay alive for as long as
    // composers are called, and its geometry must match the table they write, because they receive
    // only a bare pointer.
    explicit GeometryScope(const Geometry& g)
        : size(GenerateGammaUnitSize), range(GenerateGammaUnitRange), count(GenerateGammaTableSize)
    {
        GenerateGammaUnitSize = g.unitSize;
        GenerateGammaUnitRange = g.range;
        GenerateGammaTableSize = g.count;
    }
    // Runs also when a failed ASSERT returns early from the test, so a failure cannot leave its
    // geometry behind for the next test.
    ~GeometryScope()
    {
        GenerateGammaUnitSize = size;
        GenerateGammaUnitRange = range;
        GenerateGammaTableSize = count;
    }
    UInt32 size, range, count;
};

// The input level an entry stands for. A short word table samples the 16-bit scale evenly: with
// 4096 entries the step is 16, so entry 100 is level 1600. In byte tables the index is the level
// itself, even in the 4096-entry one, where indices above 255 lie beyond any byte limit.
int Level(const Geometry& g, int i) { return g.unitSize == 1 ? i : (65536 / g.count) * i; }

// Maps each 16-bit level to itself, so reading through it changes nothing and the base-curve forms
// can be compared with the plain ones.
std::vector<UInt16> IdentityBase()
{
    std::vector<UInt16> base(65536);
    for (int i = 0; i < 65536; ++i)
        base[i] = UInt16(i);
    return base;
}

// Shared by all shoulder-and-toe tests, so that differences between their tables come from the
// points, gamma, base or geometry and not from the strength.
const ToneTailStrength kStrength{0.02, 400, 0, 0, 300, 0, 0};

} // namespace

TEST(ToneCurves, LineAndPowerOnEveryGeometry)
{
    for (const Geometry& g : kGeometries) {
        SCOPED_TRACE(testing::Message() << g.unitSize << "/" << g.count);
        UInt16 upper = 0xE000, lower = 0x1000;
        // Byte tables compare against the high byte of each limit: 0xE000 becomes 224 and 0x1000
        // becomes 16.
        int up = g.unitSize == 1 ? upper >> 8 : upper, lo = g.unitSize == 1 ? lower >> 8 : lower;
        Table line(g), power(g);
        CalculateLineFuncTable(g.unitSize, g.range, g.count, upper, lower, line.data());
        CalculatePowerFuncTable(2.2, g.unitSize, g.range, g.count, upper, lower, power.data());
        EXPECT_EQ(line.at(0), 0);
        EXPECT_EQ(power.at(0), 0);
        for (int i = 0; i < g.count; ++i) {
            int L = Level(g, i);
            // Zero up to and including the lower limit, full output from the upper one, truncated
            // in between. In the byte table entry 120 gives 255 * 104 / 208 = 127.5, stored as
            // 127. The 64-bit product is needed because 65535 times a span of up to 53247
            // overflows a 32-bit int.
            int wantLine = L <= lo   ? 0
                           : L >= up ? g.range
                                     : int(int64_t(g.range) * (L - lo) / (up - lo));
            ASSERT_EQ(line.at(i), wantLine) << i;
            if (i > 0) {
                ASSERT_GE(power.at(i), power.at(i - 1)) << i;
            }
            ASSERT_LE(power.at(i), line.at(i)) << i;   // gamma above 1 darkens the middle
        }
    }
}

TEST(ToneCurves, LineOfFullRangeIsIdentity)
{
    Geometry g{2, 65535, 65536};
    Table t(g);
    // Exact equality is strict here: entries are truncated, so a quotient landing slightly below i
    // would be stored as i - 1.
    CalculateLineFuncTable(2, 65535, 65536, 65535, 0, t.data());
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(t.at(i), i);
}

TEST(ToneCurves, EqualLimitsGiveAStep)
{
    for (const Geometry& g : kGeometries) {
        SCOPED_TRACE(testing::Message() << g.unitSize << "/" << g.count);
        UInt16 limit = 0x8000;
        int lim = g.unitSize == 1 ? limit >> 8 : limit;
        Table line(g), power(g);
        CalculateLineFuncTable(g.unitSize, g.range, g.count, limit, limit, line.data());
        CalculatePowerFuncTable(0.45, g.unitSize, g.range, g.count, limit, limit, power.data());
        for (int i = 0; i < g.count; ++i) {
            // With no span between the limits there is nothing to divide by, so the curve becomes
            // a step. The limit itself still belongs to the dark side: in bytes, entry 128 is 0
            // and entry 129 is 255.
            int want = Level(g, i) <= lim ? 0 : g.range;
            ASSERT_EQ(line.at(i), want);
            ASSERT_EQ(power.at(i), want);
        }
    }
}

TEST(ToneCurves, ThroughType1OnWords)
{
    Geometry g{2, 65535, 65536};
    GeometryScope scope(g);
    Table t(g);
    // The points are given on the byte scale and widened for word tables: 255 becomes 255 * 256 =
    // 65280, so entries from there on are full output. Entry 32640 is half way and stores 32767.
    AdaptiveGammaThruCalulateType1(255, 0, t.data());
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(t.at(i), i < 65280 ? int(int64_t(65535) * i / 65280) : 65535) << i;
    // The photo form with exponent 1 is the same line.
    Table p(g);
    AdaptiveGammaPhotoCalulateType1(1.0, 255, 0, p.data());
    EXPECT_EQ(p.bytes, t.bytes);
}

TEST(ToneCurves, Type1EqualPointsAndBytes)
{
    Geometry g{1, 255, 256};
    GeometryScope scope(g);
    Table t(g);
    AdaptiveGammaPhotoCalulateType1(1.8, 100, 100, t.data());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t.at(i), i <= 100 ? 0 : 255);
    // In a byte table the points serve as levels unchanged. Entry 110 is half way from 20 to 200,
    // and 0.5 to the power 1.8 times 255 is 73.2, stored as 73.
    AdaptiveGammaPhotoCalulateType1(1.8, 200, 20, t.data());
    for (int i = 21; i < 200; ++i)
        ASSERT_EQ(t.at(i), int(std::pow((i - 20) / 180.0, 1.8) * 255)) << i;
}

TEST(ToneCurves, PowerThroughIdentityBaseEqualsPower)
{
    std::vector<UInt16> base = IdentityBase();
    Geometry g{2, 65535, 65536};
    for (double gamma : {0.45, 1.0, 2.2}) {
        Table a(g), b(g);
        CalculatePowerFuncTable(gamma, 2, 65535, 65536, 60000, 3000, a.data());
        CalculatePowerFuncTable2(gamma, 2, 65535, 65536, 60000, 3000, base.data(), b.data());
        EXPECT_EQ(a.bytes, b.bytes) << gamma;
    }
}

TEST(ToneCurves, PowerThroughBaseOnEveryGeometry)
{
    // A darkening base curve: the table follows it, rises, and stays in range.
    std::vector<UInt16> base(65536);
    for (int i = 0; i < 65536; ++i)
        base[i] = UInt16(std::pow(i / 65535.0, 1.5) * 65535.0);
    for (const Geometry& g : kGeometries) {
        Table t(g);
        // Exponent 1 and full limits leave the base curve as the only thing that shapes the table.
        CalculatePowerFuncTable2(1.0, g.unitSize, g.range, g.count, 65535, 0, base.data(), t.data());
        EXPECT_EQ(t.at(0), 0);
        for (int i = 1; i < g.count; ++i)
            ASSERT_GE(t.at(i), t.at(i - 1));
    }
    // Words with every entry: the table is the base curve itself.
    Geometry g{2, 65535, 65536};
    Table t(g);
    CalculatePowerFuncTable2(1.0, 2, 65535, 65536, 65535, 0, base.data(), t.data());
    for (int i = 0; i < 65536; i += 97)
        ASSERT_EQ(t.at(i), base[i]);
}

TEST(ToneCurves, Type2ThroughTheBaseOutput)
{
    std::vector<UInt16> base = IdentityBase();
    Geometry g{1, 255, 256};
    GeometryScope scope(g);
    Table t(g);
    AdaptiveGammaThruCalulateType2(60000, 5000, 55001, base.data(), t.data());
    for (int i = 0; i < 256; ++i) {
        // The limits apply to the base curve's output, not to the index. A byte index is spread
        // over the base by 257, so 255 reaches entry 65535. The range argument is one more than
        // the divisor: 55001 gives 55000. Entry 100 reads 25700, less 5000 is 20700, which stores
        // 95.
        int v = std::min(std::max(257 * i - 5000, 0), 55000);
        ASSERT_EQ(t.at(i), int(double(v) / 55000 * 255)) << i;
    }
    // Equal points with range 1 leave a divisor of zero, so a step is expected: entry 27 reads
    // 6939 and stays 0, entry 28 reads 7196 and becomes 255.
    AdaptiveGammaPhotoCalulateType2(2.0, 7000, 7000, 1, base.data(), t.data());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t.at(i), 257 * i - 7000 >= 1 ? 255 : 0) << i;
}

namespace {
// Points for words: midtone 0x1000..0xF000, connections 0xD000 / 0x3000.
const ToneTailPoints kPoints{0xFC00, 0xF800, 0xD000, 0xF000, 0x1000, 0x3000, 0x0800, 0x0400};

// Uses the points directly as table indices, so it needs a table with an entry for every level,
// points on that table's scale, and a base of the same geometry. The shoulder runs from
// highlightMin up to but not including catchlight, the toe from just above solid up to and
// including shadowMax. A fatal failure leaves only this helper; the calling test goes on.
void ExpectTails(const Table& base, const Table& t, const ToneTailPoints& p, int range)
{
    int ux = p.highlightMin, lx = p.shadowMax;
    for (int i = 0; i < t.g.count; ++i) {
        if ((i >= ux && i < p.catchlight) || (i > p.solid && i <= lx))
            continue;
        ASSERT_EQ(t.at(i), base.at(i)) << "outside the tails " << i;
    }
    // The bent ends must meet the base curve at both connection points without a visible jump; one
    // unit of difference allows for truncation.
    EXPECT_NEAR(t.at(ux), base.at(ux), 1);
    EXPECT_NEAR(t.at(lx), base.at(lx), 1);
    for (int i = ux + 1; i < p.catchlight; ++i)
        ASSERT_GE(t.at(i), t.at(i - 1)) << i;
    // Starts at solid + 2 so that the entry before it already belongs to the toe.
    for (int i = p.solid + 2; i <= lx; ++i)
        ASSERT_GE(t.at(i), t.at(i - 1)) << i;
    // The shoulder reaches full output at catchlight, the toe 0 at solid.
    EXPECT_GE(t.at(p.catchlight - 1), range - range / 200);
    // The allowance scales with the unit: 327 for words, 1 for bytes.
    EXPECT_LE(t.at(p.solid + 1), range / 200);
    // Both ends are drawn: softer than the base curve that clips at the midtone limits.
    EXPECT_LT(t.at(p.midtoneMax), base.at(p.midtoneMax));
    EXPECT_GT(t.at(p.midtoneMin), base.at(p.midtoneMin));
}
} // namespace

TEST(ToneCurves, ShoulderAndToeFirstForm)
{
    Geometry g{2, 65535, 65536};
    GeometryScope scope(g);
    Table base(g), t(g);
    CalculatePowerFuncTable(1.2, 2, 65535, 65536, kPoints.midtoneMax, kPoints.midtoneMin,
                            base.data());
    AdaptiveGammaPhotoCalulateType3(1.2, kPoints, kStrength, t.data());
    ExpectTails(base, t, kPoints, 65535);
    // The through form: a straight base, slopes still from the gamma.
    Table line(g), thru(g), cmm(g);
    CalculateLineFuncTable(2, 65535, 65536, kPoints.midtoneMax, kPoints.midtoneMin, line.data());
    // Gamma 1 gives the slope of a straight line, so the ends join the linear base within the
    // helper's tolerance.
    AdaptiveGammaThruCalulateType3(1.0, kPoints, kStrength, thru.data());
    AdaptiveGammaCMM_CalulateType3(1.0, kPoints, kStrength, cmm.data());
    ExpectTails(line, thru, kPoints, 65535);
    EXPECT_EQ(thru.bytes, cmm.bytes);
    Table thru4(g);
    // Accepts a null base here and must then give the same bytes as the photo form without a base
    // at the same gamma.
    AdaptiveGammaThruCalulateType4(1.2, kPoints, kStrength, nullptr, thru4.data());
    EXPECT_EQ(thru4.bytes, t.bytes);
}

TEST(ToneCurves, ShoulderAndToeSecondForm)
{
    std::vector<UInt16> id = IdentityBase();
    Geometry g{2, 65535, 65536};
    GeometryScope scope(g);
    Table base(g), t(g);
    CalculatePowerFuncTable2(1.2, 2, 65535, 65536, kPoints.midtoneMax, kPoints.midtoneMin,
                             id.data(), base.data());
    AdaptiveGammaPhotoCalulateType4(1.2, kPoints, kStrength, id.data(), t.data());
    ExpectTails(base, t, kPoints, 65535);
}

TEST(ToneCurves, EndsKeepTheBaseWhenTheyCannotBend)
{
    Geometry g{2, 65535, 65536};
    GeometryScope scope(g);
    // Catchlight at the connection point and solid at the lower one: nothing to bend.
    ToneTailPoints p = kPoints;
    // Moving these two points empties both intervals, so not a single entry may differ from the
    // base curve.
    p.catchlight = p.highlightMin;
    p.solid = p.shadowMax;
    Table base(g), t(g);
    CalculatePowerFuncTable(1.2, 2, 65535, 65536, p.midtoneMax, p.midtoneMin, base.data());
    AdaptiveGammaPhotoCalulateType3(1.2, p, kStrength, t.data());
    EXPECT_EQ(t.bytes, base.bytes);
    // Equal midtone limits in the first form: the base curve stays.
    p = kPoints;
    p.midtoneMax = p.midtoneMin = 0x8000;
    CalculatePowerFuncTable(1.2, 2, 65535, 65536, p.midtoneMax, p.midtoneMin, base.data());
    AdaptiveGammaPhotoCalulateType3(1.2, p, kStrength, t.data());
    EXPECT_EQ(t.bytes, base.bytes);
}

TEST(ToneCurves, BytesUseTheHighBytesOfThePoints)
{
    Geometry g{1, 255, 256};
    GeometryScope scope(g);
    ToneTailPoints low = kPoints, high = kPoints;
    // Fills the low byte of all eight points: 0xF000 becomes 0xF0FF, whose high byte is still
    // 0xF0. Equal tables then show that the low bytes have no influence.
    for (UInt16* v : {&high.catchlight, &high.highlightMax, &high.highlightMin, &high.midtoneMax,
                      &high.midtoneMin, &high.shadowMax, &high.shadowMin, &high.solid})
        *v |= 0xFF;
    Table a(g), b(g);
    AdaptiveGammaPhotoCalulateType3(1.2, low, kStrength, a.data());
    AdaptiveGammaPhotoCalulateType3(1.2, high, kStrength, b.data());
    EXPECT_EQ(a.bytes, b.bytes);
    Table base(g);
    CalculatePowerFuncTable(1.2, 1, 255, 256, kPoints.midtoneMax, kPoints.midtoneMin, base.data());
    // The same points on the byte scale, because the helper indexes the table with them.
    ToneTailPoints shifted{0xFC, 0xF8, 0xD0, 0xF0, 0x10, 0x30, 0x08, 0x04};
    ExpectTails(base, a, shifted, 255);
    std::vector<UInt16> id = IdentityBase();
    AdaptiveGammaPhotoCalulateType4(1.2, kPoints, kStrength, id.data(), b.data());
    CalculatePowerFuncTable2(1.2, 1, 255, 256, kPoints.midtoneMax, kPoints.midtoneMin, id.data(),
                             base.data());
    ExpectTails(base, b, shifted, 255);
}

TEST(ToneCurves, ShortWordTablesKeepTheirBase)
{
    // 12- and 14-bit input with word output: the tails would reach past the table.
    for (int count : {256, 4096, 16384}) {
        Geometry g{2, 65535, count};
        GeometryScope scope(g);
        Table base(g), t(g);
        CalculatePowerFuncTable(1.2, 2, 65535, count, kPoints.midtoneMax, kPoints.midtoneMin,
                                base.data());
        AdaptiveGammaPhotoCalulateType3(1.2, kPoints, kStrength, t.data());
        EXPECT_EQ(t.bytes, base.bytes);
        std::vector<UInt16> id = IdentityBase();
        AdaptiveGammaPhotoCalulateType4(1.2, kPoints, kStrength, id.data(), t.data());
        CalculatePowerFuncTable2(1.2, 2, 65535, count, kPoints.midtoneMax, kPoints.midtoneMin,
                                 id.data(), base.data());
        EXPECT_EQ(t.bytes, base.bytes);
    }
}

TEST(ToneCurves, HyperbolaBranches)
{
    // Both lie on y (y - s x) = c s and approach their asymptotes.
    for (double x : {-50.0, -1.0, 0.0, 0.5, 50.0}) {
        double y1 = FuncHyperbora1(2.0, 3.0, x), y2 = FuncHyperbora2(2.0, 3.0, x);
        EXPECT_NEAR(y1 * (y1 - 3.0 * x), 6.0, 1e-6);
        EXPECT_NEAR(y2 * (y2 - 3.0 * x), 6.0, 1e-6);
    }
    // Far from the centre the gap to the asymptote is about c / |x|, here 0.001 / 1000 = 1e-6,
    // well inside the tolerance. The first function goes to 0 on the left and to s x on the right;
    // the second goes to 0 on the right.
    EXPECT_NEAR(FuncHyperbora1(1e-3, 1.0, -1000.0), 0.0, 1e-5);
    EXPECT_NEAR(FuncHyperbora1(1e-3, 1.0, 1000.0), 1000.0, 1e-5);
    EXPECT_NEAR(FuncHyperbora2(1e-3, 1.0, 1000.0), 0.0, 1e-5);
}
