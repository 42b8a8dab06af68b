// Golden images of the primitives, built pixel by pixel from geometry in the test.
#include "QDTestSupport.h"

#include <cmath>

using namespace qdt;

namespace {

// The tests draw with one or more primitives into a fresh World and compare the pixels with a rule
// of plain geometry, mostly through InRect. Rectangles are half open: left and top belong to them,
// right and bottom do not. Colours, pen, clip and origin belong to the port and stay set from one
// call to the next, so a test puts back what would disturb its next step. A World starts out
// white, which is what pixels no primitive reaches are expected to be.
bool InRect(int x, int y, const Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// One byte per row with the high bit at the left, the order in which the alignment test picks its
// bits.
const Pattern kGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

}  // namespace

TEST(Drawing, PaintEraseAndFrameRects)
{
    World w(40, 30);
    RGBColor red = Rgb(255, 0, 0);
    Rect paint = R(2, 3, 12, 9), frame = R(15, 2, 35, 20), erased = R(4, 5, 8, 7);
    RGBForeColor(&red);
    PaintRect(&paint);
    RGBColor black = Rgb(0, 0, 0);
    RGBForeColor(&black);
    // The pen is 2 wide and 3 high, so the frame is 2 thick at the sides and 3 at top and bottom;
    // its inside shrinks from (15, 2, 35, 20) to (17, 5, 33, 17).
    PenSize(2, 3);
    FrameRect(&frame);
    PenNormal();
    EraseRect(&erased);
    EXPECT_TRUE(MatchesEverywhere(w, [&](int x, int y) {
        // The erased patch lies inside the painted one, so it has to be asked about first.
        if (InRect(x, y, erased)) return kWhite;
        if (InRect(x, y, paint)) return RGB8{255, 0, 0};
        bool border = InRect(x, y, frame) && !InRect(x, y, R(17, 5, 33, 17));
        return border ? kBlack : kWhite;
    }));
}

TEST(Drawing, PatternsAlignToThePixelMapNotTheShape)
{
    // The same pattern painted from two origins lines up (a pattern is anchored to the map).
    World w(16, 16, 32, nullptr, R(-3, -5, 13, 11));
    PenPat(&kGray);
    Rect a = R(-3, -5, 5, 11), b = R(5, -5, 13, 11);
    PaintRect(&a);
    PaintRect(&b);
    EXPECT_TRUE(MatchesEverywhere(w, [&](int x, int y) {
        // The map starts at (-3, -5), so local (5, -5) is column 8, row 0, and the & 7 below wraps
        // it to the first bit of the pattern again.
        int col = x + 3, row = y + 5;  // from the map's top-left pixel
        bool bit = kGray.pat[row & 7] & (0x80 >> (col & 7));
        return bit ? kBlack : kWhite;
    }));
}

TEST(Drawing, LinesCoverThePenBelowAndRightOfThePath)
{
    World w(30, 30);
    MoveTo(2, 3);
    LineTo(20, 3);          // horizontal, 1x1 pen
    PenSize(2, 2);
    MoveTo(5, 10);
    LineTo(5, 20);          // vertical, 2x2 pen
    PenNormal();
    MoveTo(10, 10);
    Line(10, 10);           // diagonal: one pixel per step
    EXPECT_TRUE(MatchesEverywhere(w, [&](int x, int y) {
        bool on = (y == 3 && x >= 2 && x <= 20) || (x >= 5 && x <= 6 && y >= 10 && y <= 21) ||
                  (x >= 10 && x <= 20 && x - 10 == y - 10);
        return on ? kBlack : kWhite;
    }));
    Point pen;
    GetPen(&pen);
    // The relative line ended at (10 + 10, 10 + 10), and the pen stays on that end point.
    EXPECT_EQ(pen.h, 20);
    EXPECT_EQ(pen.v, 20);
}

TEST(Drawing, OvalsAndRoundRectsFollowTheirCurves)
{
    World w(50, 40);
    Rect oval = R(2, 2, 30, 22);
    PaintOval(&oval);
    // Centre and radii of the rectangle (2, 2, 30, 22): half of 28 across and half of 20 down.
    double cx = 16, cy = 12, rx = 14, ry = 10;
    int unsure = 0, wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            // Pixels are judged at their centres, hence the 0.5; v is below 1 inside the ellipse
            // and above 1 outside.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, v = dx * dx + dy * dy;
            // Pixels close to the curve may fall either way and are only counted. The band from
            // 0.92 to 1.08 covers about 0.16 * pi * 14 * 10 = 70 pixels, which the limit of 90
            // further down allows for.
            if (std::fabs(v - 1) < 0.08) { ++unsure; continue; }
            bool want = v < 1;
            wrong += (w.at(x, y) == kBlack) != want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(unsure, 90);
    // Symmetric in both axes.
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 30; ++x) {
            EXPECT_EQ(w.at(x, y), w.at(31 - x, y));
            EXPECT_EQ(w.at(x, y), w.at(x, 23 - y));
        }
    // A round rect with a zero oval is the rectangle; with corners it loses the corners only.
    Rect rr = R(32, 5, 48, 35);
    PaintRoundRect(&rr, 8, 8);
    // Two opposite corner pixels must be cut away, while the middles of the top and left edges
    // stay.
    EXPECT_EQ(w.at(32, 5), kWhite);
    EXPECT_EQ(w.at(47, 34), kWhite);
    EXPECT_EQ(w.at(40, 5), kBlack);
    EXPECT_EQ(w.at(32, 20), kBlack);
}

TEST(Drawing, ArcsAreWedgesClockwiseFromTwelve)
{
    World w(40, 40);
    Rect r = R(0, 0, 40, 40);
    PaintArc(&r, 0, 90);  // the top-right quarter
    EXPECT_EQ(w.at(30, 10), kBlack);
    EXPECT_EQ(w.at(10, 10), kWhite);
    EXPECT_EQ(w.at(30, 30), kWhite);
    EXPECT_EQ(w.at(10, 30), kWhite);
    // Going back 90 degrees from 270 ends at 180, the quarter between nine and six o'clock. It was
    // still white, so inverting turns it black.
    InvertArc(&r, 270, -90);  // bottom-left quarter, given anticlockwise from 270
    EXPECT_EQ(w.at(10, 30), kBlack);
    EXPECT_EQ(w.at(30, 30), kWhite);
}

TEST(Drawing, PolygonsFillEvenOdd)
{
    World w(30, 30);
    PolyHandle poly = OpenPoly();
    MoveTo(0, 0);
    LineTo(20, 0);
    LineTo(20, 20);
    LineTo(0, 20);
    LineTo(0, 0);
    ClosePoly();
    ASSERT_NE(poly, nullptr);
    // Ten bytes of size and bounding box, then four for each of five points: the MoveTo and four
    // LineTo calls, the closing one included.
    EXPECT_EQ((**poly).polySize, 10 + 5 * 4);
    EXPECT_EQ(w.at(0, 0), kWhite);  // recording drew nothing
    OffsetPoly(poly, 5, 5);
    PaintPoly(poly);
    EXPECT_TRUE(MatchesEverywhere(w, [](int x, int y) { return InRect(x, y, R(5, 5, 25, 25)) ? kBlack : kWhite; }));
    KillPoly(poly);
}

TEST(Drawing, TransferModesOnPatternsAndColours)
{
    World w(20, 10);
    RGBColor grey = Rgb(100, 100, 100);
    // EraseRect fills with the background colour, which is how the world gets its even grey of 100
    // before white is put back.
    RGBBackColor(&grey);
    Rect all = R(0, 0, 20, 10);
    EraseRect(&all);
    RGBColor white = Rgb(255, 255, 255);
    RGBBackColor(&white);

    // patXor twice leaves the picture as it was.
    PenMode(patXor);
    PenPat(&kGray);
    Rect left = R(0, 0, 10, 10);
    PaintRect(&left);
    // 255 - 100 = 155 where the pattern bit is set; the clear bit at (1, 0) leaves its pixel
    // alone.
    EXPECT_EQ(w.at(0, 0), (RGB8{155, 155, 155}));  // inverted where the pattern is set
    EXPECT_EQ(w.at(1, 0), (RGB8{100, 100, 100}));
    PaintRect(&left);
    EXPECT_EQ(w.at(0, 0), (RGB8{100, 100, 100}));

    // Blend: weight from the op colour, w/65535 of the fore colour over what is there.
    PenNormal();
    PenMode(blend);
    RGBColor weight{0x4444, 0x4444, 0x4444}, black = Rgb(0, 0, 0);
    OpColor(&weight);
    RGBForeColor(&black);
    Rect right = R(10, 0, 20, 5);
    PaintRect(&right);
    // 0x4444 is 17476, a weight of 0.267. Black adds nothing, so 100 * 0.733 leaves 73.
    uint8_t blended = uint8_t(std::lround(100.0 * (1 - 0x4444 / 65535.0)));
    RGB8 got = w.at(12, 2);
    EXPECT_NEAR(got.r, blended, 1);
    EXPECT_EQ(w.at(12, 7), (RGB8{100, 100, 100}));

    // Add-max keeps the larger channel.
    PenMode(addMax);
    RGBColor warm = Rgb(200, 50, 120);
    RGBForeColor(&warm);
    Rect bottom = R(10, 5, 20, 10);
    PaintRect(&bottom);
    // Channel by channel the larger of (200, 50, 120) and 100 wins, so only green keeps its old
    // value.
    EXPECT_EQ(w.at(15, 7), (RGB8{200, 100, 120}));
}

TEST(Drawing, ClippingToRectsAndRegions)
{
    World w(30, 30);
    Rect clip = R(5, 5, 15, 25);
    ClipRect(&clip);
    RgnHandle hole = NewRgn();
    SetRectRgn(hole, 8, 8, 12, 12);
    RgnHandle current = NewRgn();
    // The clip is changed through a region the test owns: GetClip fills it, DiffRgn takes out the
    // hole with the same region as source and result, and SetClip hands it back to the port.
    GetClip(current);
    DiffRgn(current, hole, current);
    SetClip(current);
    Rect all = R(0, 0, 30, 30);
    PaintRect(&all);
    EXPECT_TRUE(MatchesEverywhere(w, [&](int x, int y) {
        return InRect(x, y, clip) && !InRect(x, y, R(8, 8, 12, 12)) ? kBlack : kWhite;
    }));
    DisposeRgn(hole);
    DisposeRgn(current);
}

TEST(Drawing, SetOriginMovesLocalCoordinates)
{
    World w(20, 20);
    SetOrigin(100, 50);
    Rect r = R(102, 53, 106, 55);  // map pixels (2,3)-(6,5)
    PaintRect(&r);
    Rect bounds;
    GetPortBounds(w.get(), &bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.top, 50);
    // Point takes v first, so this is h = 102, v = 53; taking off the origin (100, 50) gives (2,
    // 3).
    Point p{53, 102};
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 2);
    EXPECT_EQ(p.v, 3);
    GlobalToLocal(&p);
    EXPECT_EQ(p.h, 102);
    // The origin goes back to zero because the rule below counts from the map's corner; the pixels
    // already painted do not move.
    SetOrigin(0, 0);
    EXPECT_TRUE(MatchesEverywhere(w, [](int x, int y) { return InRect(x, y, R(2, 3, 6, 5)) ? kBlack : kWhite; }));
}

TEST(Drawing, PixelsOfEveryDepthReadBackAsColours)
{
    struct Case {
        int depth;
        RGBColor drawn;
        RGBColor readBack;
    };
    // At 16 bits a channel keeps five bits, repeated to fill sixteen on reading: 0x80 becomes
    // 10000, which widens to 1000010000100001 = 0x8421. The other colours come back as drawn or,
    // at one bit, as the nearer of black and white.
    const Case cases[] = {
        {1, Rgb(0, 0, 0), Rgb(0, 0, 0)},
        {1, Rgb(230, 230, 230), Rgb(255, 255, 255)},        // nearest of black and white
        {8, Rgb(255, 0, 0), Rgb(255, 0, 0)},                // in the colour cube
        {8, Rgb(0x77, 0x77, 0x77), Rgb(0x77, 0x77, 0x77)},  // in the grey ramp
        {16, Rgb(255, 0, 0), Rgb(255, 0, 0)},
        {16, Rgb(0x80, 0x40, 0x20), RGBColor{0x8421, 0x4210, 0x2108}},  // five bits widened
        {32, Rgb(1, 2, 3), Rgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        World w(8, 8, c.depth);
        RGBForeColor(&c.drawn);
        Rect r = R(2, 2, 5, 5);
        PaintRect(&r);
        RGBColor got, outside;
        GetCPixel(3, 3, &got);
        GetCPixel(6, 6, &outside);
        EXPECT_EQ(got.red, c.readBack.red) << c.depth;
        EXPECT_EQ(got.green, c.readBack.green) << c.depth;
        EXPECT_EQ(got.blue, c.readBack.blue) << c.depth;
        // (6, 6) lies outside the painted square, so it must still read as full white at each
        // depth.
        EXPECT_EQ(outside.red, 0xFFFF) << c.depth;
        RGBColor set = Rgb(0, 0, 0);
        SetCPixel(7, 0, &set);
        // GetPixel answers true for the pixel just set to black and false for an untouched white
        // one.
        EXPECT_TRUE(GetPixel(7, 0));
        EXPECT_FALSE(GetPixel(0, 7));
    }
}

TEST(Drawing, InvertFlipsEveryBit)
{
    World w(10, 10, 8);
    Rect r = R(0, 0, 5, 10);
    InvertRect(&r);
    EXPECT_EQ(w.index(0, 0), 255u);  // white (0) becomes black (255) in the standard table
    EXPECT_EQ(w.index(7, 0), 0u);
    // A second inversion of the same area brings the first index back.
    InvertRect(&r);
    EXPECT_EQ(w.index(0, 0), 0u);
}
