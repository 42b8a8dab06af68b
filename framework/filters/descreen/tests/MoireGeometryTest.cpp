// Output geometry, the checks of a band and their order, and the state between bands.
#include <gtest/gtest.h>

#include <functional>

#include "framework/filters/descreen/tests/DescreenTestImages.h"
#include "platform/core/MacMemory.h"

namespace moire::test {
namespace {

// Builds a record with equal resolutions on both axes and a row alignment of 1, which accepts any
// row length. For example, 20 pixels of 3 x 8 bits with a pad of 4 give 64 row bytes.
tagMOIRE_IMAGE_INFO Record(UInt16 channels, UInt16 bits, UInt32 width, UInt32 height,
                           UInt32 dpi, UInt32 pad = 0)
{
    const UInt32 rowBytes = width * channels * bits / 8 + pad;
    return {channels, bits, width, rowBytes, height, dpi, dpi, 1};
}

TEST(MoireCalcDestImage, ReductionsOneToFour)
{
    struct Case {
        UInt16 channels, bits;
        UInt32 width, height;
        UInt16 align, rx, ry;
        UInt32 width2, rowBytes2, height2, size;
    };
    // Widths and heights are divided rounding down, then the row bytes are rounded up to the
    // alignment. In the fourth case 101 / 4 is 25 pixels, 25 x 6 is 150 bytes, aligned to 8 gives
    // 152, and 12 rows make 1824.
    const Case cases[] = {
        {1, 8, 101, 50, 1, 1, 1, 101, 101, 50, 5050},
        {1, 8, 101, 50, 4, 2, 2, 50, 52, 25, 1300},
        {3, 8, 101, 50, 4, 3, 3, 33, 100, 16, 1600},
        {3, 16, 101, 50, 8, 4, 4, 25, 152, 12, 1824},
        {1, 16, 7, 9, 1, 4, 1, 1, 2, 9, 18},
        {3, 8, 10, 10, 16, 1, 4, 10, 32, 2, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << "x" << c.ry << " w" << c.width);
        const tagMOIRE_IMAGE_INFO src = Record(c.channels, c.bits, c.width, c.height, 800);
        tagMOIRE_IMAGE_INFO dst{};
        // The alignment is the one field of dst that the caller supplies; the rest is filled in by
        // the call.
        dst.rowAlign = c.align;
        // Starts at a value that is not success, so the check below proves that the status is
        // written.
        int status = -1;
        EXPECT_EQ(MoireCalcDestImage(&dst, &src, c.rx, c.ry, &status), c.size);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(dst.channels, c.channels);
        EXPECT_EQ(dst.bitsPerChannel, c.bits);
        EXPECT_EQ(dst.width, c.width2);
        EXPECT_EQ(dst.rowBytes, c.rowBytes2);
        EXPECT_EQ(dst.height, c.height2);
        EXPECT_EQ(dst.xResolution, 800u / c.rx);
        EXPECT_EQ(dst.yResolution, 800u / c.ry);
        EXPECT_EQ(dst.rowAlign, c.align);
    }
}

// Faults of the records, alone and in pairs (the first in the order wins).
struct Fault {
    const char* what;
    std::function<void(tagMOIRE_IMAGE_INFO& dst, tagMOIRE_IMAGE_INFO& src)> apply;
    int status;
};

// Shared by the size test and the execute test. The changes assume a base record of 20 pixels with
// 3 channels of 8 bits: 62 row bytes are enough for the 60 needed, so only the alignment of 4 can
// refuse them, while 59 are too few.
const std::vector<Fault>& RecordFaults()
{
    static const std::vector<Fault> faults = {
        {"dst rowAlign 0", [](auto& d, auto&) { d.rowAlign = 0; }, 240},
        {"channels 2", [](auto&, auto& s) { s.channels = 2; }, 16},
        {"bits 12", [](auto&, auto& s) { s.bitsPerChannel = 12; }, 17},
        {"width 0", [](auto&, auto& s) { s.width = 0; }, 18},
        {"row bytes short", [](auto&, auto& s) { s.rowBytes = s.width * 3 - 1; }, 19},
        {"height 0", [](auto&, auto& s) { s.height = 0; }, 20},
        {"x 500 dpi", [](auto&, auto& s) { s.xResolution = 500; }, 21},
        {"y 0 dpi", [](auto&, auto& s) { s.yResolution = 0; }, 22},
        {"src rowAlign 0", [](auto&, auto& s) { s.rowAlign = 0; }, 240},
        {"row bytes not aligned", [](auto&, auto& s) { s.rowAlign = 4; s.rowBytes = 62; }, 240},
    };
    return faults;
}

TEST(MoireCalcDestImage, ErrorsHaveTheirOwnChannel)
{
    for (const Fault& f : RecordFaults()) {
        SCOPED_TRACE(f.what);
        tagMOIRE_IMAGE_INFO src = Record(3, 8, 20, 10, 800, 1);
        tagMOIRE_IMAGE_INFO dst = src;
        f.apply(dst, src);
        // Taken after the fault is applied, so the comparison shows that a refused call leaves dst
        // exactly as it was passed.
        const tagMOIRE_IMAGE_INFO before = dst;
        int status = 0;
        EXPECT_EQ(MoireCalcDestImage(&dst, &src, 2, 2, &status), 0u);
        EXPECT_EQ(status, f.status);
        EXPECT_EQ(std::memcmp(&dst, &before, sizeof dst), 0);
    }
    tagMOIRE_IMAGE_INFO src = Record(1, 8, 20, 10, 800);
    tagMOIRE_IMAGE_INFO dst = src;
    int status = 0;
    // The values just outside the allowed reductions of 1 to 4, tried on each axis.
    for (UInt16 r : {0, 5}) {
        EXPECT_EQ(MoireCalcDestImage(&dst, &src, r, 1, &status), 0u);
        EXPECT_EQ(status, 32);
        EXPECT_EQ(MoireCalcDestImage(&dst, &src, 1, r, &status), 0u);
        EXPECT_EQ(status, 32);
    }
    EXPECT_EQ(MoireCalcDestImage(nullptr, &src, 1, 1, &status), 0u);
    EXPECT_EQ(status, 240);
    // The channel and bits errors are not sizes either.
    src.channels = 4;
    // The status pointer is left out here, so the return value alone must report the failure as 0.
    EXPECT_EQ(MoireCalcDestImage(&dst, &src, 1, 1), 0u);
    src.channels = 1;
    src.bitsPerChannel = 1;
    EXPECT_EQ(MoireCalcDestImage(&dst, &src, 1, 1), 0u);
}

// The job between bands is process-wide state, so it is cancelled before and after each test;
// otherwise a band left open by one test could be continued in the next.
class MoireExecuteTest : public testing::Test {
protected:
    void SetUp() override { MoireCancel(); }
    void TearDown() override
    {
        MoireCancel();
        // Done here as well as in the tests, because a failed ASSERT returns early and would leave
        // the limit in force for later tests.
        MemTestSetAllocationLimit(0);
    }

    // One band of a fresh 3-channel 8-bit 800 dpi image with every argument adjustable.
    struct Call {
        tagMOIRE_IMAGE_INFO dst, src;
        bool dstBuffer = true, srcBuffer = true;
        // The first and last flags are numbers rather than bool, so that a test can pass the
        // invalid value 2.
        UInt16 rx = 2, ry = 2, first = 1, last = 1;
        const char* product = kProduct;
    };
    // A call that succeeds unchanged, as the base for tests that alter one or two arguments. Its
    // rows are 60 bytes plus 4, a multiple of the alignment of 4.
    Call Good()
    {
        Call c;
        c.src = Record(3, 8, 20, 10, 800, 4);
        c.src.rowAlign = 4;
        c.dst = c.src;
        return c;
    }
    int Run(const Call& c)
    {
        // Works on a copy because a successful call rewrites dst, and the tests reuse the same
        // Call.
        tagMOIRE_IMAGE_INFO dst = c.dst;
        return MoireExecute(&dst, c.dstBuffer ? m_out.data() : nullptr, &c.src,
                            c.srcBuffer ? m_in.data() : nullptr, c.rx, c.ry, c.first, c.last,
                            c.product);
    }

    std::vector<UInt8> m_in = std::vector<UInt8>(4096, 100);
    std::vector<UInt8> m_out = std::vector<UInt8>(4096, 0);
};

// Gives several calls two faults at once; the status returned then shows which check runs first. A
// missing destination together with 2 channels must give 240, not 16.
TEST_F(MoireExecuteTest, ChecksComeInTheirOrder)
{
    for (const Fault& f : RecordFaults()) {
        SCOPED_TRACE(f.what);
        Call c = Good();
        f.apply(c.dst, c.src);
        EXPECT_EQ(Run(c), f.status);
    }
    struct CallFault {
        const char* what;
        std::function<void(Call&)> apply;
        int status;
    };
    // The pairs chain the checks: the reductions come before first, first before last, last before
    // the product code, and the code before the width. The last three entries are valid one by
    // one, since 3 is an allowed reduction and 600 dpi an accepted resolution, but the product's
    // table has no row for the combination.
    const CallFault faults[] = {
        {"no destination", [](Call& c) { c.dstBuffer = false; c.src.channels = 2; }, 240},
        {"no source", [](Call& c) { c.srcBuffer = false; c.rx = 0; }, 240},
        {"reduceX 5", [](Call& c) { c.rx = 5; c.first = 2; }, 32},
        {"reduceY 0", [](Call& c) { c.ry = 0; c.first = 2; }, 32},
        {"first 2", [](Call& c) { c.first = 2; c.last = 2; }, 48},
        {"last 2", [](Call& c) { c.last = 2; c.product = "QZ-71045K"; }, 49},
        {"no trailing blanks", [](Call& c) { c.product = "QZ-71045K"; c.rx = 4; c.src.width = 3; }, 64},
        {"no product", [](Call& c) { c.product = nullptr; }, 64},
        {"reduceX above width", [](Call& c) { c.rx = 4; c.src.width = 3; }, 33},
        {"3 x 3 at 800 dpi", [](Call& c) { c.rx = 3; c.ry = 3; }, 23},
        {"600 dpi", [](Call& c) { c.src.xResolution = c.src.yResolution = 600; c.rx = c.ry = 1; }, 23},
        {"2 x 1 at 800 dpi", [](Call& c) { c.ry = 1; }, 23},
    };
    for (const CallFault& f : faults) {
        SCOPED_TRACE(f.what);
        Call c = Good();
        f.apply(c);
        EXPECT_EQ(Run(c), f.status);
    }
    // Shows that the unchanged call is accepted, so the statuses above come from the faults alone.
    EXPECT_EQ(Run(Good()), 0);
}

TEST_F(MoireExecuteTest, EightHundredDpiFourByFourGivesTwoHundredDpi)
{
    const TestImage img = MakeScene(3, 8, 64, 40, 800, 7);
    const Output out = RunBands(img, 4, 4, {40});
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.xResolution, 200u);
    EXPECT_EQ(out.yResolution, 200u);
    EXPECT_EQ(out.width, 16u);
    EXPECT_EQ(out.height, 10u);
    // Pattern 11 is the table's entry for 800 dpi reduced 4 x 4.
    EXPECT_EQ(out.data, Reference(img, 11, 4, 4).data);
}

// A band with first 0 needs an open job. The three cases are no job yet, a job closed by its last
// band, and a job dropped by MoireCancel.
TEST_F(MoireExecuteTest, BandsWithoutAnOpenJobAreRefused)
{
    const TestImage img = MakeScene(1, 8, 30, 30, 400, 3);
    Call c = Good();
    c.src = img.Info(10);
    c.dst = c.src;
    c.rx = c.ry = 2;
    c.first = 0;
    c.last = 0;
    EXPECT_EQ(Run(c), 240);                  // nothing before it
    // First and last together open and close the job in a single call.
    c.first = 1;
    c.last = 1;
    ASSERT_EQ(Run(c), 0);
    c.first = 0;
    EXPECT_EQ(Run(c), 240);                  // after the last band
    c.first = 1;
    c.last = 0;
    ASSERT_EQ(Run(c), 0);
    MoireCancel();
    c.first = 0;
    EXPECT_EQ(Run(c), 240);                  // after MoireCancel
}

TEST_F(MoireExecuteTest, AStrayOrFailingCallLeavesTheJobAsItWas)
{
    const TestImage img = MakeScene(1, 16, 37, 41, 400, 11, 1);
    // The expected bytes are made before the banded job opens, since RunBands uses the same
    // process-wide job and would replace it.
    const Output whole = RunBands(img, 2, 2, {41});
    ASSERT_EQ(whole.status, 0);

    Output out;
    // Sends one band and collects its rows only on success, so refused bands add nothing to out.
    // On failure it also checks that dst is unchanged.
    auto band = [&](UInt32 row, UInt32 rows, UInt16 first, UInt16 last, UInt16 rx = 2,
                    const TestImage* from = nullptr) {
        const TestImage& image = from ? *from : img;
        tagMOIRE_IMAGE_INFO src = image.Info(rows);
        tagMOIRE_IMAGE_INFO dst = src;
        std::vector<UInt8> buffer(MoireCalcDestImage(&dst, &src, rx, 2) + 20 * dst.rowBytes + 8,
                                  0xCD);
        const tagMOIRE_IMAGE_INFO before = dst;
        const int status = MoireExecute(&dst, buffer.data(), &src,
                                        image.data.data() + size_t(row) * image.rowBytes, rx, 2,
                                        first, last, kProduct);
        if (status == 0)
            out.data.insert(out.data.end(), buffer.begin(),
                            buffer.begin() + ptrdiff_t(dst.rowBytes * dst.height));
        else
            EXPECT_EQ(std::memcmp(&dst, &before, sizeof dst), 0);
        return status;
    };
    ASSERT_EQ(band(0, 15, 1, 0), 0);
    TestImage other = MakeScene(1, 16, 37, 41, 800, 2, 1);
    // Only the width is cut; the row bytes stay at 75, enough for 36 pixels of 2 bytes. The record
    // is therefore valid in itself, and the refusal comes from the mismatch with the open job.
    other.width = 36;
    EXPECT_EQ(band(0, 10, 0, 0, 2, &other), 241);       // another width
    EXPECT_EQ(band(15, 10, 0, 0, 1), 241);              // another reduction
    other = MakeScene(1, 16, 37, 41, 600, 2, 1);
    // A first band normally starts a new job, but this one fails with no table row for 600 dpi,
    // and the open job must survive it.
    EXPECT_EQ(band(0, 10, 1, 0, 2, &other), 23);         // a first band without a row
    // Continues at row 15 as if the three refused calls had not happened; 15, 10 and 16 rows make
    // up the 41 of the image.
    ASSERT_EQ(band(15, 10, 0, 0), 0);
    ASSERT_EQ(band(25, 16, 0, 1), 0);
    EXPECT_EQ(out.data, whole.data);
}

TEST_F(MoireExecuteTest, NoMemoryForTheKeptRowsWritesNothing)
{
    const TestImage img = MakeScene(3, 8, 40, 30, 800, 5);
    tagMOIRE_IMAGE_INFO src = img.Info(15);
    tagMOIRE_IMAGE_INFO dst = src;
    std::vector<UInt8> buffer(MoireCalcDestImage(&dst, &src, 2, 2) + 20 * dst.rowBytes, 0xCD);
    const std::vector<UInt8> untouched = buffer;
    const tagMOIRE_IMAGE_INFO before = dst;
    MemTestSetAllocationLimit(1);
    // The first band is not the last, so rows must be kept for the next one, and that allocation
    // fails with 224.
    EXPECT_EQ(MoireExecute(&dst, buffer.data(), &src, img.data.data(), 2, 2, 1, 0, kProduct), 224);
    MemTestSetAllocationLimit(0);
    EXPECT_EQ(buffer, untouched);
    EXPECT_EQ(std::memcmp(&dst, &before, sizeof dst), 0);
    // The job is closed: its next band is refused, a new image starts cleanly.
    src.height = 15;
    EXPECT_EQ(MoireExecute(&dst, buffer.data(), &src, img.data.data() + 15 * img.rowBytes, 2, 2,
                           0, 1, kProduct), 240);
    // Pattern 9 is the table's entry for 800 dpi reduced 2 x 2. The 30 rows go in as two bands of
    // 15, so rows are kept successfully this time.
    EXPECT_EQ(RunBands(img, 2, 2, {15}).data, Reference(img, 9, 2, 2).data);
}

TEST_F(MoireExecuteTest, AnImageInOneBandNeedsNoMemory)
{
    // No rows are kept when the first band is also the last, so nothing is allocated.
    const TestImage img = MakeScene(1, 16, 33, 21, 400, 6);
    MemTestSetAllocationLimit(1);
    const Output out = RunBands(img, 2, 2, {21});
    MemTestSetAllocationLimit(0);
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.data, Reference(img, 1, 2, 2).data);
}

TEST_F(MoireExecuteTest, AMiddleBandHoldsBackWhatTheReachBelowNeeds)
{
    // 400 dpi 2 x 2: pattern 1 reaches 3 rows down, so of 20 rows only 0..16 are done.
    const TestImage img = MakeScene(1, 8, 30, 40, 400, 9);
    tagMOIRE_IMAGE_INFO src = img.Info(20);
    tagMOIRE_IMAGE_INFO dst = src;
    std::vector<UInt8> buffer(MoireCalcDestImage(&dst, &src, 2, 2) + 20 * dst.rowBytes);
    ASSERT_EQ(MoireExecute(&dst, buffer.data(), &src, img.data.data(), 2, 2, 1, 0, kProduct), 0);
    // Row y needs row y + 3, so 16 is the last one possible; the even rows 0 to 16 give 9 output
    // rows.
    EXPECT_EQ(dst.height, 9u);
    EXPECT_EQ(dst.width, 15u);
    ASSERT_EQ(MoireExecute(&dst, buffer.data(), &src, img.data.data() + 20 * img.rowBytes, 2, 2,
                           0, 1, kProduct), 0);
    // The even rows 18 to 38 are left, 11 in all, so the two bands together give 40 / 2 rows. That
    // is one more than the 10 that 20 rows give by themselves, which is why output buffers need
    // extra rows.
    EXPECT_EQ(dst.height, 11u);
}

TEST_F(MoireExecuteTest, OddColumnBeyondTheReductionIsNeitherReadNorWritten)
{
    TestImage img = MakeScene(1, 8, 7, 12, 800, 4);
    const Output plain = RunBands(img, 2, 2, {12}, 4);
    // Width 7 at a reduction of 2 gives 3 output columns from columns 0 to 5. Column 6 now gets
    // extreme values, which would change the result if any pattern cell read it.
    for (UInt32 y = 0; y < img.height; ++y)
        img.Set(6, y, 0, y % 2 ? 0 : 255);
    const Output poisoned = RunBands(img, 2, 2, {5}, 4);
    ASSERT_EQ(poisoned.status, 0);
    EXPECT_EQ(poisoned.width, 3u);
    EXPECT_EQ(poisoned.rowBytes, 4u);
    EXPECT_EQ(poisoned.data, plain.data);
    // RunBands fills its buffers with 0xCD, so the fourth byte of each 4-byte row shows whether
    // the worker wrote past its 3 pixels.
    for (UInt32 y = 0; y < poisoned.height; ++y)
        EXPECT_EQ(poisoned.data[y * 4 + 3], 0xCD) << y;   // the alignment byte stays as it was
}

TEST_F(MoireExecuteTest, SingleCellPatternsSample)
{
    const TestImage img = MakeScene(3, 16, 21, 17, 800, 8);
    // The guards must exist before the table is changed, as they save the present pattern when
    // constructed. They put it back at the end of the test, even after a failed ASSERT.
    TableRowGuard one(800, 1, 1), two(800, 2, 2);
    ASSERT_EQ(MoireSetTable(800, 800, 1, 1, 14, kProduct), 0);
    ASSERT_EQ(MoireSetTable(800, 800, 2, 2, 15, kProduct), 0);
    const Output copy = RunBands(img, 1, 1, {6, 6});
    ASSERT_EQ(copy.status, 0);
    std::vector<UInt8> packed;
    // Pattern 14 must reproduce the image, so the expected bytes are the source rows without any
    // padding, 6 bytes to a pixel.
    for (UInt32 y = 0; y < img.height; ++y)
        packed.insert(packed.end(), img.data.begin() + y * img.rowBytes,
                      img.data.begin() + y * img.rowBytes + img.width * 6);
    EXPECT_EQ(copy.data, packed);
    const Output sampled = RunBands(img, 2, 2, {3, 9});
    ASSERT_EQ(sampled.status, 0);
    ASSERT_EQ(sampled.height, 8u);
    // With pattern 15, output pixel (x, y) must be source pixel (2x, 2y) unchanged; output row 7
    // is source row 14, and row 16 has no whole pair and is dropped.
    for (UInt32 y = 0; y < sampled.height; ++y)
        for (UInt32 x = 0; x < sampled.width; ++x)
            EXPECT_EQ(std::memcmp(&sampled.data[(y * sampled.width + x) * 6],
                                  &img.data[2 * y * img.rowBytes + 2 * x * 6], 6), 0);
}

TEST_F(MoireExecuteTest, UniformPatternWithAReductionStaysInItsRows)
{
    // Only tables changed at run time pair a uniform pattern with a reduction.
    const TestImage img = MakeScene(3, 8, 45, 38, 800, 12);
    TableRowGuard guard(800, 2, 2);
    ASSERT_EQ(MoireSetTable(800, 800, 2, 2, 13, kProduct), 0);
    // The odd band heights make the band edges fall inside a pair of rows, and the remaining 14
    // rows form the last band.
    const Output out = RunBands(img, 2, 2, {11, 4, 9});
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.data, Reference(img, 13, 2, 2).data);
}

} // namespace
} // namespace moire::test
