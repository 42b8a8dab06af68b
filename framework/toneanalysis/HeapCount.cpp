#include "framework/toneanalysis/HeapCount.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/toneanalysis/StadStorage.h"
#include "libs/parallel/ParallelFor.h"

namespace stad {

namespace {

struct ChannelHeaps {
    UInt32* density;
    UInt32* density2;   // null for 8-bit data
    UInt32* edgeX;
    UInt32* edgeY;
};

// 8-bit level and full value of one sample. Byte order 1 keeps the low byte first.
template <int Bytes, bool LowFirst>
inline void ReadSample(const UInt8* p, UInt32* level, UInt32* value)
{
    if constexpr (Bytes == 1) {
        *level = p[0];
        *value = p[0];
    } else {
        UInt32 high = LowFirst ? p[1] : p[0];
        UInt32 low = LowFirst ? p[0] : p[1];
        *level = high;
        *value = (high << 8) | low;
    }
}

UInt32 Sum(const UInt32* heap, UInt32 bins)
{
    UInt32 total = 0;
    for (UInt32 i = 0; i < bins; ++i)
        total += heap[i];
    return total;
}

// Bin 0 counts every flat pair twice; the sample count is the histogram's new sum.
UInt32 FinishEdgeHeap(UInt32* heap)
{
    UInt32 total = Sum(heap, kHeapBins) + heap[0];
    heap[0] *= 2;
    return total;
}

// |a - b| without a branch: on a grainy picture which of two neighbours is the larger is a coin
// toss, and a mispredicted branch per difference cost five sixths of the counting's time.
inline UInt32 Distance(UInt32 a, UInt32 b)
{
    return UInt32(std::abs(int(a) - int(b)));
}

// The rows [first, end) of the area into `heaps`, which must start cleared. A row's vertical
// differences take the row above from the image, so rows can be counted in any order.
template <int Channels, int Bytes, bool LowFirst>
void CountRows(const tagSTAD_IMAGE_INFO* info, const void* image, const ChannelHeaps* heaps,
               UInt32 first, UInt32 end)
{
    constexpr size_t kPixelBytes = size_t(Channels) * Bytes;
    const UInt8* row = static_cast<const UInt8*>(image) +
                       size_t(info->AreaTop + first) * info->RowBytes +
                       size_t(info->AreaLeft) * kPixelBytes;
    const UInt32 width = info->AreaWidth;
    for (UInt32 y = first; y < end; ++y, row += info->RowBytes) {
        const UInt8* p = row;
        const UInt8* up = row - info->RowBytes;
        UInt32 previous[Channels] = {};
        for (UInt32 x = 0; x < width; ++x) {
            for (int c = 0; c < Channels; ++c, p += Bytes, up += Bytes) {
                UInt32 v, w;
                ReadSample<Bytes, LowFirst>(p, &v, &w);
                const ChannelHeaps& h = heaps[c];
                ++h.density[v];
                if constexpr (Bytes == 2)
                    ++h.density2[w];
                if (x > 0)
                    ++h.edgeX[Distance(previous[c], v)];
                if (y > 0) {
                    UInt32 above, unused;
                    ReadSample<Bytes, LowFirst>(up, &above, &unused);
                    ++h.edgeY[Distance(above, v)];
                }
                previous[c] = v;
            }
        }
    }
}

// Counters of one part of the area beyond the first, counted on a thread of its own.
template <int Channels, int Bytes>
struct PartHeaps {
    static constexpr size_t kDensity2 = Bytes == 2 ? kWideHeapBins : 0;
    UInt32 density[Channels][kHeapBins];
    UInt32 density2[Channels][kDensity2 ? kDensity2 : 1];
    UInt32 edgeX[Channels][kHeapBins];
    UInt32 edgeY[Channels][kHeapBins];

    ChannelHeaps For(int c)
    {
        return {density[c], kDensity2 ? density2[c] : nullptr, edgeX[c], edgeY[c]};
    }
};

template <typename T>
void AddInto(UInt32* to, const T& from, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i] += from[i];
}

// The whole area, its rows split over the call's threads: each part beyond the first counts
// into counters of its own, added in afterwards (counts, so the split changes nothing). When
// those counters cannot be had, one part counts everything.
template <int Channels, int Bytes, bool LowFirst>
void CountHeaps(const tagSTAD_IMAGE_INFO* info, const void* image, const ChannelHeaps* heaps)
{
    for (int c = 0; c < Channels; ++c) {
        std::memset(heaps[c].density, 0, kHeapBins * sizeof(UInt32));
        std::memset(heaps[c].edgeX, 0, kHeapBins * sizeof(UInt32));
        std::memset(heaps[c].edgeY, 0, kHeapBins * sizeof(UInt32));
        if (heaps[c].density2)
            std::memset(heaps[c].density2, 0, kWideHeapBins * sizeof(UInt32));
    }
    using Part = PartHeaps<Channels, Bytes>;
    const UInt32 width = info->AreaWidth, height = info->AreaHeight;  // a packed record
    const size_t grain = std::max<size_t>(1, (size_t(1) << 16) / std::max<UInt32>(1, width));
    parallel::Split split(height, grain);
    std::vector<std::unique_ptr<Part>> parts;
    for (size_t k = 1; k < split.parts(); ++k) {
        parts.emplace_back(new (std::nothrow) Part());
        if (!parts.back()) {
            parts.clear();
            split = parallel::Split::Single(height);
            break;
        }
    }
    split.Run([&](size_t part, size_t first, size_t end) {
        if (part == 0) {
            CountRows<Channels, Bytes, LowFirst>(info, image, heaps, UInt32(first), UInt32(end));
            return;
        }
        ChannelHeaps own[Channels];
        for (int c = 0; c < Channels; ++c)
            own[c] = parts[part - 1]->For(c);
        CountRows<Channels, Bytes, LowFirst>(info, image, own, UInt32(first), UInt32(end));
    });
    for (const std::unique_ptr<Part>& p : parts)
        for (int c = 0; c < Channels; ++c) {
            AddInto(heaps[c].density, p->density[c], kHeapBins);
            AddInto(heaps[c].edgeX, p->edgeX[c], kHeapBins);
            AddInto(heaps[c].edgeY, p->edgeY[c], kHeapBins);
            if (heaps[c].density2)
                AddInto(heaps[c].density2, p->density2[c], kWideHeapBins);
        }
}

template <int Bytes, bool LowFirst>
void CountMono(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    ChannelHeaps heaps[1] = {
        {HeapDensityM, Bytes == 2 ? HeapDensityM2 : nullptr, HeapEdgeMx, HeapEdgeMy}};
    CountHeaps<1, Bytes, LowFirst>(info, image, heaps);
    SampleOfDensityMONO = Sum(HeapDensityM, kHeapBins);
    SampleOfEdgeMx = FinishEdgeHeap(HeapEdgeMx);
    SampleOfEdgeMy = FinishEdgeHeap(HeapEdgeMy);
}

template <int Bytes, bool LowFirst>
void CountRgb(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    const bool wide = Bytes == 2;
    ChannelHeaps heaps[3] = {
        {HeapDensityR, wide ? HeapDensityR2 : nullptr, HeapEdgeRx, HeapEdgeRy},
        {HeapDensityG, wide ? HeapDensityG2 : nullptr, HeapEdgeGx, HeapEdgeGy},
        {HeapDensityB, wide ? HeapDensityB2 : nullptr, HeapEdgeBx, HeapEdgeBy}};
    CountHeaps<3, Bytes, LowFirst>(info, image, heaps);
    SampleOfDensityRGB = Sum(HeapDensityR, kHeapBins);
    SampleOfEdgeRx = FinishEdgeHeap(HeapEdgeRx);
    SampleOfEdgeGx = FinishEdgeHeap(HeapEdgeGx);
    SampleOfEdgeBx = FinishEdgeHeap(HeapEdgeBx);
    SampleOfEdgeRy = FinishEdgeHeap(HeapEdgeRy);
    SampleOfEdgeGy = FinishEdgeHeap(HeapEdgeGy);
    SampleOfEdgeBy = FinishEdgeHeap(HeapEdgeBy);
}

} // namespace

void AdaptiveGammaCountHeap_MONO_8bit(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    CountMono<1, true>(info, image);
}

void AdaptiveGammaCountHeap_MONO_Upper16bit(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    CountMono<2, true>(info, image);
}

void AdaptiveGammaCountHeap_MONO_Lower16bit(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    CountMono<2, false>(info, image);
}

void AdaptiveGammaCountHeap_RGB_24bit(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    CountRgb<1, true>(info, image);
}

void AdaptiveGammaCountHeap_RGB_Upper48bit(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    CountRgb<2, true>(info, image);
}

void AdaptiveGammaCountHeap_RGB_Lower48bit(const tagSTAD_IMAGE_INFO* info, const void* image)
{
    CountRgb<2, false>(info, image);
}

void ExpandHeap256_to_65536(const UInt32* heap256, UInt32* heap65536)
{
    for (UInt32 i = 0; i < kHeapBins; ++i) {
        UInt32 c = heap256[i];
        UInt32* group = heap65536 + 256 * i;
        for (UInt32 j = 0; j < 256; ++j)
            group[j] = c / 256;
        // The remainder goes one by one to the bins nearest the middle: 127, 128, 126, 129...
        UInt32 rest = c % 256;
        for (UInt32 k = 0; k < rest; ++k) {
            UInt32 offset = (k % 2 == 0) ? 127 - k / 2 : 128 + k / 2;
            ++group[offset];
        }
    }
}

} // namespace stad
