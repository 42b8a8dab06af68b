#include "framework/ui/toolkit/CurvePainting.h"

#include <cstdlib>

namespace {

void PaintPixel(SInt32 h, SInt32 v)
{
    const Rect r{SInt16(v), SInt16(h), SInt16(v + 1), SInt16(h + 1)};
    PaintRect(&r);
}

} // namespace

void PaintCurveStairs(const Point* inPoints, int inCount)
{
    if (!inPoints || inCount <= 0)
        return;
    Point p = inPoints[0];
    bool afterRun = true;
    for (int i = 1; i < inCount; ++i) {
        const Point q = inPoints[i];
        if (q.h == p.h)
            continue;
        if (q.v == p.v) {
            PaintPixel(p.h, p.v);
            afterRun = false;
            p = q;
            continue;
        }
        const int n = std::abs(q.v - p.v);
        const int half = n / 2;
        const int step = q.v > p.v ? 1 : -1;
        SInt32 h = p.h, v = p.v;
        int counter = 0;
        if (!afterRun) {
            v += step;
            PaintPixel(h, v);
            counter = 1;
        }
        while (v != q.v) {
            PaintPixel(h, v);
            v += step;
            afterRun = true;
            if (++counter == half)
                ++h;
        }
        p = q;
    }
}

void PaintCurve(const Point* inPoints, int inCount, bool inLargeArea)
{
    if (!inPoints || inCount <= 0)
        return;
    if (!inLargeArea) {
        PaintCurveStairs(inPoints, inCount);
        return;
    }
    MoveTo(inPoints[0].h, inPoints[0].v);
    for (int i = 1; i < inCount; ++i)
        LineTo(inPoints[i].h, inPoints[i].v);
}
