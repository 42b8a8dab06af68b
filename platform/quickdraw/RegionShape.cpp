/*
 * Holds an area as bands from top to bottom, each a range of lines sharing one sorted list of left
 * and right edges, and does set arithmetic on it. Builders tidy their edges with
 * NormalizeIntervals and add bands through Append, which keeps the form compact. Combine cuts two
 * shapes into common line ranges and hands each range to CombineIntervals; Inset and
 * IntersectsRect are built on it. InversionPoints and FromInversionPoints convert to and from
 * 16-bit region data, where a line lists only the edges that change. Spans are half-open: left and
 * top belong to the area, right and bottom do not.
 */
#include "platform/quickdraw/RegionShape.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace qd {

namespace {

// A point outside both areas is kept by no operation, which is why CombineIntervals always ends
// with its last interval closed.
bool Keep(bool inA, bool inB, AreaOp op)
{
    switch (op) {
    case AreaOp::Union: return inA || inB;
    case AreaOp::Sect: return inA && inB;
    case AreaOp::Diff: return inA && !inB;
    case AreaOp::Xor: return inA != inB;
    }
    return false;
}

// Edges of a sorted interval list toggle membership, so the symmetric difference of two edge
// lists is the change from one line to the next.
std::vector<int32_t> SymmetricEdges(const std::vector<int32_t>& a, const std::vector<int32_t>& b)
{
    std::vector<int32_t> out;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i] < b[j]))
            out.push_back(a[i++]);
        else if (i == a.size() || b[j] < a[i])
            out.push_back(b[j++]);
        else {
            // An edge in both lists cancels out: {0, 10} and {0, 20} give {10, 20}.
            ++i;
            ++j;
        }
    }
    return out;
}

// Stops at 32766 because 32767 (0x7FFF) is the end mark in region data and must not appear as a
// coordinate.
int16_t Clamp16(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, -32767, 32766));
}

}  // namespace

// Takes left/right pairs in any order, drops empty or reversed ones and joins those that overlap
// or touch: {5, 9, 0, 5, 7, 7} becomes {0, 9}. An unpaired last value is ignored.
std::vector<int32_t> NormalizeIntervals(std::vector<int32_t> xs)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
        if (xs[i] < xs[i + 1])
            pairs.emplace_back(xs[i], xs[i + 1]);
    std::sort(pairs.begin(), pairs.end());
    std::vector<int32_t> out;
    for (auto [l, r] : pairs) {
        if (!out.empty() && l <= out.back())
            out.back() = std::max(out.back(), r);
        else {
            out.push_back(l);
            out.push_back(r);
        }
    }
    return out;
}

// Sweeps both sorted lists from left to right and writes an edge only where the combined
// membership flips. For Diff, {0, 10} and {5, 15} give {0, 5}: 0 opens, 5 closes, and 10 and 15
// change nothing.
std::vector<int32_t> CombineIntervals(const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                                      AreaOp op)
{
    std::vector<int32_t> out;
    size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    while (i < a.size() || j < b.size()) {
        int32_t x = INT32_MAX;
        if (i < a.size()) x = a[i];
        if (j < b.size()) x = std::min(x, b[j]);
        // Edges at the same x are consumed from both lists before testing, so no zero-width
        // interval comes out.
        while (i < a.size() && a[i] == x) { inA = !inA; ++i; }
        while (j < b.size() && b[j] == x) { inB = !inB; ++j; }
        bool now = Keep(inA, inB, op);
        if (now != inOut) {
            out.push_back(x);
            inOut = now;
        }
    }
    return out;
}

RegionShape RegionShape::FromRect(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    RegionShape s;
    if (top < bottom && left < right)
        s.m_bands.push_back(Band{top, bottom, {left, right}});
    return s;
}

// Row i covers the single line top + i. An empty row leaves a gap, and equal neighbouring rows
// merge in Append.
RegionShape RegionShape::FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows)
{
    RegionShape s;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<int32_t> xs = NormalizeIntervals(rows[i]);
        if (!xs.empty())
            s.Append(Band{top + int32_t(i), top + int32_t(i) + 1, std::move(xs)});
    }
    return s;
}

// Edges are tidied here but bands are not sorted, so they must come from top to bottom without
// overlapping.
RegionShape RegionShape::FromBands(std::vector<Band> bands)
{
    RegionShape s;
    for (Band& b : bands) {
        b.xs = NormalizeIntervals(std::move(b.xs));
        s.Append(std::move(b));
    }
    return s;
}

void RegionShape::Append(Band&& band)
{
    if (band.xs.empty() || band.top >= band.bottom)
        return;
    // Touching bands with equal edges become one, so InversionPoints never meets a boundary where
    // nothing changes.
    if (!m_bands.empty() && m_bands.back().bottom == band.top && m_bands.back().xs == band.xs) {
        m_bands.back().bottom = band.bottom;
        return;
    }
    m_bands.push_back(std::move(band));
}

RegionShape RegionShape::Combine(const RegionShape& a, const RegionShape& b, AreaOp op)
{
    std::vector<int32_t> ys;
    for (const Band& band : a.m_bands) { ys.push_back(band.top); ys.push_back(band.bottom); }
    for (const Band& band : b.m_bands) { ys.push_back(band.top); ys.push_back(band.bottom); }
    std::sort(ys.begin(), ys.end());
    // Between two neighbouring boundaries neither shape changes, so one edge list for each
    // describes the whole range.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    static const std::vector<int32_t> kNone;
    RegionShape out;
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int32_t y0 = ys[k], y1 = ys[k + 1];
        while (ia < a.m_bands.size() && a.m_bands[ia].bottom <= y0) ++ia;
        while (ib < b.m_bands.size() && b.m_bands[ib].bottom <= y0) ++ib;
        // A range above the next band or past the last one counts as empty for that shape.
        const auto& xa = (ia < a.m_bands.size() && a.m_bands[ia].top <= y0) ? a.m_bands[ia].xs : kNone;
        const auto& xb = (ib < b.m_bands.size() && b.m_bands[ib].top <= y0) ? b.m_bands[ib].xs : kNone;
        out.Append(Band{y0, y1, CombineIntervals(xa, xb, op)});
    }
    return out;
}

RegionShape RegionShape::Offset(int32_t dh, int32_t dv) const
{
    RegionShape out = *this;
    for (Band& b : out.m_bands) {
        b.top += dv;
        b.bottom += dv;
        for (int32_t& x : b.xs) x += dh;
    }
    return out;
}

// Positive distances shrink the shape, negative ones grow it.
RegionShape RegionShape::Inset(int32_t dh, int32_t dv) const
{
    RegionShape horizontal;
    for (const Band& b : m_bands) {
        std::vector<int32_t> xs;
        for (size_t i = 0; i < b.xs.size(); i += 2) {
            xs.push_back(b.xs[i] + dh);
            xs.push_back(b.xs[i + 1] - dh);
        }
        // Normalizing drops intervals shrunk to nothing and joins grown ones that now meet.
        horizontal.Append(Band{b.top, b.bottom, NormalizeIntervals(std::move(xs))});
    }
    if (dv == 0)
        return horizontal;
    // Vertical erosion (or dilation) by |dv| lines each way: the area meets (or joins) its copies
    // moved up and down. Lengths double each round, so large values stay cheap.
    AreaOp op = dv > 0 ? AreaOp::Sect : AreaOp::Union;
    int32_t reach = dv > 0 ? dv : -dv;
    RegionShape acc = horizontal;  // covers a window of `span` lines starting at the line itself
    int32_t span = 1;
    RegionShape result;
    bool haveResult = false;
    int32_t placed = 0;  // window lines already folded into result
    // The line itself plus reach lines on either side.
    int32_t need = 2 * reach + 1;
    // Binary decomposition of `need` into windows of acc's doubling lengths.
    std::vector<std::pair<RegionShape, int32_t>> powers;
    while (span <= need) {
        powers.emplace_back(acc, span);
        // Moving the copy up by span brings line y + span to y, so the window doubles.
        acc = Combine(acc, acc.Offset(0, -span), op);
        span *= 2;
    }
    // Takes the largest windows first. For dv = 2, need is 5: window 4 fits, 2 would overshoot,
    // and 1 completes it.
    for (auto it = powers.rbegin(); it != powers.rend(); ++it) {
        if (placed + it->second > need)
            continue;
        RegionShape piece = it->first.Offset(0, -placed);
        result = haveResult ? Combine(result, piece, op) : piece;
        haveResult = true;
        placed += it->second;
    }
    // result(y) combines lines y .. y + need - 1; centre it on y.
    return result.Offset(0, reach);
}

Rect RegionShape::Bounds() const
{
    if (m_bands.empty())
        return Rect{0, 0, 0, 0};
    int32_t l = INT32_MAX, r = INT32_MIN;
    for (const Band& b : m_bands) {
        l = std::min(l, b.xs.front());
        r = std::max(r, b.xs.back());
    }
    return Rect{Clamp16(m_bands.front().top), Clamp16(l), Clamp16(m_bands.back().bottom), Clamp16(r)};
}

// Bands run downwards, so a line above the current band lies in a gap and the search can stop.
bool RegionShape::Contains(int32_t h, int32_t v) const
{
    for (const Band& b : m_bands) {
        if (v < b.top) return false;
        if (v >= b.bottom) continue;
        for (size_t i = 0; i < b.xs.size(); i += 2)
            if (h >= b.xs[i] && h < b.xs[i + 1]) return true;
        return false;
    }
    return false;
}

bool RegionShape::IntersectsRect(const Rect& r) const
{
    return !Combine(*this, FromRect(r), AreaOp::Sect).IsEmpty();
}

// The rectangle with top 10, left 5, bottom 20, right 15 gives 10, 5, 15, end, 20, 5, 15, end,
// end. An empty shape gives just the final end mark.
std::vector<int16_t> RegionShape::InversionPoints() const
{
    std::vector<int16_t> out;
    std::vector<int32_t> prev;
    int32_t prevBottom = INT32_MIN;
    auto emit = [&](int32_t y, const std::vector<int32_t>& edges) {
        if (edges.empty()) return;
        out.push_back(Clamp16(y));
        for (int32_t x : edges) out.push_back(Clamp16(x));
        out.push_back(kEnd);
    };
    for (const Band& b : m_bands) {
        // A gap follows the previous band, so its edges are closed at its bottom before the next
        // band starts from nothing.
        if (!prev.empty() && prevBottom != b.top) {
            emit(prevBottom, prev);
            prev.clear();
        }
        emit(b.top, SymmetricEdges(prev, b.xs));
        prev = b.xs;
        prevBottom = b.bottom;
    }
    emit(prevBottom, prev);
    out.push_back(kEnd);
    return out;
}

// Answers false for data that is cut short, has lines or edges out of ascending order, or has a
// line with no edges or an odd number. On failure, out may already hold the bands read so far.
bool RegionShape::FromInversionPoints(const int16_t* data, size_t count, RegionShape& out)
{
    out = RegionShape();
    std::vector<int32_t> current;
    size_t i = 0;
    int32_t lastY = INT32_MIN;
    bool open = false;
    int32_t bandTop = 0;
    while (true) {
        if (i >= count) return false;
        int16_t y = data[i++];
        if (y == kEnd) break;
        if (y <= lastY) return false;
        // The edges in force since the previous line fill the band down to this one.
        if (open) out.Append(Band{bandTop, y, current});
        std::vector<int32_t> xs;
        while (true) {
            if (i >= count) return false;
            int16_t x = data[i++];
            if (x == kEnd) break;
            if (!xs.empty() && x <= xs.back()) return false;
            xs.push_back(x);
        }
        if (xs.empty() || xs.size() % 2 != 0) return false;
        current = SymmetricEdges(current, xs);
        bandTop = y;
        open = !current.empty();
        lastY = y;
    }
    // Edges still open at the end mark would leave the last band without a bottom.
    return current.empty();
}

}  // namespace qd
