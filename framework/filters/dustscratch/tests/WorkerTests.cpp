// The row workers with the installed block on synthetic scans in all four pixel layouts:
// specks go, flat areas, edges, a print's finest lines and clean text stay as scanned.
#include <gtest/gtest.h>

#include "framework/filters/dustscratch/tests/Vora2TestSupport.h"

using namespace vora2_test;

namespace {

constexpr UInt32 kBits[] = {8, 16, 24, 48};

// Every pixel of `out` within `tolerance` levels of `expected` (per channel).
::testing::AssertionResult Near(const Image& out, const Image& expected, int tolerance)
{
    for (UInt32 y = 0; y < out.height; ++y)
        for (UInt32 x = 0; x < out.width; ++x)
            for (int c = 0; c < out.channels(); ++c) {
                const int d = out.level(x, y, c) - expected.level(x, y, c);
                if (d > tolerance || d < -tolerance)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " channel " << c << ": "
                           << out.level(x, y, c) << " for " << expected.level(x, y, c);
            }
    return ::testing::AssertionSuccess();
}

// Samples that the filter replaced hold a level x 257; the others are as scanned.
::testing::AssertionResult WideWrites(const Image& out, const Image& in)
{
    if (!out.wide())
        return ::testing::AssertionSuccess();
    for (UInt32 y = 0; y < out.height; ++y)
        for (UInt32 x = 0; x < out.width; ++x)
            for (int c = 0; c < out.channels(); ++c)
                if (out.raw(x, y, c) != in.raw(x, y, c) && out.raw(x, y, c) % 257 != 0)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// Paper or a smooth print area with a little noise in the low bits of 16-bit samples, which
// the filter must not see.
Image Flat(UInt32 w, UInt32 h, UInt32 bits, int level)
{
    Image img(w, h, bits);
    img.fill(level);
    if (img.wide())
        for (UInt32 y = 0; y < h; ++y)
            for (UInt32 x = 0; x < w; ++x)
                for (int c = 0; c < img.channels(); ++c)
                    img.setRaw(x, y, c, uint16_t((img.raw(x, y, c) & 0xFF00) | ((x * 37 + y * 11) & 0xFF)));
    return img;
}

} // namespace

TEST(Vora2Workers, EveryRequestOfThePipelineHasARecord)
{
    const std::vector<uint8_t> file = InstalledFile();
    ASSERT_FALSE(file.empty()) << IPPDEF_FILE;
    for (UInt32 res : {400u, 800u, 1600u, 3200u})
        for (UInt16 type : {0, 0x0080, 0x00C0, 0x1000, 0x1001, 0x2000, 0x3000, 0x3001, 0xF000})
            for (UInt16 level = 0; level <= 2; ++level) {
                UInt32 extra = 0;
                EXPECT_EQ(Vora2BandHeight(&extra, res, res, level, type, kProduct.data(),
                                          file.data(), UInt32(file.size())),
                          0)
                    << res << " " << type << " " << level;
                EXPECT_GE(extra, 3u);
            }
}

TEST(Vora2Workers, PhotoRemovesSpecksAndKeepsEdges)
{
    const std::vector<uint8_t> file = InstalledFile();
    ASSERT_FALSE(file.empty());
    // The widest speck each level takes at each resolution.
    struct Case {
        UInt32 res;
        UInt32 largest[3];
    } cases[] = {{400, {1, 2, 3}}, {800, {1, 2, 3}}, {1600, {2, 4, 4}}, {3200, {4, 8, 9}}};
    for (const Case& c : cases)
        for (UInt32 bits : kBits)
            for (UInt16 level = 0; level <= 2; ++level) {
                const UInt32 s = c.largest[level];
                // Two smooth areas meeting at a vertical edge, with dust on both, all of it
                // inside the margins of the widest shape (16 pixels).
                Image clean = Flat(200, 150, bits, 180);
                clean.rect(100, 0, 100, 150, 120);
                Image dusty = clean;
                dusty.rect(40, 40, s, s, 40);
                dusty.rect(140, 45, s, (s + 1) / 2, 240);
                dusty.rect(45, 100, 1, 1, 60);
                const BandRun run = RunBands(dusty, {16}, level, 0x3000, c.res, file);
                ASSERT_EQ(run.status, 0);
                EXPECT_TRUE(Near(run.out, clean, 0)) << c.res << " dpi, " << bits
                                                     << " bits, level " << level;
                EXPECT_TRUE(WideWrites(run.out, dusty));
            }
}

TEST(Vora2Workers, PhotoKeepsLinesAsThinAsAPrintsFinestDetail)
{
    // A print's finest lines are one pixel wide at 400 and 800 dpi, two at 1600 and four at
    // 3200: those stay at every level. Thinner scratches go where the square is large enough.
    const std::vector<uint8_t> file = InstalledFile();
    struct Case {
        UInt32 res, width;
        bool goes[3];
    } cases[] = {{400, 1, {false, false, false}}, {800, 1, {false, false, false}},
                 {1600, 2, {false, false, false}}, {1600, 1, {false, true, true}},
                 {3200, 4, {false, false, false}}, {3200, 2, {false, true, true}},
                 {3200, 1, {true, true, true}}};
    for (const Case& c : cases)
        for (UInt32 bits : kBits)
            for (UInt16 level = 0; level <= 2; ++level)
                for (bool across : {false, true}) {
                    // The line crosses the whole image, so it has no ends a square could take
                    // for specks.
                    Image clean = Flat(160, 120, bits, 180);
                    Image lined = clean;
                    if (across)
                        lined.rect(0, 60, 160, c.width, 80);
                    else
                        lined.rect(80, 0, c.width, 120, 80);
                    const BandRun run = RunBands(lined, {16}, level, 0x3000, c.res, file);
                    ASSERT_EQ(run.status, 0);
                    // Off the line nothing moves; a line that goes is ground wherever its whole
                    // neighbourhood is in the image (16 pixels in from the edges at most).
                    Image expected = lined;
                    Image got = run.out;
                    for (UInt32 y = 0; y < 120; ++y)
                        for (UInt32 x = 0; x < 160; ++x) {
                            const bool onLine = lined.level(x, y, 0) != clean.level(x, y, 0);
                            const bool inner = x >= 16 && x < 144 && y >= 16 && y < 104;
                            if (onLine && c.goes[level] && inner)
                                std::memcpy(expected.at(x, y), clean.at(x, y), bits / 8);
                            else if (onLine && c.goes[level])
                                std::memcpy(got.at(x, y), expected.at(x, y), bits / 8);
                        }
                    EXPECT_TRUE(Near(got, expected, 0))
                        << c.res << " dpi, " << c.width << " px, " << bits << " bits, level "
                        << level << (across ? ", across" : ", down");
                }
}

TEST(Vora2Workers, FlatAreasStayAsScanned)
{
    const std::vector<uint8_t> file = InstalledFile();
    for (UInt32 bits : kBits)
        for (UInt16 type : {UInt16(0x3000), UInt16(0x1000)})
            for (UInt16 level = 0; level <= 2; ++level) {
                Image img = Flat(50, 40, bits, 200);
                // Mild grain: a few levels either way.
                UInt32 seed = 3;
                for (UInt32 y = 0; y < 40; ++y)
                    for (UInt32 x = 0; x < 50; ++x) {
                        seed = seed * 1103515245 + 12345;
                        img.set(x, y, 200 + int((seed >> 16) % 7) - 3);
                    }
                const BandRun run = RunBands(img, {9}, level, type, 800, file);
                ASSERT_EQ(run.status, 0);
                EXPECT_TRUE(run.out.samePixels(img)) << bits << " " << type << " " << level;
            }
}

TEST(Vora2Workers, TextRemovesSpecksAndKeepsStrokes)
{
    const std::vector<uint8_t> file = InstalledFile();
    struct Case {
        UInt32 res;
        UInt32 speck;   // side of a square speck that the level removes at that resolution
    } cases[] = {{400, 1}, {800, 1}, {1600, 3}, {3200, 4}};
    for (const Case& c : cases)
        for (UInt32 bits : kBits)
            for (UInt16 level = 0; level <= 2; ++level) {
                // A page: strokes of type (bars, a cross, a full stop bigger than any speck)
                // on paper.
                Image clean = Flat(150, 120, bits, 235);
                clean.rect(10, 10, 3, 40, 30);
                clean.rect(30, 20, 30, 3, 30);
                clean.rect(44, 8, 3, 30, 30);
                const UInt32 stop = c.res / 400 * 3;    // a full stop of 6-point type
                clean.rect(80, 60, stop, stop, 30);
                Image dusty = clean;
                dusty.rect(25, 50, c.speck, c.speck, 60);
                dusty.rect(60, 10, c.speck, c.speck, 110);
                const BandRun run = RunBands(dusty, {20}, level, 0x1000, c.res, file);
                ASSERT_EQ(run.status, 0);
                EXPECT_TRUE(Near(run.out, clean, 0)) << c.res << " dpi, " << bits
                                                     << " bits, level " << level;
                EXPECT_TRUE(WideWrites(run.out, dusty));
                // The clean page comes out as it went in.
                const BandRun page = RunBands(clean, {20}, level, 0x1000, c.res, file);
                ASSERT_EQ(page.status, 0);
                EXPECT_TRUE(page.out.samePixels(clean));
            }
}

TEST(Vora2Workers, TextRemovesLightSpecksOnDarkAreasAndShortScratches)
{
    const std::vector<uint8_t> file = InstalledFile();
    for (UInt32 bits : kBits) {
        Image clean = Flat(120, 60, bits, 40);
        Image dusty = clean;
        dusty.rect(30, 30, 5, 5, 200);          // a light speck on a dark area
        dusty.rect(80, 20, 1, 12, 230);         // a short scratch, inside the neighbourhood
        const BandRun run = RunBands(dusty, {25}, 2, 0x1000, 3200, file);
        ASSERT_EQ(run.status, 0);
        EXPECT_TRUE(Near(run.out, clean, 0)) << bits;
    }
}

TEST(Vora2Workers, BrightBackgroundBandIsOneLevelWiderInColour)
{
    // A light speck on a dark area whose border holds one pixel exactly `band width` levels
    // above the darkest: outside the band in grey (w levels), inside it in colour (w + 1).
    Block b;
    b.text[0] = {400, 0, 10, {40, 10, 0, 0}, {40, 10, 0, 0}};
    const std::vector<uint8_t> params = b.file();
    for (UInt32 bits : kBits) {
        Image img(9, 9, bits);
        const bool colour = bits == 24 || bits == 48;
        const int key = colour ? 1 : 0;
        img.fill(colour ? 44 : 40);                 // the key sample at 40
        img.set(4, 4, colour ? 204 : 200);
        img.setRaw(5, 5, key, uint16_t(img.wide() ? 50 * 257 : 50));
        const BandRun run = RunBands(img, {9}, 0, 0x1000, 400, params);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out.level(4, 4, key), colour ? 40 : 200) << bits;
    }
}
