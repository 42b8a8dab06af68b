// Sample access of the four pixel layouts. Every decision works on 8-bit levels: a 16-bit
// sample counts by its high byte, and a level written back to it becomes level x 257.
#pragma once

#include <cstring>

#include "framework/filters/dustscratch/Vora2Histogram.h"
#include "framework/filters/dustscratch/Vora2Shape.h"

namespace vora2 {

template <int Channels, bool Wide>
struct Pixel {
    static constexpr int kChannels = Channels;
    static constexpr int kSampleBytes = Wide ? 2 : 1;
    static constexpr int kBytes = Channels * kSampleBytes;
    // The sample that decides for a colour pixel (green) and the one of grey.
    static constexpr int kKey = Channels == 3 ? 1 : 0;

    static UInt16 Full(const UInt8* p, int channel)
    {
        if constexpr (Wide) {
            UInt16 v;
            std::memcpy(&v, p + 2 * channel, 2);
            return v;
        } else {
            return p[channel];
        }
    }
    static UInt8 Level(const UInt8* p, int channel)
    {
        if constexpr (Wide)
            return UInt8(Full(p, channel) >> 8);
        else
            return p[channel];
    }
    static void Store(UInt8* p, int channel, UInt8 level)
    {
        if constexpr (Wide) {
            const UInt16 v = UInt16(level * 257);
            std::memcpy(p + 2 * channel, &v, 2);
        } else {
            p[channel] = level;
        }
    }
    static void Add(tagLOCAL_HISTOGRAM* h, const UInt8* at, const intptr_t* cells, UInt32 n)
    {
        for (UInt32 i = 0; i < n; ++i)
            for (int c = 0; c < Channels; ++c)
                ++h[c].counts[Level(at + cells[i], c)];
    }
    static void Remove(tagLOCAL_HISTOGRAM* h, const UInt8* at, const intptr_t* cells, UInt32 n)
    {
        for (UInt32 i = 0; i < n; ++i)
            for (int c = 0; c < Channels; ++c)
                --h[c].counts[Level(at + cells[i], c)];
    }
};

// Fresh histograms for the shape, counting the cells before the row's first column.
template <typename P>
void StartHistograms(tagLOCAL_HISTOGRAM* h, const tagFILTER_INFO& shape, const UInt8* first)
{
    for (int c = 0; c < P::kChannels; ++c) {
        ResetLocalHistogram(&h[c]);
        h[c].total = shape.memberCount;
        h[c].half = (shape.memberCount + 1) / 2;
        h[c].median = h[c].minimum = h[c].maximum = 0;
    }
    P::Add(h, first, shape.inner, shape.innerCount);
}

} // namespace vora2
