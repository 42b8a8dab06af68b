// Points and rectangles.
#include "platform/quickdraw/QDDrawing.h"

#include <algorithm>
#include <cmath>

// Does the 16-bit arithmetic on points and rectangles, where right and bottom lie just outside the
// area. Sums are formed as int and narrowed back to SInt16, so callers must stay within that
// range. Null pointers make a call do nothing or answer false, except that EmptyRect counts null
// as empty.
void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    if (r) *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv)
{
    if (!r) return;
    r->left = SInt16(r->left + dh);
    r->right = SInt16(r->right + dh);
    r->top = SInt16(r->top + dv);
    r->bottom = SInt16(r->bottom + dv);
}

// Negative amounts grow the rectangle. One that closes up becomes all zeros: a width of 10 inset
// by 5 leaves left equal to right.
void InsetRect(Rect* r, SInt16 dh, SInt16 dv)
{
    if (!r) return;
    r->left = SInt16(r->left + dh);
    r->right = SInt16(r->right - dh);
    r->top = SInt16(r->top + dv);
    r->bottom = SInt16(r->bottom - dv);
    if (r->left >= r->right || r->top >= r->bottom)
        *r = Rect{0, 0, 0, 0};
}

Boolean EmptyRect(const Rect* r)
{
    return !r || r->left >= r->right || r->top >= r->bottom;
}

// Rectangles that only share an edge do not overlap. The result is built in a local, so dst may be
// a or b.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst)
{
    if (!a || !b) return false;
    Rect out{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
             std::min(a->right, b->right)};
    bool nonEmpty = !EmptyRect(&out);
    if (dst) *dst = nonEmpty ? out : Rect{0, 0, 0, 0};
    return nonEmpty;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst)
{
    if (!a || !b || !dst) return;
    // An empty rectangle adds nothing; otherwise a zeroed one would stretch the union to the
    // origin.
    if (EmptyRect(a)) { *dst = *b; return; }
    if (EmptyRect(b)) { *dst = *a; return; }
    *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left),
                std::max(a->bottom, b->bottom), std::max(a->right, b->right)};
}

Boolean EqualRect(const Rect* a, const Rect* b)
{
    return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom &&
           a->right == b->right;
}

Boolean PtInRect(Point pt, const Rect* r)
{
    return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

void Pt2Rect(Point a, Point b, Rect* dst)
{
    if (dst)
        *dst = Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

// Measures clockwise from straight up, scaled to the rectangle's shape, so a corner is at 45
// degrees whatever the proportions: in a 100 by 50 rectangle the top-right offset (50, 25) scales
// to (1, 1).
void PtToAngle(const Rect* r, Point pt, SInt16* angle)
{
    if (!r || !angle) return;
    double cx = (r->left + r->right) / 2.0, cy = (r->top + r->bottom) / 2.0;
    // The floor of 1 prevents division by zero in a flat rectangle.
    double rx = std::max(1.0, (r->right - r->left) / 2.0), ry = std::max(1.0, (r->bottom - r->top) / 2.0);
    double a = std::atan2((pt.h - cx) / rx, -(pt.v - cy) / ry) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    *angle = SInt16(std::lround(a) % 360);
}

void SetPt(Point* pt, SInt16 h, SInt16 v) { if (pt) *pt = Point{v, h}; }
Boolean EqualPt(Point a, Point b) { return a.h == b.h && a.v == b.v; }
void AddPt(Point src, Point* dst) { if (dst) *dst = Point{SInt16(dst->v + src.v), SInt16(dst->h + src.h)}; }
void SubPt(Point src, Point* dst) { if (dst) *dst = Point{SInt16(dst->v - src.v), SInt16(dst->h - src.h)}; }

void MapPt(Point* pt, const Rect* s, const Rect* d)
{
    if (!pt || !s || !d) return;
    int sw = s->right - s->left, sh = s->bottom - s->top;
    // A source without width or height has no scale, so the point stays put.
    if (sw == 0 || sh == 0) return;
    // Multiplying before dividing keeps the fraction until the end: 3 in a span of 10 mapped onto
    // 25 is 75 / 10 = 7.
    pt->h = SInt16(d->left + (pt->h - s->left) * (d->right - d->left) / sw);
    pt->v = SInt16(d->top + (pt->v - s->top) * (d->bottom - d->top) / sh);
}

void MapRect(Rect* r, const Rect* s, const Rect* d)
{
    if (!r) return;
    Point tl{r->top, r->left}, br{r->bottom, r->right};
    MapPt(&tl, s, d);
    MapPt(&br, s, d);
    *r = Rect{tl.v, tl.h, br.v, br.h};
}
