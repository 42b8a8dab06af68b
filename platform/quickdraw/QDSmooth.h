// Smooth drawing into the current port, for the theme: shapes with anti-aliased edges placed to
// a fraction of a pixel, filled with a colour or a gradient, blended over what is there with an
// opacity. Coordinates are the port's local ones as real numbers: pixel (h, v) covers the square
// from (h, v) to (h + 1, v + 1), so a Rect's edges are the same numbers here. Drawing keeps to
// the port's clip and visible region; the pen's mode and pattern play no part. While the port
// records a picture or a region (or its pen is hidden), each call falls back to the aliased
// QuickDraw shape of the same outline in the paint's middle colour, so pictures keep the drawing.
#pragma once

#include "platform/quickdraw/QDTypes.h"

#include <initializer_list>
#include <vector>

namespace qdsmooth {

struct PointF {
    float h, v;
};

struct Box {
    float left, top, right, bottom;
    static Box Of(const Rect& r) { return {float(r.left), float(r.top), float(r.right), float(r.bottom)}; }
    Box Inset(float d) const { return {left + d, top + d, right - d, bottom - d}; }
    Box Inset(float dh, float dv) const { return {left + dh, top + dv, right - dh, bottom - dv}; }
    Box Offset(float dh, float dv) const { return {left + dh, top + dv, right + dh, bottom + dv}; }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

// Corner radii, clockwise from the top left.
struct Radii {
    float topLeft, topRight, bottomRight, bottomLeft;
    Radii(float all = 0) : topLeft(all), topRight(all), bottomRight(all), bottomLeft(all) {}  // NOLINT
    Radii(float tl, float tr, float br, float bl) : topLeft(tl), topRight(tr), bottomRight(br), bottomLeft(bl) {}
};

struct Stop {
    float at;  // 0 at the gradient's start, 1 at its end
    RGBColor color;
};

// A colour, or a gradient across the port (top to bottom, or left to right, between two local
// coordinates; the colours past either end are those of the end), with an opacity of 0 to 1.
// Over the back colour, a paint blends with the port's back colour instead of the pixels there:
// for what stands on the background, drawing it again over itself gives the same pixels.
struct Paint {
    std::vector<Stop> stops;
    float from = 0, to = 0;
    bool horizontal = false;
    float opacity = 1;
    bool overBackColor = false;

    static Paint Solid(const RGBColor& c, float opacity = 1) { return {{{0, c}}, 0, 0, false, opacity, false}; }
    static Paint Vertical(float top, float bottom, std::initializer_list<Stop> stops, float opacity = 1)
    {
        return {stops, top, bottom, false, opacity, false};
    }
    static Paint Horizontal(float left, float right, std::initializer_list<Stop> stops, float opacity = 1)
    {
        return {stops, left, right, true, opacity, false};
    }
    Paint OverBackColor() const
    {
        Paint p = *this;
        p.overBackColor = true;
        return p;
    }
    RGBColor At(float h, float v) const;
};

void FillRoundRect(const Box& box, const Radii& radii, const Paint& paint);
// A ring of the width just inside the box's outline.
void StrokeRoundRect(const Box& box, const Radii& radii, float width, const Paint& paint);
void FillOval(const Box& box, const Paint& paint);
void StrokeOval(const Box& box, float width, const Paint& paint);
// Any polygon, filled even-odd.
void FillPolygon(const std::vector<PointF>& points, const Paint& paint);
// Lines joining the points, of the width, with round ends and joins.
void StrokeLines(const std::vector<PointF>& points, float width, const Paint& paint);

}  // namespace qdsmooth
