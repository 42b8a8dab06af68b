// TRect, TPoint and SPoly: conversions, measures and the rectangle algorithms, with rectangles
// written (left, top, right, bottom) as the constructor takes them.
#include "framework/ui/toolkit/TRect.h"

#include <gtest/gtest.h>

namespace {

using DRect = TRect<double>;
using URect = TRect<uint32_t>;
using LRect = TRect<int32_t>;
using SRect = TRect<int16_t>;

// T is deduced from the rectangle and from each edge, so the literals must match the element type
// exactly: 0u for a URect, 0.0 for a DRect, a cast for a short.
template <class T> void ExpectEdges(const TRect<T>& r, T left, T top, T right, T bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

// The Toolbox Rect stores top before left, but this takes its edges left first, so expected values
// read the same for both kinds of rectangle.
void ExpectRect(const Rect& r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST(GeometryTest, StorageOrderIsThatOfRectArgumentsAreLeftTopRightBottom)
{
    static_assert(sizeof(DRect) == 32 && sizeof(URect) == 16 && sizeof(SRect) == 8);
    // In memory the order is top, left, bottom, right, unlike the constructor's. Reordering the
    // fields would stop the build here.
    static_assert(offsetof(URect, top) == 0 && offsetof(URect, left) == 4 &&
                  offsetof(URect, bottom) == 8 && offsetof(URect, right) == 12);
    static_assert(offsetof(TPoint<double>, h) == 0 && offsetof(TPoint<double>, v) == 8);
    // The bounds take four doubles, 32 bytes, and the four corners of 16 bytes follow with no gap,
    // 96 in all.
    static_assert(sizeof(SPoly) == 32 + 4 * 16 && offsetof(SPoly, corners) == 32);
    const DRect r(1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    DRect s;
    s.SetRect(TPoint<double>(5, 6), TPoint<double>(7, 8));
    ExpectEdges(s, 5.0, 6.0, 7.0, 8.0);
    ExpectEdges(DRect(), 0.0, 0.0, 0.0, 0.0);
    // Empty sets all edges to zero; it is IsEmpty that asks the question.
    s.Empty();
    EXPECT_TRUE(s == DRect());
}

TEST(GeometryTest, MeasuresAndEmptiness)
{
    struct Case {
        DRect r;
        double width, height;
        bool empty;
    };
    // A side that runs backwards measures 0 and not a negative number, while the other side keeps
    // its size: from 10 to 5 is width 0, from 20 to 30 still height 10. One side of 0 makes the
    // rectangle empty.
    const Case cases[] = {
        {DRect(10, 20, 5, 30), 0, 10, true}, // left beyond right
        {DRect(0, 0, 10, 10), 10, 10, false},
        {DRect(0, 10, 10, 0), 10, 0, true},
        {DRect(0, 0, 0, 10), 0, 10, true},
        {DRect(0.5, 0.5, 0.75, 1), 0.25, 0.5, false},
        {DRect(), 0, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.r.Width(), c.width);
        EXPECT_EQ(c.r.Height(), c.height);
        EXPECT_EQ(c.r.IsEmpty(), c.empty);
    }
    EXPECT_TRUE(URect(5, 0, 5, 10).IsEmpty());
    // Plain unsigned subtraction would give 5 - 7 = 4294967294, so the order of the edges has to
    // be checked before subtracting.
    EXPECT_EQ(URect(7, 0, 5, 10).Width(), 0u);
    EXPECT_FALSE(URect(0, 0, 1, 1).IsEmpty());
    // A short width is cut to 16 bits: 60000 reads as negative and so empty.
    const Rect wide{0, -30000, 10, 30000};
    // 30000 - (-30000) is 60000, and 60000 - 65536 is -5536: the short width is not held at 0 as
    // in the cases above.
    EXPECT_EQ(SRect(wide).Width(), int16_t(-5536));
    EXPECT_TRUE(SRect(wide).IsEmpty());
    EXPECT_FALSE(SRect(Rect{0, 0, 10, 10}).IsEmpty());
}

TEST(GeometryTest, EveryEdgeCountsAsInside)
{
    // QuickDraw's own PtInRect leaves out the right and bottom edges; this one counts them in, so
    // (10, 10) is inside a rectangle ending at 10.
    const DRect r(0, 0, 10, 10);
    for (const TPoint<double>& p : {r.TopLeft(), r.TopRight(), r.BottomLeft(), r.BottomRight()})
        EXPECT_TRUE(r.PtInRect(p));
    EXPECT_FALSE(r.PtInRect(TPoint<double>(10.5, 5)));
    EXPECT_TRUE(r.PtInRect(Point{10, 10}));
    // A Point is written v first, so this one lies at v 11, one below the bottom edge.
    EXPECT_FALSE(r.PtInRect(Point{11, 0}));
    EXPECT_EQ(r.TopRight(), TPoint<double>(10, 0));
    EXPECT_EQ(r.BottomLeft(), TPoint<double>(0, 10));
}

TEST(GeometryTest, ConversionsBetweenElementTypes)
{
    const DRect d(-1.5, 2.9, 3.5, 65536.2);
    // Fractions are cut toward zero, so -1.5 becomes -1 and 2.9 becomes 2. Going to 16 bits keeps
    // the low half, which turns 65536 into 0.
    ExpectRect(Rect(d), -1, 2, 3, 0);
    // From double to unsigned, values out of range are held at the limits: -1.5 gives 0, and below
    // 5e12 gives 4294967295.
    ExpectEdges(URect(d), 0u, 2u, 3u, 65536u);
    ExpectEdges(LRect(d), -1, 2, 3, 65536);
    ExpectEdges(URect(DRect(0, 0, 5e12, -7)), 0u, 0u, 4294967295u, 0u);

    const Rect qd{-2, -1, 20, 10}; // top, left, bottom, right
    // From a Rect the negative edges are sign-extended instead, so left -1 becomes 4294967295 and
    // top -2 becomes 4294967294.
    ExpectEdges(URect(qd), 4294967295u, 4294967294u, 10u, 20u);
    ExpectEdges(LRect(qd), -1, -2, 10, 20);
    ExpectEdges(DRect(qd), -1.0, -2.0, 10.0, 20.0);
    ExpectEdges(SRect(qd), int16_t(-1), int16_t(-2), int16_t(10), int16_t(20));
    ExpectEdges(DRect(Rect32{-100000, 7, 300000, 9}), 7.0, -100000.0, 9.0, 300000.0);
    // Between integer types -1 wraps round to the largest value; only a double is held at 0.
    ExpectEdges(URect(LRect(-1, 0, 1, 2)), 4294967295u, 0u, 1u, 2u);
    ExpectEdges(DRect(URect(1, 2, 4294967295u, 4)), 1.0, 2.0, 4294967295.0, 4.0);
    // Only the low 16 bits survive: 65537 becomes 1, and 70000 - 65536 is 4464.
    ExpectRect(Rect(URect(0, 0, 65537, 70000)), 0, 0, 1, 4464);

    URect assigned;
    assigned = qd;
    EXPECT_TRUE(assigned.EqualRect(qd));
    EXPECT_TRUE(assigned == URect(qd));
    EXPECT_FALSE(DRect(qd) != qd);

    // Converting to a Point cuts toward zero too, so -2.5 gives -2 and not -3.
    const Point p = TPoint<double>(3.9, -2.5);
    EXPECT_EQ(p.v, -2);
    EXPECT_EQ(p.h, 3);
    TPoint<int16_t> s;
    s.SetPoint(4, 5);
    EXPECT_EQ(s.h, 4);
    EXPECT_EQ(s.v, 5);
}

TEST(GeometryTest, SectRect)
{
    const DRect a(0, 0, 10, 10);
    // The result takes the larger left and top and the smaller right and bottom. For rectangles
    // that don't meet it comes out inverted, from 20 to 10, so callers must test IsEmpty and not
    // compare with zero.
    const DRect apart = a.SectRect(DRect(20, 20, 30, 30));
    ExpectEdges(apart, 20.0, 20.0, 10.0, 10.0);
    EXPECT_TRUE(apart.IsEmpty());
    ExpectEdges(a.SectRect(DRect(5, -5, 15, 5)), 5.0, 0.0, 10.0, 5.0);
    // If the receiver is empty, the result is all zeros, unlike the inverted one above.
    ExpectEdges(DRect().SectRect(a), 0.0, 0.0, 0.0, 0.0);
    ExpectEdges(DRect(4, 4, 2, 8).SectRect(a), 0.0, 0.0, 0.0, 0.0);
    // With a Rect the edges are sign-extended and compared unsigned: -1 is the largest left.
    ExpectEdges(URect(0, 0, 100, 100).SectRect(Rect{-1, 10, 50, 60}), 10u, 4294967295u, 60u, 50u);
}

TEST(GeometryTest, UnionOffsetInsetAndNormal)
{
    // An empty rectangle is not skipped in a union: its corner at (0, 0) pulls the left and top
    // down to 0.
    ExpectEdges(LRect().UnionRect(LRect(10, 10, 20, 20)), 0, 0, 20, 20);
    ExpectEdges(URect(5, 1, 6, 2).UnionRect(URect(1, 5, 2, 6)), 1u, 1u, 6u, 6u);

    URect u(1, 2, 3, 4);
    // Adding uint32_t(-2) is subtracting 2 modulo 2^32: left 1 wraps to 4294967295 and right 3
    // becomes 1.
    u.OffsetRect(uint32_t(-2), 1);
    ExpectEdges(u, 4294967295u, 3u, 1u, 5u);
    LRect l(0, 0, 10, 10);
    l.InsetRect(6, 2);
    ExpectEdges(l, 6, 2, 4, 8); // inverted, not normalised
    EXPECT_EQ(l.TopLeft(), TPoint<int32_t>(6, 2));

    // NormalRect raises negative edges to 0 and does not swap them, so in the second case left 3
    // stays beyond right 0.
    DRect n(-5, -1, 10, 20);
    n.NormalRect();
    ExpectEdges(n, 0.0, 0.0, 10.0, 20.0);
    DRect m(3, 4, -1, 8);
    m.NormalRect();
    ExpectEdges(m, 3.0, 4.0, 0.0, 8.0);
}

TEST(GeometryTest, ShiftRectKeepsTheSizeInsideTheBounds)
{
    const DRect bounds(0, 0, 100, 100);
    // The right edge is 20 over, so both sides move left by 20 and the width stays 40.
    ExpectEdges(bounds.ShiftRect(DRect(80, 10, 120, 50)), 60.0, 10.0, 100.0, 50.0);
    // At 130 wide it can't fit in 100. It sticks out by 10 on the left and 20 on the right; both
    // corrections apply, +10 and -20, so it moves by -10 and still overhangs.
    ExpectEdges(bounds.ShiftRect(DRect(-10, 0, 120, 50)), -20.0, 0.0, 110.0, 50.0);
    ExpectEdges(bounds.ShiftRect(DRect(-30, -20, 10, 20)), 0.0, 0.0, 40.0, 40.0);
    ExpectEdges(bounds.ShiftRect(DRect(10, 10, 20, 20)), 10.0, 10.0, 20.0, 20.0);
    ExpectEdges(DRect().ShiftRect(DRect(10, 10, 20, 20)), 0.0, 0.0, 0.0, 0.0);
}

TEST(GeometryTest, ExpandRectFitsTheAspectRatio)
{
    // The receiver gives only the proportions and the argument the space to fill. 4:3 across a
    // width of 100 is 75 high; the flag decides whether it is centred or stays at the top left.
    ExpectEdges(DRect(0, 0, 4, 3).ExpandRect(DRect(0, 0, 100, 100), false), 0.0, 0.0, 100.0, 75.0);
    ExpectEdges(DRect(0, 0, 4, 3).ExpandRect(DRect(0, 0, 100, 100), true), 0.0, 12.5, 100.0, 87.5);
    ExpectEdges(URect(0, 0, 4, 3).ExpandRect(URect(0, 0, 100, 100), false), 0u, 0u, 100u, 75u);
    // Centring halves the spare 25 in whole numbers, so the top is 12 where the double version has
    // 12.5.
    ExpectEdges(URect(0, 0, 4, 3).ExpandRect(URect(0, 0, 100, 100), true), 0u, 12u, 100u, 87u);
    // Taller than wide: the height decides.
    ExpectEdges(DRect(0, 0, 1, 2).ExpandRect(DRect(10, 10, 110, 60), true), 47.5, 10.0, 72.5, 60.0);
    // The height of 50 is the limit, and 50 * 3 / 7 is 21.4, cut to 21.
    ExpectEdges(URect(0, 0, 3, 7).ExpandRect(URect(0, 0, 100, 50), false), 0u, 0u, 21u, 50u);
    ExpectEdges(DRect().ExpandRect(DRect(0, 0, 100, 100), true), 0.0, 0.0, 0.0, 0.0);
    // One side of 0 is enough to give all zeros, so no ratio is formed with a zero width.
    ExpectEdges(URect(5, 5, 5, 9).ExpandRect(URect(0, 0, 100, 100), true), 0u, 0u, 0u, 0u);
}

TEST(GeometryTest, PolygonFromBoundsRunsAroundClockwise)
{
    const SPoly empty;
    EXPECT_TRUE(empty.bounds == DRect());
    for (const auto& corner : empty.corners)
        EXPECT_EQ(corner, TPoint<double>());
    // The corners start at the top left and go by the top right and bottom right to the bottom
    // left; v grows downward, so that is clockwise on screen.
    const SPoly poly(DRect(1, 2, 3, 4));
    EXPECT_EQ(poly.corners[0], TPoint<double>(1, 2));
    EXPECT_EQ(poly.corners[1], TPoint<double>(3, 2));
    EXPECT_EQ(poly.corners[2], TPoint<double>(3, 4));
    EXPECT_EQ(poly.corners[3], TPoint<double>(1, 4));
    SPoly copy;
    copy = poly;
    EXPECT_TRUE(copy.bounds == poly.bounds);
    EXPECT_EQ(copy.corners[2], poly.corners[2]);
}

} // namespace
