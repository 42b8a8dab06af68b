// Making the one-bit picture: the work picture from every sample layout, the marking and the
// packing with its strip cleaning.
#include "framework/detection/BlockBits.h"
#include "framework/detection/BlockPreparation.h"
#include "framework/detection/BlockWorkPicture.h"

#include "testsupport/DocumentPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace blocksel;

// The installed binarisation values at 75 dpi.
const SMarkLevels kLevels = MarkLevels(SBinalizeThrData{{12, 8, 24, 170, 100, 6, 6, 4, 4}}, false, 75);

std::vector<uint8_t> Prepare(EColorMode mode, const void* data, uint16_t bytes, int width, int height,
                             uint32_t removeBits = 0, const SMarkLevels& levels = kLevels)
{
    std::vector<uint8_t> bits(size_t(BitRowBytes(width)) * size_t(height), 0xA5);
    SBlockSource source{data, mode, bytes, width, height, 75};
    SBitPicture picture{bits.data(), width, height, BitRowBytes(width)};
    EXPECT_EQ(PrepareBlockBits(source, levels, 128, removeBits, picture), noErr);
    return bits;
}

bool Bit(const std::vector<uint8_t>& bits, int width, int x, int y)
{
    return bits[size_t(y) * size_t(BitRowBytes(width)) + size_t(x / 8)] & (0x80 >> (x % 8));
}

TEST(BlockPicture, GreyIsMarkedLikeColourWithEqualChannels)
{
    testpages::Page page = testpages::MakeDocument(testpages::Layout::Magazine, 75);
    std::vector<uint8_t> grey(size_t(page.width) * size_t(page.height)), colour(grey.size() * 3);
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = page.rgb[i * 3 + 1];
        std::fill_n(&colour[i * 3], 3, grey[i]);
    }
    std::vector<uint8_t> fromGrey = Prepare(kColorModeGray8, grey.data(), 1, page.width, page.height);
    EXPECT_EQ(Prepare(kColorModeColor24, colour.data(), 1, page.width, page.height), fromGrey);
    std::vector<uint16_t> grey16 = testpages::Widen16(grey), colour16 = testpages::Widen16(colour);
    EXPECT_EQ(Prepare(kColorModeGray16, grey16.data(), 2, page.width, page.height), fromGrey);
    EXPECT_EQ(Prepare(kColorModeColor48, colour16.data(), 2, page.width, page.height), fromGrey);
    // A document has content to find.
    EXPECT_GT(std::count_if(fromGrey.begin(), fromGrey.end(), [](uint8_t b) { return b != 0; }), 1000);
}

TEST(BlockPicture, SixteenBitSamplesCountByTheirHighByte)
{
    // Dark in the high byte, bright in the low one: a dark pixel.
    const int w = 8, h = 8;
    std::vector<uint16_t> grey(w * h, 0xF0F0);
    grey[3 * w + 3] = 0x00FF;
    std::vector<uint8_t> pixels(size_t(w * h) * 3);
    MakePix24({grey.data(), kColorModeGray16, 2, w, h, 75}, {pixels.data(), w, h});
    EXPECT_EQ(pixels[(3 * w + 3) * 3], 0x00);
    EXPECT_EQ(pixels[(3 * w + 4) * 3 + 2], 0xF0);

    std::vector<uint16_t> colour(size_t(w * h) * 3, 0x80FF);
    colour[(2 * w + 5) * 3 + 2] = 0x1234;
    MakePix24({colour.data(), kColorModeColor48, 2, w, h, 75}, {pixels.data(), w, h});
    EXPECT_EQ(pixels[(2 * w + 5) * 3 + 0], 0x80);
    EXPECT_EQ(pixels[(2 * w + 5) * 3 + 2], 0x12);
}

TEST(BlockPicture, BlackAndWhiteRowsAreOneBitAPixel)
{
    // 100 x 60 pixels, 13 bytes a row, a black square of 30 pixels.
    const int w = 100, h = 60, rowBytes = 13;
    std::vector<uint8_t> rows(size_t(rowBytes * h), 0);
    for (int y = 15; y < 45; ++y)
        for (int x = 40; x < 70; ++x)
            rows[size_t(y * rowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
    std::vector<uint8_t> bits = Prepare(kColorModeBlackWhite, rows.data(), 1, w, h);
    EXPECT_TRUE(Bit(bits, w, 55, 30));
    EXPECT_TRUE(Bit(bits, w, 40, 15));
    EXPECT_FALSE(Bit(bits, w, 20, 30));
    EXPECT_FALSE(Bit(bits, w, 80, 50));
}

TEST(BlockPicture, MarkingKeepsOnlyFlatBrightGreyAsBackground)
{
    const int w = 7, h = 5;
    std::vector<uint8_t> pixels(size_t(w * h) * 3, 220);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &pixels[size_t(y * w + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    set(3, 2, 60, 60, 60); // a dark dot: the vote of its cross leaves it background
    SWorkPicture work{pixels.data(), w, h};
    ASSERT_EQ(WhiteBlack(work, 12, 24, 170), noErr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            EXPECT_EQ(work.Green(x, y), border ? 0 : 255) << x << "," << y;
        }

    // A saturated patch of three by three is content; so is a dim grey one.
    std::fill(pixels.begin(), pixels.end(), 220);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            set(x, y, 250, 200, 200);
    ASSERT_EQ(WhiteBlack(work, 12, 24, 170), noErr);
    EXPECT_EQ(work.Green(2, 2), 0);
    std::fill(pixels.begin(), pixels.end(), 160);
    ASSERT_EQ(WhiteBlack(work, 12, 24, 170), noErr);
    EXPECT_EQ(work.Green(3, 2), 0);

    // On a dark backing sheet the flat dark grey is the background and paper white is content.
    for (const auto& [level, background] : {std::pair{uint8_t(20), true}, std::pair{uint8_t(220), false},
                                            std::pair{uint8_t(120), false}}) {
        std::fill(pixels.begin(), pixels.end(), level);
        ASSERT_EQ(WhiteBlack(work, 12, 24, 170, true), noErr);
        EXPECT_EQ(work.Green(3, 2), background ? 255 : 0) << int(level);
    }
}

TEST(BlockPicture, PackingFollowsTheThreshold)
{
    const int w = 10, h = 2;
    std::vector<uint8_t> pixels(size_t(w * h) * 3, 0);
    SWorkPicture work{pixels.data(), w, h};
    for (int x = 0; x < w; ++x)
        work.Green(x, 0) = uint8_t(x * 25), work.Green(x, 1) = 255;
    std::vector<uint8_t> bits(size_t(BitRowBytes(w) * h), 0xFF);
    Binalize(work, 100, 0, 75, {bits.data(), w, h, BitRowBytes(w)});
    EXPECT_EQ(bits[0], 0xF8); // 0, 25, 50, 75, 100
    EXPECT_EQ(bits[1], 0x00);
    EXPECT_EQ(bits[2], 0x00);
    EXPECT_EQ(bits[3], 0x00);
}

TEST(BlockPicture, LeftStripNeedsContentJustInsideIt)
{
    // 75 dpi: three bytes, kept when any of pixels 19 to 22 is content.
    for (int probe : {18, 19, 22, 23}) {
        uint8_t row[5] = {0xFF, 0xFF, 0x00, 0x00, 0xFF};
        row[probe / 8] |= uint8_t(0x80 >> (probe % 8));
        DoRemoveLeftBits(row, 40, 5, 75);
        bool kept = probe >= 19 && probe <= 22;
        EXPECT_EQ(row[0], kept ? 0xFF : 0x00) << probe;
        EXPECT_EQ(row[4], 0xFF) << probe;
    }
    // 150 dpi: six bytes, pixels 38 to 45.
    uint8_t wide[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF};
    DoRemoveLeftBits(wide, 64, 8, 150);
    EXPECT_EQ(wide[4], 0xFF); // pixels 38, 39
    wide[4] = 0xFC;
    DoRemoveLeftBits(wide, 64, 8, 150);
    EXPECT_EQ(wide[0], 0x00);
    EXPECT_EQ(wide[5], 0x00);
    EXPECT_EQ(wide[7], 0xFF);
}

TEST(BlockPicture, StripsStayInsideSmallPictures)
{
    // Narrower than the left strip: only the row's own bytes are cleared.
    uint8_t narrow[2] = {0xFF, 0xC0};
    DoRemoveLeftBits(narrow, 10, 2, 75);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(narrow[1], 0);

    // Lower than the top strip: the rows just below it are not there, so it is all cleared,
    // and nothing outside the picture is touched.
    std::vector<uint8_t> low(3 * 10, 0xFF);
    DoRemoveTopBits({low.data(), 24, 10, 3}, 75);
    EXPECT_EQ(std::count(low.begin(), low.end(), 0), 30);

    // Tall enough: a byte column keeps its strip when rows 19 to 22 have content.
    std::vector<uint8_t> tall(2 * 40, 0xFF);
    for (int y = 19; y < 40; ++y)
        tall[size_t(y * 2)] = 0;
    DoRemoveTopBits({tall.data(), 16, 40, 2}, 75);
    EXPECT_EQ(tall[0], 0x00);
    EXPECT_EQ(tall[1], 0xFF);
    EXPECT_EQ(tall[23 * 2 + 1], 0xFF);
}

TEST(BlockPicture, SizesAreScaledFrom75Dpi)
{
    SBinalizeThrData data{{12, 8, 24, 170, 100, 6, 6, 4, 4}};
    SMarkLevels at150 = MarkLevels(data, true, 150);
    EXPECT_EQ(at150.edge, 8);
    EXPECT_EQ(at150.saturation, 24);
    EXPECT_EQ(at150.luminance, 170);
    EXPECT_EQ(at150.minimumSize, 200);
    EXPECT_EQ(at150.top, 12);
    EXPECT_EQ(at150.right, 8);
    EXPECT_EQ(MarkLevels(data, false, 100).edge, 12);
    EXPECT_EQ(MarkLevels(data, false, 100).left, 8); // 6 x 100 / 75
}

} // namespace
