// The row workers against the plain model of the pixel rule: every format, image sizes that
// exercise the borders, the interior and the narrow cases, shapes of different reach.
#include <gtest/gtest.h>

#include "framework/filters/grain/tests/GrainTestSupport.h"

using namespace grain_test;

namespace {

// Radii are in tenths, so 25 stands for 2.5. Each case overwrites these four fields in row 0 of a
// default block.
struct Case {
    const char* name;
    uint32_t width, height;
    uint16_t seep10, hist10;
    uint8_t num, den;
};

// The reach is the larger radius in whole pixels. The wide case reaches 4, so 49 by 15 of its
// pixels have their whole neighbourhood inside the image; the largest circle reaches 16 and leaves
// 8 by 4.
const Case kCases[] = {
    {"wide", 57, 23, 25, 40, 1, 3},
    {"small radii", 31, 17, 15, 15, 1, 4},
    {"counting reaches further", 40, 30, 15, 70, 2, 5},
    {"mean reaches further", 40, 30, 80, 20, 1, 2},
    {"narrower than the reach", 5, 26, 30, 60, 1, 3},
    {"fewer rows than the reach", 33, 3, 25, 50, 1, 3},
    {"one row", 20, 1, 25, 40, 1, 3},
    {"one pixel", 1, 1, 25, 40, 1, 3},
    {"one column", 1, 19, 20, 35, 1, 3},
    {"largest counting circle", 40, 36, 30, 160, 1, 3},
};

const std::pair<uint16_t, uint16_t> kFormats[] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};

} // namespace

TEST(GrainModel, WorkersMatchThePixelRuleInEveryFormat)
{
    // Each case and format gets its own seed, 1 to 40, so a failure repeats with the same pixels.
    uint32_t seed = 1;
    for (const Case& k : kCases)
        for (auto [channels, bits] : kFormats) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(channels * bits) + "-bit");
            Block block;
            block.rows[0].seep10 = k.seep10;
            block.rows[0].hist10 = k.hist10;
            block.rows[0].num = k.num;
            block.rows[0].den = k.den;
            const Image in = RandomImage(k.width, k.height, channels, bits, seed++);
            const RunResult r = RunJob(File(block), in, Request{});
            ASSERT_EQ(r.initError, 0);
            ASSERT_EQ(r.lineError, 0);
            const Image expected = Model(in, block.rows[0], block.curves[0]);
            // Without this check, a filter and a model that both did nothing would agree. A single
            // pixel has no neighbours, so no change is demanded of it.
            if (k.width * k.height > 1) {
                ASSERT_NE(expected, in) << "the case changes nothing";
            }
            EXPECT_EQ(r.out, expected);
        }
}

TEST(GrainModel, FlatImageAndZeroRatioStayUnchanged)
{
    for (auto [channels, bits] : kFormats) {
        SCOPED_TRACE(channels * bits);
        Block block;
        Image flat(24, 20, channels, bits);
        // Each channel gets one constant value, 97, 117 and 137 at 8 bits, so neighbours do not
        // differ within a channel.
        for (uint32_t y = 0; y < flat.height; ++y)
            for (uint32_t x = 0; x < flat.width; ++x)
                for (int c = 0; c < channels; ++c)
                    flat.set(x, y, c, bits == 8 ? 97 + 20 * c : 40000 + 1234 * c);
        RunResult r = RunJob(File(block), flat, Request{});
        ASSERT_EQ(r.initError, 0);
        EXPECT_EQ(r.out, flat);

        block.rows[0].num = 0;
        const Image noisy = RandomImage(24, 20, channels, bits, 77);
        r = RunJob(File(block), noisy, Request{});
        ASSERT_EQ(r.initError, 0);
        EXPECT_EQ(r.out, noisy);
    }
}

TEST(GrainModel, BandSplitGivesTheSameImage)
{
    Block block;
    block.rows[0].seep10 = 30;
    block.rows[0].hist10 = 50;
    for (auto [channels, bits] : kFormats) {
        SCOPED_TRACE(channels * bits);
        const Image in = RandomImage(45, 61, channels, bits, 5);
        const RunResult whole = RunJob(File(block), in, Request{});
        ASSERT_EQ(whole.initError, 0);
        // Bands of one or two rows are thinner than the reach of 5, so their rows need neighbours
        // from other bands. The last three lists add up to the 61 rows; the first adds up to 4,
        // yet the whole image is compared.
        for (const std::vector<uint32_t>& bands :
             {std::vector<uint32_t>{1, 1, 1, 1}, {7, 7, 7, 7, 7, 7, 7, 7, 5}, {2, 30, 1, 28},
              {60, 1}}) {
            const RunResult split = RunJob(File(block), in, Request{}, bands);
            EXPECT_EQ(split.out, whole.out);
            EXPECT_EQ(split.calls, whole.calls);
        }
    }
}
