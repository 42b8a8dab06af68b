// Smooth drawing: each pixel of a shape's box takes the paint in proportion to how much of it the
// shape covers, worked out from the signed distance of the pixel's centre to the outline (a
// pixel whose centre lies on the outline is half covered).
#include "platform/quickdraw/QDSmooth.h"

#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qdsmooth {
namespace {


using qd::RegionShape;
using qd::Rgb16;

float Clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
// Distance is in pixels, negative inside. A centre half a pixel or more inside gives 1, one on the
// outline 0.5, one half a pixel outside 0; -0.2 gives 0.7.
float Coverage(float distance) { return Clamp01(0.5f - distance); }

// t must lie in 0..1, or the result could leave the 16-bit range. From 0 to 65535 at 0.25 gives
// 16384.
UInt16 Lerp16(UInt16 a, UInt16 b, float t) { return UInt16(std::lround(a + (float(b) - float(a)) * t)); }

RGBColor Lerp(const RGBColor& a, const RGBColor& b, float t)
{
    return {Lerp16(a.red, b.red, t), Lerp16(a.green, b.green, t), Lerp16(a.blue, b.blue, t)};
}

// Signed distance to a box with rounded corners (negative inside).
float RoundRectDistance(const Box& b, const Radii& radii, float x, float y)
{
    float cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Negative sizes are raised to 0 because the clamp of the radius below needs an upper limit
    // that is not under 0.
    float hw = std::max(0.f, b.Width() / 2), hh = std::max(0.f, b.Height() / 2);
    float r = x < cx ? (y < cy ? radii.topLeft : radii.bottomLeft) : (y < cy ? radii.topRight : radii.bottomRight);
    // A radius larger than half the shorter side is cut to that half, which turns the ends into
    // semicircles.
    r = std::clamp(r, 0.f, std::min(hw, hh));
    // qx and qy measure from the centre of the corner's circle. In a 10 by 10 box at the origin
    // with radius 2, the point (9.5, 9.5) gives 1.5 and 1.5, so a distance of 2.12 - 2 = 0.12 and
    // a coverage of about 0.38. Along a straight side one of them is negative and the other alone
    // decides.
    float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Signed distance to an ellipse, to first order (exact enough within a pixel of the outline).
float OvalDistance(const Box& b, float x, float y)
{
    float a = b.Width() / 2, e = b.Height() / 2;
    // A flat oval has no inside; the huge distance makes the coverage 0 at any point.
    if (a <= 0 || e <= 0)
        return std::numeric_limits<float>::max();
    float px = x - (b.left + b.right) / 2, py = y - (b.top + b.bottom) / 2;
    // k0 is 1 on the outline and smaller inside; dividing by the slope k1 turns it into pixels.
    // For a circle of radius 5 and a point 5.5 from its centre, k0 is 1.1 and k1 0.22, which gives
    // 0.5.
    float k0 = std::sqrt((px / a) * (px / a) + (py / e) * (py / e));
    float k1 = std::sqrt((px / (a * a)) * (px / (a * a)) + (py / (e * e)) * (py / (e * e)));
    // At the very centre the slope vanishes, so the shorter half-axis stands in as the depth.
    if (k1 <= 0)
        return -std::min(a, e);
    return k0 * (k0 - 1) / k1;
}

// The nearest point is held between the ends, which gives strokes round caps. A segment of no
// length is measured as a point, which StrokeLines uses for a single dot.
float SegmentDistance(PointF a, PointF b, float x, float y)
{
    float dx = b.h - a.h, dy = b.v - a.v;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? Clamp01(((x - a.h) * dx + (y - a.v) * dy) / len2) : 0;
    float ex = x - (a.h + t * dx), ey = y - (a.v + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Even-odd.
bool Inside(const std::vector<PointF>& pts, float x, float y)
{
    bool in = false;
    // Starting j at the last point closes the outline.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const PointF& a = pts[i];
        const PointF& b = pts[j];
        // An end exactly at y counts as not below it, so a corner shared by two edges is not
        // counted twice. Level edges fail the first test, which keeps the division from meeting
        // zero.
        if ((a.v > y) != (b.v > y) && x < (b.h - a.h) * (y - a.v) / (b.v - a.v) + a.h)
            in = !in;
    }
    return in;
}

enum class Fallback { none, skip, classic };

// What the port does with smooth drawing: recordings get the classic shape, a hidden pen nothing.
Fallback Mode(const GrafPort* port)
{
    // Recording is tested before the pen because OpenRgn hides the pen: in the other order, shapes
    // drawn into an open region would be dropped.
    if (port->picture || port->region || port->poly)
        return Fallback::classic;
    if (port->pnVis < 0)
        return Fallback::skip;
    return Fallback::none;
}

// The classic calls take one oval for all corners, given by its full width, so the largest radius
// is doubled: radii 4, 4, 0 and 0 give 8.
SInt16 OvalOf(const Radii& radii)
{
    return SInt16(std::lround(2 * std::max({radii.topLeft, radii.topRight, radii.bottomRight, radii.bottomLeft})));
}

Rect Rounded(const Box& b)
{
    return {SInt16(std::lround(b.top)), SInt16(std::lround(b.left)), SInt16(std::lround(b.bottom)),
            SInt16(std::lround(b.right))};
}

// The classic drawing in the paint's middle colour; faint paints leave pictures alone.
template <typename Draw>
void Classic(const Paint& paint, const Box& box, Draw draw)
{
    if (paint.opacity < 0.5f || paint.stops.empty())
        return;
    RGBColor saved{};
    GetForeColor(&saved);
    RGBColor mid = paint.At((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    RGBForeColor(&mid);
    // The pen is saved before it is reset, and draw may then change its size or move it; restoring
    // the state undoes both.
    PenState pen{};
    GetPenState(&pen);
    PenNormal();
    draw();
    SetPenState(&pen);
    RGBForeColor(&saved);
}

// Where the port takes no smooth drawing: the classic shape instead while it records, nothing
// with its pen hidden (true), else false.
template <typename Draw>
bool DrawnClassic(const Paint& paint, const Box& box, Draw draw)
{
    switch (Mode(qd::ThePort())) {
    case Fallback::skip: return true;
    case Fallback::classic: Classic(paint, box, draw); return true;
    case Fallback::none: break;
    }
    return false;
}

// Blends the paint into every pixel of the box the port can draw, by the coverage the function
// gives at the pixel's centre.
template <typename CoverageAt>
void Shade(const Box& bounds, const Paint& paint, CoverageAt coverage)
{
    GrafPort* port = qd::ThePort();
    if (paint.stops.empty() || paint.opacity <= 0)
        return;
    // Clamping comes before the conversion because a float outside the integer range has no
    // defined result. Rounding goes outwards so that partly covered pixels are kept: 2.3 to 7.1
    // becomes 2 to 8.
    constexpr float kPlane = 32767;
    int32_t top = int32_t(std::floor(std::clamp(bounds.top, -kPlane, kPlane)));
    int32_t left = int32_t(std::floor(std::clamp(bounds.left, -kPlane, kPlane)));
    int32_t bottom = int32_t(std::ceil(std::clamp(bounds.bottom, -kPlane, kPlane)));
    int32_t right = int32_t(std::ceil(std::clamp(bounds.right, -kPlane, kPlane)));
    if (top >= bottom || left >= right)
        return;
    RegionShape area = RegionShape::Combine(RegionShape::FromRect(top, left, bottom, right), qd::DrawableArea(port),
                                            qd::AreaOp::Sect);
    if (area.IsEmpty())
        return;
    qd::PixelAccess dst(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!dst.Valid())
        return;
    float opacity = Clamp01(paint.opacity);
    const Rgb16 back = qd::ToRgb16(port->bg);
    area.ForEachSpan([&](int32_t y, int32_t l, int32_t r) {
        float cy = float(y) + 0.5f;
        for (int32_t x = l; x < r; ++x) {
            float cx = float(x) + 0.5f;
            float a = coverage(cx, cy) * opacity;
            // A blend this faint moves a channel by at most 131 of 65535, about half a step of
            // 8-bit colour.
            if (a <= 0.002f)
                continue;
            RGBColor c = paint.At(cx, cy);
            // Blending over the back colour ignores what is already there, so drawing the same
            // shape again gives the same edge pixels instead of darker ones.
            Rgb16 d = paint.overBackColor ? back : dst.Get(x, y);
            dst.Set(x, y, {Lerp16(d.r, c.red, a), Lerp16(d.g, c.green, a), Lerp16(d.b, c.blue, a)});
        }
    });
    qd::MarkDirty(port);
}

// The box starts inside out so that the first point sets all four sides. With no points it would
// stay that way, so callers check for that first.
Box Bounds(const std::vector<PointF>& pts, float grow)
{
    Box b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
          -std::numeric_limits<float>::max()};
    for (const PointF& p : pts) {
        b.left = std::min(b.left, p.h);
        b.top = std::min(b.top, p.v);
        b.right = std::max(b.right, p.h);
        b.bottom = std::max(b.bottom, p.v);
    }
    return b.Inset(-grow);
}

}  // namespace

RGBColor Paint::At(float h, float v) const
{
    if (stops.empty())
        return {0, 0, 0};
    // Equal ends would divide by zero below, so such a paint is one plain colour.
    if (stops.size() == 1 || to == from)
        return stops.front().color;
    // From 10 to 30, a position of 15 gives t = 0.25, halfway between stops at 0 and 0.5.
    // Positions beyond the end stops take the colour of the nearest one.
    float t = ((horizontal ? h : v) - from) / (to - from);
    if (t <= stops.front().at)
        return stops.front().color;
    // The stops must be in rising order. Two at one position make a hard edge: the first one's
    // colour up to it, the second one's just past it.
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            return span > 0 ? Lerp(stops[i - 1].color, stops[i].color, (t - stops[i - 1].at) / span) : stops[i].color;
        }
    }
    return stops.back().color;
}

void FillRoundRect(const Box& box, const Radii& radii, const Paint& paint)
{
    Rect r = Rounded(box);
    SInt16 oval = OvalOf(radii);
    if (DrawnClassic(paint, box, [&] { PaintRoundRect(&r, oval, oval); }))
        return;
    // Coverage fades out half a pixel beyond the outline, so the box passed on is a pixel larger
    // than the shape.
    Shade(box.Inset(-1), paint, [&](float x, float y) { return Coverage(RoundRectDistance(box, radii, x, y)); });
}

// The ring is the outer coverage minus that of an inner box. While recording, the frame is drawn
// with the normal one-pixel pen, whatever the width.
void StrokeRoundRect(const Box& box, const Radii& radii, float width, const Paint& paint)
{
    Rect r = Rounded(box);
    SInt16 oval = OvalOf(radii);
    if (DrawnClassic(paint, box, [&] { FrameRoundRect(&r, oval, oval); }))
        return;
    Box inner = box.Inset(width);
    // Taking the width off the radii keeps the band even round the corners: radius 8 and width 3
    // leave 5 inside.
    Radii in{std::max(0.f, radii.topLeft - width), std::max(0.f, radii.topRight - width),
             std::max(0.f, radii.bottomRight - width), std::max(0.f, radii.bottomLeft - width)};
    // When the two sides of the stroke meet, as with width 5 in a box 10 wide, no hole is left and
    // the shape is filled.
    bool hollow = inner.Width() > 0 && inner.Height() > 0;
    Shade(box.Inset(-1), paint, [&](float x, float y) {
        float outer = Coverage(RoundRectDistance(box, radii, x, y));
        return hollow ? Clamp01(outer - Coverage(RoundRectDistance(inner, in, x, y))) : outer;
    });
}

void FillOval(const Box& box, const Paint& paint)
{
    Rect r = Rounded(box);
    if (DrawnClassic(paint, box, [&] { PaintOval(&r); }))
        return;
    Shade(box.Inset(-1), paint, [&](float x, float y) { return Coverage(OvalDistance(box, x, y)); });
}

void StrokeOval(const Box& box, float width, const Paint& paint)
{
    Rect r = Rounded(box);
    if (DrawnClassic(paint, box, [&] { FrameOval(&r); }))
        return;
    Box inner = box.Inset(width);
    // The inner oval needs a positive width and height; otherwise the stroke fills the whole oval.
    bool hollow = inner.Width() > 0 && inner.Height() > 0;
    Shade(box.Inset(-1), paint, [&](float x, float y) {
        float outer = Coverage(OvalDistance(box, x, y));
        return hollow ? Clamp01(outer - Coverage(OvalDistance(inner, x, y))) : outer;
    });
}

void FillPolygon(const std::vector<PointF>& points, const Paint& paint)
{
    if (points.size() < 3)
        return;
    Box box = Bounds(points, 0);
    if (DrawnClassic(paint, box, [&] {
            if (qd::ThePort()->poly)
                return;  // no polygon inside a polygon being defined
            PolyHandle poly = OpenPoly();
            MoveTo(SInt16(std::lround(points[0].h)), SInt16(std::lround(points[0].v)));
            for (size_t i = 1; i < points.size(); ++i)
                LineTo(SInt16(std::lround(points[i].h)), SInt16(std::lround(points[i].v)));
            ClosePoly();
            PaintPoly(poly);
            KillPoly(poly);
        }))
        return;
    // The distance to the nearest edge, the closing one included, has no sign, so Inside supplies
    // it. Where the outline crosses itself, doubly enclosed parts stay open.
    Shade(box.Inset(-1), paint, [&](float x, float y) {
        float d = std::numeric_limits<float>::max();
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
            d = std::min(d, SegmentDistance(points[j], points[i], x, y));
        return Coverage(Inside(points, x, y) ? -d : d);
    });
}

void StrokeLines(const std::vector<PointF>& points, float width, const Paint& paint)
{
    if (points.empty())
        return;
    Box box = Bounds(points, width / 2);
    if (DrawnClassic(paint, box, [&] {
            // A width that rounds to 0 would draw nothing, so the pen is at least one pixel.
            SInt16 w = SInt16(std::max(1L, std::lround(width)));
            PenSize(w, w);
            // The classic pen hangs below and to the right of its position, so the path moves back
            // by half the width: width 4 at 10 starts at 8 and covers 8 to 12.
            MoveTo(SInt16(std::lround(points[0].h - width / 2)), SInt16(std::lround(points[0].v - width / 2)));
            for (size_t i = 1; i < points.size(); ++i)
                LineTo(SInt16(std::lround(points[i].h - width / 2)), SInt16(std::lround(points[i].v - width / 2)));
        }))
        return;
    Shade(box.Inset(-1), paint, [&](float x, float y) {
        float d = std::numeric_limits<float>::max();
        if (points.size() == 1)
            d = SegmentDistance(points[0], points[0], x, y);
        // Taking the nearest segment gives a pixel one coverage for the entire path, so a
        // translucent stroke does not darken at its joints or crossings.
        for (size_t i = 1; i < points.size(); ++i)
            d = std::min(d, SegmentDistance(points[i - 1], points[i], x, y));
        return Coverage(d - width / 2);
    });
}

}  // namespace qdsmooth
