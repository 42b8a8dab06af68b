// Parameter selection: the block's framing errors, the choice of row, the checks of the
// loaded values and the tables built from them.
#include <gtest/gtest.h>

#include <memory>

#include "framework/filters/unsharp/AusmData.h"
#include "framework/filters/unsharp/AusmParam.h"
#include "framework/filters/unsharp/tests/AusmTestSupport.h"

using namespace ausm;
using namespace ausmtest;

namespace {

// Loads parameter rows through AusmParamAccess and checks the error codes, the row chosen and the
// tables built from it. Each test makes a file image with File(), often from a changed Block, and
// passes it to an Access object, which supplies an image description that starts at resolution
// 600. The record belongs to the Access object and not to the call, so what one load leaves is
// still there for the next, and several tests depend on that. The request is passed by value, so a
// test's own copy stays as written.
struct Access {
    std::unique_ptr<tagSEEP_AUSM_DATA> record = std::make_unique<tagSEEP_AUSM_DATA>();
    tagAUSM_IMAGE_INFO info = Info(100, 100, 3, 8, 600);
    int operator()(std::vector<uint8_t>& file, tagAUSM_PARAM p, unsigned long mode = 1,
                   const char* product = kProduct)
    {
        return AusmParamAccess(record.get(), &info, &p, const_cast<char*>(product), file.data(),
                               file.size(), mode);
    }
};

} // namespace

TEST(AusmParam, FramingErrors)
{
    crafted::Layout l;
    const std::vector<uint8_t> good = File(Block{}, &l);
    // Offsets of the first module, its first product entry and that product's block, as reported
    // by File(). Taking them from the layout keeps the damage below on the intended field if the
    // sizes of earlier parts change.
    const size_t module = l.moduleBlock[0], entry = l.productEntry[0][0], block = l.productBlock[0][0];
    const size_t size = good.size();
    // Each case spoils one field and names the error it must give. The module id stands both in
    // the directory at byte 32 and in the module itself, and changing either gives 211. The
    // lambdas that need an offset capture it by value.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        int error;
    } cases[] = {
        {"magic", [](auto& f) { f[0] = 'X'; }, 209},
        {"version", [](auto& f) { crafted::Put32(f, 8, 0x20000); }, 209},
        {"file size", [](auto& f) { crafted::Put32(f, 12, uint32_t(f.size() + 1)); }, 210},
        {"no modules", [](auto& f) { crafted::Put32(f, 16, 0); }, 208},
        {"directory cut off", [](auto& f) { crafted::Put32(f, 16, 0x10000000); }, 211},
        {"no unsharp module", [](auto& f) { crafted::Put32(f, 32, 0x10A00); }, 211},
        {"module leaves file", [](auto& f) { crafted::Put32(f, 40, uint32_t(f.size())); }, 212},
        {"module tag", [=](auto& f) { f[module] = 'X'; }, 213},
        {"module id", [=](auto& f) { crafted::Put32(f, module + 8, 0x10400); }, 211},
        {"module size", [=](auto& f) { crafted::Put32(f, module + 12, 99); }, 212},
        {"no products", [=](auto& f) { crafted::Put32(f, module + 16, 0); }, 213},
        {"products cut off", [=](auto& f) { crafted::Put32(f, module + 16, 0x1000000); }, 212},
        {"other product", [=](auto& f) { f[entry] = 'X'; }, 214},
        {"product leaves module", [=](auto& f) { crafted::Put32(f, entry + 28, uint32_t(size)); }, 215},
        {"block tag", [=](auto& f) { f[block] = 'G'; }, 216},
        {"block version", [=](auto& f) { crafted::Put32(f, block + 8, 0x20001); }, 216},
        {"block size", [=](auto& f) { crafted::Put32(f, block + 12, 48); }, 215},
        {"trailer", [=](auto& f) { f[size - 1] = 'x'; }, 216},
        {"table runs into trailer", [=](auto& f) { crafted::Put32(f, block + 32, 1000); }, 216},
    };
    Access access;
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's damage from hiding the next.
        std::vector<uint8_t> f = good;
        c.damage(f);
        EXPECT_EQ(access(f, Request()), c.error) << c.what;
    }
    // The undamaged bytes must still load through the same Access object, after all the failures
    // above.
    std::vector<uint8_t> f = good;
    EXPECT_EQ(access(f, Request()), 0);
    // Request and file are both null here, and the answer is 208, the code that a file without
    // modules also gets.
    EXPECT_EQ(AusmParamAccess(access.record.get(), &access.info, nullptr, const_cast<char*>(kProduct),
                              nullptr, 10, 1), 208);
    // A null product name gives the same 214 as a name that is not in the module.
    EXPECT_EQ(access(f, Request(), 1, nullptr), 214);
    std::vector<uint8_t> tiny(20, 0);
    // Twenty bytes are too few, and the code is that of a wrong file size.
    EXPECT_EQ(access(tiny, Request()), 210);
}

TEST(AusmParam, WriteModeIsRefusedAndLeavesTheFileAlone)
{
    std::vector<uint8_t> f = File(Block{});
    const std::vector<uint8_t> before = f;
    Access access;
    ASSERT_EQ(access(f, Request()), 0);
    // Changes the loaded record so that a write would have an edited value to store; the byte
    // comparison at the end would then show it.
    access.record->ausm.set[0].sharpenAmount = 10;
    EXPECT_EQ(access(f, Request(), 0), 240);
    EXPECT_EQ(access(f, Request(), 3), 240);
    EXPECT_EQ(f, before);
}

TEST(AusmParam, RowSelection)
{
    Block b;
    b.rows.clear();
    // The sharpen amount serves as the row's label: each row gets its own number, and the number
    // found in the record tells which row was chosen. The row comes in by value, so the templates
    // below stay unlabelled.
    auto add = [&](Row r, uint16_t sharpen) {
        r.set[1][2] = sharpen;
        b.rows.push_back(r);
    };
    Row print;
    print.resolutionLimit = 300;
    add(print, 10);                      // prints up to 300 dpi
    print.resolutionLimit = 0xFFFFFFFF;
    add(print, 11);                      // prints above
    Row text = print;
    text.paramGroup = 1;
    add(text, 12);
    Row rms = print;
    rms.rmsFlag = 1;
    add(rms, 13);
    Row film;
    film.sourceKind = 1;
    film.filmSubKind = 1;
    film.usmMode = 2;
    add(film, 14);
    Row sel = print;
    sel.selector = 2;
    // Placed first, this row would win for 300 dpi prints too if the selector were not compared,
    // since its limit is the highest possible.
    b.rows.insert(b.rows.begin(), sel);  // never matched by selector 1
    b.rows.front().set[1][2] = 15;
    // A print row whose film fields are set still serves prints.
    Row printOdd = print;
    printOdd.filmSubKind = 1;
    printOdd.usmMode = 2;
    printOdd.paramGroup = 2;
    add(printOdd, 16);
    std::vector<uint8_t> f = File(b);

    // The expected label is 0 where no row may match. The limit is inclusive: 300 still takes row
    // 10, while 301 passes on to row 11. Selector 0x101 has a low byte of 1, so a comparison cut
    // to eight bits would wrongly find a selector 1 row; 216 shows that it is not cut.
    struct Case {
        tagAUSM_PARAM request;
        uint32_t resolution;
        int error;
        uint32_t sharpen;
    } cases[] = {
        {Request(0, 0, 0, 0x3000), 300, 0, 10},
        {Request(0, 0, 0, 0x3001), 301, 0, 11},          // low bits of the type ignored
        {Request(0, 2, 1, 0x3000), 200, 0, 10},          // film fields ignored for prints
        {Request(0, 0, 0, 0x1000), 600, 0, 12},          // text: group 1
        {Request(0, 0, 0, 0x0080), 600, 0, 11},          // through: no class entry, group 0
        {Request(0, 0, 0, 0x3000, 1), 600, 0, 13},
        {Request(0, 0, 0, 0x2000), 600, 0, 16},          // illustration: group 2
        {Request(1, 2, 1, 0x3000), 600, 0, 14},
        {Request(1, 0, 1, 0x3000), 600, 216, 0},         // usmMode must match for film
        {Request(1, 2, 0, 0x3000), 600, 216, 0},         // and the sub-kind
        {Request(0, 0, 0, 0x3000, 0, 2), 600, 0, 15},
        {Request(0, 0, 0, 0x3000, 0, 0x101), 600, 216, 0},  // above 255 matches nothing
    };
    Access access;
    for (const Case& c : cases) {
        // Both axes get the same value, so the result does not depend on which one the lookup
        // reads.
        access.info.xResolution = access.info.yResolution = c.resolution;
        SCOPED_TRACE(c.sharpen);
        ASSERT_EQ(access(f, c.request), c.error);
        // The record is looked at only after a successful load, because after a failure it still
        // holds the row of an earlier case.
        if (!c.error) {
            EXPECT_EQ(access.record->ausm.set[1].sharpenAmount, c.sharpen);
            EXPECT_EQ(access.record->timeStamp, 0x20261216u);
        }
    }
}

TEST(AusmParam, RowCountIsSixteenBits)
{
    Block b;
    std::vector<uint8_t> f = File(b);
    // Find table 4's head: after the three other tables.
    crafted::Layout l;
    f = File(b, &l);
    const size_t body = l.productBlock[0][0] + 32;
    // Walks over the first 16 bytes, then the class table with a 16 byte head and 16 bytes per
    // class, then the curve table with a 16 byte head and 32 bytes per curve.
    const size_t t4 = body + 16 + (16 + 16 * b.classes.size()) + (16 + 32 * b.curves.size());
    // Confirms that the offset really is the row count, 1 in the default block, before the bytes
    // beside it are overwritten.
    ASSERT_EQ(f[t4], 1);
    f[t4 + 2] = 0x77;   // high half of a 32-bit count
    f[t4 + 3] = 0x77;
    Access access;
    // Read as 32 bits the count would be 0x77770001 and the rows would run far past the block;
    // only the low half, 1, may be used.
    EXPECT_EQ(access(f, Request()), 0);
}

TEST(AusmParam, LoadedValuesOutOfRangeAre216AndLeaveTheRecord)
{
    // Radii and levels are stored in tenths, so 14 means 1.4 and 2551 means 255.1. Curve indexes
    // start at 0, so index 1 is already too high for the single default curve.
    struct Case {
        const char* what;
        std::function<void(Block&)> change;
    } cases[] = {
        {"seep radius below 1.5", [](Block& b) { b.rows[0].seepRadius10 = 14; }},
        {"seep radius above 16", [](Block& b) { b.rows[0].seepRadius10 = 161; }},
        {"curve index", [](Block& b) { b.rows[0].seepIndex = 1; }},
        {"curve y above 1000", [](Block& b) { b.curves[0].y[2] = 1001; }},
        {"curve x0 not 0", [](Block& b) { b.curves[0].x[0] = 1; }},
        {"curve x not rising", [](Block& b) { b.curves[0].x[2] = 20; }},
        {"curve x4 not 1000", [](Block& b) { b.curves[0].x[4] = 999; }},
        {"usm radius", [](Block& b) { b.rows[0].ausmRadius10 = 161; }},
        {"smooth amount", [](Block& b) { b.rows[0].set[2][0] = 101; }},
        {"middle amount", [](Block& b) { b.rows[0].set[0][1] = 1; }},
        {"sharpen amount", [](Block& b) { b.rows[0].set[1][2] = 401; }},
        {"high level", [](Block& b) { b.rows[0].set[1][5] = 2551; }},
        {"levels falling", [](Block& b) { b.rows[0].set[1][3] = 50; }},
    };
    Access access;
    std::vector<uint8_t> good = File(Block{});
    // A good load fills the record first, so the snapshot holds real values and not just the
    // initial state.
    ASSERT_EQ(access(good, Request()), 0);
    std::vector<uint8_t> before(sizeof(tagSEEP_AUSM_DATA));
    std::memcpy(before.data(), access.record.get(), before.size());
    for (const Case& c : cases) {
        Block b;
        c.change(b);
        std::vector<uint8_t> f = File(b);
        EXPECT_EQ(access(f, Request()), 216) << c.what;
        // Each bad block differs from the good one in the changed value alone, so a difference
        // here means that this value, or something computed from it, was stored before the checks
        // had finished.
        EXPECT_EQ(std::memcmp(before.data(), access.record.get(), before.size()), 0) << c.what;
    }
    // The edges of the ranges are accepted.
    Block edge;
    edge.rows[0].seepRadius10 = 160;
    edge.rows[0].ausmRadius10 = 15;
    edge.rows[0].set[1][2] = 400;
    edge.rows[0].set[1][0] = 100;
    // Three equal levels are allowed: the rule is that they must not fall, not that they must
    // rise. Code that builds the dosage table therefore meets ramps of zero width.
    edge.rows[0].set[1][3] = edge.rows[0].set[1][4] = edge.rows[0].set[1][5] = 2550;
    std::vector<uint8_t> f = File(edge);
    EXPECT_EQ(access(f, Request()), 0);
}

TEST(AusmParam, CurveMode)
{
    Block b;
    b.curves.push_back(Curve{{900, 500, 100, 0, 0}, {0, 100, 200, 300, 1000}});
    std::vector<uint8_t> f = File(b);
    Access access;
    // In mode 2 the curve number is an input taken from the record, so it must be set before the
    // call.
    access.record->seep.seepIndex = 1;
    ASSERT_EQ(access(f, Request(), 2), 0);
    // A Curve lists its y values first, then x, both in thousandths: x of 100 becomes 0.1 and y of
    // 900 becomes 0.9.
    EXPECT_DOUBLE_EQ(access.record->seep.curve[1].x, 0.1);
    EXPECT_DOUBLE_EQ(access.record->seep.curve[0].y, 0.9);
    access.record->seep.seepIndex = 2;
    EXPECT_EQ(access(f, Request(), 2), 216);
}

TEST(AusmParam, WeightAndDosageTables)
{
    Block b;
    b.curves[0] = Curve{{1000, 500, 200, 100, 0}, {0, 100, 200, 500, 1000}};
    b.rows[0].set[1][0] = 30;   // smooth
    b.rows[0].set[1][2] = 200;  // sharpen
    b.rows[0].set[1][3] = 20;   // low 2.0
    b.rows[0].set[1][4] = 60;   // mid 6.0
    b.rows[0].set[1][5] = 100;  // high 10.0
    std::vector<uint8_t> f = File(b);
    Access access;
    ASSERT_EQ(access(f, Request()), 0);
    const UInt8* w = access.record->seep.weight;
    EXPECT_EQ(w[0], 100);
    // Index 765 is three channels times 255, the largest summed difference, and corresponds to t =
    // 1, where the curve ends at y = 0.
    EXPECT_EQ(w[765], 0);
    // t = 0.05, half way to x1: 1 - 0.5 * 0.5 = 0.75
    EXPECT_EQ(w[38], UInt8(100 * (1 - 0.5 * (38 / 765.0) / 0.1)));
    // The curve falls throughout, so no larger difference may get a larger weight.
    for (int i = 1; i < kWeightEntries; ++i)
        EXPECT_LE(w[i], w[i - 1]);
    // For variant 0 the index is the level d times 24, that is eight neighbours times three
    // channels: 47 / 24 = 1.96 and 96 / 24 = 4. The amount runs from -30 at low to 0 at mid, then
    // up to 200 at high.
    const SInt32* d = access.record->ausm.set[1].dosage;
    EXPECT_EQ(d[0], -30);                       // flat: smoothing
    EXPECT_EQ(d[47], -30);                      // d = 1.96 < low
    EXPECT_EQ(d[96], -15);                      // d = 4: half way from low to mid
    EXPECT_EQ(d[144], 0);                       // d = 6: the mid level
    EXPECT_EQ(d[192], 100);                     // d = 8: half way to high
    EXPECT_EQ(d[240], 200);
    EXPECT_EQ(d[kDosageEntries - 1], 200);
    // Variant 1 halves the scale: the same levels are reached at half the index.
    b.rows[0].ausmVariant = 1;
    f = File(b);
    ASSERT_EQ(access(f, Request()), 0);
    // The index is now d times 12, so mid 6.0 falls at 72 and high 10.0 at 120.
    EXPECT_EQ(access.record->ausm.set[1].dosage[72], 0);
    EXPECT_EQ(access.record->ausm.set[1].dosage[120], 200);
}
