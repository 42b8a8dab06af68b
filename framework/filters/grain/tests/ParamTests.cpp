// Reading the grain block: framing, the choice of a row, validation, the weight table and
// what happens when no row serves a request.
#include <gtest/gtest.h>

#include "framework/filters/grain/VuvuRParam.h"
#include "framework/filters/grain/VuvuRState.h"
#include "framework/filters/grain/tests/GrainTestSupport.h"

using namespace grain_test;
using namespace vuvur;

namespace {

// Arguments that VuvuRAccess accepts when the file is good. A test changes what it needs and calls
// the object; param stays readable afterwards, so the test can see whether it was written.
struct Access {
    tagVUVUR_DOCUMENT_INFO doc{1, 0, 0x3000};
    tagVUVUR_IMAGE_INFO info{64, 64, 1200, 1200, 3, 8};
    UInt16 level = 0;
    std::string product = kProduct;
    // Zeroed here, so a timeStamp still 0 after a call means that none was stored.
    tagVUVUR_PARAM param{};

    int operator()(std::vector<uint8_t> file, int mode = 0)
    {
        return VuvuRAccess(file.data(), UInt32(file.size()), product.data(), &doc, &info, level,
                           &param, mode);
    }
};

} // namespace

TEST(GrainParam, AccessChecksItsArguments)
{
    std::vector<uint8_t> file = File(Block{});
    Access a;
    tagVUVUR_PARAM p{};
    char* id = a.product.data();
    EXPECT_EQ(VuvuRAccess(nullptr, 10, id, &a.doc, &a.info, 0, &p, 0), 64);
    // A valid pointer with size 0 gives 208, while a null pointer gives 64 even with a size of 10.
    EXPECT_EQ(VuvuRAccess(file.data(), 0, id, &a.doc, &a.info, 0, &p, 0), 208);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), nullptr, &a.doc, &a.info, 0, &p, 0), 64);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, nullptr, &a.info, 0, &p, 0), 64);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, &a.doc, nullptr, 0, &p, 0), 64);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, &a.doc, &a.info, 3, &p, 0), 48);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, &a.doc, &a.info, 0, nullptr, 0), 64);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, &a.doc, &a.info, 0, &p, 3), 240);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, &a.doc, &a.info, 0, &p, -1), 240);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, &a.doc, &a.info, 0, &p, 1), 240);
    EXPECT_EQ(VuvuRAccess(file.data(), UInt32(file.size()), id, &a.doc, &a.info, 0, &p, 0), 0);
    EXPECT_EQ(p.filterOn, 1u);
}

TEST(GrainParam, FramingFaultsAreRefused)
{
    Access a;
    Block tag;
    tag.tag = "GGPPSC  ";
    EXPECT_EQ(a(File(tag)), 216);
    Block version;
    version.version = 0x20001;
    EXPECT_EQ(a(File(version)), 216);
    EXPECT_EQ(a(File(Block{}, 1)), 214);    // only a block for another device-type option

    // Built here and not through File, because the layout tells where the product block landed,
    // and each copy below damages one field at a known offset.
    crafted::Layout layout;
    crafted::Product p;
    p.id = kProduct;
    p.tag = "GGPPSB  ";
    p.version = 0x20000;
    p.body = Body(Block{});
    const std::vector<uint8_t> good = crafted::Build({crafted::Module{0x10A00, 0, {p}}}, &layout);
    const size_t block = layout.productBlock[0][0];
    const size_t size = 32 + p.body.size() + 16;
    std::vector<uint8_t> trailer = good;
    trailer[block + size - 1] = 'E';
    EXPECT_EQ(a(trailer), 216);
    std::vector<uint8_t> mark = good;
    mark[block + size - 8] = 0xFE;
    EXPECT_EQ(a(mark), 216);
    std::vector<uint8_t> sized = good;
    // The block's head now claims 16 bytes less than its product entry does, and that disagreement
    // has its own status, 215.
    crafted::Put32(sized, block + 12, uint32_t(size - 16));
    EXPECT_EQ(a(sized), 215);
    // A table count that runs past the body.
    std::vector<uint8_t> count = good;
    crafted::Put32(count, block + 32, 1000);
    EXPECT_EQ(a(count), 216);
    std::vector<uint8_t> lastCount = good;
    // Skips the 32-byte block head and three tables, each a 16-byte head with 16, 80 and 32 bytes
    // of entries, to reach the fourth head at 32 + 32 + 96 + 48 = 208. It has to follow any change
    // to the default block's tables.
    const size_t paramHead = block + 32 + 16 + 16 + 16 + 5 * 16 + 16 + 32;
    crafted::Put32(lastCount, paramHead, 2);
    EXPECT_EQ(a(lastCount), 216);
    EXPECT_EQ(a(good), 0);
}

TEST(GrainParam, RowsOutsideTheirRangesAreRefused)
{
    struct Case {
        const char* what;
        void (*change)(Block&);
        int expected;
    };
    // Radii are tried on both sides of their limits: 14 and 81 are refused where 15 and 80 pass,
    // and for counting 14 and 161 where 15 and 160 pass. The curve's x must start at 0, rise
    // strictly and end at 1000.
    const Case cases[] = {
        {"filter on 2", [](Block& b) { b.rows[0].filterOn = 2; }, 216},
        {"radius 1.4", [](Block& b) { b.rows[0].seep10 = 14; }, 216},
        {"radius 8.1", [](Block& b) { b.rows[0].seep10 = 81; }, 216},
        {"counting radius 1.4", [](Block& b) { b.rows[0].hist10 = 14; }, 216},
        {"counting radius 16.1", [](Block& b) { b.rows[0].hist10 = 161; }, 216},
        {"denominator 0", [](Block& b) { b.rows[0].den = 0; }, 216},
        {"ratio above 1", [](Block& b) { b.rows[0].num = 4; b.rows[0].den = 3; }, 216},
        {"weight above 1000", [](Block& b) { b.curves[0].y[2] = 1001; }, 216},
        {"curve from 1", [](Block& b) { b.curves[0].x[0] = 1; }, 216},
        {"curve to 999", [](Block& b) { b.curves[0].x[4] = 999; }, 216},
        {"curve flat", [](Block& b) { b.curves[0].x[2] = b.curves[0].x[1]; }, 216},
        {"curve falls", [](Block& b) { b.curves[0].x[3] = 100; }, 216},
        {"smallest radii", [](Block& b) { b.rows[0].seep10 = 15; b.rows[0].hist10 = 15; }, 0},
        {"largest radii", [](Block& b) { b.rows[0].seep10 = 80; b.rows[0].hist10 = 160; }, 0},
        {"ratio 1", [](Block& b) { b.rows[0].num = 7; b.rows[0].den = 7; }, 0},
        {"filter off", [](Block& b) { b.rows[0].filterOn = 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block b;
        c.change(b);
        Access a;
        EXPECT_EQ(a(File(b)), c.expected);
        // A refused block must leave the record as it was, so the stamp stays 0.
        EXPECT_EQ(a.param.timeStamp, c.expected == 0 ? b.timeStamp : 0u);
    }
}

TEST(GrainParam, TheFirstMatchingRowOfEachTableWins)
{
    Block b;
    b.resolutions = {{1, 300}, {301, 2400}};
    // Type 0x3000 is listed twice; the first entry gives group 7, so the row for group 9 is not
    // chosen.
    b.documents = {{0x3000, 7}, {0x1000, 2}, {0x3000, 9}};
    b.curves = {Curve{}, Curve{{1000, 1000, 1000, 0, 0}, {0, 100, 200, 300, 1000}}};
    // seep10 differs in each row and works as its label: a seepRadius of 2.0 can come only from
    // the row with 20.
    auto row = [](uint8_t kind, uint8_t sub, uint16_t group, uint32_t limit, uint8_t level,
                  uint16_t seep10) {
        Row r;
        r.sourceKind = kind;
        r.filmSubKind = sub;
        r.group = group;
        r.resolutionLimit = limit;
        r.level = level;
        r.seep10 = seep10;
        r.seepIndex = 1;
        return r;
    };
    // In the first case below, the search passes row one for its sub-kind, row two for its group,
    // row three for its limit of 1199 and row four for its level. It takes row five and does not
    // get to its twin with 21.
    b.rows = {row(1, 1, 7, 9600, 0, 16), row(1, 0, 9, 9600, 0, 17), row(1, 0, 7, 1199, 0, 18),
              row(1, 0, 7, 1200, 1, 19), row(1, 0, 7, 1200, 0, 20), row(1, 0, 7, 1200, 0, 21),
              row(0, 1, 2, 1200, 0, 22), row(1, 0, 2, 600, 0, 23)};
    struct Case {
        tagVUVUR_DOCUMENT_INFO doc;
        UInt32 resolution;
        UInt16 level;
        double seepRadius;      // 0: no row serves it
    };
    const Case cases[] = {
        {{1, 0, 0x3001}, 1200, 0, 2.0},     // type masked, first group 7, limit reached
        {{1, 1, 0x3000}, 1200, 0, 1.6},     // the sub-kind counts for film
        {{1, 0, 0x3000}, 1200, 1, 1.9},
        {{1, 0, 0x3000}, 1100, 0, 1.8},
        {{1, 0, 0x3000}, 1201, 0, 0},       // above every limit of group 7 for sub-kind 0
        {{0, 0, 0x1000}, 300, 0, 2.2},      // on the glass the sub-kind is not compared
        {{1, 0, 0x1000}, 300, 0, 2.3},
        {{1, 0, 0x1000}, 2401, 0, 0},       // no resolution range
        {{1, 0, 0x2000}, 300, 0, 0},        // no document type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        Access a;
        a.doc = c.doc;
        a.info.xResolution = a.info.yResolution = c.resolution;
        a.level = c.level;
        // A value no accepted row can produce, since radii start at 1.5. If it is still there
        // afterwards, the radius was not written.
        a.param.seepRadius = -1;
        EXPECT_EQ(a(File(b)), 0);
        EXPECT_DOUBLE_EQ(a.param.seepRadius, c.seepRadius == 0 ? -1 : c.seepRadius);
        if (c.seepRadius != 0) {
            EXPECT_EQ(a.param.seepIndex, 1u);
            EXPECT_DOUBLE_EQ(a.param.curve[2].x, 0.2);
        }
    }
    // A curve index at or past the curve table's count serves nothing.
    b.rows = {row(1, 0, 7, 9600, 0, 30)};
    // Two curves are loaded, so 1 is the last valid index and 2 the first invalid one. The status
    // is still 0, as for a request without a row.
    b.rows[0].seepIndex = 2;
    Access a;
    a.param.seepRadius = -1;
    EXPECT_EQ(a(File(b)), 0);
    EXPECT_DOUBLE_EQ(a.param.seepRadius, -1);
}

TEST(GrainParam, WeightTableFollowsTheCurve)
{
    Access a;
    ASSERT_EQ(a(File(Block{})), 0);    // y 1, .9, .5, 0, 0 at x 0, .05, .11, .19, 1
    // The index is a difference from 0 to 765, which is 3 x 255, and the curve is read at t =
    // index / 765. Weights are hundredths with the fraction dropped: at 20 the curve gives 0.9477
    // and the table 94, not 95.
    const UInt8* w = a.param.weight;
    EXPECT_EQ(w[0], 100);
    EXPECT_EQ(w[20], 94);               // t = 0.0261: 1 − 0.1 × 0.523
    EXPECT_EQ(w[100], 37);              // t = 0.1307: 0.5 − 0.5 × 0.259
    EXPECT_EQ(w[146], 0);
    EXPECT_EQ(w[765], 0);
    for (int i = 1; i <= 765; ++i)
        EXPECT_LE(w[i], w[i - 1]) << i;
    EXPECT_DOUBLE_EQ(a.param.histRatio, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(a.param.histRadius, 4.0);
    EXPECT_DOUBLE_EQ(a.param.seepRadius, 2.5);
}

// The record is zero until the first successful read, so a process whose first job finds no
// row passes that image through. The check needs a fresh process: a re-executed test binary.
TEST(GrainParamDeathTest, FirstJobWithoutARowPassesTheImageThrough)
{
    // The fast style only forks, and the child would inherit a record that earlier tests had
    // already filled.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child answers through its exit code: 0 when the job opens, the pixels are unchanged, 20
    // calls are counted for the 20 rows and filterOn is still 0.
    EXPECT_EXIT(
        {
            Block b;
            b.rows[0].level = 2;
            const Image in = RandomImage(30, 20, 3, 8, 4);
            const RunResult r = RunJob(File(b), in, Request{});
            const bool passed = r.initError == 0 && r.out == in && r.calls == 20 &&
                                VuvuRCurrentParam().filterOn == 0;
            std::exit(passed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GrainParam, LaterJobWithoutARowKeepsTheLastParameters)
{
    Block b;
    b.rows[0].seep10 = 35;
    const Image in = RandomImage(30, 20, 1, 8, 4);
    ASSERT_EQ(RunJob(File(b), in, Request{}).initError, 0);
    // A copy, because the accessor refers to the live record, which a later job may overwrite.
    const tagVUVUR_PARAM kept = VuvuRCurrentParam();
    b.rows[0].level = 1;
    const RunResult r = RunJob(File(b), in, Request{});
    EXPECT_EQ(r.initError, 0);
    EXPECT_EQ(std::memcmp(&VuvuRCurrentParam(), &kept, sizeof kept), 0);
    // Changed pixels show that the job filtered with the kept radius of 3.5 and did not pass the
    // image through.
    EXPECT_NE(r.out, in);
}

// Damaged files: bytes of the grain block changed at random, or the file cut short. Every
// call answers a status; a job that opens runs to its end.
TEST(GrainParam, DamagedFilesNeverReadOutside)
{
    const std::vector<uint8_t> good = File(Block{});
    Noise n(2026);
    const Image in = RandomImage(20, 12, 3, 8, 8);
    int opened = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint8_t> file = good;
        if (trial % 4 == 0) {
            // The new length is below the old one and may be 0. The size field at offset 12 is
            // then rewritten to match, so that a cut file can get past the size comparison to the
            // checks behind it.
            file.resize(n.bits() % file.size());
            if (file.size() >= 16)
                crafted::Put32(file, 12, uint32_t(file.size()));
        } else {
            for (int k = 0; k < 1 + trial % 3; ++k) {
                // The first 32 bytes stay intact. One to three bytes are drawn per trial, and a
                // byte may be drawn twice or get its old value again.
                const size_t at = 32 + n.bits() % (file.size() - 32);
                file[at] = uint8_t(n.bits());
            }
        }
        // Asks for a buffer that ends with the last byte, so a memory checker can notice a read
        // beyond it.
        file.shrink_to_fit();
        const RunResult r = RunJob(file, in, Request{});
        if (r.initError == 0) {
            ++opened;
            EXPECT_EQ(r.lineError, 0);
        } else {
            EXPECT_TRUE(r.initError >= 208 && r.initError <= 216)
                << r.initError;
        }
    }
    // If every trial were refused, the check that an opened job runs to its end would not have
    // been made at all.
    EXPECT_GT(opened, 0);
}
