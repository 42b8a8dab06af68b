// Density and edge histograms in every pixel format over the analysis area, and the widening of
// a 256-bin histogram.
#include <gtest/gtest.h>

#include <vector>

#include "framework/toneanalysis/HeapCount.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/tests/HeapBuffers.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"
#include "testsupport/ThreadSetting.h"

using namespace stad;
using namespace stadtest;

namespace {

// An image of w x h with a known 16-bit value per pixel and channel, stored in the record's
// format; pixels outside the area and the padding hold a value that must never be counted.
struct TestImage {
    tagSTAD_IMAGE_INFO info;
    std::vector<UInt8> bytes;
};

// Wraps at 16 bits. A column adds 1021, almost four levels of the high byte, so neighbours differ
// at 8 bits too: (5, 4) gives 21477, level 0x53, and (6, 4) gives 22498, level 0x57.
UInt16 Value(UInt32 x, UInt32 y, int c) { return UInt16(x * 1021 + y * 4093 + c * 7919); }

TestImage MakeImage(UInt16 colors, UInt16 bits, UInt16 order, bool inside(UInt32, UInt32))
{
    TestImage t;
    t.info = ImageInfo(64, 60, colors, bits);
    t.info.ByteOrder = order;
    // Padding of 3 bytes makes a routine that steps by width instead of RowBytes drift into the
    // wrong pixels.
    t.info.RowBytes += 3;
    t.info.AreaLeft = 5;
    t.info.AreaTop = 4;
    t.info.AreaWidth = 59;      // to the right edge
    t.info.AreaHeight = 50;
    t.bytes.assign(size_t(t.info.RowBytes) * t.info.Height, 0xEE);
    for (UInt32 y = 0; y < t.info.Height; ++y)
        for (UInt32 x = 0; x < t.info.Width; ++x)
            for (int c = 0; c < colors; ++c) {
                // A pixel counted from outside the area lands as an extra at level 0xEE and breaks
                // the comparison.
                UInt16 v = inside(x, y) ? Value(x, y, c) : UInt16(0xEEEE);
                UInt8* p = t.bytes.data() + size_t(y) * t.info.RowBytes +
                           (size_t(x) * colors + c) * (bits / 8);
                // An 8-bit sample is the high byte of the value, so the expected 256-bin counts
                // are the same in all formats.
                if (bits == 8)
                    p[0] = UInt8(v >> 8);
                else if (order == 1) {
                    // Order 1 stores the low byte first, order 2 the high byte first.
                    p[0] = UInt8(v);
                    p[1] = UInt8(v >> 8);
                } else {
                    p[0] = UInt8(v >> 8);
                    p[1] = UInt8(v);
                }
            }
    return t;
}

// Needs no right limit, as the area reaches the image's edge (5 + 59 = 64); its rows are 4 to 53.
bool InArea(UInt32 x, UInt32 y) { return x >= 5 && y >= 4 && y < 54; }

} // namespace

TEST(ToneHeaps, EveryPixelFormatCountsTheAreaOnly)
{
    struct Format {
        UInt16 colors, bits, order;
        void (*count)(const tagSTAD_IMAGE_INFO*, const void*);
    };
    const Format formats[] = {
        {1, 8, 1, AdaptiveGammaCountHeap_MONO_8bit},
        {1, 16, 1, AdaptiveGammaCountHeap_MONO_Upper16bit},
        {1, 16, 2, AdaptiveGammaCountHeap_MONO_Lower16bit},
        {3, 8, 1, AdaptiveGammaCountHeap_RGB_24bit},
        {3, 16, 1, AdaptiveGammaCountHeap_RGB_Upper48bit},
        {3, 16, 2, AdaptiveGammaCountHeap_RGB_Lower48bit},
    };
    for (const Format& f : formats) {
        HeapBuffers buffers;
        TestImage t = MakeImage(f.colors, f.bits, f.order, InArea);
        // Left-over counts must be cleared by the routine.
        HeapDensityM[0xEE] = HeapEdgeRx[3] = HeapDensityG2[0xEEEE] = 99;
        f.count(&t.info, t.bytes.data());

        // One-colour images count into the M buffers. The G and B entries are then filled in but
        // not read, as the loop over channels stops at f.colors.
        UInt32* density[3] = {f.colors == 1 ? HeapDensityM : HeapDensityR, HeapDensityG,
                              HeapDensityB};
        UInt32* wide[3] = {f.colors == 1 ? HeapDensityM2 : HeapDensityR2, HeapDensityG2,
                           HeapDensityB2};
        UInt32* ex[3] = {f.colors == 1 ? HeapEdgeMx : HeapEdgeRx, HeapEdgeGx, HeapEdgeBx};
        UInt32* ey[3] = {f.colors == 1 ? HeapEdgeMy : HeapEdgeRy, HeapEdgeGy, HeapEdgeBy};
        UInt32 sx[3] = {f.colors == 1 ? SampleOfEdgeMx : SampleOfEdgeRx, SampleOfEdgeGx,
                        SampleOfEdgeBx};
        UInt32 sy[3] = {f.colors == 1 ? SampleOfEdgeMy : SampleOfEdgeRy, SampleOfEdgeGy,
                        SampleOfEdgeBy};
        EXPECT_EQ(59u * 50u, f.colors == 1 ? SampleOfDensityMONO : SampleOfDensityRGB);
        for (int c = 0; c < f.colors; ++c) {
            // Recounts the area the plain way from the known values, with no use of the stored
            // bytes, to have something independent to compare with.
            std::vector<UInt32> d(256, 0), w(65536, 0), x(256, 0), y(256, 0);
            for (UInt32 row = 4; row < 54; ++row)
                for (UInt32 col = 5; col < 64; ++col) {
                    UInt16 v = Value(col, row, c);
                    ++d[v >> 8];
                    ++w[f.bits == 8 ? v & 0xFF00 : v];
                    auto diff = [](int a, int b) { return a > b ? a - b : b - a; };
                    // A difference needs both pixels inside the area, so the first column has none
                    // to its left: 58 pairs a row, and likewise 49 rows of pairs downwards.
                    if (col > 5)
                        ++x[diff(Value(col - 1, row, c) >> 8, v >> 8)];
                    if (row > 4)
                        ++y[diff(Value(col, row - 1, c) >> 8, v >> 8)];
                }
            // Pairs without a difference count twice, in bin 0 and in the sample total. The plain
            // number must be taken before bin 0 is doubled, as the total is all pairs plus that
            // number once more.
            UInt32 flatX = x[0], flatY = y[0];
            x[0] *= 2;
            y[0] *= 2;
            for (int i = 0; i < 256; ++i) {
                ASSERT_EQ(d[i], density[c][i]) << f.colors << "/" << f.bits << " bin " << i;
                ASSERT_EQ(x[i], ex[c][i]) << f.colors << "/" << f.bits << " bin " << i;
                ASSERT_EQ(y[i], ey[c][i]) << f.colors << "/" << f.bits << " bin " << i;
            }
            EXPECT_EQ(50u * 58u + flatX, sx[c]);
            EXPECT_EQ(49u * 59u + flatY, sy[c]);
            if (f.bits == 16) {
                for (int i = 0; i < 65536; ++i)
                    ASSERT_EQ(w[i], wide[c][i]) << "bin " << i;
            }
        }
    }
}

TEST(ToneHeaps, UniformGreyArea)
{
    HeapBuffers buffers;
    tagSTAD_IMAGE_INFO info = ImageInfo(50, 50);
    std::vector<UInt8> image(2500, 100);
    AdaptiveGammaCountHeap_MONO_8bit(&info, image.data());
    EXPECT_EQ(2500u, HeapDensityM[100]);
    EXPECT_EQ(2500u, SampleOfDensityMONO);
    // 50 rows of 49 pairs are 2450, all flat and so counted twice: 4900.
    EXPECT_EQ(4900u, HeapEdgeMx[0]);
    EXPECT_EQ(4900u, SampleOfEdgeMx);
    EXPECT_EQ(4900u, HeapEdgeMy[0]);
    EXPECT_EQ(4900u, SampleOfEdgeMy);
}

TEST(ToneHeaps, SixteenBitLevelIsTheHighByte)
{
    HeapBuffers buffers;
    tagSTAD_IMAGE_INFO info = ImageInfo(50, 50, 1, 16);
    info.ByteOrder = 2;
    // Columns alternate 0x12FF, 0x1300 in even rows and 0x1200, 0x12FF in odd rows.
    std::vector<UInt8> image(size_t(info.RowBytes) * 50);
    for (UInt32 y = 0; y < 50; ++y)
        for (UInt32 x = 0; x < 50; ++x) {
            UInt16 v = (y % 2 == 0) ? (x % 2 ? 0x1300 : 0x12FF) : (x % 2 ? 0x12FF : 0x1200);
            image[size_t(y) * info.RowBytes + 2 * x] = UInt8(v >> 8);
            image[size_t(y) * info.RowBytes + 2 * x + 1] = UInt8(v);
        }
    AdaptiveGammaCountHeap_MONO_Lower16bit(&info, image.data());
    // Each of the 25 even rows has 49 pairs between levels 0x12 and 0x13, although the values
    // differ by just 1. The odd rows differ by 255 and count as flat, since both high bytes are
    // 0x12.
    EXPECT_EQ(25u * 49u, HeapEdgeMx[1]) << "0x12FF to 0x1300";
    EXPECT_EQ(2u * 25u * 49u, HeapEdgeMx[0]) << "0x1200 to 0x12FF, doubled";
    EXPECT_EQ(25u * 25u, HeapDensityM2[0x1300]);
    EXPECT_EQ(2u * 25u * 25u, HeapDensityM2[0x12FF]);
    EXPECT_EQ(3u * 25u * 25u, HeapDensityM[0x12]);
}

TEST(ToneHeaps, Widening)
{
    // The wide buffer starts at 7, so bins that read 0 below must have been cleared by the
    // routine.
    std::vector<UInt32> small(256, 0), wide(65536, 7);
    small[0] = 3;
    // 257 is one count for each of the 256 bins and one over. The extra goes to the middle bin
    // 127, and further ones spread out on both sides: 3 extras fill 126 to 128.
    small[1] = 257;
    small[2] = 256 * 5 + 255;
    small[255] = 1;
    ExpandHeap256_to_65536(small.data(), wide.data());
    EXPECT_EQ(1u, wide[127]);
    EXPECT_EQ(1u, wide[128]);
    EXPECT_EQ(1u, wide[126]);
    EXPECT_EQ(0u, wide[129]);
    EXPECT_EQ(0u, wide[0]);
    EXPECT_EQ(2u, wide[256 + 127]);
    for (int i = 0; i < 256; ++i)
        if (i != 127) {
            ASSERT_EQ(1u, wide[256 + i]);
        }
    EXPECT_EQ(5u, wide[512 + 255]) << "255 extra counts reach every bin but the last";
    EXPECT_EQ(6u, wide[512 + 0]);
    EXPECT_EQ(1u, wide[255 * 256 + 127]);
    UInt64 total = 0;
    for (UInt32 v : wide)
        total += v;
    // Widening only spreads counts, so their sum stays the same: 1796.
    EXPECT_EQ(3u + 257u + 256u * 5u + 255u + 1u, total);
}

TEST(ToneHeaps, ChannelsCountedIndependently)
{
    HeapBuffers buffers;
    tagSTAD_IMAGE_INFO info = ImageInfo(50, 50, 3);
    std::vector<UInt8> image(size_t(info.RowBytes) * 50);
    // Steps through whole pixels, which works while a row is 150 bytes and so has no padding.
    for (size_t i = 0; i < image.size(); i += 3) {
        image[i] = 10;
        image[i + 1] = 200;
        image[i + 2] = 30;
    }
    AdaptiveGammaCountHeap_RGB_24bit(&info, image.data());
    EXPECT_EQ(2500u, HeapDensityR[10]);
    EXPECT_EQ(2500u, HeapDensityG[200]);
    EXPECT_EQ(2500u, HeapDensityB[30]);
    EXPECT_EQ(2500u, SampleOfDensityRGB);
}

TEST(ToneHeaps, RowsOverThreadsCountWhatOneThreadCounts)
{
    struct Format {
        UInt16 colors, bits, order;
        void (*count)(const tagSTAD_IMAGE_INFO*, const void*);
    };
    const Format formats[] = {
        {1, 8, 1, AdaptiveGammaCountHeap_MONO_8bit},
        {1, 16, 2, AdaptiveGammaCountHeap_MONO_Lower16bit},
        {3, 8, 1, AdaptiveGammaCountHeap_RGB_24bit},
        {3, 16, 1, AdaptiveGammaCountHeap_RGB_Upper48bit},
    };
    UInt32** heaps[] = {&HeapDensityR, &HeapDensityG, &HeapDensityB, &HeapDensityM,
                        &HeapEdgeRx,   &HeapEdgeGx,   &HeapEdgeBx,   &HeapEdgeRy,
                        &HeapEdgeGy,   &HeapEdgeBy,   &HeapEdgeMx,   &HeapEdgeMy};
    UInt32** wide[] = {&HeapDensityR2, &HeapDensityG2, &HeapDensityB2, &HeapDensityM2};
    for (const Format& f : formats) {
        // Tall enough for six parts; the area starts and ends inside the image.
        tagSTAD_IMAGE_INFO info = ImageInfo(300, 1500, f.colors, f.bits);
        info.ByteOrder = f.order;
        // The area leaves margins on all four sides, so a part taken from the image's rows instead
        // of the area's would count wrong pixels.
        info.AreaLeft = 7;
        info.AreaTop = 9;
        info.AreaWidth = 280;
        info.AreaHeight = 1480;
        std::vector<UInt8> image(size_t(info.RowBytes) * info.Height);
        UInt32 seed = f.colors + f.bits;
        for (UInt8& b : image) {
            // The unsigned product wraps at 32 bits. The byte is taken from bits 16 to 23 because
            // the lowest bits of such a generator repeat quickly.
            seed = seed * 1103515245 + 12345;
            b = UInt8(seed >> 16);
        }
        std::vector<std::vector<UInt32>> counted[2];
        for (int run = 0; run < 2; ++run) {
            // New buffers for each run; they are gone at the end of the pass, so the counts are
            // copied out inside it.
            HeapBuffers buffers;
            const testsupport::ThreadSetting setting(run == 0 ? 1 : 6);
            f.count(&info, image.data());
            for (UInt32** h : heaps)
                counted[run].emplace_back(*h, *h + 256);
            for (UInt32** h : wide)
                counted[run].emplace_back(*h, *h + 65536);
            counted[run].push_back({SampleOfDensityMONO, SampleOfDensityRGB, SampleOfEdgeRx,
                                    SampleOfEdgeGy, SampleOfEdgeMx, SampleOfEdgeMy});
        }
        // This covers the vertical differences, where a pair of rows split between two parts must
        // be counted once, not lost or doubled.
        EXPECT_TRUE(counted[0] == counted[1]) << f.colors << " x " << f.bits;
    }
}
