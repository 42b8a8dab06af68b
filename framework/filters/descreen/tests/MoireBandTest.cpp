// Every row of this scanner's table in every pixel format: the image in one band equals the
// direct weighted mean, and the same image in any split of bands gives the same bytes.
#include <gtest/gtest.h>

#include "framework/filters/descreen/tests/DescreenTestImages.h"

namespace moire::test {
namespace {

struct TableRow {
    UInt32 dpi;
    UInt16 reduce;
    int pattern;
};

constexpr TableRow kRows[] = {
    {3200, 1, 13}, {1600, 1, 13}, {800, 1, 8}, {800, 2, 9},
    {800, 4, 11},  {400, 1, 0},   {400, 2, 1}, {400, 4, 3},
};

struct Format {
    UInt16 channels;
    UInt16 bits;
    UInt32 pad;     // odd pads put 16-bit rows on odd addresses
};

void PrintTo(const TableRow& r, std::ostream* os)
{
    *os << r.dpi << " dpi " << r.reduce << "x" << r.reduce << " pattern " << r.pattern;
}

void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.channels * f.bits << "-bit pixels, row pad " << f.pad;
}

constexpr Format kFormats[] = {{1, 8, 0}, {1, 16, 1}, {3, 8, 3}, {3, 16, 5}};

const std::vector<std::vector<UInt32>> kSplits = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {2, 3, 5, 7, 11, 13},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {17, 1, 2, 30},
    {52},           // the last band is just the rows a 4-row reduction drops
    {53},           // the last band is shorter than the rows it drops
    {50, 4},        // the last band is the one row left over
    {12, 12, 12, 12, 3},
};

class MoireBands : public testing::TestWithParam<std::tuple<TableRow, Format>> {
protected:
    void SetUp() override { MoireCancel(); }
    void TearDown() override { MoireCancel(); }
};

TEST_P(MoireBands, SplitsGiveTheSameBytesAsTheDirectMean)
{
    const auto [row, format] = GetParam();
    // 55 rows and 47 columns leave a remainder for every reduction.
    const TestImage img = MakeScene(format.channels, format.bits, 47, 55, row.dpi,
                                    row.dpi + format.bits, format.pad);
    const Output expected = Reference(img, row.pattern, row.reduce, row.reduce);

    const Output whole = RunBands(img, row.reduce, row.reduce, {img.height});
    ASSERT_EQ(whole.status, 0);
    EXPECT_EQ(whole.width, expected.width);
    EXPECT_EQ(whole.height, expected.height);
    EXPECT_EQ(whole.xResolution, row.dpi / row.reduce);
    ASSERT_EQ(whole.data, expected.data);

    for (const auto& split : kSplits) {
        SCOPED_TRACE(testing::Message() << "first band " << split[0] << " of " << split.size());
        const Output banded = RunBands(img, row.reduce, row.reduce, split);
        ASSERT_EQ(banded.status, 0);
        EXPECT_EQ(banded.height, expected.height);
        EXPECT_EQ(banded.data, expected.data);
    }
}

INSTANTIATE_TEST_SUITE_P(ThisScanner, MoireBands,
                         testing::Combine(testing::ValuesIn(kRows), testing::ValuesIn(kFormats)),
                         [](const auto& info) {
                             const TableRow& r = std::get<0>(info.param);
                             const Format& f = std::get<1>(info.param);
                             return std::to_string(r.dpi) + "dpi_" + std::to_string(r.reduce) +
                                    "x_" + std::to_string(f.channels * f.bits) + "bit";
                         });

// Images narrower or shorter than the pattern's reach are done by the border form alone.
TEST(MoireBandsSmall, ImagesSmallerThanThePattern)
{
    MoireCancel();
    for (UInt32 w : {1u, 2u, 4u, 9u})
        for (UInt32 h : {1u, 3u, 5u, 10u}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            const TestImage img = MakeScene(3, 8, w, h, 800, w * 10 + h);
            const Output expected = Reference(img, 8, 1, 1);
            EXPECT_EQ(RunBands(img, 1, 1, {h}).data, expected.data);
            EXPECT_EQ(RunBands(img, 1, 1, {1, 1}).data, expected.data);
        }
}

} // namespace
} // namespace moire::test
