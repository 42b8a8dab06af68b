// Regions against an independent model: a grid of booleans built from the shapes' geometry.
#include "QDTestSupport.h"

#include "platform/core/MacMemory.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

using namespace qdt;

namespace {

// Region results are checked by painting them into a white world and comparing pixels with a
// boolean grid worked out separately from the same shapes. The grid spans -20 to 59 on both axes,
// so negative coordinates are covered too. Models are built from rectangles and ovals, merged with
// the same logic as the region call, and handed to Matches with the region. Other tests ask about
// single points, feed in bitmaps, or write region data by hand to see how malformed data is
// treated.
constexpr int kLo = -20, kHi = 60, kN = kHi - kLo;

struct Grid {
    std::vector<bool> cells = std::vector<bool>(kN * kN, false);
    // Cells outside the grid read as false, so callers may look past its edge; set has no such
    // check and needs coordinates in range. Cell (0, 0) sits at 20 * 80 + 20 = 1620.
    bool get(int x, int y) const { return x >= kLo && x < kHi && y >= kLo && y < kHi && cells[(y - kLo) * kN + (x - kLo)]; }
    void set(int x, int y, bool v) { cells[(y - kLo) * kN + (x - kLo)] = v; }
};

// Pixels whose centre lies on the oval's edge may go either way.
struct Model {
    Grid in;
    Grid unsure;
};

// Right and bottom edges are excluded, and unsure stays false throughout, so rectangle pixels are
// compared without exception.
Model RectModel(const Rect& r)
{
    Model m;
    for (int y = kLo; y < kHi; ++y)
        for (int x = kLo; x < kHi; ++x) m.in.set(x, y, x >= r.left && x < r.right && y >= r.top && y < r.bottom);
    return m;
}

// Tests pixel centres against the ellipse equation. For a rectangle from 0 to 10 on both axes,
// pixel (0, 5) gives dx = -0.9 and dy = 0.1, so v = 0.82: inside, and clear of the 0.08 band. The
// rectangle must not be empty, since the radii are divisors.
Model OvalModel(const Rect& r)
{
    Model m;
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    for (int y = kLo; y < kHi; ++y)
        for (int x = kLo; x < kHi; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            double v = dx * dx + dy * dy;
            m.in.set(x, y, v < 1.0);
            m.unsure.set(x, y, std::fabs(v - 1.0) < 0.08);
        }
    return m;
}

Model Combine(const Model& a, const Model& b, const std::function<bool(bool, bool)>& op)
{
    Model m;
    for (int y = kLo; y < kHi; ++y)
        for (int x = kLo; x < kHi; ++x) {
            m.in.set(x, y, op(a.in.get(x, y), b.in.get(x, y)));
            // Doubt in either input carries over even where the operation would settle the answer,
            // so a check may be skipped but no false difference is reported.
            m.unsure.set(x, y, a.unsure.get(x, y) || b.unsure.get(x, y));
        }
    return m;
}

// The region painted black into a white world covering the model's grid.
::testing::AssertionResult Matches(RgnHandle rgn, const Model& m)
{
    // The world has the grid's own bounds, so region and grid coordinates agree without shifting.
    // Being current, it also receives the PaintRgn below.
    World w(kN, kN, 32, nullptr, R(kLo, kLo, kHi, kHi));
    PaintRgn(rgn);
    int bad = 0;
    std::string where;
    for (int y = kLo; y < kHi; ++y)
        for (int x = kLo; x < kHi; ++x) {
            if (m.unsure.get(x, y)) continue;
            bool got = w.at(x, y) == kBlack;
            if (got != m.in.get(x, y)) {
                if (bad++ < 4) where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        }
    if (!bad) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ:" << where;
}

// Owns a region handle for one scope and converts to RgnHandle, so it can be passed straight to
// the library.
struct Rgn {
    RgnHandle h = NewRgn();
    ~Rgn() { DisposeRgn(h); }
    operator RgnHandle() const { return h; }
};

// Records the oval's frame as a region instead of drawing it. The 1x1 world only supplies a
// current port for OpenRgn; the caller keeps ownership of the handle, which is returned unchanged.
RgnHandle OvalRgn(RgnHandle into, const Rect& r)
{
    World w(1, 1);
    OpenRgn();
    FrameOval(&r);
    CloseRgn(into);
    return into;
}

}  // namespace

TEST(Regions, AlgebraMatchesThePixelModel)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-15, 55);
    auto randomRect = [&] {
        int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
        // Sorting the corners and adding 1 makes the rectangle at least one pixel wide and high,
        // as OvalModel needs. The largest edge is 56, within the grid's 60.
        return R(std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d) + 1);
    };
    // Pairs a region call with the boolean rule that must hold pixel by pixel.
    struct OpCase {
        const char* name;
        void (*call)(RgnHandle, RgnHandle, RgnHandle);
        std::function<bool(bool, bool)> model;
    };
    const OpCase ops[] = {
        {"union", UnionRgn, [](bool a, bool b) { return a || b; }},
        {"sect", SectRgn, [](bool a, bool b) { return a && b; }},
        {"diff", DiffRgn, [](bool a, bool b) { return a && !b; }},
        {"xor", XorRgn, [](bool a, bool b) { return a != b; }},
    };
    for (int round = 0; round < 40; ++round) {
        Rgn a, b, c, out;
        Rect ra = randomRect(), rb = randomRect(), rc = randomRect();
        RectRgn(a, &ra);
        OvalRgn(b, rb);
        RectRgn(c, &rc);
        Model ma = RectModel(ra), mb = OvalModel(rb), mc = RectModel(rc);
        for (const OpCase& op : ops) {
            // Two steps, so the second works on a region that is no rectangle.
            op.call(a, b, out);
            // The destination is also a source, so the call has to cope with overwriting its own
            // input. a, b and c are only read, because the next operation uses them again.
            op.call(out, c, out);
            Model want = Combine(Combine(ma, mb, op.model), mc, op.model);
            EXPECT_TRUE(Matches(out, want)) << op.name << " round " << round;
        }
    }
}

TEST(Regions, EqualAreasAreEqualHowEverTheyAreBuilt)
{
    Rgn whole, left, right, both;
    SetRectRgn(whole, 0, 0, 40, 20);
    SetRectRgn(left, 0, 0, 25, 20);
    SetRectRgn(right, 10, 0, 40, 20);
    // The inputs overlap from 10 to 25, and the union must hide that seam: the result has to be
    // the same plain 0 to 40 rectangle as whole.
    UnionRgn(left, right, both);
    EXPECT_TRUE(EqualRgn(whole, both));
    EXPECT_TRUE(IsRegionRectangular(both));
    DiffRgn(both, whole, both);
    EXPECT_TRUE(EmptyRgn(both));
    Rect bounds;
    GetRegionBounds(both, &bounds);
    EXPECT_TRUE(EmptyRect(&bounds));
}

TEST(Regions, OffsetInsetAndBounds)
{
    // An L: 30x10 bar over a 10x30 stem.
    Rgn l, bar, stem;
    SetRectRgn(bar, 0, 0, 30, 10);
    SetRectRgn(stem, 0, 0, 10, 30);
    UnionRgn(bar, stem, l);
    OffsetRgn(l, 5, 7);
    Rect b;
    GetRegionBounds(l, &b);
    Rect expected = R(5, 7, 35, 37);
    EXPECT_TRUE(EqualRect(&b, &expected));

    Rgn shrunk, grown;
    CopyRgn(l, shrunk);
    // InsetRgn changes its region in place, hence the copies. Positive amounts shrink and negative
    // ones grow, by 2 across and 3 down.
    InsetRgn(shrunk, 2, 3);
    CopyRgn(l, grown);
    InsetRgn(grown, -2, -3);
    Model base = Combine(RectModel(R(5, 7, 35, 17)), RectModel(R(5, 7, 15, 37)), [](bool a, bool c) { return a || c; });
    // Erosion and dilation by a 5x7 box, brute force.
    Model eroded, dilated;
    for (int y = kLo; y < kHi; ++y)
        for (int x = kLo; x < kHi; ++x) {
            // The box reaches 2 pixels sideways and 3 up and down. Pixel (7, 10) survives erosion
            // because its box starts exactly at the L's corner (5, 7); pixel (6, 10) doesn't,
            // since its box reaches x = 4.
            bool all = true, any = false;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    bool v = base.in.get(x + dx, y + dy);
                    all = all && v;
                    any = any || v;
                }
            eroded.in.set(x, y, all);
            dilated.in.set(x, y, any);
        }
    EXPECT_TRUE(Matches(shrunk, eroded));
    EXPECT_TRUE(Matches(grown, dilated));
}

TEST(Regions, PointAndRectangleTests)
{
    Rgn ring, hole;
    SetRectRgn(ring, 0, 0, 30, 30);
    SetRectRgn(hole, 10, 10, 20, 20);
    DiffRgn(ring, hole, ring);
    // Point takes the vertical coordinate first, so Point{30, 0} further down is row 30, column 0.
    EXPECT_TRUE(PtInRgn(Point{5, 5}, ring));
    EXPECT_FALSE(PtInRgn(Point{15, 15}, ring));
    EXPECT_FALSE(PtInRgn(Point{30, 0}, ring));  // right and bottom edges are outside
    Rect inHole = R(11, 11, 19, 19), across = R(15, 15, 25, 25), outside = R(40, 40, 50, 50);
    EXPECT_FALSE(RectInRgn(&inHole, ring));
    // Sharing some area is enough: this rectangle lies partly in the hole and partly in the ring.
    EXPECT_TRUE(RectInRgn(&across, ring));
    EXPECT_FALSE(RectInRgn(&outside, ring));
}

TEST(Regions, OpenRgnCollectsFramesAndClosedLines)
{
    // The shapes below reach well past this 10x10 world, so collecting them must not be limited to
    // the port's size.
    World w(10, 10);
    Rgn shape;
    OpenRgn();
    Rect box = R(0, 0, 40, 40), inner = R(10, 10, 30, 30);
    FrameRect(&box);
    FrameRect(&inner);  // framed shapes toggle: a square ring
    MoveTo(45, 0);      // and a triangle from lines
    LineTo(55, 0);
    LineTo(45, 20);
    // Returns to the starting point, which closes the outline. At row 18 the slanted side is at
    // about x = 46, so column 54 lies outside the triangle.
    LineTo(45, 0);
    CloseRgn(shape);
    EXPECT_TRUE(PtInRgn(Point{5, 5}, shape));
    EXPECT_FALSE(PtInRgn(Point{20, 20}, shape));
    EXPECT_TRUE(PtInRgn(Point{2, 46}, shape));
    EXPECT_FALSE(PtInRgn(Point{18, 54}, shape));
    // The pen stayed hidden while the region was open and shows again after.
    EXPECT_EQ(GetPortPenVisibility(w.get()), 0);
    // The frame of box starts at this pixel, so it would be black had anything been drawn.
    EXPECT_EQ(w.at(0, 0), kWhite);
}

TEST(Regions, BitMapToRegionTakesTheBlackPixels)
{
    // A 1-bit map 16x6 with a diagonal and a full row.
    std::vector<uint8_t> bits(2 * 6, 0);
    for (int y = 0; y < 6; ++y) bits[y * 2 + y / 8] |= uint8_t(0x80 >> (y % 8));
    // Set after the diagonal, so row 5 is entirely black.
    bits[5 * 2] = bits[5 * 2 + 1] = 0xFF;
    // The bounds start at (100, 50), so bit 0 of row 0 must come out as the region point x = 100,
    // y = 50 and not as the origin.
    BitMap bm{reinterpret_cast<Ptr>(bits.data()), 2, R(100, 50, 116, 56)};
    Rgn rgn;
    ASSERT_EQ(BitMapToRegion(rgn, &bm), noErr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            bool black = bits[y * 2 + x / 8] & (0x80 >> (x % 8));
            EXPECT_EQ(bool(PtInRgn(Point{SInt16(50 + y), SInt16(100 + x)}, rgn)), black) << x << "," << y;
        }
}

TEST(Regions, LargeRegionsOutgrowTheSizeField)
{
    // Random pixels change at about every other pixel of every line: far more than 64 KB.
    const int width = 1024, height = 200, rowBytes = width / 8;
    std::vector<uint8_t> bits(size_t(rowBytes) * height);
    std::mt19937 rng(11);
    for (auto& b : bits) b = uint8_t(rng());
    // Pins two neighbouring pixels to known values at a large x, whatever the generator produced
    // there.
    bits[10 * rowBytes + 125] = 0x80;  // pixels 1000 (set) and 1001 (clear) of line 10
    BitMap bm{reinterpret_cast<Ptr>(bits.data()), SInt16(rowBytes), R(0, 0, width, height)};
    Rgn comb;
    ASSERT_EQ(BitMapToRegion(comb, &bm), noErr);
    EXPECT_GT(GetHandleSize(reinterpret_cast<Handle>(comb.h)), 65535);
    // The size field has 16 bits and stays at its maximum, so the real length has to come from the
    // handle.
    EXPECT_EQ((**comb.h).rgnSize, 0xFFFF);
    EXPECT_TRUE(PtInRgn(Point{10, 1000}, comb));
    EXPECT_FALSE(PtInRgn(Point{10, 1001}, comb));
    // A step of 37 shares no factor with 8, so the samples fall on all eight bit positions within
    // a byte.
    for (int x = 0; x < width; x += 37) {
        bool black = bits[size_t(77 * rowBytes + x / 8)] & (0x80 >> (x % 8));
        EXPECT_EQ(bool(PtInRgn(Point{77, SInt16(x)}, comb)), black);
    }
    Rgn copy;
    CopyRgn(comb, copy);
    EXPECT_TRUE(EqualRgn(comb, copy));
}

TEST(Regions, DamagedRegionsAnswerAnErrorAndDrawNothing)
{
    World w(40, 40);
    struct Damage {
        const char* name;
        std::function<void(RgnHandle)> apply;
    };
    // Writes a region by hand: a 10-byte header, then lines of a row number, x positions and
    // 0x7FFF, with one more 0x7FFF at the end. A size of 0 stands for the true length. The handle
    // is resized before it is dereferenced, because resizing may move the block.
    auto points = [](RgnHandle h, std::vector<int16_t> data, UInt16 size = 0) {
        SetHandleSize(reinterpret_cast<Handle>(h), Size(10 + data.size() * 2));
        (**h).rgnSize = size ? size : UInt16(10 + data.size() * 2);
        (**h).rgnBBox = R(0, 0, 30, 30);
        if (!data.empty()) std::memcpy(reinterpret_cast<char*>(*h) + 10, data.data(), data.size() * 2);
    };
    // The well-formed base is {0, 0, 10, 0x7FFF, 10, 0, 10, 0x7FFF, 0x7FFF}: a span from 0 to 10
    // switched on at row 0 and off at row 10. The entries break its structure, or keep these 28
    // bytes and declare 400 or 4, or cut the handle to 6, less than a header.
    const Damage damages[] = {
        {"unterminated line", [&](RgnHandle h) { points(h, {0, 0, 10, 0x7FFF, 10, 0, 10}); }},
        {"no final end", [&](RgnHandle h) { points(h, {0, 0, 10, 0x7FFF, 10, 0, 10, 0x7FFF}); }},
        {"odd inversion count", [&](RgnHandle h) { points(h, {0, 0, 10, 20, 0x7FFF, 10, 0, 10, 20, 0x7FFF, 0x7FFF}); }},
        {"unsorted points", [&](RgnHandle h) { points(h, {0, 10, 0, 0x7FFF, 10, 10, 0, 0x7FFF, 0x7FFF}); }},
        {"lines out of order", [&](RgnHandle h) { points(h, {10, 0, 10, 0x7FFF, 5, 0, 10, 0x7FFF, 0x7FFF}); }},
        {"left open", [&](RgnHandle h) { points(h, {0, 0, 10, 0x7FFF, 0x7FFF}); }},
        {"size beyond the handle", [&](RgnHandle h) { points(h, {0, 0, 10, 0x7FFF, 10, 0, 10, 0x7FFF, 0x7FFF}, 400); }},
        {"size below the header", [&](RgnHandle h) { points(h, {0, 0, 10, 0x7FFF, 10, 0, 10, 0x7FFF, 0x7FFF}, 4); }},
        {"short handle", [&](RgnHandle h) { SetHandleSize(reinterpret_cast<Handle>(h), 6); }},
    };
    for (const Damage& d : damages) {
        RgnHandle bad = NewRgn();
        d.apply(bad);
        PaintRgn(bad);
        EXPECT_EQ(QDError(), badRgnDataErr) << d.name;
        Rgn good;
        SetRectRgn(good, 0, 0, 5, 5);
        // One damaged source is enough for the error, even though the other is a valid rectangle.
        UnionRgn(good, bad, good);
        EXPECT_EQ(QDError(), badRgnDataErr) << d.name;
        // Where points wrote the header, (1, 1) lies inside the bounding box, so the answer can't
        // come from the box alone.
        EXPECT_FALSE(PtInRgn(Point{1, 1}, bad)) << d.name;
        // A damaged region is not taken as a clip: the clip stays as it was.
        SetClip(bad);
        EXPECT_EQ(QDError(), badRgnDataErr) << d.name;
        DisposeRgn(bad);
    }
    // Checked after the whole list, so a single pixel painted by any damaged region would show.
    EXPECT_TRUE(MatchesEverywhere(w, [](int, int) { return kWhite; }));

    // Random bytes never crash.
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
        RgnHandle junk = NewRgn();
        std::vector<int16_t> data(size_t(rng() % 40));
        // Values run from -8 to 55, small enough that sorted or matching runs turn up by chance.
        for (auto& v : data) v = int16_t(rng() % 64 - 8);
        // About half of the non-empty arrays end in the terminator, so that some get further than
        // a check for a missing end.
        if (!data.empty() && rng() % 2) data.back() = 0x7FFF;
        points(junk, data);
        Rgn out;
        // The outcome isn't compared with anything; the calls only have to return. The same region
        // as both sources also covers that aliasing.
        UnionRgn(junk, junk, out);
        InsetRgn(junk, 1, 1);
        DisposeRgn(junk);
    }
}
