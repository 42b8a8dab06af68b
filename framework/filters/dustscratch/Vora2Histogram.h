// The local histogram that slides along a row with the shape: per pixel only the cells that
// enter at the right and leave at the left are counted.
#pragma once

#include <cstring>

#include "platform/core/MacTypes.h"

namespace vora2 {

struct tagLOCAL_HISTOGRAM {
    UInt32 counts[256];
    UInt32 total;       // N, the shape's cell count
    UInt32 half;        // (N + 1) / 2
    UInt8 median;
    UInt8 minimum;
    UInt8 maximum;
};

inline void ResetLocalHistogram(tagLOCAL_HISTOGRAM* h)
{
    std::memset(h->counts, 0, sizeof h->counts);
}

// Walks from the end nearer to c, so that ties fall on c's side.
inline void CalcMedianLevel(tagLOCAL_HISTOGRAM* h, UInt8 c)
{
    UInt32 sum = 0;
    if (c >= 128) {
        for (int level = 255; level >= 0; --level)
            if ((sum += h->counts[level]) >= h->half) {
                h->median = UInt8(level);
                return;
            }
        h->median = 0;
    } else {
        for (int level = 0; level <= 255; ++level)
            if ((sum += h->counts[level]) >= h->half) {
                h->median = UInt8(level);
                return;
            }
        h->median = 255;
    }
}

inline bool IsMinLevel(tagLOCAL_HISTOGRAM* h, UInt8 c)
{
    for (int level = 0; level < c; ++level)
        if (h->counts[level] != 0)
            return false;
    h->minimum = c;
    return true;
}

inline bool IsMaxLevel(tagLOCAL_HISTOGRAM* h, UInt8 c)
{
    for (int level = 255; level > c; --level)
        if (h->counts[level] != 0)
            return false;
    h->maximum = c;
    return true;
}

inline void CalcMaxLevel(tagLOCAL_HISTOGRAM* h)
{
    UInt32 sum = 0;
    int level = h->minimum;
    for (; level < 255; ++level)
        if ((sum += h->counts[level]) >= h->total)
            break;
    h->maximum = UInt8(level);
}

inline void CalcMinLevel(tagLOCAL_HISTOGRAM* h)
{
    UInt32 sum = 0;
    int level = h->maximum;
    for (; level > 0; --level)
        if ((sum += h->counts[level]) >= h->total)
            break;
    h->minimum = UInt8(level);
}

// Counts over the levels [low, high].
inline UInt32 CountLevels(const tagLOCAL_HISTOGRAM* h, int low, int high)
{
    UInt32 sum = 0;
    for (int level = low; level <= high; ++level)
        sum += h->counts[level];
    return sum;
}

} // namespace vora2
