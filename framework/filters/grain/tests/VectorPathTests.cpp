// The interior's two vector paths (AVX2 and portable) against the plain model of the pixel
// rule: every 8-bit level and a dense spread of 16-bit values with the edge values, counting
// shapes past the 255 cells a byte count holds, and the largest sums a mean can reach.
#include <gtest/gtest.h>

#include "framework/filters/grain/VuvuRInterior.h"
#include "framework/filters/grain/tests/GrainTestSupport.h"

using namespace grain_test;

namespace {

const std::pair<uint16_t, uint16_t> kVectorFormats[] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};

// Uniform samples over the whole range with the edge values mixed in.
Image FullRangeImage(uint32_t w, uint32_t h, uint16_t channels, uint16_t bits, uint32_t seed)
{
    static const uint32_t kEdges8[] = {0, 1, 127, 128, 254, 255};
    static const uint32_t kEdges16[] = {0, 1, 255, 256, 32767, 32768, 65279, 65280, 65534, 65535};
    Image img(w, h, channels, bits);
    Noise n(seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint32_t r = n.bits();
                uint32_t v = bits == 8 ? r & 0xFF : r & 0xFFFF;
                if ((r >> 24) < 40)
                    v = bits == 8 ? kEdges8[(r >> 16) % 6] : kEdges16[(r >> 16) % 10];
                img.set(x, y, c, v);
            }
    return img;
}

// Both paths must give the model's bytes; runs with the processor's choice restored after.
void ExpectBothPathsMatchTheModel(const Block& block, const Image& in)
{
    const Image expected = Model(in, block.rows[0], block.curves[0]);
    ASSERT_NE(expected, in) << "the case changes nothing";
    for (bool avx2 : {false, true}) {
        SCOPED_TRACE(avx2 ? "AVX2 where the processor has it" : "portable");
        vuvur::InteriorUseAvx2(avx2);
        const RunResult r = RunJob(File(block), in, Request{});
        vuvur::InteriorUseAvx2(true);
        ASSERT_EQ(r.initError, 0);
        ASSERT_EQ(r.lineError, 0);
        EXPECT_EQ(r.out, expected);
    }
}

} // namespace

TEST(GrainVectorPaths, MatchThePixelRuleOverTheWholeRange)
{
    struct Shape {
        uint16_t seep10, hist10;
        uint8_t num, den;
    };
    // The shipped radii, the smallest, and counting circles of 253 and 797 cells.
    const Shape kShapes[] = {{25, 40, 1, 3}, {30, 50, 2, 5}, {15, 15, 1, 1}, {80, 90, 1, 2},
                             {40, 160, 1, 3}};
    // A weight at every difference (looked up one by one), and one whose last weight is at
    // difference 126 (found by byte shuffles where there is AVX2).
    Curve wide, shortest;
    wide.y[0] = 1000, wide.y[1] = 1000, wide.y[2] = 700, wide.y[3] = 300, wide.y[4] = 0;
    wide.x[0] = 0, wide.x[1] = 200, wide.x[2] = 500, wide.x[3] = 800, wide.x[4] = 1000;
    shortest.y[0] = 1000, shortest.y[1] = 1000, shortest.y[2] = 1000, shortest.y[3] = 0;
    shortest.y[4] = 0;
    shortest.x[0] = 0, shortest.x[1] = 50, shortest.x[2] = 100, shortest.x[3] = 166;
    shortest.x[4] = 1000;
    uint32_t seed = 100;
    int turn = 0;
    for (const Shape& s : kShapes)
        for (auto [channels, bits] : kVectorFormats) {
            SCOPED_TRACE("radii " + std::to_string(s.seep10) + "/" + std::to_string(s.hist10) +
                         ", " + std::to_string(channels * bits) + "-bit");
            Block block;
            block.curves[0] = turn++ % 2 ? shortest : wide;
            block.rows[0].seep10 = s.seep10;
            block.rows[0].hist10 = s.hist10;
            block.rows[0].num = s.num;
            block.rows[0].den = s.den;
            // 77 interior columns (whole blocks of 32 and a partial one) and 6 interior rows.
            const uint32_t reach = std::max(s.seep10, s.hist10) / 10;
            ExpectBothPathsMatchTheModel(
                block, FullRangeImage(2 * reach + 77, 2 * reach + 6, channels, bits, seed++));
        }
}

TEST(GrainVectorPaths, LargestSumsKeepTheirQuotient)
{
    // Every neighbour at full weight and the largest samples: the sums reach 196 x 100 x
    // the top value beside the centre's 100 x its value.
    Block block;
    block.curves[0].y[0] = block.curves[0].y[1] = block.curves[0].y[2] = 1000;
    block.curves[0].y[3] = block.curves[0].y[4] = 1000;
    block.rows[0].seep10 = 80;
    block.rows[0].hist10 = 80;
    block.rows[0].num = 1;
    block.rows[0].den = 1;
    for (auto [channels, bits] : kVectorFormats) {
        SCOPED_TRACE(channels * bits);
        const uint32_t top = bits == 8 ? 255 : 65535;
        Image in(90, 40, channels, bits);
        Noise n(9);
        for (uint32_t y = 0; y < in.height; ++y)
            for (uint32_t x = 0; x < in.width; ++x)
                for (int c = 0; c < channels; ++c)
                    in.set(x, y, c, n.bits() % 23 == 0 ? top - 1 - n.bits() % 7 : top);
        ExpectBothPathsMatchTheModel(block, in);
    }
}
