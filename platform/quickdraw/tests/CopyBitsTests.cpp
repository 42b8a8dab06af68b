// CopyBits, CopyMask and CopyDeepMask: stretching, modes, masks and depths, against images
// the test builds pixel by pixel.
#include "QDTestSupport.h"

#include <cmath>

using namespace qdt;

namespace {

// Tests here fill small worlds with colours computed from coordinates, run a transfer, and work
// out the expected colour of a pixel from the same formula, so a shifted, lost or repeated pixel
// shows as a mismatch. Swatch gives the colours and OneBit a one-bit source or mask. The painting
// and clipping calls name no port: they act on the World built last, so the order of the
// declarations matters. Swatch's values stay distinct over the 4x3 block the tests use, but red
// wraps past 255 from x = 9, which is why larger images feed it x % 4 and y % 3.
RGB8 Swatch(int x, int y) { return RGB8{uint8_t(x * 30 + 5), uint8_t(y * 40 + 7), uint8_t((x + y) * 11)}; }

// A 1-bit BitMap of 8x4 pixels: black where (x + y) % 3 == 0.
struct OneBit {
    uint8_t rows[4][2] = {};
    BitMap bm{};
    OneBit()
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x + y) % 3 == 0) rows[y][0] |= uint8_t(0x80 >> x);
        // The map points into this object's own rows, so a copy of the struct would still refer to
        // the original's pixels.
        bm = BitMap{reinterpret_cast<Ptr>(&rows[0][0]), 2, R(0, 0, 8, 4)};
    }
    // The expected images ask this instead of reading the bits, so it must stay the same rule as
    // in the constructor.
    static bool Black(int x, int y) { return (x + y) % 3 == 0; }
};

}  // namespace

TEST(CopyBits, StretchingRepeatsAndDropsPixels)
{
    World src(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) src.set(x, y, Swatch(x, y));
    {
        World big(8, 6);
        Rect from = R(0, 0, 4, 3), to = R(0, 0, 8, 6);
        CopyBits(src.bits(), big.bits(), &from, &to, srcCopy, nullptr);
        // A pixel becomes a 2x2 block: (5, 3) in the large image comes from (2, 1) in the source.
        EXPECT_TRUE(MatchesEverywhere(big, [](int x, int y) { return Swatch(x / 2, y / 2); }));

        World small(2, 3);
        Rect all = R(0, 0, 8, 6), half = R(0, 0, 4, 3), quarter = R(0, 0, 2, 3);
        // The source is the enlarged image, so column 1 of the small one reads column 4 of the big
        // one, which holds source column 2.
        CopyBits(big.bits(), small.bits(), &all, &quarter, srcCopy, nullptr);
        // 8 columns into 2 take columns 0 and 4 of the big image; 6 lines into 3 take 0, 2, 4.
        EXPECT_TRUE(MatchesEverywhere(small, [](int x, int y) { return Swatch(x * 2, y); }));
        (void)half;
    }
}

TEST(CopyBits, BooleanModesFromAOneBitSource)
{
    OneBit src;
    struct Case {
        SInt16 mode;
        // Plain function pointers cannot capture, so the colour already in the destination comes
        // in as an argument.
        RGB8 (*expect)(bool black, RGB8 under);
    };
    // No channel is 0, 255 or near its own inverse (165, 105, 45), so kept, inverted, black and
    // white results cannot be confused.
    const RGB8 under{90, 150, 210};
    const Case cases[] = {
        {srcCopy, [](bool b, RGB8) { return b ? kBlack : kWhite; }},
        {srcOr, [](bool b, RGB8 u) { return b ? kBlack : u; }},
        {srcXor, [](bool b, RGB8 u) { return b ? RGB8{uint8_t(255 - u.r), uint8_t(255 - u.g), uint8_t(255 - u.b)} : u; }},
        {srcBic, [](bool b, RGB8 u) { return b ? kWhite : u; }},
        {notSrcCopy, [](bool b, RGB8) { return b ? kWhite : kBlack; }},
        {notSrcOr, [](bool b, RGB8 u) { return b ? u : kBlack; }},
    };
    for (const Case& c : cases) {
        World dst(8, 4);
        RGBColor fill = Rgb(under.r, under.g, under.b);
        RGBForeColor(&fill);
        Rect all = R(0, 0, 8, 4);
        PaintRect(&all);
        // A one-bit source is drawn in the port's colours, so black must be back before the copy
        // or set bits would take the fill colour.
        ForeColor(blackColor);
        CopyBits(&src.bm, dst.bits(), &all, &all, c.mode, nullptr);
        EXPECT_TRUE(MatchesEverywhere(dst, [&](int x, int y) { return c.expect(OneBit::Black(x, y), under); }))
            << "mode " << c.mode;
    }
}

TEST(CopyBits, ColoursOfThePortColouriseACopy)
{
    OneBit src;
    World dst(8, 4);
    RGBColor red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    // Set bits take the foreground colour and clear bits the background colour.
    RGBForeColor(&red);
    RGBBackColor(&blue);
    Rect all = R(0, 0, 8, 4);
    CopyBits(&src.bm, dst.bits(), &all, &all, srcCopy, nullptr);
    EXPECT_TRUE(MatchesEverywhere(dst, [](int x, int y) { return OneBit::Black(x, y) ? RGB8{255, 0, 0} : RGB8{0, 0, 255}; }));
}

TEST(CopyBits, MaskRegionAndPortClipLimitTheCopy)
{
    World src(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) src.set(x, y, Swatch(x % 4, y % 3));
    World dst(10, 10);
    Rect all = R(0, 0, 10, 10), clip = R(0, 0, 10, 6);
    ClipRect(&clip);
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 3, 3, 8, 8);
    // The map is the current port's own, so both limits apply: the mask leaves x and y from 3 to
    // 7, and the clip then cuts the lines to 3, 4 and 5.
    CopyBits(src.bits(), GetPortBitMapForCopyBits(dst.get()), &all, &all, srcCopy, mask);
    EXPECT_TRUE(MatchesEverywhere(dst, [](int x, int y) {
        return (x >= 3 && x < 8 && y >= 3 && y < 6) ? Swatch(x % 4, y % 3) : kWhite;
    }));
    DisposeRgn(mask);
}

TEST(CopyBits, IntoAnotherMapTheCurrentPortDoesNotClip)
{
    World other(6, 6);
    World current(6, 6);
    Rect none = R(0, 0, 0, 0), all = R(0, 0, 6, 6);
    // This empties the clip of the world named current, and so has to run before src is built and
    // takes over as the port.
    ClipRect(&none);
    World src(6, 6);
    // Makes the port with the empty clip current again; if its clip counted for a foreign map,
    // nothing would arrive in the destination.
    SetGWorld(current.get(), nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) src.set(x, y, Swatch(x % 4, y % 3));
    CopyBits(src.bits(), other.bits(), &all, &all, srcCopy, nullptr);
    EXPECT_TRUE(MatchesEverywhere(other, [](int x, int y) { return Swatch(x % 4, y % 3); }));
}

TEST(CopyBits, TransparentModeSkipsTheBackgroundColour)
{
    World src(4, 1);
    src.set(0, 0, kWhite);
    src.set(1, 0, RGB8{10, 20, 30});
    src.set(2, 0, kWhite);
    src.set(3, 0, RGB8{40, 50, 60});
    World dst(4, 1);
    RGBColor green = Rgb(0, 200, 0);
    RGBForeColor(&green);
    Rect all = R(0, 0, 4, 1);
    PaintRect(&all);
    // Puts black back so that the green used for painting has no part in the copy.
    ForeColor(blackColor);
    CopyBits(src.bits(), dst.bits(), &all, &all, transparent, nullptr);
    // White is the port's background colour here, so white source pixels leave the green showing.
    EXPECT_EQ(dst.at(0, 0), (RGB8{0, 200, 0}));
    EXPECT_EQ(dst.at(1, 0), (RGB8{10, 20, 30}));
    EXPECT_EQ(dst.at(2, 0), (RGB8{0, 200, 0}));
    EXPECT_EQ(dst.at(3, 0), (RGB8{40, 50, 60}));
}

TEST(CopyBits, CopyMaskAndCopyDeepMask)
{
    World src(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) src.set(x, y, RGB8{200, 40, 0});
    OneBit mask;
    Rect all = R(0, 0, 8, 4);
    {
        World dst(8, 4);
        CopyMask(src.bits(), &mask.bm, dst.bits(), &all, &all, &all);
        EXPECT_TRUE(MatchesEverywhere(dst, [](int x, int y) { return OneBit::Black(x, y) ? RGB8{200, 40, 0} : kWhite; }));
    }
    {
        // A grey mask: black paints fully, white leaves the destination, grey blends.
        World greyMask(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // Integer steps from 0 at x = 0 to 255 at x = 7; x = 3 gives 765 / 7 = 109.
                uint8_t v = uint8_t(x * 255 / 7);
                greyMask.set(x, y, RGB8{v, v, v});
            }
        World dst(8, 4);
        CopyDeepMask(src.bits(), greyMask.bits(), dst.bits(), &all, &all, &all, srcCopy, nullptr);
        for (int x = 0; x < 8; ++x) {
            // The weight of the source is the darkness of the mask. At x = 3 it is 1 - 109 / 255 =
            // 0.573, so red should be near 255 - 55 * 0.573 = 223.5; the tolerance of 1 absorbs
            // the rounding.
            double w = 1.0 - (x * 255 / 7) / 255.0;
            RGB8 got = dst.at(x, 2);
            EXPECT_NEAR(got.r, 255 + (200 - 255) * w, 1.0) << x;
            EXPECT_NEAR(got.g, 255 + (40 - 255) * w, 1.0) << x;
            EXPECT_NEAR(got.b, 255 * (1 - w), 1.0) << x;
        }
    }
}

TEST(CopyBits, DepthsConvertThroughColour)
{
    World colour(16, 1);
    for (int x = 0; x < 16; ++x) colour.set(x, 0, RGB8{uint8_t(x * 17), uint8_t(x * 17), uint8_t(x * 17)});
    CTabHandle greys = GetCTable(40);  // 256 greys, white first
    ASSERT_NE(greys, nullptr);
    World indexed(16, 1, 8, greys);
    Rect all = R(0, 0, 16, 1);
    CopyBits(colour.bits(), indexed.bits(), &all, &all, srcCopy, nullptr);
    // The table runs from white to black, so the index is the inverted grey: x = 3 is grey 51 at
    // index 204.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(indexed.index(x, 0), 255u - unsigned(x * 17)) << x;
    World back(16, 1);
    CopyBits(indexed.bits(), back.bits(), &all, &all, srcCopy, nullptr);
    // The round trip is exact because the table holds each of these greys.
    EXPECT_TRUE(MatchesEverywhere(back, [&](int x, int y) { return colour.at(x, y); }));
    DisposeCTable(greys);

    // 32 to 16 bits keeps the top five bits of each channel.
    World sixteen(16, 1, 16);
    CopyBits(colour.bits(), sixteen.bits(), &all, &all, srcCopy, nullptr);
    const uint8_t* p = sixteen.row(0);
    for (int x = 0; x < 16; ++x) {
        // Pixels are stored high byte first. For x = 5 the grey is 85, c is 10, and v is 10240 +
        // 320 + 10 = 0x294A.
        unsigned v = unsigned(p[x * 2] << 8 | p[x * 2 + 1]), c = unsigned(x * 17) >> 3;
        EXPECT_EQ(v, (c << 10) | (c << 5) | c) << x;
    }
}

TEST(CopyBits, ScrollRectMovesAndErases)
{
    World w(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) w.set(x, y, Swatch(x % 4, y % 3));
    RgnHandle update = NewRgn();
    Rect all = R(0, 0, 10, 10);
    // Moves the contents 3 right and 2 down, so (5, 4) now shows what was at (2, 2), and the
    // uncovered strips at the left and top are erased and reported in update.
    ScrollRect(&all, 3, 2, update);
    EXPECT_TRUE(MatchesEverywhere(w, [](int x, int y) {
        return (x >= 3 && y >= 2) ? Swatch((x - 3) % 4, (y - 2) % 3) : kWhite;
    }));
    EXPECT_TRUE(PtInRgn(Point{0, 0}, update));
    EXPECT_TRUE(PtInRgn(Point{9, 1}, update));
    EXPECT_FALSE(PtInRgn(Point{5, 5}, update));
    DisposeRgn(update);
}
