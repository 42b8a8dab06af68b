/*
 * Paints a plot's well, grid and curve with QuickDraw's pen and fill calls. PaintCurve chooses
 * between a plain polyline and PaintCurveStairs. The port's foreground colour is shared state:
 * DrawPlotWell leaves it at the inside colour, while the grid and the curve use whatever is set,
 * so the caller sets theirs in between.
 */
#include "framework/ui/toolkit/CurvePainting.h"

#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/UGAColorRamp.h"

#include <cstdlib>

namespace {

void PaintPixel(SInt32 h, SInt32 v)
{
    const Rect r{SInt16(v), SInt16(h), SInt16(v + 1), SInt16(h + 1)};
    PaintRect(&r);
}

constexpr SInt16 kGridSteps[] = {37, 74, 111};

} // namespace

void SetRampColor(SInt16 inRampIndex)
{
    const RGBColor c = UGAColorRamp::GetColor(inRampIndex);
    RGBForeColor(&c);
}

void DrawPlotWell(LPane* inPane, const Rect& inFrame, bool inLively, SInt16 inInsideRamp)
{
    const Rect& f = inFrame;
    SInt16 frameRamp = 13;
    if (inLively) {
        SetRampColor(7);
        // The pen hangs to the right of and below its coordinate, so the last column and row are
        // right - 1 and bottom - 1.
        MoveTo(f.left, SInt16(f.bottom - 1));
        LineTo(f.left, f.top);
        LineTo(SInt16(f.right - 1), f.top);
        SetRampColor(0);
        MoveTo(SInt16(f.left + 1), SInt16(f.bottom - 1));
        LineTo(SInt16(f.right - 1), SInt16(f.bottom - 1));
        LineTo(SInt16(f.right - 1), SInt16(f.top + 1));
        // The two corners where the edge colours meet get a shade of their own, so they are
        // painted after the lines.
        SetRampColor(4);
        PaintPixel(f.right - 1, f.top);
        PaintPixel(f.left, f.bottom - 1);
    } else {
        UUI::EraseWithSuperColors(inPane, f);
        frameRamp = 10;
    }
    Rect framed = f;
    InsetRect(&framed, 1, 1);
    SetRampColor(frameRamp);
    FrameRect(&framed);
    Rect inside = f;
    InsetRect(&inside, 2, 2);
    SetRampColor(inInsideRamp);
    PaintRect(&inside);
}

void DrawPlotGrid(const Rect& inInside)
{
    for (SInt16 step : kGridSteps) {
        MoveTo(inInside.left, SInt16(inInside.top + step));
        LineTo(SInt16(inInside.right - 1), SInt16(inInside.top + step));
        MoveTo(SInt16(inInside.left + step), inInside.top);
        LineTo(SInt16(inInside.left + step), SInt16(inInside.bottom - 1));
    }
}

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
        // Splits the rows between two columns, the first half at p.h and the rest one further on.
        // From (10, 50) to (11, 46) after a run it paints (10, 50), (10, 49), (11, 48) and (11,
        // 47); row 46 is left to the next segment.
        const int n = std::abs(q.v - p.v);
        const int half = n / 2;
        const int step = q.v > p.v ? 1 : -1;
        SInt32 h = p.h, v = p.v;
        int counter = 0;
        // After a flat stretch the starting row is skipped but counted, which joins the parts
        // diagonally: flat at 50 from 9 to 10, then to (11, 49), paints (9, 50) and (10, 49).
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
