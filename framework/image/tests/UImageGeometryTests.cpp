// Negative/positive, the mirror, quarter turns in every layout, and the 75-dpi copy.
#include "ImageTestSupport.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/image/UImage.h"

#include <gtest/gtest.h>

namespace {

using imagetest::Band;

// The layouts with whole-byte samples; one-bit rows need checks of their own, by bit.
const UInt32 kTypes[] = {kPixelGray8, kPixelGray16, kPixelRGB24, kPixelRGB48};

// The largest sample value of a layout, which is also what a sample and its complement add up to.
UInt32 Max(UInt32 type) { return Is16BitType(type) ? 65535 : 255; }

// The leftmost pixel sits in the top bit of its byte: x = 10 is read from byte 1, shifted right by
// 5.
bool BitAt(const UInt8* row, UInt32 x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

TEST(UImageNegaPosi, SamplesComplementedPaddingKept)
{
    for (UInt32 type : kTypes) {
        SCOPED_TRACE(type);
        Band band(type, 5, 2, 3);
        // The remainder keeps each value within the layout's range, so that the complement can be
        // compared exactly.
        band.Fill([&](UInt32 x, UInt32 y, UInt32 c) { return (x * 7919 + y * 31 + c) % (Max(type) + 1); });
        const Band before = band;
        SImageParam p = band.Param();
        UImage::DoNegaPosi(&p);
        for (UInt32 y = 0; y < 2; ++y) {
            for (UInt32 x = 0; x < 5; ++x)
                for (UInt32 c = 0; c < band.Samples(); ++c)
                    ASSERT_EQ(band.Get(x, y, c), Max(type) - before.Get(x, y, c));
            // The last 3 bytes of each row are padding and must keep their filler.
            for (UInt32 i = band.rowBytes - 3; i < band.rowBytes; ++i)
                EXPECT_EQ(band.Row(y)[i], 0xA5);
        }
    }
    // Ten pixels use only the top two bits of the second byte. Going from 0x80 to 0x7F shows that
    // the six spare bits are flipped too.
    Band bits(kPixelBW, 10, 1);
    bits.Row(0)[0] = 0x0F;
    bits.Row(0)[1] = 0x80;
    SImageParam p = bits.Param();
    UImage::DoNegaPosi(&p);
    EXPECT_EQ(bits.Row(0)[0], 0xF0);
    EXPECT_EQ(bits.Row(0)[1], 0x7F);  // every byte of the row
}

TEST(UImageMirror, PixelsSwapEndToEnd)
{
    // The widths cover a single pixel, an even row where each pixel has a partner, and an odd row
    // whose middle pixel stays put.
    for (UInt32 type : kTypes)
        for (UInt32 width : {1u, 4u, 5u}) {
            SCOPED_TRACE(::testing::Message() << type << " width " << width);
            Band band(type, width, 2, 2);
            band.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x * 10 + y * 3 + c; });
            const Band before = band;
            SImageParam p = band.Param();
            UImage::DoInversion(&p);
            for (UInt32 y = 0; y < 2; ++y)
                for (UInt32 x = 0; x < width; ++x)
                    for (UInt32 c = 0; c < band.Samples(); ++c)
                        ASSERT_EQ(band.Get(x, y, c), before.Get(width - 1 - x, y, c));
        }
    // One-bit rows, padded: the last pixel is found by its index, not the row's last byte.
    Band bits(kPixelBW, 11, 1, 2);
    // The eleven pixels read 1,0,1,1,0,0,0,0,0,0,1. The last is bit 5 of the second byte, so
    // reversing whole bytes would leave the row shifted.
    bits.Row(0)[0] = 0b10110000;
    bits.Row(0)[1] = 0b00100000;
    SImageParam p = bits.Param();
    UImage::DoInversion(&p);
    const std::vector<bool> expected = {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1};
    for (UInt32 x = 0; x < 11; ++x)
        EXPECT_EQ(BitAt(bits.Row(0), x), expected[x]) << x;
}

TEST(UImageRotate, QuarterAndHalfTurnsOfEveryLayout)
{
    for (UInt32 type : kTypes) {
        SCOPED_TRACE(type);
        Band src(type, 3, 2, 1);  // padded rows
        // Values differ between the samples of a pixel and between pixels, stay within 8 bits (at
        // most 1 + 2 + 10 + 200 = 213) and are never 0, which is what the destination starts with.
        src.Fill([](UInt32 x, UInt32 y, UInt32 c) { return 1 + x + 10 * y + 100 * c; });
        const UInt32 n = BytesPerPixel(type), samples = src.Samples();
        const bool wide = Is16BitType(type);
        for (UInt8 code : {1, 2, 3}) {
            SCOPED_TRACE(int(code));
            std::vector<UInt8> dst(64, 0);
            SImageParam p = src.Param();
            UImage::DoRotate(&p, code, dst.data());
            // Quarter turns swap width and height and pack their rows; the half turn keeps the
            // size and the source's rowBytes, padding included.
            const UInt32 dw = code == 2 ? 3 : 2, dh = code == 2 ? 2 : 3;
            const UInt32 dstRow = code == 2 ? src.rowBytes : 2 * n;
            for (UInt32 y = 0; y < dh; ++y)
                for (UInt32 x = 0; x < dw; ++x) {
                    // Where the pixel came from.
                    UInt32 sx, sy;
                    // Code 1 turns clockwise, so the top left comes from the source's bottom left.
                    // Code 3 turns the other way and takes it from the top right, (2,0).
                    if (code == 1)
                        sx = y, sy = 1 - x;          // row c, column h-1-r: (0,0) goes to (1,0)
                    else if (code == 2)
                        sx = 2 - x, sy = 1 - y;
                    else
                        sx = 2 - y, sy = x;
                    for (UInt32 c = 0; c < samples; ++c) {
                        const UInt8* px = dst.data() + y * dstRow + x * n;
                        UInt32 v = px[wide ? 2 * c : c];
                        if (wide) {
                            UInt16 w;
                            // Copied bytewise because the odd padding can put a 16-bit sample at
                            // an odd offset, where reading through a UInt16 pointer would be
                            // undefined.
                            std::memcpy(&w, px + 2 * c, 2);
                            v = w;
                        }
                        ASSERT_EQ(v, src.Get(sx, sy, c)) << x << "," << y;
                    }
                }
        }
        // Codes outside 1 to 3 must write nothing, so the filler of 7s survives.
        std::vector<UInt8> untouched(64, 7);
        SImageParam p = src.Param();
        UImage::DoRotate(&p, 4, untouched.data());
        UImage::DoRotate(&p, 0, untouched.data());
        EXPECT_EQ(untouched, std::vector<UInt8>(64, 7));
    }
}

TEST(UImageRotate, OneBitRowsTurnOnBits)
{
    // 10 x 3 with a diagonal and a corner pixel.
    Band src(kPixelBW, 10, 3);
    std::fill(src.bytes.begin(), src.bytes.end(), 0);
    auto set = [&](UInt32 x, UInt32 y) { src.Row(y)[x >> 3] |= UInt8(0x80 >> (x & 7)); };
    set(0, 0), set(1, 1), set(2, 2), set(9, 0);
    for (UInt8 code : {1, 2, 3}) {
        SCOPED_TRACE(int(code));
        // Starting from set bits proves that the turn also writes the zeros; merely OR-ing in the
        // set pixels would fail.
        std::vector<UInt8> dst(64, 0xFF);
        SImageParam p = src.Param();
        UImage::DoRotateBW(&p, code, dst.data());
        const UInt32 dw = code == 2 ? 10 : 3, dh = code == 2 ? 3 : 10;
        const UInt32 dstRow = code == 2 ? src.rowBytes : BitRowBytes(3);
        for (UInt32 y = 0; y < dh; ++y)
            for (UInt32 x = 0; x < dw; ++x) {
                // 9 and 2 are the last column and row of the source. With code 1 the corner pixel
                // (9,0) lands at x = 2, y = 9.
                const UInt32 sx = code == 1 ? y : code == 2 ? 9 - x : 9 - y;
                const UInt32 sy = code == 1 ? 2 - x : code == 2 ? 2 - y : x;
                ASSERT_EQ(BitAt(dst.data() + y * dstRow, x), BitAt(src.Row(sy), sx)) << x << "," << y;
            }
    }
}

TEST(UImageScale75, CopiesAtSeventyFiveDots)
{
    Band src(kPixelRGB24, 1200, 1600);
    // Constant over each 4 x 4 block, the area that 300 to 75 dpi reduces to one pixel, so
    // averaging returns the value unchanged.
    src.Fill([](UInt32 x, UInt32 y, UInt32 c) { return (x / 4 + y / 4 + c) % 256; });
    // Only the type is given; the call fills in the size and the data pointer.
    SImageParam dst{kPixelRGB24, 0, 0, 0, nullptr};
    UInt32 resolution = 0;
    ASSERT_EQ(UImage::DoScale75DPI(300, src.Param(), &resolution, &dst), 0);
    EXPECT_EQ(resolution, 75u);
    EXPECT_EQ(dst.width, 300u);
    EXPECT_EQ(dst.height, 400u);
    ASSERT_NE(dst.data, nullptr);
    // Pixel (20,10) comes from the block at (80,40), whose green sample is 20 + 10 + 1 = 31.
    EXPECT_EQ(dst.data[(10 * 300 + 20) * 3 + 1], src.Get(80, 40, 1));  // 4 x 4 blocks of one value
    // A scaled copy belongs to the caller.
    kDisposePtr(reinterpret_cast<char*>(dst.data));

    // At 75 dpi already, the result points at the source's own pixels, so it must not be disposed
    // of.
    SImageParam same{};
    ASSERT_EQ(UImage::DoScale75DPI(75, src.Param(), &resolution, &same), 0);
    EXPECT_EQ(same.data, src.bytes.data());
    EXPECT_EQ(same.width, 1200u);
    EXPECT_NE(UImage::DoScale75DPI(0, src.Param(), &resolution, &same), 0);
    // Two pixels at 600 dpi come to 2 x 75 / 600 = 0.25 of a pixel, which is an error and not an
    // empty image.
    Band tiny(kPixelGray8, 2, 2);
    EXPECT_NE(UImage::DoScale75DPI(600, tiny.Param(), &resolution, &same), 0);  // nothing left of it
}

} // namespace
