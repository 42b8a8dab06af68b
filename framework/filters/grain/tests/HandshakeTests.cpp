// The row handshake: call counts and row lag, misuse codes, the argument checks of
// VuvuRInit, the copy worker, a second job without an end, and a failing VuvuRInit that
// leaves the last job's parameters, shapes and zones as they were.
#include <gtest/gtest.h>

#include <memory>

#include "framework/filters/grain/VuvuRState.h"
#include "framework/filters/grain/tests/GrainTestSupport.h"

using namespace grain_test;
using namespace vuvur;

namespace {

// A job opened by hand, for tests that drive the calls one by one.
struct OpenJob {
    std::vector<uint8_t> file;
    Image image;
    tagVUVUR_DOCUMENT_INFO doc{1, 0, 0x3000};
    tagVUVUR_IMAGE_INFO info{};
    tagVUVUR_LINE_INFO line{};
    std::string product = kProduct;
    std::vector<uint8_t> out;
    // A constructor cannot return the code, so it is kept here, and each test asserts it before
    // going on.
    int init;

    OpenJob(const Block& block, uint32_t w, uint32_t h, uint16_t level = 0)
        : file(File(block)), image(RandomImage(w, h, 1, 8, 3)),
          info{w, h, 1200, 1200, 1, 8}, out(w)
    {
        init = VuvuRInit(file.data(), uint32_t(file.size()), product.data(), &doc, &info, level,
                         &line);
        // One row of output is enough, since each call may overwrite the last one; these tests
        // look at the handshake, not the pixels.
        line.output = out.data();
    }
    // A failed ASSERT leaves the test by returning, and this still ends the job. Otherwise the
    // next VuvuRInit would be refused as a second one.
    ~OpenJob() { VuvuREnd(); }
};

} // namespace

TEST(GrainHandshake, CallCountsAndRowLagFollowTheDownwardReach)
{
    struct Lag {
        uint16_t hist10;
        uint32_t height;
        int reach;      // downward reach of the larger shape
    };
    // The reach is the whole part of the radius: 15 means 1.5 pixels and reaches 1 row down. The
    // last three images are no taller than their reach or just one row taller, which is where the
    // lag is cut.
    for (const Lag& k : {Lag{15, 30, 1}, Lag{40, 30, 4}, Lag{160, 40, 16}, Lag{60, 3, 6},
                         Lag{40, 1, 4}, Lag{40, 5, 4}}) {
        SCOPED_TRACE(k.hist10);
        SCOPED_TRACE(k.height);
        Block block;
        // Seep radius 1.5 reaches one row, never more than the histogram shape, so hist10 alone
        // decides the lag.
        block.rows[0].seep10 = 15;
        block.rows[0].hist10 = k.hist10;
        const Image in = RandomImage(12, k.height, 1, 8, 9);
        const RunResult r = RunJob(File(block), in, Request{});
        ASSERT_EQ(r.initError, 0);
        EXPECT_EQ(r.lineError, 0);
        // A row can come out once the rows below it within reach are in, or the image has ended.
        // Thirty rows at reach 4 take 34 calls, the first output on call 4; three rows at reach 6
        // have lag 2 and take 5 calls.
        const int lag = std::min<int>(k.reach, int(k.height) - 1);
        EXPECT_EQ(r.calls, int(k.height) + lag);
        EXPECT_EQ(r.firstOutputCall, lag);
        // Read after the job has ended, and not cut to the height: the three-row image still
        // reports 6.
        EXPECT_EQ(ActiveJob().maxScope[kScopeDown], k.reach);
    }
}

TEST(GrainHandshake, InputAddressesWalkTheRingAndEndAtZero)
{
    Block block;
    block.rows[0].seep10 = 15;
    block.rows[0].hist10 = 20;      // reach 2: a ring of 5 rows
    OpenJob job(block, 8, 9);
    ASSERT_EQ(job.init, 0);
    const tagRASTER_INFO& ring = ActiveJob().raster;
    ASSERT_EQ(ring.rows, 5u);
    // Nine calls hand in rows, two more drain the ring. Call 5 gets the address of call 0 again,
    // so each row must be written before its call and not kept there. Output starts at call 2,
    // giving nine rows by call 10.
    for (uint32_t call = 0; call < 9 + 2; ++call) {
        if (call < 9) {
            EXPECT_EQ(job.line.input, ring.rowAddress[call % 5]);
            std::memcpy(job.line.input, &job.image.bytes[call * 8], 8);
        } else {
            EXPECT_EQ(job.line.input, nullptr);
        }
        ASSERT_EQ(VuvuRLine(&job.line), 0);
        EXPECT_EQ(job.line.produced, call >= 2 ? 1 : 0);
    }
    EXPECT_EQ(job.line.input, nullptr);
}

TEST(GrainHandshake, MisuseIsRefusedAndChangesNothing)
{
    Block block;
    OpenJob job(block, 10, 3);
    ASSERT_EQ(job.init, 0);
    // A copy, not a reference, so the live counters can be compared with it after the refused
    // calls.
    const tagZONE_INFO before = ActiveJob().zone;

    // The spoilt records are copies too; job.line stays valid for the run further down.
    tagVUVUR_LINE_INFO stale = job.line;
    stale.input += 1;
    EXPECT_EQ(VuvuRLine(&stale), kVuvuRStaleInput);
    tagVUVUR_LINE_INFO noOutput = job.line;
    noOutput.output = nullptr;
    EXPECT_EQ(VuvuRLine(&noOutput), kVuvuRNoOutput);
    EXPECT_EQ(VuvuRLine(nullptr), kVuvuRNullPointer);
    EXPECT_EQ(ActiveJob().zone.takenIn, before.takenIn);
    EXPECT_EQ(ActiveJob().zone.produced, before.produced);

    int calls = 0;
    // No rows are written to `input`, as only the call count matters here. The loop ends at the
    // first refusal, and the limit of 20 stops it if none comes.
    while (calls < 20 && VuvuRLine(&job.line) == 0)
        ++calls;
    EXPECT_EQ(calls, 3 + 2);        // three rows, reach 4 cut to height − 1
    const tagVUVUR_LINE_INFO last = job.line;
    // The loop has already met one refusal; this repeats it and checks that the record keeps its
    // values.
    EXPECT_EQ(VuvuRLine(&job.line), kVuvuRAllProduced);
    EXPECT_EQ(job.line.input, last.input);
    EXPECT_EQ(job.line.produced, last.produced);
}

TEST(GrainHandshake, AfterTheEndNoRowIsTaken)
{
    Block block;
    tagVUVUR_LINE_INFO kept{};
    {
        OpenJob job(block, 10, 6);
        ASSERT_EQ(job.init, 0);
        ASSERT_EQ(VuvuRLine(&job.line), 0);
        // Copied before the closing brace ends the job, so the record holds an input address from
        // a ring that is gone by the time it is used. The call has to be refused on the job's
        // state.
        kept = job.line;
    }
    EXPECT_EQ(ActiveJob().raster.buffer, nullptr);
    EXPECT_EQ(ActiveJob().zone.takenIn, 0u);
    EXPECT_EQ(VuvuRLine(&kept), kVuvuRWrongState);
}

TEST(GrainHandshake, SecondInitWithoutEndKeepsTheRunningJob)
{
    Block block;
    OpenJob job(block, 10, 6);
    ASSERT_EQ(job.init, 0);
    ASSERT_EQ(VuvuRLine(&job.line), 0);
    UInt8* ring = ActiveJob().raster.buffer;
    const tagZONE_INFO zone = ActiveJob().zone;

    tagVUVUR_LINE_INFO other{};
    // File, product and document are those that just worked, so the running job is what stands in
    // the way. Width, channels and depth all differ, so anything overwritten would show below.
    tagVUVUR_IMAGE_INFO wider{30, 9, 1200, 1200, 3, 16};
    EXPECT_EQ(VuvuRInit(job.file.data(), uint32_t(job.file.size()), job.product.data(), &job.doc,
                        &wider, 0, &other),
              kVuvuRInconsistent);
    EXPECT_EQ(ActiveJob().raster.buffer, ring);
    EXPECT_EQ(ActiveJob().image.width, 10u);
    EXPECT_EQ(ActiveJob().zone.takenIn, zone.takenIn);
    EXPECT_EQ(ActiveJob().zone.x2, zone.x2);
    EXPECT_EQ(VuvuRLine(&job.line), 0);   // the running job goes on
}

TEST(GrainHandshake, FailingInitLeavesTheLastParametersShapesAndZones)
{
    Block first;
    // Radii unlike the defaults and unlike both failing blocks, so parameters or masks taken from
    // a failed init could not pass for these.
    first.rows[0].seep10 = 20;
    first.rows[0].hist10 = 30;
    {
        OpenJob job(first, 40, 20);
        ASSERT_EQ(job.init, 0);
    }
    // The job is large; keep its copy off the stack.
    const auto kept = std::make_unique<tagVUVUR_JOB>(ActiveJob());
    const tagVUVUR_JOB& before = *kept;

    // A parameter row that fails validation after the tables were found, and a ring that
    // cannot be allocated after the parameters, shapes and zones were made.
    Block bad;
    bad.rows[0].seep10 = 90;
    Block big;
    big.rows[0].seep10 = 60;
    // Reach 10 needs a ring of 21 rows. At 0x7FFFFFF pixels of 6 bytes, a row is about 805 MB and
    // the ring about 16.9 GB.
    big.rows[0].hist10 = 100;
    struct Failure {
        std::vector<uint8_t> file;
        tagVUVUR_IMAGE_INFO info;
        int expected;
    };
    for (const Failure& f : {Failure{File(bad), {40, 20, 600, 600, 1, 8}, 216},
                             Failure{File(big), {0x7FFFFFF, 20, 600, 600, 3, 16}, 224}}) {
        tagVUVUR_DOCUMENT_INFO doc{1, 0, 0x3000};
        tagVUVUR_LINE_INFO line{};
        std::string product = kProduct;
        EXPECT_EQ(VuvuRInit(const_cast<uint8_t*>(f.file.data()), uint32_t(f.file.size()),
                            product.data(), &doc, const_cast<tagVUVUR_IMAGE_INFO*>(&f.info), 0,
                            &line),
                  f.expected);
        const tagVUVUR_JOB& now = ActiveJob();
        // Compared as raw bytes, so fields added to the structure later are covered as well.
        EXPECT_EQ(std::memcmp(&now.param, &before.param, sizeof now.param), 0);
        EXPECT_EQ(std::memcmp(now.seep.mask, before.seep.mask, sizeof now.seep.mask), 0);
        EXPECT_EQ(std::memcmp(now.histogram.mask, before.histogram.mask,
                              sizeof now.histogram.mask), 0);
        EXPECT_EQ(std::memcmp(&now.zone, &before.zone, sizeof now.zone), 0);
        // This tells only for the second failure, as the first one's image is also 40 wide.
        EXPECT_EQ(now.image.width, 40u);
        EXPECT_EQ(now.line, before.line);
    }
}

TEST(GrainHandshake, ArgumentChecksInTheirOrder)
{
    Block block;
    std::vector<uint8_t> file = File(block);
    std::string product = kProduct;
    struct Case {
        const char* what;
        int expected;
        // Pointers and values come by reference, so a case can null or change the very argument
        // that is passed on.
        void (*change)(void*&, UInt32&, char*&, tagVUVUR_DOCUMENT_INFO&, tagVUVUR_IMAGE_INFO&,
                       UInt16&, tagVUVUR_LINE_INFO*&);
    };
    // Each case spoils one argument and expects the code for it. The unknown product differs from
    // kProduct only in its sixteenth character, and the wrong size is short by a single byte.
    const Case cases[] = {
        {"no data", 64, [](auto& d, auto&, auto&, auto&, auto&, auto&, auto&) { d = nullptr; }},
        {"size 0", 240, [](auto&, auto& s, auto&, auto&, auto&, auto&, auto&) { s = 0; }},
        {"no product", 64, [](auto&, auto&, auto& p, auto&, auto&, auto&, auto&) { p = nullptr; }},
        {"source kind", 16, [](auto&, auto&, auto&, auto& d, auto&, auto&, auto&) { d.sourceKind = 2; }},
        {"film sub-kind", 17, [](auto&, auto&, auto&, auto& d, auto&, auto&, auto&) { d.filmSubKind = 2; }},
        {"document type", 18, [](auto&, auto&, auto&, auto& d, auto&, auto&, auto&) { d.documentType = 0x4000; }},
        {"width", 32, [](auto&, auto&, auto&, auto&, auto& i, auto&, auto&) { i.width = 0; }},
        {"height", 33, [](auto&, auto&, auto&, auto&, auto& i, auto&, auto&) { i.height = 0; }},
        {"x resolution", 34, [](auto&, auto&, auto&, auto&, auto& i, auto&, auto&) { i.xResolution = 0; }},
        {"y resolution", 35, [](auto&, auto&, auto&, auto&, auto& i, auto&, auto&) { i.yResolution = 0; }},
        {"resolutions differ", 36, [](auto&, auto&, auto&, auto&, auto& i, auto&, auto&) { i.yResolution = 601; }},
        {"channels", 37, [](auto&, auto&, auto&, auto&, auto& i, auto&, auto&) { i.channels = 2; }},
        {"bits", 38, [](auto&, auto&, auto&, auto&, auto& i, auto&, auto&) { i.bitsPerChannel = 12; }},
        {"level", 48, [](auto&, auto&, auto&, auto&, auto&, auto& l, auto&) { l = 3; }},
        {"no handshake record", 64, [](auto&, auto&, auto&, auto&, auto&, auto&, auto& r) { r = nullptr; }},
        {"product unknown", 214, [](auto&, auto&, auto& p, auto&, auto&, auto&, auto&) { p = const_cast<char*>("QZ-71045K      X"); }},
        {"size differs", 210, [](auto&, auto& s, auto&, auto&, auto&, auto&, auto&) { s -= 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made afresh for each case, so one change cannot carry over into the next.
        void* data = file.data();
        UInt32 size = UInt32(file.size());
        char* id = product.data();
        tagVUVUR_DOCUMENT_INFO doc{0, 5, 0x3001};   // the sub-kind counts only for film
        tagVUVUR_IMAGE_INFO info{16, 8, 600, 600, 3, 8};
        UInt16 level = 2;
        tagVUVUR_LINE_INFO record{};
        tagVUVUR_LINE_INFO* line = &record;
        // Sub-kind 2 is refused only for source kind 1; the starting values pair kind 0 with
        // sub-kind 5, which has to pass this check.
        if (std::string(c.what) == "film sub-kind")
            doc.sourceKind = 1;
        c.change(data, size, id, doc, info, level, line);
        EXPECT_EQ(VuvuRInit(data, size, id, &doc, &info, level, line), c.expected);
        // A refused init hands out no input address and leaves no ring behind.
        EXPECT_EQ(record.input, nullptr);
        EXPECT_EQ(ActiveJob().raster.buffer, nullptr);
    }
}

TEST(GrainHandshake, CopyWorkerPassesRowsAtOnce)
{
    Block block;
    // With the filter off, rows need no neighbours: the ring is one row, there is no lag, and
    // seven rows take seven calls.
    block.rows[0].filterOn = 0;
    const Image in = RandomImage(13, 7, 3, 16, 11);
    const RunResult r = RunJob(File(block), in, Request{});
    ASSERT_EQ(r.initError, 0);
    EXPECT_EQ(r.calls, 7);
    EXPECT_EQ(r.firstOutputCall, 0);
    EXPECT_EQ(r.out, in);
    // The row count and the line function outlast VuvuREnd, so they can be read after RunJob
    // returns.
    EXPECT_EQ(ActiveJob().raster.rows, 1u);
    EXPECT_EQ(ActiveJob().line, &CopyLine);
}
