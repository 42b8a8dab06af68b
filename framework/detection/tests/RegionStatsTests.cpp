// The region statistics on small previews: single pixels, channel extremes, empty regions,
// regions reaching past the image, and the sort comparisons.
#include "framework/detection/RegionStats.h"

#include "TestPreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace caps {
namespace {

using test::TestPreview;

// The weights are 3, 6 and 1 over 10, and the division drops the fraction: full red gives 196605 /
// 10 = 19660, full blue 6553. Full green divides evenly to 39321.
TEST(RegionStats, LuminanceIsTheWeightedIntegerSum)
{
    struct Case {
        Pixel48 pixel;
        uint16_t luminance;
    } cases[] = {
        {{65535, 65535, 65535}, 65535},
        {{65535, 0, 0}, 19660},
        {{0, 0, 65535}, 6553},
        {{0, 65535, 0}, 39321},
        {{1, 1, 1}, 1},
        {{3, 0, 0}, 0}, // 9 / 10 truncates
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcLuminance(&c.pixel), c.luminance) << c.pixel.red << "," << c.pixel.green << "," << c.pixel.blue;
}

TEST(RegionStats, OnePixelRegion)
{
    // Four pixels of six bytes take 24 of the 30 bytes in a row, so code that stepped by width
    // instead of the row size would miss the pixel in row 1.
    TestPreview preview(4, 3, 30); // padded rows
    preview.Set(2, 1, Pixel48{10000, 20000, 30000});
    const auto* info = preview.info();
    const int l = (3 * 10000 + 6 * 20000 + 30000) / 10;
    // The right and bottom bounds are exclusive, so 2, 1, 3, 2 holds the single pixel (2, 1),
    // whose luminance is 18000.
    EXPECT_EQ(CalcMax(preview.data(), info, 2, 1, 3, 2), l);
    EXPECT_EQ(CalcMin(preview.data(), info, 2, 1, 3, 2), l);
    EXPECT_DOUBLE_EQ(CalcMean(preview.data(), info, 2, 1, 3, 2), l);
    EXPECT_DOUBLE_EQ(CalcSigma(preview.data(), info, 2, 1, 3, 2), 0.0);
}

TEST(RegionStats, ChannelExtremesComeFromDifferentPixels)
{
    TestPreview preview(2, 1);
    preview.Set(0, 0, Pixel48{65535, 0, 0});
    preview.Set(1, 0, Pixel48{0, 0, 65535});
    const PixelStat mx = CalcMaxRGB(preview.data(), preview.info(), 0, 0, 2, 1);
    EXPECT_EQ(mx.red, 65535);
    EXPECT_EQ(mx.green, 0);
    EXPECT_EQ(mx.blue, 65535);
    // The luminance is worked out from the combined channel maxima, (3 * 65535 + 65535) / 10 =
    // 26214. It is not the brightest pixel's luminance, which would be 19660.
    EXPECT_EQ(mx.luminance, 26214);
    const PixelStat mn = CalcMinRGB(preview.data(), preview.info(), 0, 0, 2, 1);
    EXPECT_EQ(mn.red, 0);
    EXPECT_EQ(mn.blue, 0);
    // The minimum follows the same rule: no channel stays above 0, although the darker pixel has a
    // luminance of 6553.
    EXPECT_EQ(mn.luminance, 0);
}

TEST(RegionStats, MeansSigmaAndGreyDistance)
{
    TestPreview preview(2, 2);
    preview.Set(0, 0, Pixel48{100, 200, 300});
    preview.Set(1, 0, Pixel48{300, 200, 100});
    preview.Set(0, 1, Pixel48{1000, 1000, 1000});
    preview.Set(1, 1, Pixel48{0, 0, 0});
    const auto* info = preview.info();
    const PixelStat mean = CalcMeanRGB(preview.data(), info, 0, 0, 2, 2);
    EXPECT_EQ(mean.red, 350);
    EXPECT_EQ(mean.green, 350);
    EXPECT_EQ(mean.blue, 350);
    EXPECT_EQ(mean.luminance, 350);
    // Greys are 200, 200, 1000 and 0: red strays 100 + 100 + 0 + 0 over four pixels.
    const PixelStat mono = CalcMonochrome(preview.data(), info, 0, 0, 2, 2);
    EXPECT_EQ(mono.red, 50);
    EXPECT_EQ(mono.green, 0);
    // Distances from grey are absolute. Blue strays by +100 and -100 in the first two pixels,
    // which would cancel to 0 if the signs were kept.
    EXPECT_EQ(mono.blue, 50);
    EXPECT_EQ(mono.luminance, 0);
    // Luminances 180, 220, 1000, 0.
    EXPECT_DOUBLE_EQ(CalcMean(preview.data(), info, 0, 0, 2, 2), 350.0);
    // The sum is divided by the pixel count, 4, not by 3; the black pixel adds nothing to it. This
    // gives 270200 - 122500 = 147700, a sigma of about 384.3.
    const double variance = (180.0 * 180 + 220.0 * 220 + 1000.0 * 1000) / 4 - 350.0 * 350;
    EXPECT_NEAR(CalcSigma(preview.data(), info, 0, 0, 2, 2), std::sqrt(variance), 1e-9);
}

TEST(RegionStats, EmptyRegions)
{
    TestPreview preview(3, 3);
    // A fill of 5000 differs from both 0 and 65535, so any pixel read by mistake would show in the
    // extremes.
    preview.FillGrey(0, 0, 3, 3, 5000);
    const auto* info = preview.info();
    // The first two have no width or no height, the third has its corners swapped, and the rest
    // lie wholly to the right of, to the left of or below the image.
    struct Region {
        int x0, y0, x1, y1;
    } empties[] = {{1, 1, 1, 2}, {1, 1, 2, 1}, {2, 2, 1, 1}, {5, 0, 9, 3}, {-9, -9, -1, 2}, {0, 3, 3, 7}};
    for (const Region& r : empties) {
        EXPECT_EQ(CalcMax(preview.data(), info, r.x0, r.y0, r.x1, r.y1), 0);
        // With no pixels the minimum is 65535 and the maximum 0, so a caller cannot rely on min <=
        // max for an empty region.
        EXPECT_EQ(CalcMin(preview.data(), info, r.x0, r.y0, r.x1, r.y1), 65535);
        EXPECT_EQ(CalcMean(preview.data(), info, r.x0, r.y0, r.x1, r.y1), 0.0);
        EXPECT_EQ(CalcSigma(preview.data(), info, r.x0, r.y0, r.x1, r.y1), 0.0);
        const PixelStat mean = CalcMeanRGB(preview.data(), info, r.x0, r.y0, r.x1, r.y1);
        EXPECT_EQ(mean.red + mean.green + mean.blue + mean.luminance, 0);
        const PixelStat mn = CalcMinRGB(preview.data(), info, r.x0, r.y0, r.x1, r.y1);
        EXPECT_EQ(mn.red, 65535);
        EXPECT_EQ(mn.luminance, 65535);
        const PixelStat mx = CalcMaxRGB(preview.data(), info, r.x0, r.y0, r.x1, r.y1);
        EXPECT_EQ(mx.red + mx.luminance, 0);
    }
}

// Rectangles from the parameter file can reach past the preview: only the part inside counts
// (the padding bytes after each row, 0xEE, would show if read).
TEST(RegionStats, RegionsAreCutToTheImage)
{
    TestPreview preview(4, 4, 40);
    preview.FillGrey(0, 0, 4, 4, 1000);
    // Only the corner pixel (3, 3) is brighter, which makes it plain whether a cut region still
    // reaches the last row and column.
    preview.FillGrey(3, 3, 4, 4, 3000);
    const auto* info = preview.info();
    EXPECT_EQ(CalcMax(preview.data(), info, -100, -100, 100, 100), 3000);
    EXPECT_EQ(CalcMin(preview.data(), info, 2, 2, 100, 100), 1000);
    // The mean must divide by the pixels left after cutting, here one. Dividing by the requested
    // area would bring 3000 down to almost nothing.
    EXPECT_DOUBLE_EQ(CalcMean(preview.data(), info, 3, 3, 1000, 1000), 3000.0);
    EXPECT_DOUBLE_EQ(CalcMean(preview.data(), info, -5, -5, 2, 2), 1000.0);
    // Cut to the image, this is the whole of column 3, whose brightest pixel is the corner.
    EXPECT_EQ(CalcMaxRGB(preview.data(), info, 3, -10, 10, 4).red, 3000);
}

TEST(RegionStats, SortComparisons)
{
    std::vector<uint16_t> values = {5, 65535, 0, 7, 7, 300};
    // comp_g puts larger values first and comp_l smaller ones; the repeated 7 checks that equal
    // values are handled.
    std::qsort(values.data(), values.size(), sizeof(uint16_t), comp_g);
    EXPECT_EQ(values, (std::vector<uint16_t>{65535, 300, 7, 7, 5, 0}));
    std::qsort(values.data(), values.size(), sizeof(uint16_t), comp_l);
    EXPECT_EQ(values, (std::vector<uint16_t>{0, 5, 7, 7, 300, 65535}));
    const uint16_t a = 7, b = 7, c = 8;
    EXPECT_EQ(comp_g(&a, &b), 0);
    EXPECT_EQ(comp_l(&a, &b), 0);
    // A negative result places the first argument ahead, so comp_g puts 8 before 7.
    EXPECT_EQ(comp_g(&c, &a), -1);
    EXPECT_EQ(comp_l(&c, &a), 1);
}

} // namespace
} // namespace caps
