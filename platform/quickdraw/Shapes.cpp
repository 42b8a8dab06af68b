// Shapes as areas: ovals, round rectangles, wedges, polygons, lines and frames. Coordinates
// are the lines between pixels; a pixel belongs to a shape when its centre does.
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <cmath>

namespace qd {

namespace {

// Pixels x with centre x + 0.5 in [from, to).
void AddCentres(std::vector<int32_t>& row, double from, double to)
{
    int32_t a = int32_t(std::ceil(from - 0.5)), b = int32_t(std::ceil(to - 0.5));
    if (a < b) {
        row.push_back(a);
        row.push_back(b);
    }
}

}  // namespace

RegionShape OvalArea(const Rect& r)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return {};
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0, rx = w / 2.0, ry = h / 2.0;
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(h));
    for (int y = r.top; y < r.bottom; ++y) {
        double dy = (y + 0.5 - cy) / ry;
        double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        AddCentres(rows[size_t(y - r.top)], cx - half, cx + half);
    }
    return RegionShape::FromRows(r.top, rows);
}

RegionShape RoundRectArea(const Rect& r, int ovalWidth, int ovalHeight)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return {};
    double a = std::clamp(ovalWidth, 0, w) / 2.0, b = std::clamp(ovalHeight, 0, h) / 2.0;
    if (a <= 0 || b <= 0)
        return RegionShape::FromRect(r);
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(h));
    for (int y = r.top; y < r.bottom; ++y) {
        double yc = y + 0.5, dy = 0;
        if (yc < r.top + b) dy = r.top + b - yc;
        else if (yc > r.bottom - b) dy = yc - (r.bottom - b);
        double t = dy / b;
        double inset = a - a * std::sqrt(std::max(0.0, 1.0 - t * t));
        AddCentres(rows[size_t(y - r.top)], r.left + inset, r.right - inset);
    }
    return RegionShape::FromRows(r.top, rows);
}

RegionShape ArcArea(const Rect& r, int startAngle, int arcAngle)
{
    RegionShape oval = OvalArea(r);
    if (arcAngle == 0 || oval.IsEmpty())
        return {};
    if (arcAngle >= 360 || arcAngle <= -360)
        return oval;
    if (arcAngle < 0) {
        startAngle += arcAngle;
        arcAngle = -arcAngle;
    }
    double start = std::fmod(std::fmod(double(startAngle), 360.0) + 360.0, 360.0);
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(r.bottom - r.top));
    for (int y = r.top; y < r.bottom; ++y) {
        auto& row = rows[size_t(y - r.top)];
        int runStart = INT32_MIN;
        for (int x = r.left; x <= r.right; ++x) {
            bool in = false;
            if (x < r.right) {
                // Angles follow the rectangle: 45 degrees points at its top-right corner.
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                double angle = std::atan2(dx, -dy) * 180.0 / M_PI;
                if (angle < 0) angle += 360.0;
                double rel = std::fmod(angle - start + 360.0, 360.0);
                in = rel <= arcAngle;
            }
            if (in && runStart == INT32_MIN) runStart = x;
            if (!in && runStart != INT32_MIN) {
                row.push_back(runStart);
                row.push_back(x);
                runStart = INT32_MIN;
            }
        }
    }
    return RegionShape::Combine(oval, RegionShape::FromRows(r.top, rows), AreaOp::Sect);
}

RegionShape SegmentsArea(const std::vector<std::pair<Point, Point>>& segments)
{
    if (segments.empty())
        return {};
    int top = INT32_MAX, bottom = INT32_MIN;
    for (auto& [a, b] : segments) {
        top = std::min<int>({top, a.v, b.v});
        bottom = std::max<int>({bottom, a.v, b.v});
    }
    if (bottom <= top)
        return {};
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(bottom - top));
    std::vector<double> xs;
    for (int y = top; y < bottom; ++y) {
        double yc = y + 0.5;
        xs.clear();
        for (auto& [a, b] : segments) {
            if (a.v == b.v) continue;
            double y0 = a.v, y1 = b.v;
            if ((yc >= y0 && yc < y1) || (yc >= y1 && yc < y0))
                xs.push_back(a.h + (yc - y0) * (b.h - a.h) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        auto& row = rows[size_t(y - top)];
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            AddCentres(row, xs[i], xs[i + 1]);
        // Even-odd: overlapping pairs cancel, which NormalizeIntervals would merge instead.
        std::vector<int32_t> edges;
        for (size_t i = 0; i + 1 < row.size(); i += 2) {
            edges = CombineIntervals(edges, {row[i], row[i + 1]}, AreaOp::Xor);
        }
        row = edges;
    }
    return RegionShape::FromRows(top, rows);
}

RegionShape PolygonArea(const std::vector<Point>& pts)
{
    std::vector<std::pair<Point, Point>> segments;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        segments.emplace_back(pts[i], pts[i + 1]);
    if (pts.size() > 2)
        segments.emplace_back(pts.back(), pts.front());
    return SegmentsArea(segments);
}

RegionShape LineArea(Point from, Point to, Point pen)
{
    if (pen.h <= 0 || pen.v <= 0)
        return {};
    int x0 = from.h, y0 = from.v, x1 = to.h, y1 = to.v;
    int top = std::min(y0, y1), bottom = std::max(y0, y1) + pen.v;
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(bottom - top));
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        for (int k = 0; k < pen.v; ++k) {
            auto& row = rows[size_t(y0 + k - top)];
            row.push_back(x0);
            row.push_back(x0 + pen.h);
        }
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    return RegionShape::FromRows(top, rows);
}

RegionShape FrameOf(const RegionShape& shape, Point pen)
{
    return RegionShape::Combine(shape, shape.Inset(pen.h, pen.v), AreaOp::Diff);
}

}  // namespace qd
