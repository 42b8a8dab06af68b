// Colour to grey in every source and destination layout, black and white with the three ways
// of reading the threshold, and masking.
#include "ImageTestSupport.h"

#include "framework/image/UImage.h"

#include <gtest/gtest.h>

#include "testsupport/ThreadSetting.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using imagetest::Band;

// Integer weights that add up to 10, truncated: 100, 50, 20 gives 620 / 10 = 62. Full scale stays
// full scale, and even three samples of 65535 sum to 655,350, far inside 32 bits.
UInt32 Weighted(UInt32 r, UInt32 g, UInt32 b) { return (3 * r + 6 * g + b) / 10; }

TEST(UImageGray, WeightedOrGreenIntoEveryDestination)
{
    for (UInt32 srcType : {kPixelRGB24, kPixelXRGB32, kPixelRGB48}) {
        Band src(srcType, 5, 3, 2);
        // On 16-bit sources the added c sets the low byte apart from the high one in green and
        // blue: the first pixel's green is 101 * 257 + 1 = 0x6566. A conversion that kept the
        // wrong byte would therefore show.
        src.Fill([&](UInt32 x, UInt32 y, UInt32 c) {
            const UInt32 v = (x * 53 + y * 19 + c * 101) % 256;
            return srcType == kPixelRGB48 ? v * 257 + c : v;
        });
        const bool wideIn = srcType == kPixelRGB48;
        for (UInt32 dstType : {kPixelGray8, kPixelGray16, kPixelRGB24, kPixelXRGB32, kPixelRGB48})
            for (UInt8 greenOnly : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << srcType << " -> " << dstType << " green " << int(greenOnly));
                Band dst(dstType, 5, 3, 1);
                UImage::DoColorToGray(src.Param(), dst.Param(), greenOnly);
                for (UInt32 y = 0; y < 3; ++y)
                    for (UInt32 x = 0; x < 5; ++x) {
                        const UInt32 v = greenOnly ? src.Get(x, y, 1) : Weighted(src.Get(x, y, 0), src.Get(x, y, 1), src.Get(x, y, 2));
                        // The grey is worked out and truncated at the source's depth, then changed
                        // to the destination's. Going down keeps the high byte; going up
                        // multiplies by 257, which repeats the byte, so 0x65 becomes 0x6565 and
                        // 255 becomes 65535.
                        const UInt32 byte = wideIn ? v >> 8 : v, word = wideIn ? v : v * 257;
                        const bool wideOut = dstType == kPixelGray16 || dstType == kPixelRGB48;
                        for (UInt32 c = 0; c < dst.Samples(); ++c)
                            ASSERT_EQ(dst.Get(x, y, c), wideOut ? word : byte);
                    }
                if (dstType == kPixelXRGB32) {
                    EXPECT_EQ(dst.Row(0)[0], 0xA5);  // the pad byte stays
                }
            }
    }
}

TEST(UImageGray, InPlaceFromOffscreenAndWidePixels)
{
    Band xrgb(kPixelXRGB32, 4, 2, 8);
    xrgb.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x * 60 + y * 10 + c * 3; });
    // The conversion below overwrites these pixels with their own greys, so the expected values
    // have to come from a copy.
    const Band before = xrgb;
    SImageParam p = xrgb.Param();
    UImage::DoColorToGray(&p, 0);
    // The parameter block is rewritten along with the pixels. Rows close up to the bare width, 4
    // one-byte pixels, and the source's row padding is dropped; that is why the loop below indexes
    // with y * 4.
    EXPECT_EQ(p.pixelType, kPixelGray8);
    EXPECT_EQ(p.rowBytes, 4u);
    for (UInt32 y = 0; y < 2; ++y)
        for (UInt32 x = 0; x < 4; ++x)
            EXPECT_EQ(p.data[y * 4 + x], Weighted(before.Get(x, y, 0), before.Get(x, y, 1), before.Get(x, y, 2)));

    Band wide(kPixelRGB48, 3, 2);
    wide.Fill([](UInt32 x, UInt32 y, UInt32 c) { return 20000 * c + 100 * x + y; });
    const Band wideBefore = wide;
    SImageParam q = wide.Param();
    UImage::DoColorToGray(&q, 1);
    EXPECT_EQ(q.pixelType, kPixelGray16);
    // Three 16-bit greys to a row, again without padding. The sample checked next is the green of
    // pixel (2, 1): 20000 + 200 + 1 = 20201.
    EXPECT_EQ(q.rowBytes, 6u);
    EXPECT_EQ(imagetest::Packed(q.data, 3, 1, true, 2, 1, 0), wideBefore.Get(2, 1, 1));

    Band rgb(kPixelRGB24, 2, 2);
    const Band rgbBefore = rgb;
    SImageParam r = rgb.Param();
    UImage::DoColorToGray(&r, 0);  // only 32 and 48 are converted in place
    EXPECT_EQ(r.pixelType, kPixelRGB24);
    EXPECT_EQ(rgb.bytes, rgbBefore.bytes);
}

// Pixels of grey level v along a row, thresholded into one-bit rows.
std::vector<bool> Blacks(UInt32 srcType, const std::vector<UInt32>& levels, UInt32 threshold, ESFConvertBW method)
{
    Band src(srcType, UInt32(levels.size()), 1);
    // Multiplying by 257 puts the level in both bytes, so 128 becomes 0x8080 and the same
    // byte-sized threshold must split 16-bit and 8-bit sources alike.
    src.Fill([&](UInt32 x, UInt32, UInt32) { return Is16BitType(srcType) ? levels[x] * 257 : levels[x]; });
    Band dst(kPixelBW, UInt32(levels.size()), 1);
    // A named variable, because the call changes the block it is given: the row length is read
    // back from it below.
    SImageParam d = dst.Param();
    UImage::DoConvertToBW(src.Param(), d, threshold, method);
    EXPECT_EQ(d.rowBytes, BitRowBytes(UInt32(levels.size())));
    std::vector<bool> black;
    // The leftmost pixel sits in the highest bit and a set bit means black. Pixel 8 is thus bit 7
    // of the second byte.
    for (UInt32 x = 0; x < levels.size(); ++x)
        black.push_back((dst.Row(0)[x >> 3] >> (7 - (x & 7))) & 1);
    return black;
}

TEST(UImageBlackWhite, TheThresholdAsGivenRemappedOrThroughGamma)
{
    // The levels crowd around the cut-offs so that an error of one shows. Black is strictly below
    // the cut: remapped, a setting of 128 cuts at 142, leaving 141 black and 142 white, while 127
    // cuts at 140. Taken as given, 128 is itself white.
    const std::vector<UInt32> levels = {0, 127, 128, 139, 140, 141, 142, 143, 255};
    const std::vector<bool> below142 = {1, 1, 1, 1, 1, 1, 0, 0, 0};
    const std::vector<bool> below140 = {1, 1, 1, 1, 0, 0, 0, 0, 0};
    const std::vector<bool> below128 = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    for (UInt32 type : {kPixelGray8, kPixelGray16, kPixelRGB24, kPixelRGB48}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Blacks(type, levels, 128, kConvertBWRemapped), below142);
        EXPECT_EQ(Blacks(type, levels, 127, kConvertBWRemapped), below140);
        EXPECT_EQ(Blacks(type, levels, 128, kConvertBWThreshold), below128);
    }
    UInt32 t = 128;
    UImage::ChangeGammaOfThreshold(t, 1.8);
    // 128 becomes 173 (173.88 truncated), so in the gamma case below all the levels but 255 turn
    // black.
    EXPECT_EQ(t, UInt32(255 * std::pow(128 / 255.0, 1 / 1.8)));
    std::vector<bool> belowGamma;
    for (UInt32 v : levels)
        belowGamma.push_back(v < t);
    EXPECT_EQ(Blacks(kPixelGray8, levels, 128, kConvertBWGamma18), belowGamma);
}

TEST(UImageBlackWhite, BytesSharedBuffersAndWhatIsLeftAlone)
{
    Band gray(kPixelGray8, 10, 3);
    gray.Fill([](UInt32 x, UInt32, UInt32) { return x * 25; });
    SImageParam src = gray.Param();
    SImageParam same = src;
    same.pixelType = kPixelBW;
    // Source and destination share one buffer while the rows shrink to 2 bytes, the tenth pixel
    // needing a second byte. Row y of the result then starts at byte 2 * y, and level 100 at x = 4
    // is not below the threshold, so it stays white.
    UImage::DoConvertToBW(src, same, 100, kConvertBWThreshold);  // in place
    EXPECT_EQ(same.rowBytes, 2u);
    for (UInt32 y = 0; y < 3; ++y) {
        EXPECT_EQ(gray.bytes[y * 2], 0xF0) << y;  // 0, 25, 50, 75 black
        EXPECT_EQ(gray.bytes[y * 2 + 1], 0x00) << y;
    }
    // A grey destination takes whole bytes, with black as 0 and white as 255, the reverse of the
    // one-bit form, where black is the set bit.
    Band g2(kPixelGray8, 4, 1);
    g2.Fill([](UInt32 x, UInt32, UInt32) { return x * 80; });
    SImageParam s2 = g2.Param(), d2 = g2.Param();
    UImage::DoConvertToBW(s2, d2, 100, kConvertBWThreshold);
    EXPECT_EQ((std::vector<UInt8>(g2.bytes.begin(), g2.bytes.begin() + 4)), (std::vector<UInt8>{0, 0, 255, 255}));

    // Three calls that must write nothing: a colour destination, the method None, and a one-bit
    // source. They all work on the same buffer, so the single comparison at the end covers them
    // together.
    Band untouched(kPixelGray8, 4, 1);
    const Band copy = untouched;
    SImageParam u = untouched.Param(), rgb = untouched.Param();
    rgb.pixelType = kPixelRGB24;
    UImage::DoConvertToBW(u, rgb, 100, kConvertBWThreshold);
    SImageParam bits = untouched.Param();
    bits.pixelType = kPixelBW;
    UImage::DoConvertToBW(u, bits, 100, kConvertBWNone);
    SImageParam fromBits = untouched.Param();
    fromBits.pixelType = kPixelBW;
    UImage::DoConvertToBW(fromBits, bits, 100, kConvertBWThreshold);
    EXPECT_EQ(untouched.bytes, copy.bytes);
}

// Values fill nine slots for one output before moving to the next, even when count is 3, and slots
// not given stay 0. A diagonal matrix therefore needs 21 values, with its entries at positions 0,
// 10 and 20.
SMasking Matrix(SInt32 count, std::initializer_list<SInt32> values)
{
    SMasking m{};
    m.count = count;
    auto it = values.begin();
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9 && it != values.end(); ++k)
            m.coefficient[c][k] = *it++;
    return m;
}

TEST(UImageMasking, IdentityClampsAndTheNineTerms)
{
    // Coefficients are fixed point with 13 fraction bits: 8192 stands for 1.0.
    const SMasking identity = Matrix(3, {8192, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8192});
    for (UInt32 type : {kPixelRGB24, kPixelXRGB32, kPixelRGB48}) {
        SCOPED_TRACE(type);
        Band band(type, 6, 2, 3);
        band.Fill([&](UInt32 x, UInt32 y, UInt32 c) { return Is16BitType(type) ? x * 13107 + c : x * 51 + y + c; });
        const Band before = band;
        SImageParam p = band.Param();
        UImage::DoMaskingImage(&p, &identity);
        EXPECT_EQ(band.bytes, before.bytes);

        // 1.5 of red minus half of green and blue: bright red clamps high, green-blue pixels at 0.
        const SMasking strong = Matrix(3, {12288, -4096, -4096, 0, 0, 0, 0, 0, 0, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8192});
        // The identity pass left the pixels as they were, so this pass still starts from the
        // values in before.
        UImage::DoMaskingImage(&p, &strong);
        const UInt32 M = Is16BitType(type) ? 65535 : 255;
        for (UInt32 y = 0; y < 2; ++y)
            for (UInt32 x = 0; x < 6; ++x) {
                const int64_t r = before.Get(x, y, 0), g = before.Get(x, y, 1), b = before.Get(x, y, 2);
                // Signed 64-bit, as the sum can go below zero. For 8-bit samples 204, 205, 206 it
                // is 823296 >> 13 = 100; for 0, 1, 2 it is negative and clamps to 0.
                const int64_t v = (12288 * r - 4096 * g - 4096 * b) >> 13;
                ASSERT_EQ(band.Get(x, y, 0), UInt32(std::clamp<int64_t>(v, 0, M)));
                ASSERT_EQ(band.Get(x, y, 1), before.Get(x, y, 1));
            }
    }
    // Every output from the pixel's own inputs: a swap of red and blue.
    const SMasking swap = Matrix(3, {0, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 8192, 0, 0});
    Band px(kPixelRGB24, 1, 1);
    px.Fill([](UInt32, UInt32, UInt32 c) { return 10 + 100 * c; });
    SImageParam p = px.Param();
    // Inputs 10, 110, 210. Were red stored before blue is worked out, blue would read the new red
    // and come out as 210 instead of 10.
    UImage::DoMaskingImage(&p, &swap);
    EXPECT_EQ((std::vector<UInt32>{px.Get(0, 0, 0), px.Get(0, 0, 1), px.Get(0, 0, 2)}), (std::vector<UInt32>{210, 110, 10}));
}

TEST(UImageMasking, NineTermsAndStrongMatricesOnWideWhite)
{
    // R out = R - R²/M + RG/M (the square and product terms in 1/8192).
    const SMasking nine = Matrix(9, {8192, 0, 0, -8192, 0, 0, 8192, 0, 0, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8192});
    Band band(kPixelRGB24, 1, 1);
    band.Fill([](UInt32, UInt32, UInt32 c) { return c == 0 ? 200 : c == 1 ? 100 : 50; });
    SImageParam p = band.Param();
    UImage::DoMaskingImage(&p, &nine);
    // Both quotients are truncated separately before they are summed: 200 - 156 + 78 = 122.
    // Truncating just the final sum, 121.57, would give 121.
    EXPECT_EQ(band.Get(0, 0, 0), UInt32(200 - 200 * 200 / 255 + 200 * 100 / 255));
    EXPECT_EQ(band.Get(0, 0, 1), 100u);

    // Three times 2.0 on 16-bit white passes 2^31: still white, not black.
    const SMasking bright = Matrix(3, {16384, 16384, 16384, 0, 0, 0, 0, 0, 0, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8192});
    Band white(kPixelRGB48, 2, 1);
    white.Fill([](UInt32, UInt32, UInt32) { return 65535; });
    SImageParam w = white.Param();
    // The sum is 3 * 16384 * 65535 = 3,221,176,320. In a signed 32-bit integer it would wrap to a
    // negative number and clamp to 0; held in full it shifts down to 393,210 and clamps to 65535.
    UImage::DoMaskingImage(&w, &bright);
    EXPECT_EQ(white.Get(0, 0, 0), 65535u);
    EXPECT_EQ(white.Get(1, 0, 0), 65535u);
}

TEST(UImageMasking, EveryPixelIsTheExactSumOnAnyMatrixAndThreadCount)
{
    // The sums as 64-bit integers, the squares' and products' quotients as integer divisions.
    auto reference = [](const Band& in, const SMasking& m, UInt32 x, UInt32 y, int c) {
        const int64_t M = in.Wide() ? 65535 : 255;
        const int64_t R = in.Get(x, y, 0), G = in.Get(x, y, 1), B = in.Get(x, y, 2);
        // The order is that of the coefficient slots: samples, squares, then the products RG, GB
        // and BR. Even with the widest coefficients nine terms stay near 1.3e15, so the 64-bit sum
        // cannot overflow.
        const int64_t terms[9] = {R, G, B, R * R / M, G * G / M, B * B / M, R * G / M, G * B / M, B * R / M};
        int64_t sum = 0;
        for (int t = 0; t < m.count; ++t)
            sum += int64_t(m.coefficient[c][t]) * terms[t];
        return UInt32(std::clamp<int64_t>(sum >> 13, 0, M));
    };
    // A fixed seed keeps a failing case repeatable. The near range reaches about 2.44 either way,
    // as 20000 / 8192.
    std::mt19937 random(92);
    // Ordinary matrices, and coefficients over the whole 32-bit range.
    std::uniform_int_distribution<SInt32> near(-20000, 20000), any(INT32_MIN, INT32_MAX);
    for (UInt32 type : {kPixelRGB24, kPixelXRGB32, kPixelRGB48})
        for (SInt32 count : {3, 9})
            for (bool extreme : {false, true})
                for (int threads : {1, 5}) {
                    SCOPED_TRACE(::testing::Message() << type << " terms " << count << " extreme " << extreme
                                                      << " threads " << threads);
                    // Named so that it lives until the end of this pass; an unnamed temporary
                    // would be destroyed before the masking runs.
                    const testsupport::ThreadSetting setting(threads);
                    // All nine slots of an output get random values even when count is 3, so a
                    // result that used the square or product slots then would not match.
                    SMasking m{count, {}};
                    for (auto& row : m.coefficient)
                        for (SInt32& k : row)
                            k = extreme ? any(random) : near(random);
                    // Wide enough for several chunks of a row and tall enough for several parts;
                    // the samples' ends (0 and full scale) come up often.
                    Band band(type, 301, 90, 3);
                    const UInt32 top = type == kPixelRGB48 ? 65535 : 255;
                    std::uniform_int_distribution<UInt32> sample(0, top);
                    band.Fill([&](UInt32, UInt32, UInt32) {
                        const UInt32 v = sample(random);
                        // About two samples in seven are forced to an end of the range, where the
                        // clamps and the largest products are reached.
                        return v % 7 == 0 ? 0 : v % 7 == 1 ? top : v;
                    });
                    const Band before = band;
                    SImageParam p = band.Param();
                    UImage::DoMaskingImage(&p, &m);
                    for (UInt32 y = 0; y < band.height; ++y)
                        for (UInt32 x = 0; x < band.width; ++x)
                            for (int c = 0; c < 3; ++c)
                                ASSERT_EQ(band.Get(x, y, c), reference(before, m, x, y, c)) << x << "," << y << " " << c;
                    // The pad byte of type 32 and the bytes past each row stay.
                    for (UInt32 y = 0; y < band.height; ++y)
                        for (UInt32 i = band.width * BytesPerPixel(type); i < band.rowBytes; ++i)
                            ASSERT_EQ(band.Row(y)[i], before.Row(y)[i]);
                    // The pad is the first byte of each four, which the colour comparison above
                    // does not read. One row is sampled here.
                    if (type == kPixelXRGB32)
                        for (UInt32 x = 0; x < band.width; ++x)
                            ASSERT_EQ(band.Row(5)[4 * x], before.Row(5)[4 * x]);
                }
}

} // namespace
