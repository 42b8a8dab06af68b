// Pixel access and colour spaces.

#include <gtest/gtest.h>

#include <cstring>

#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/tests/DerodTestData.h"

using namespace derodtest;

TEST(DerodPixel, SixteenBitSamplesAreInHostOrder)
{
    // The framework hands 16-bit samples over in host order; so does the library.
    const uint16_t host[3] = {0x1234, 0x5678, 0x9ABC};
    uint8_t line[6];
    // Copying whole samples keeps the machine's own byte order, so the expected values hold on
    // little-endian and big-endian hosts alike.
    std::memcpy(line, host, sizeof line);
    const tagDEROD_LINE_INFO info = LineOf(1, 16);
    uint32_t rgb[3] = {};
    GetLinePixelValue(line, &info, 0, rgb);
    EXPECT_EQ(rgb[0], 0x1234u);
    EXPECT_EQ(rgb[1], 0x5678u);
    EXPECT_EQ(rgb[2], 0x9ABCu);

    uint8_t written[6] = {};
    const uint32_t wide[3] = {0x11234, 0x5678, 0x9ABC};  // only the low 16 bits are written
    SetLinePixelValue(written, &info, 0, wide);
    EXPECT_EQ(std::memcmp(written, line, 6), 0);
}

TEST(DerodPixel, ImagePixelsFollowRowBytesAndPixelStart)
{
    Image image(3, 2, 8, 5);
    image.Set(2, 1, 7, 8, 9);
    uint32_t rgb[3] = {};
    GetImagePixelValue(image.bytes.data(), &image.info, 2, 1, rgb);
    EXPECT_EQ(rgb[0], 7u);
    EXPECT_EQ(rgb[2], 9u);
    const uint32_t back[3] = {300, 1, 2};
    // 300 does not fit 8 bits: the low byte 44 is stored, not 255, so a caller must limit the
    // value first. Pixel (0, 1) begins exactly dwRowBytes into the data.
    SetImagePixelValue(image.bytes.data(), &image.info, 0, 1, back);
    EXPECT_EQ(image.bytes[image.info.dwRowBytes], 300 & 0xFF);
}

TEST(DerodPixel, OtherLayoutsAreLeftAlone)
{
    uint8_t line[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& [colors, bits] : {std::pair<uint8_t, uint8_t>{4, 8}, {3, 12}, {1, 16}}) {
        const tagDEROD_LINE_INFO info{2, 8, colors, bits};
        uint32_t rgb[3] = {99, 99, 99};
        GetLinePixelValue(line, &info, 0, rgb);
        // The 99 put in beforehand is still there, so a caller that passes such a layout goes on
        // with whatever its array held.
        EXPECT_EQ(rgb[0], 99u);
        const uint32_t zero[3] = {};
        SetLinePixelValue(line, &info, 0, zero);
        EXPECT_EQ(line[0], 1);
    }
}

TEST(DerodColorSpace, YuvAndBack)
{
    const uint32_t rgb[3] = {200, 100, 50};
    double yuv[3];
    RGBtoYUV(rgb, yuv);
    // Works out at 124.2. The second value leans to red (55.25) and the third to blue (-42.75).
    EXPECT_DOUBLE_EQ(yuv[0], 0.299 * 200 + 0.587 * 100 + 0.114 * 50);
    EXPECT_DOUBLE_EQ(yuv[1], 0.511 * 200 - 0.428 * 100 - 0.083 * 50);
    EXPECT_DOUBLE_EQ(yuv[2], -0.172 * 200 - 0.339 * 100 + 0.511 * 50);

    // Truncation toward zero, negatives to 0, no upper clamp.
    const double in[3] = {100.0, 200.0, -80.0};
    uint32_t out[3];
    YUVtoRGB(in, out);
    // 100 + 274.2 gives 374, above the 8-bit maximum; limiting it is left to the caller.
    EXPECT_EQ(out[0], uint32_t(100 + 1.371 * 200));
    EXPECT_EQ(out[1], uint32_t(100 - 0.698 * 200 + 0.336 * 80));
    EXPECT_EQ(out[2], 0u);
}

TEST(DerodColorSpace, HlsCases)
{
    struct Case {
        uint32_t rgb[3];
        int32_t hls[3];
    };
    // Expected values are hue in degrees, lightness and saturation. For the tie: hue 60 * 100 /
    // 100 = 60, lightness 300 / 2 = 150, saturation 100 * 256 / (512 - 300) = 120 after
    // truncation. Pure red has lightness 127, in the dark half, where the divisor is the sum of
    // largest and smallest: 255 * 256 / 255 = 256.
    const Case cases[] = {
        {{128, 128, 128}, {0, 128, 0}},        // grey: no hue, no saturation
        {{255, 0, 0}, {0, 127, 256}},          // red
        {{0, 255, 0}, {120, 127, 256}},        // green
        {{0, 0, 255}, {240, 127, 256}},        // blue
        {{255, 0, 128}, {330, 127, 256}},      // hue below 0 brought into range
        {{200, 200, 100}, {60, 150, 120}},    // tie of R and G goes to R; light half
        {{250, 240, 10}, {57, 130, 240 * 256 / (512 - 260)}},
    };
    for (const Case& c : cases) {
        int32_t hls[3];
        RGBtoHLS(c.rgb, hls, 256);
        EXPECT_EQ(hls[0], c.hls[0]) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
        EXPECT_EQ(hls[1], c.hls[1]);
        EXPECT_EQ(hls[2], c.hls[2]);
    }
}

TEST(DerodColorSpace, CountComparisonSortsAscending)
{
    // Holds a zero, a tie and a large count whose distance from the others still fits the signed
    // int that a qsort comparison returns.
    uint32_t counts[6] = {5, 0, 900000000, 3, 3, 1};
    std::qsort(counts, 6, sizeof counts[0], Minus_DW);
    const uint32_t sorted[6] = {0, 1, 3, 3, 5, 900000000};
    EXPECT_EQ(std::memcmp(counts, sorted, sizeof counts), 0);
}
