// The area arithmetic behind regions: horizontal bands of sorted, disjoint [left, right)
// intervals. Bands never overlap, never hold an empty list, and two touching bands never hold
// the same list, so equal areas have equal shapes.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>
#include <vector>

namespace qd {

struct Band {
    int32_t top;
    int32_t bottom;
    std::vector<int32_t> xs;  // left0, right0, left1, right1, ...
    bool operator==(const Band&) const = default;
};

enum class AreaOp { Union, Sect, Diff, Xor };

class RegionShape {
public:
    RegionShape() = default;
    static RegionShape FromRect(int32_t top, int32_t left, int32_t bottom, int32_t right);
    static RegionShape FromRect(const Rect& r) { return FromRect(r.top, r.left, r.bottom, r.right); }
    // rows[i] holds unsorted, possibly overlapping interval pairs of line top + i.
    static RegionShape FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows);
    // Bands in order from the top, apart; each band's pairs as in FromRows.
    static RegionShape FromBands(std::vector<Band> bands);

    static RegionShape Combine(const RegionShape& a, const RegionShape& b, AreaOp op);
    RegionShape Offset(int32_t dh, int32_t dv) const;
    // Positive values shrink the area, negative ones grow it.
    RegionShape Inset(int32_t dh, int32_t dv) const;

    bool IsEmpty() const { return m_bands.empty(); }
    bool IsRect() const { return m_bands.size() == 1 && m_bands[0].xs.size() == 2; }
    Rect Bounds() const;
    bool Contains(int32_t h, int32_t v) const;
    bool IntersectsRect(const Rect& r) const;
    const std::vector<Band>& Bands() const { return m_bands; }
    bool operator==(const RegionShape&) const = default;

    template <typename F>  // f(y, left, right) for every line of every interval
    void ForEachSpan(F&& f) const
    {
        for (const Band& b : m_bands)
            for (int32_t y = b.top; y < b.bottom; ++y)
                for (size_t i = 0; i < b.xs.size(); i += 2)
                    f(y, b.xs[i], b.xs[i + 1]);
    }

    // Inversion-point form: y, x..., kEnd per line, kEnd after the last line.
    static constexpr int16_t kEnd = 0x7FFF;
    std::vector<int16_t> InversionPoints() const;
    // False when the points are not a well-formed region (unsorted, odd, unterminated).
    static bool FromInversionPoints(const int16_t* data, size_t count, RegionShape& out);

private:
    void Append(Band&& band);
    std::vector<Band> m_bands;
};

// Interval lists: normalise (sort and merge) and combine with an area operation.
std::vector<int32_t> NormalizeIntervals(std::vector<int32_t> xs);
std::vector<int32_t> CombineIntervals(const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                                      AreaOp op);

}  // namespace qd
