// Lines as areas: the pen's rectangle stamped at every pixel of the line's Bresenham path,
// worked out line by line inside the reach instead of step by step, so a line across the
// whole 16-bit plane with a wide pen costs what the port can show.
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <cstdlib>

namespace qd {

namespace {

// The Bresenham path from `from` to `to`: step i of n moves one pixel along the major axis,
// and the minor axis follows at floor((2 i minor + major) / (2 major)), ties rounding up.
class LinePath {
public:
    LinePath(Point from, Point to)
        : m_x0(from.h), m_y0(from.v), m_dx(std::abs(to.h - from.h)), m_dy(std::abs(to.v - from.v)),
          m_sx(from.h < to.h ? 1 : -1), m_sy(from.v < to.v ? 1 : -1)
    {
    }
    int64_t Steps() const { return std::max(m_dx, m_dy); }
    int32_t X(int64_t i) const { return m_x0 + m_sx * int32_t(m_dx >= m_dy ? i : Follow(i, m_dx, m_dy)); }
    // Distance along y (0 .. dy) of step i; never decreasing in i.
    int64_t YAlong(int64_t i) const { return m_dx >= m_dy ? Follow(i, m_dy, m_dx) : i; }
    int32_t Top() const { return std::min(m_y0, m_y0 + m_sy * int32_t(m_dy)); }
    int32_t Bottom() const { return std::max(m_y0, m_y0 + m_sy * int32_t(m_dy)) + 1; }
    // The first and last steps whose pixel lies on lines [a, b]; false when there are none.
    bool StepsOnLines(int32_t a, int32_t b, int64_t& first, int64_t& last) const
    {
        // Lines as distances along y from the start.
        int64_t lo = m_sy > 0 ? int64_t(a) - m_y0 : int64_t(m_y0) - b;
        int64_t hi = m_sy > 0 ? int64_t(b) - m_y0 : int64_t(m_y0) - a;
        lo = std::max<int64_t>(lo, 0);
        hi = std::min<int64_t>(hi, m_dy);
        if (lo > hi)
            return false;
        first = FirstStepReaching(lo);
        last = FirstStepReaching(hi + 1) - 1;
        return first <= last;
    }

private:
    static int64_t Follow(int64_t i, int64_t minor, int64_t major)
    {
        return major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    }
    int64_t FirstStepReaching(int64_t along) const
    {
        int64_t lo = 0, hi = Steps() + 1;  // YAlong(hi) counts as past everything
        while (lo < hi) {
            int64_t mid = lo + (hi - lo) / 2;
            if (YAlong(mid) >= along) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    }

    int32_t m_x0, m_y0;
    int64_t m_dx, m_dy;
    int32_t m_sx, m_sy;
};

// Adds the line's runs, one per line of the area, to rows (which start at line `top`).
void AddLine(Point from, Point to, Point pen, const Reach& reach, int32_t top,
             std::vector<std::vector<int32_t>>& rows)
{
    LinePath path(from, to);
    int32_t first = std::max(path.Top(), int32_t(top));
    int32_t last = std::min(path.Bottom() - 1 + pen.v, int32_t(top + int32_t(rows.size())));
    for (int32_t y = first; y < last; ++y) {
        // The pen stamped at a step on lines y - pen.v + 1 .. y covers line y; the steps are
        // one run, and their pixels a run of x that moves by at most one each step.
        int64_t a = 0, b = 0;
        if (!path.StepsOnLines(y - pen.v + 1, y, a, b))
            continue;
        int32_t xa = path.X(a), xb = path.X(b);
        int32_t l = std::max(std::min(xa, xb), reach.left);
        int32_t r = std::min(std::max(xa, xb) + int32_t(pen.h), reach.right);
        if (l < r) {
            rows[size_t(y - top)].push_back(l);
            rows[size_t(y - top)].push_back(r);
        }
    }
}

}  // namespace

RegionShape LineArea(Point from, Point to, Point pen, const Reach& reach)
{
    return LinesArea({from, to}, pen, reach);
}

RegionShape LinesArea(const std::vector<Point>& pts, Point pen, const Reach& reach)
{
    if (pen.h <= 0 || pen.v <= 0 || pts.size() < 2)
        return {};
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (Point p : pts) {
        top = std::min<int32_t>(top, p.v);
        bottom = std::max<int32_t>(bottom, p.v + pen.v);
    }
    top = std::max(top, reach.top);
    bottom = std::min(bottom, reach.bottom);
    if (top >= bottom || reach.Empty())
        return {};
    std::vector<std::vector<int32_t>> rows(size_t(bottom - top));
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        AddLine(pts[i], pts[i + 1], pen, reach, top, rows);
    return RegionShape::FromRows(top, rows);
}

}  // namespace qd
