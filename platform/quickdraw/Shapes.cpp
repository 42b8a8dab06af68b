// Shapes as areas: ovals, round rectangles, wedges, polygons and frames. Coordinates are the
// lines between pixels; a pixel belongs to a shape when its centre does. Every shape is worked
// out only on the lines and columns of its reach, so a shape of 65536 pixels a side drawn into
// a small port costs what the port can show.
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <cmath>

namespace qd {

namespace {

// The lines [from, to) of a shape spanning top..bottom that lie in the reach.
struct Lines {
    int32_t from, to;
    size_t Count() const { return from < to ? size_t(to - from) : 0; }
};
Lines LinesWithin(int32_t top, int32_t bottom, const Reach& reach)
{
    return {std::max(top, reach.top), std::min(bottom, reach.bottom)};
}

// Pixels x with centre x + 0.5 in [from, to), kept inside the reach's columns.
void AddCentres(std::vector<int32_t>& row, double from, double to, const Reach& reach)
{
    double a = std::max(std::ceil(from - 0.5), double(reach.left));
    double b = std::min(std::ceil(to - 0.5), double(reach.right));
    if (a < b) {
        row.push_back(int32_t(a));
        row.push_back(int32_t(b));
    }
}

// The wedge of an arc: pixels whose angle, taken in the rectangle's own proportions (45 degrees
// points at its top-right corner), lies in [start, start + arc]. Along one line the angle only
// changes side where a boundary ray crosses the line or at the centre's column, so each line
// needs the exact test only near those few places.
class Wedge {
public:
    Wedge(const Rect& r, int startAngle, int arcAngle)
        : m_cx((r.left + r.right) / 2.0), m_cy((r.top + r.bottom) / 2.0),
          m_rx((r.right - r.left) / 2.0), m_ry((r.bottom - r.top) / 2.0),
          m_start(std::fmod(std::fmod(double(startAngle), 360.0) + 360.0, 360.0)), m_arc(arcAngle)
    {
        for (int i = 0; i < 2; ++i) {
            double radians = (m_start + (i ? arcAngle : 0)) * M_PI / 180.0;
            m_raySin[i] = std::sin(radians);
            m_rayCos[i] = std::cos(radians);
        }
    }

    bool Contains(int32_t x, int32_t y) const
    {
        double dx = (x + 0.5 - m_cx) / m_rx, dy = (y + 0.5 - m_cy) / m_ry;
        double angle = std::atan2(dx, -dy) * 180.0 / M_PI;
        if (angle < 0) angle += 360.0;
        double rel = std::fmod(angle - m_start + 360.0, 360.0);
        return rel <= m_arc;
    }

    // The wedge's runs of line y within [left, right).
    void AddRuns(int32_t y, int32_t left, int32_t right, std::vector<int32_t>& row) const
    {
        // Pixels next to a place where the answer may change get the exact test each.
        int32_t suspects[16];
        size_t count = 0;
        auto near = [&](double x) {
            if (!(x > left - 4.0 && x < right + 4.0)) return;  // also drops NaN
            int32_t p = int32_t(std::floor(x - 0.5));
            for (int32_t k = p - 1; k <= p + 2; ++k)
                if (k >= left && k < right) suspects[count++] = k;
        };
        double dy = (y + 0.5 - m_cy) / m_ry;
        for (int i = 0; i < 2; ++i) {
            // The ray from the centre in direction (sin, -cos) meets the line where t >= 0.
            if (m_rayCos[i] == 0) continue;
            double t = dy / -m_rayCos[i];
            if (t >= 0) near(m_cx + t * m_raySin[i] * m_rx);
        }
        near(m_cx);
        std::sort(suspects, suspects + count);
        count = size_t(std::unique(suspects, suspects + count) - suspects);

        auto emit = [&](int32_t from, int32_t to, bool in) {
            if (!in) return;
            if (!row.empty() && row.back() == from) row.back() = to;
            else {
                row.push_back(from);
                row.push_back(to);
            }
        };
        size_t k = 0;
        for (int32_t x = left; x < right;) {
            while (k < count && suspects[k] < x) ++k;
            if (k < count && suspects[k] == x) {
                emit(x, x + 1, Contains(x, y));
                ++x;
                continue;
            }
            int32_t next = k < count ? suspects[k] : right;
            emit(x, next, Contains(x, y));  // the same answer all the way to the next suspect
            x = next;
        }
    }

private:
    double m_cx, m_cy, m_rx, m_ry;
    double m_start;
    int m_arc;
    double m_raySin[2], m_rayCos[2];
};

}  // namespace

RegionShape Clipped(const RegionShape& shape, const Reach& reach)
{
    if (reach.Empty())
        return {};
    return RegionShape::Combine(shape, RegionShape::FromRect(reach.top, reach.left, reach.bottom, reach.right),
                                AreaOp::Sect);
}

RegionShape OvalArea(const Rect& r, const Reach& reach)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return {};
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0, rx = w / 2.0, ry = h / 2.0;
    Lines lines = LinesWithin(r.top, r.bottom, reach);
    std::vector<std::vector<int32_t>> rows(lines.Count());
    for (int32_t y = lines.from; y < lines.to; ++y) {
        double dy = (y + 0.5 - cy) / ry;
        double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        AddCentres(rows[size_t(y - lines.from)], cx - half, cx + half, reach);
    }
    return RegionShape::FromRows(lines.from, rows);
}

RegionShape RoundRectArea(const Rect& r, int ovalWidth, int ovalHeight, const Reach& reach)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return {};
    double a = std::clamp(ovalWidth, 0, w) / 2.0, b = std::clamp(ovalHeight, 0, h) / 2.0;
    if (a <= 0 || b <= 0)
        return Clipped(RegionShape::FromRect(r), reach);
    Lines lines = LinesWithin(r.top, r.bottom, reach);
    std::vector<std::vector<int32_t>> rows(lines.Count());
    for (int32_t y = lines.from; y < lines.to; ++y) {
        double yc = y + 0.5, dy = 0;
        if (yc < r.top + b) dy = r.top + b - yc;
        else if (yc > r.bottom - b) dy = yc - (r.bottom - b);
        double t = dy / b;
        double inset = a - a * std::sqrt(std::max(0.0, 1.0 - t * t));
        AddCentres(rows[size_t(y - lines.from)], r.left + inset, r.right - inset, reach);
    }
    return RegionShape::FromRows(lines.from, rows);
}

RegionShape ArcArea(const Rect& r, int startAngle, int arcAngle, const Reach& reach)
{
    RegionShape oval = OvalArea(r, reach);
    if (arcAngle == 0 || oval.IsEmpty())
        return {};
    if (arcAngle >= 360 || arcAngle <= -360)
        return oval;
    if (arcAngle < 0) {
        startAngle += arcAngle;
        arcAngle = -arcAngle;
    }
    Wedge wedge(r, startAngle, arcAngle);
    int32_t top = oval.Bands().front().top;
    std::vector<std::vector<int32_t>> rows(size_t(oval.Bands().back().bottom - top));
    for (const Band& band : oval.Bands())
        for (int32_t y = band.top; y < band.bottom; ++y)
            for (size_t i = 0; i < band.xs.size(); i += 2)
                wedge.AddRuns(y, band.xs[i], band.xs[i + 1], rows[size_t(y - top)]);
    return RegionShape::FromRows(top, rows);
}

RegionShape SegmentsArea(const std::vector<std::pair<Point, Point>>& segments, const Reach& reach)
{
    // Each segment that is not level covers the lines [its top, its bottom); the segments are
    // taken in order of their top and dropped below their bottom.
    struct Edge {
        Point a, b;
        int32_t top, bottom;
    };
    std::vector<Edge> edges;
    for (auto& [a, b] : segments)
        if (a.v != b.v)
            edges.push_back({a, b, std::min<int32_t>(a.v, b.v), std::max<int32_t>(a.v, b.v)});
    if (edges.empty())
        return {};
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.top < y.top; });
    int32_t top = edges.front().top, bottom = INT32_MIN;
    for (const Edge& e : edges) bottom = std::max(bottom, e.bottom);
    Lines lines = LinesWithin(top, bottom, reach);
    std::vector<std::vector<int32_t>> rows(lines.Count());
    std::vector<const Edge*> active;
    std::vector<double> xs;
    size_t next = 0;
    for (int32_t y = lines.from; y < lines.to; ++y) {
        while (next < edges.size() && edges[next].top <= y) active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return e->bottom <= y; });
        double yc = y + 0.5;
        xs.clear();
        for (const Edge* e : active) {
            double y0 = e->a.v, y1 = e->b.v;
            xs.push_back(e->a.h + (yc - y0) * (e->b.h - e->a.h) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        // Even-odd: sorted pairs give runs that are already in order and apart.
        auto& row = rows[size_t(y - lines.from)];
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            AddCentres(row, xs[i], xs[i + 1], reach);
    }
    return RegionShape::FromRows(lines.from, rows);
}

RegionShape PolygonArea(const std::vector<Point>& pts, const Reach& reach)
{
    std::vector<std::pair<Point, Point>> segments;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        segments.emplace_back(pts[i], pts[i + 1]);
    if (pts.size() > 2)
        segments.emplace_back(pts.back(), pts.front());
    return SegmentsArea(segments, reach);
}

RegionShape FrameOf(const RegionShape& shape, Point pen, const Reach& reach)
{
    // Within the reach the frame depends only on the shape within a pen's size around it.
    RegionShape near = Clipped(shape, reach.Grown(std::abs(int32_t(pen.h)) + 1, std::abs(int32_t(pen.v)) + 1));
    return Clipped(RegionShape::Combine(near, near.Inset(pen.h, pen.v), AreaOp::Diff), reach);
}

}  // namespace qd
