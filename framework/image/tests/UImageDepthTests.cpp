// Depth conversions and gamma tables: the process-wide tables, 8 to 16 bits with and without
// tables, 16 to 8, and the one- and two-stage gamma of 16-bit bands.
#include "ImageTestSupport.h"

#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/UImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using imagetest::Band;
using imagetest::Packed;

// Owns a block that a conversion allocated. An ASSERT that fails returns from the test at once,
// and the destructor still hands the block to kDisposePtr. Results that lie in a Band's own
// storage must not be put here, since the vector frees those.
struct Buffer {
    UInt8* p;
    ~Buffer() { kDisposePtr(reinterpret_cast<char*>(p)); }
};

// Evaluates f at 0 to n - 1: n is 256 for tables indexed by 8-bit samples and 65536 for 16-bit
// ones. The UInt16 casts in the callers' lambdas wrap, so i * 3 at 30000 gives 90000 - 65536 =
// 24464.
std::vector<UInt16> Table(UInt16 (*f)(UInt32), UInt32 n)
{
    std::vector<UInt16> t(n);
    for (UInt32 i = 0; i < n; ++i)
        t[i] = f(i);
    return t;
}

TEST(UImageTables, DefaultCurvesAndTheirEnds)
{
    ASSERT_EQ(UImage::Initialize(), 0);
    EXPECT_TRUE(UImage::IsColorSync48bit());
    const UInt8* d8 = UImage::GetDefDegammaCurve8();
    const UInt16* d16 = UImage::GetDefDegammaCurve16();
    const UInt16* soft = UImage::GetSoftGamma18Curve();
    ASSERT_TRUE(d8 && d16 && soft);
    UInt16 expected16[256], expected8[256];
    // The gamma goes in as 1/1.8 but the entries follow the power 1.8, as the pow check below
    // shows. The third argument sets the output range, 65536 levels here and 256 for the 8-bit
    // curve.
    Create_GammaTable(expected16, 256, 65536, 1 / 1.8);
    Create_GammaTable(expected8, 256, 256, 1 / 1.8);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(d16[i], expected16[i]) << i;
        ASSERT_EQ(d8[i], expected8[i]) << i;
        // One level of tolerance, because this formula is not rounded to an integer as the table
        // entries are.
        EXPECT_NEAR(d16[i], 65535 * std::pow(i / 255.0, 1.8), 1.0);
    }
    // The exact value is about 73.7, so the entry is cut off and not rounded to 74.
    EXPECT_EQ(d8[128], 73);  // 255 x (128/255)^1.8
    EXPECT_EQ(soft[0], 0);
    EXPECT_EQ(soft[65535], 65535);
    // The soft curve bends the other way, with the power 1/1.8: the middle input 32768 rises to
    // about 44590.
    EXPECT_EQ(soft[32768], UInt16(65535 * std::pow(32768 / 65535.0, 1 / 1.8)));
    UImage::Terminate();
    EXPECT_EQ(UImage::GetSoftGamma18Curve(), nullptr);
}

TEST(UImageDepth, EightBitsWidenTimes257FromEveryLayout)
{
    for (UInt32 type : {kPixelGray8, kPixelRGB24, kPixelXRGB32}) {
        SCOPED_TRACE(type);
        Band band(type, 5, 3, 7);  // padded rows: the output is packed
        band.Fill([](UInt32 x, UInt32 y, UInt32 c) { return (x * 60 + y * 7 + c * 31) % 256; });
        // Pins both ends of the 8-bit range, which must land exactly on 0 and 65535.
        band.Set(0, 0, 0, 0);
        band.Set(1, 0, 0, 255);
        SImageParam p = band.Param();
        // With a null destination the conversion allocates its output, which the caller then has
        // to dispose of.
        Buffer out{UImage::Do8bitTo16bit(&p, nullptr)};
        ASSERT_NE(out.p, nullptr);
        const UInt32 samples = band.Samples();
        for (UInt32 y = 0; y < 3; ++y)
            for (UInt32 x = 0; x < 5; ++x)
                for (UInt32 c = 0; c < samples; ++c)
                    ASSERT_EQ(Packed(out.p, 5, samples, true, x, y, c), band.Get(x, y, c) * 257);
        // The factor 257 is 65535 / 255 and repeats the byte in both halves of the sample: 0x12
        // becomes 0x1212.
        EXPECT_EQ(Packed(out.p, 5, samples, true, 0, 0, 0), 0u);
        EXPECT_EQ(Packed(out.p, 5, samples, true, 1, 0, 0), 65535u);
    }
    // Samples that already have 16 bits are refused with null.
    Band wide(kPixelRGB48, 2, 2);
    SImageParam p = wide.Param();
    EXPECT_EQ(UImage::Do8bitTo16bit(&p, nullptr), nullptr);
}

TEST(UImageDepth, GammaTablesWidenEachChannelAndGreyThroughGreen)
{
    // Three clearly different curves, so a channel sent through the wrong table gives a wrong
    // value.
    const auto r = Table([](UInt32 i) { return UInt16(i * 100); }, 256);
    const auto g = Table([](UInt32 i) { return UInt16(i * 200); }, 256);
    const auto b = Table([](UInt32 i) { return UInt16(65535 - i); }, 256);
    Band color(kPixelRGB24, 4, 2);
    color.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x * 50 + y + c; });
    SImageParam p = color.Param();
    std::vector<UInt16> dest(4 * 2 * 3);
    // A destination supplied by the caller is filled and returned as the result, so there is
    // nothing to dispose of here.
    ASSERT_EQ(UImage::DoApplyGammaAnd8bitTo16bit(&p, r.data(), g.data(), b.data(), dest.data()),
              reinterpret_cast<UInt8*>(dest.data()));
    for (UInt32 y = 0; y < 2; ++y)
        for (UInt32 x = 0; x < 4; ++x) {
            const UInt16* px = &dest[(y * 4 + x) * 3];
            EXPECT_EQ(px[0], r[color.Get(x, y, 0)]);
            EXPECT_EQ(px[1], g[color.Get(x, y, 1)]);
            EXPECT_EQ(px[2], b[color.Get(x, y, 2)]);
        }
    Band gray(kPixelGray8, 3, 1);
    gray.Fill([](UInt32 x, UInt32, UInt32) { return 10 * x + 1; });
    SImageParam q = gray.Param();
    // Null again means an allocated result. Grey has one sample a pixel and takes the green table:
    // x = 2 holds 21, which becomes g[21] = 4200.
    Buffer out{UImage::DoApplyGammaAnd8bitTo16bit(&q, r.data(), g.data(), b.data(), nullptr)};
    for (UInt32 x = 0; x < 3; ++x)
        EXPECT_EQ(Packed(out.p, 3, 1, true, x, 0, 0), g[10 * x + 1]);
}

TEST(UImageDepth, SixteenBitsNarrowToTheirHighByte)
{
    for (UInt32 type : {kPixelGray16, kPixelRGB48}) {
        SCOPED_TRACE(type);
        Band band(type, 6, 4, 6);
        // The largest sample is 511 + 20000 + 903 + 34 = 21448, so nothing wraps. The first one,
        // 0x01FF, has a full low byte: truncation gives 1 where rounding would give 2.
        band.Fill([](UInt32 x, UInt32 y, UInt32 c) { return 0x01FF + x * 4000 + y * 301 + c * 17; });
        const Band original = band;
        SImageParam p = band.Param();
        // The 1 asks for a separate block and leaves the source intact. This call has to come
        // before the in-place one below, which overwrites the samples it reads.
        Buffer copy{UImage::Do16bitTo8bit(&p, 1)};
        ASSERT_NE(copy.p, nullptr);
        // Over the source from its start, packed.
        UInt8* inPlace = UImage::Do16bitTo8bit(&p, 0);
        // The result is the band's own storage, so it stays out of a Buffer.
        ASSERT_EQ(inPlace, band.bytes.data());
        const UInt32 s = band.Samples();
        for (UInt32 y = 0; y < 4; ++y)
            for (UInt32 x = 0; x < 6; ++x)
                for (UInt32 c = 0; c < s; ++c) {
                    ASSERT_EQ(Packed(copy.p, 6, s, false, x, y, c), original.Get(x, y, c) >> 8);
                    ASSERT_EQ(Packed(inPlace, 6, s, false, x, y, c), original.Get(x, y, c) >> 8);
                }
        EXPECT_EQ(Packed(copy.p, 6, s, false, 0, 0, 0), 1u);  // 0x01FF
    }
    Band narrow(kPixelRGB24, 2, 2);
    SImageParam p = narrow.Param();
    EXPECT_EQ(UImage::Do16bitTo8bit(&p, 1), nullptr);
}

TEST(UImageDepth, TwoStageGammaAppliesTheSecondTableFirst)
{
    // The table pairs are chosen so that their order shows. Red 9001 gives r2 = 27003 and then r1
    // = 13501, while the other order would give 4500 and then 13500.
    const auto r1 = Table([](UInt32 i) { return UInt16(i / 2); }, 65536);
    const auto g1 = Table([](UInt32 i) { return UInt16(65535 - i); }, 65536);
    const auto b1 = Table([](UInt32 i) { return UInt16(i | 1); }, 65536);
    const auto r2 = Table([](UInt32 i) { return UInt16(i * 3); }, 65536);
    const auto g2 = Table([](UInt32 i) { return UInt16(i ^ 0x0F0F); }, 65536);
    const auto b2 = Table([](UInt32 i) { return UInt16(i >> 1); }, 65536);
    Band color(kPixelRGB48, 7, 3, 4);
    color.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x * 9001 + y * 77 + c * 5; });
    const Band before = color;
    SImageParam p = color.Param();
    UImage::DoApply16bitUserGamma(&p, r1.data(), g1.data(), b1.data(), r2.data(), g2.data(), b2.data());
    // Named by position in the argument list, not by order of use: a sample goes through
    // second[c], and that result indexes first[c].
    const std::vector<UInt16>* first[3] = {&r1, &g1, &b1};
    const std::vector<UInt16>* second[3] = {&r2, &g2, &b2};
    for (UInt32 y = 0; y < 3; ++y)
        for (UInt32 x = 0; x < 7; ++x)
            for (UInt32 c = 0; c < 3; ++c)
                ASSERT_EQ(color.Get(x, y, c), (*first[c])[(*second[c])[before.Get(x, y, c)]]);

    Band gray(kPixelGray16, 4, 2);
    gray.Fill([](UInt32 x, UInt32 y, UInt32) { return x * 1000 + y; });
    const Band grayBefore = gray;
    SImageParam q = gray.Param();
    // Grey uses only the green pair, g2 and then g1.
    UImage::DoApply16bitUserGamma(&q, r1.data(), g1.data(), b1.data(), r2.data(), g2.data(), b2.data());
    for (UInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(gray.Get(x, 1), g1[g2[grayBefore.Get(x, 1)]]);

    // Grey carried in 48-bit pixels: the first sample through both, into all three.
    Band carried(kPixelRGB48, 3, 1);
    // The 7s in the second and third samples must disappear, as the result depends on the first
    // sample alone.
    carried.Fill([](UInt32 x, UInt32, UInt32 c) { return c == 0 ? 1000 * (x + 1) : 7; });
    // The type changes after Fill and before Param, so the call sees grey over samples laid out as
    // RGB. It is set back below to read the three channels.
    carried.type = kPixelGrayIn48;
    SImageParam t = carried.Param();
    UImage::DoApply16bitUserGamma(&t, r1.data(), g1.data(), b1.data(), r2.data(), g2.data(), b2.data());
    carried.type = kPixelRGB48;
    for (UInt32 x = 0; x < 3; ++x)
        for (UInt32 c = 0; c < 3; ++c)
            EXPECT_EQ(carried.Get(x, 0, c), g1[g2[1000 * (x + 1)]]);

    // One stage per channel; 8-bit data is not touched.
    Band one(kPixelRGB48, 2, 1);
    one.Fill([](UInt32 x, UInt32, UInt32 c) { return 500 * x + c; });
    SImageParam o = one.Param();
    // Without the second set, each sample is looked up once: blue 502 becomes 502 | 1 = 503.
    UImage::DoApply16bitUserGamma(&o, r1.data(), g1.data(), b1.data());
    EXPECT_EQ(one.Get(1, 0, 2), b1[502]);
    // Works on the data the previous call left in place, so the lookups chain: red 500 becomes
    // 250, then 750.
    UImage::DoApplyGammaRGB48(&o, r2.data(), g2.data(), b2.data());
    EXPECT_EQ(one.Get(1, 0, 0), r2[r1[500]]);
    Band narrow(kPixelRGB24, 2, 1);
    const Band narrowBefore = narrow;
    SImageParam n = narrow.Param();
    UImage::DoApply16bitUserGamma(&n, r1.data(), g1.data(), b1.data());
    // Compares the whole storage, not just the samples.
    EXPECT_EQ(narrow.bytes, narrowBefore.bytes);
}

TEST(UImageDepth, EightBitUserGammaPacksTheRows)
{
    UInt8 r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i)
        r[i] = UInt8(255 - i), g[i] = UInt8(i / 2), b[i] = UInt8(i ^ 0x55);
    Band xrgb(kPixelXRGB32, 3, 2, 4);
    xrgb.Fill([](UInt32 x, UInt32 y, UInt32 c) { return x * 40 + y * 3 + c; });
    // Gives the leading byte of each pixel a value of its own, to show that it is carried over
    // without passing through a table.
    for (UInt32 y = 0; y < 2; ++y)
        for (UInt32 x = 0; x < 3; ++x)
            xrgb.Row(y)[4 * x] = UInt8(0x10 + x);
    const Band before = xrgb;
    SImageParam p = xrgb.Param();
    std::vector<UInt8> dest(3 * 2 * 4);
    UImage::DoApply8bitUserGamma(&p, r, g, b, dest.data());
    for (UInt32 y = 0; y < 2; ++y)
        for (UInt32 x = 0; x < 3; ++x) {
            // Output rows are 3 x 4 = 12 bytes apart, without the source's 4 bytes of padding.
            const UInt8* px = &dest[(y * 3 + x) * 4];
            EXPECT_EQ(px[0], 0x10 + x);
            EXPECT_EQ(px[1], r[before.Get(x, y, 0)]);
            EXPECT_EQ(px[2], g[before.Get(x, y, 1)]);
            EXPECT_EQ(px[3], b[before.Get(x, y, 2)]);
        }
    Band gray(kPixelGray8, 4, 2, 3);
    gray.Fill([](UInt32 x, UInt32 y, UInt32) { return x + 10 * y; });
    SImageParam q = gray.Param();
    // Here a null destination means working over the source, unlike the widening call, which
    // allocates.
    UInt8* packed = UImage::DoApply8bitUserGamma(&q, r, g, b, nullptr);
    ASSERT_EQ(packed, gray.bytes.data());
    // Pixel 3 of row 1 holds 3 + 10 = 13. Its row started at byte 7 in the padded source and
    // starts at byte 4 once packed.
    EXPECT_EQ(packed[4 + 3], g[13]);  // row 1 packed right after row 0
}

} // namespace
