// A walk along a brightness profile, one pixel at a time, kept inside the image: the common
// step of the edge refinements. Internal to the detection code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace caps {

// Coordinates computed in 64 bits (file values may be anything) and stored back in 32.
inline int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Positions from start towards end (end not included), increasing when start < end is meant
// (forward) and decreasing otherwise, cut to the positions 0 to limit - 1.
struct ProfileRange {
    int64_t start;
    int64_t end;
    bool forward;

    ProfileRange Clipped(int limit) const
    {
        if (forward)
            return {std::max<int64_t>(start, 0), std::min<int64_t>(end, limit), true};
        return {std::min<int64_t>(start, int64_t(limit) - 1), std::max<int64_t>(end, -1), false};
    }
    bool Holds(int64_t p) const { return forward ? p < end : p > end; }
};

// Calls step(p, v(p) - v(previous)) at each position, the previous value starting as the value
// at the first position (so the first step is 0), until step answers false.
template <class Value, class Step> void WalkProfile(const ProfileRange& range, Value value, Step step)
{
    if (!range.Holds(range.start))
        return;
    double previous = value(int(range.start));
    if (!step(int(range.start), 0.0))
        return;
    for (int64_t p = range.start + (range.forward ? 1 : -1); range.Holds(p); p += range.forward ? 1 : -1) {
        double v = value(int(p));
        double difference = v - previous;
        previous = v;
        if (!step(int(p), difference))
            return;
    }
}

} // namespace caps
