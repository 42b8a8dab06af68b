#include "framework/toneanalysis/HeapCount.h"

#include <cstring>

#include "framework/toneanalysis/StadStorage.h"

namespace stad {

namespace {

constexpr UInt32 kMaxRow = 10200;

// Previous row's 8-bit levels per channel, for the vertical differences.
UInt8 gRowBuffer[3][kMaxRow];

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
    constexpr size_t kPixelBytes = size_t(Channels) * Bytes;
    const UInt8* row = static_cast<const UInt8*>(image) + size_t(info->AreaTop) * info->RowBytes +
                       size_t(info->AreaLeft) * kPixelBytes;
    const UInt32 width = info->AreaWidth;
    for (UInt32 y = 0; y < info->AreaHeight; ++y, row += info->RowBytes) {
        const UInt8* p = row;
        UInt32 previous[Channels] = {};
        for (UInt32 x = 0; x < width; ++x) {
            for (int c = 0; c < Channels; ++c, p += Bytes) {
                UInt32 v, w;
                ReadSample<Bytes, LowFirst>(p, &v, &w);
                const ChannelHeaps& h = heaps[c];
                ++h.density[v];
                if constexpr (Bytes == 2)
                    ++h.density2[w];
                if (x > 0)
                    ++h.edgeX[previous[c] > v ? previous[c] - v : v - previous[c]];
                if (y > 0) {
                    UInt32 above = gRowBuffer[c][x];
                    ++h.edgeY[above > v ? above - v : v - above];
                }
                gRowBuffer[c][x] = UInt8(v);
                previous[c] = v;
            }
        }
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
