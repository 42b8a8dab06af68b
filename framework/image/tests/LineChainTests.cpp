// The line chain with the real filters on the installed parameter file: bands of any height
// give the same image, held-back lines come out with the last band, restoration alone is the
// library's own line by line, a scan that runs short fails instead of waiting for ever, a scan
// longer than promised ends at the promise, the filters split over threads give one thread's
// bytes, and the set-up rules.
#include "FinalTestSupport.h"

#include "framework/engine/tests/FrameworkResources.h"
#include "framework/image/LineFlush.h"
#include "libs/restoration/tests/FadedPhoto.h"
#include "libs/restoration/tests/InstalledFile.h"
#include "testsupport/ThreadSetting.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using finaltest::FinalTest;
using finaltest::kProduct;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

struct Filters {
    EVuvuR grain = kVuvuROff;
    const void* derod = nullptr;
    bool usm = false;
};

struct Result {
    std::vector<UInt32> heights;
    std::vector<UInt8> rows;
    SInt32 status = 0;
};

// The image through the chain in bands of bandRows, the filters set up at the first band; the
// chain is told the image has total lines (its height unless given).
Result RunChain(const derodtest::Image& image, UInt32 bandRows, const Filters& filters, UInt32 total = 0)
{
    const UInt32 w = image.info.dwWidth, h = image.info.dwHeight, rowBytes = image.info.dwRowBytes;
    const UInt32 count = (h + bandRows - 1) / bandRows;
    Result result;
    FImage band;
    for (UInt32 i = 0, y = 0; i < count; ++i, y += bandRows) {
        const UInt32 rows = std::min(bandRows, h - y);
        EXPECT_EQ(band.SetFImage(w, rows, rowBytes, kPixelRGB24, image.bytes.data() + size_t(y) * rowBytes, 300, 300), 0);
        if (i == 0) {
            band.BeginImageProcessing(kProduct, 0, 0, 0x3000, total ? total : h);
            if (filters.grain) {
                EXPECT_EQ(band.InitVuvuR(filters.grain), 0);
            }
            if (filters.derod) {
                EXPECT_EQ(band.InitDeroD(filters.derod), 0);
            }
            if (filters.usm) {
                EXPECT_EQ(band.InitAdvUSM(0), 0);
            }
        }
        result.status = band.ImageProcessing(count, i);
        if (result.status)
            break;
        result.heights.push_back(band.GetHeight());
        const auto rowsOut = FinalTest::Rows(band);
        result.rows.insert(result.rows.end(), rowsOut.begin(), rowsOut.end());
    }
    band.EndImageProcessing();
    return result;
}

class LineChainTest : public FinalTest {
protected:
    void SetUp() override
    {
        FinalTest::SetUp();
        m_photo = derodtest::Faded(derodtest::NaturalPhoto(240, 150, 8), 1.0);
        derodtest::Image analysed = m_photo;
        const auto file = derodtest::InstalledParameterFile();
        const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
        ASSERT_EQ(DERODInciry(file.data(), UInt32(file.size()), kProduct, &doc, m_records, 0, &analysed.info,
                              analysed.bytes.data()),
                  0u);
    }
    derodtest::Image m_photo{1, 1, 8};
    tagDEROD_RC_BIT_INFO_DAT m_records[2];
};

TEST_F(LineChainTest, NoFilterLeavesTheBand)
{
    const Result r = RunChain(m_photo, 64, Filters{});
    EXPECT_EQ(r.heights, (std::vector<UInt32>{64, 64, 22}));
    EXPECT_EQ(r.rows, m_photo.bytes);
}

TEST_F(LineChainTest, BandsOfAnyHeightGiveTheSameImage)
{
    const Filters all{kVuvuRMiddle, m_records, true};
    const Result whole = RunChain(m_photo, 150, all);
    ASSERT_EQ(whole.status, 0);
    ASSERT_EQ(whole.heights, (std::vector<UInt32>{150}));
    EXPECT_NE(whole.rows, m_photo.bytes);  // the filters did work
    for (UInt32 bandRows : {64u, 17u, 1u}) {
        SCOPED_TRACE(bandRows);
        const Result banded = RunChain(m_photo, bandRows, all);
        ASSERT_EQ(banded.status, 0);
        EXPECT_EQ(std::accumulate(banded.heights.begin(), banded.heights.end(), 0u), 150u);
        EXPECT_EQ(banded.rows, whole.rows);
        // The grain filter and the unsharp mask look ahead: the first band comes out shorter
        // and the last one brings the rest.
        const UInt32 lastIn = 150 - (150 - 1) / bandRows * bandRows;
        EXPECT_LT(banded.heights.front(), std::min(bandRows, 150u));
        EXPECT_GT(banded.heights.back(), lastIn);
    }
}

TEST_F(LineChainTest, RestorationAloneIsTheLibrarysOwnLineByLine)
{
    const Result r = RunChain(m_photo, 64, Filters{kVuvuROff, m_records, false});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.heights, (std::vector<UInt32>{64, 64, 22}));
    std::vector<UInt8> expected(m_photo.bytes.size());
    const tagDEROD_LINE_INFO line{240, 240 * 3, 3, 8};
    for (UInt32 y = 0; y < 150; ++y)
        ASSERT_EQ(DERODExecute(m_records, &line, m_photo.bytes.data() + y * 720, expected.data() + y * 720) & 0xFF, 0u);
    EXPECT_EQ(r.rows, expected);
}

TEST_F(LineChainTest, ScanThatRunsShortStillEnds)
{
    // The chain expects 200 lines; the scan has 150. The filters give out the lines they were
    // promised and the image ends.
    for (const Filters& f : {Filters{kVuvuRMiddle, nullptr, false}, Filters{kVuvuROff, m_records, false},
                             Filters{kVuvuROff, nullptr, true}}) {
        const Result r = RunChain(m_photo, 64, f, 200);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(std::accumulate(r.heights.begin(), r.heights.end(), 0u), 200u);
    }
}

TEST_F(LineChainTest, ScanLongerThanPromisedEndsAtThePromise)
{
    // The chain expects 100 lines; 150 come. The lines past the promise come in the middle of
    // a band, behind the lines the unsharp mask gathered from it. (The grain filter refuses
    // lines past the promise: the band fails.)
    for (const Filters& f : {Filters{kVuvuROff, nullptr, true}, Filters{kVuvuROff, m_records, true}}) {
        const Result lineByLine = RunChain(m_photo, 1, f, 100);
        ASSERT_EQ(lineByLine.status, 0);
        EXPECT_EQ(lineByLine.rows.size(), size_t(100) * 720);
        for (UInt32 bandRows : {64u, 150u}) {
            SCOPED_TRACE(bandRows);
            const Result banded = RunChain(m_photo, bandRows, f, 100);
            ASSERT_EQ(banded.status, 0);
            EXPECT_EQ(banded.rows, lineByLine.rows);
        }
    }
}

// Wide enough for the unsharp mask to split a band by rows and a single line by columns.
TEST_F(LineChainTest, FiltersOnEveryCoreGiveOneThreadsImage)
{
    derodtest::Image wide = derodtest::Faded(derodtest::NaturalPhoto(2400, 96, 8), 1.0);
    for (const Filters& f : {Filters{kVuvuROff, nullptr, true}, Filters{kVuvuRMiddle, m_records, true}}) {
        Result one;
        {
            const testsupport::ThreadSetting threads(1);
            one = RunChain(wide, 64, f);
        }
        ASSERT_EQ(one.status, 0);
        ASSERT_NE(one.rows, wide.bytes);
        for (UInt32 bandRows : {64u, 1u}) {
            SCOPED_TRACE(bandRows);
            const testsupport::ThreadSetting threads(8);
            const Result many = RunChain(wide, bandRows, f);
            ASSERT_EQ(many.status, 0);
            EXPECT_EQ(many.rows, one.rows);
        }
    }
}

TEST(LineFlush, ChainThatStopsGivingLinesOutFails)
{
    UInt32 delivered = 0, calls = 0;
    // Three lines, then nothing more.
    EXPECT_EQ(CallUntilDelivered(delivered, 10, [&] {
                  ++calls;
                  if (delivered < 3)
                      ++delivered;
                  return SInt32(0);
              }),
              kLineChainStalled);
    EXPECT_EQ(delivered, 3u);
    EXPECT_EQ(calls, 3 + kMaxIdleFlushCalls + 1);
    // A filter that holds lines back for a while, then gives them out.
    delivered = calls = 0;
    EXPECT_EQ(CallUntilDelivered(delivered, 10, [&] {
                  if (++calls > 40)
                      ++delivered;
                  return SInt32(0);
              }),
              0);
    EXPECT_EQ(delivered, 10u);
    // An error of a stage ends the flush with it.
    delivered = 0;
    EXPECT_EQ(CallUntilDelivered(delivered, 10, [&] { return SInt32(224); }), 224);
}

TEST_F(LineChainTest, EachFilterIsSetUpOncePerImage)
{
    FImage band;
    imagetest::Band rgb(kPixelRGB24, 64, 8);
    band.SetFImage(64, 8, rgb.rowBytes, kPixelRGB24, rgb.bytes.data(), 300, 300);
    band.BeginImageProcessing(kProduct, 0, 0, 0x3000, 8);
    EXPECT_EQ(band.InitVuvuR(kVuvuROff), -1);
    EXPECT_EQ(band.InitVuvuR(kVuvuRLow), 0);
    EXPECT_EQ(band.InitVuvuR(kVuvuRLow), -1);
    EXPECT_EQ(band.InitDeroD(nullptr), 0);
    EXPECT_EQ(band.InitAdvUSM(1), 0);
    EXPECT_EQ(band.InitAdvUSM(1), 0);  // already set up: nothing happens
    band.EndImageProcessing();
    // After the end everything can be set up again.
    band.BeginImageProcessing(kProduct, 0, 0, 0x3000, 8);
    EXPECT_EQ(band.InitVuvuR(kVuvuRHigh), 0);
    EXPECT_EQ(band.ImageProcessing(1, 0), 0);
    EXPECT_EQ(band.GetHeight(), 8u);
    band.EndImageProcessing();
}

} // namespace
