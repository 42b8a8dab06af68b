/*
 * Splits interleaved ring rows into separate planes, so that neighbouring pixels of one sample
 * position lie side by side in memory. PlanesAllocate carves all planes out of a single zeroed
 * buffer, which PlanesRelease frees. PlanesTakeRow then fills the planes of one ring slot,
 * choosing the loop by sample size, channel count and processor. It must have run for a slot
 * before neighbours are read from that slot's planes.
 */
#include "framework/filters/grain/VuvuRPlanes.h"

#include <cstring>
#include <new>

namespace vuvur {

namespace {

// Forced inlining compiles the loop a second time inside SplitAvx2, under that function's AVX2
// target; as a separate call it would keep the baseline instructions.
#define VUVUR_SPLIT_INLINE inline __attribute__((always_inline))

// One pass along the row, each sample to its planes.
template <typename Sample, int Channels>
VUVUR_SPLIT_INLINE void Split(const UInt8* row, UInt32 from, UInt32 to, UInt8* const* level,
                              UInt16* const* value)
{
    const Sample* __restrict__ samples = reinterpret_cast<const Sample*>(row);
    UInt8* __restrict__ l0 = level[0];
    UInt8* __restrict__ l1 = level[Channels == 3 ? 1 : 0];
    UInt8* __restrict__ l2 = level[Channels == 3 ? 2 : 0];
    // Null for 8-bit images, where the loop never touches the value planes.
    UInt16* __restrict__ v0 = value[0];
    UInt16* __restrict__ v1 = value[Channels == 3 ? 1 : 0];
    UInt16* __restrict__ v2 = value[Channels == 3 ? 2 : 0];
    for (UInt32 x = from; x < to; ++x) {
        const size_t at = size_t(x) * Channels;
        if constexpr (sizeof(Sample) == 1) {
            l0[x] = samples[at];
            if constexpr (Channels == 3) {
                l1[x] = samples[at + 1];
                l2[x] = samples[at + 2];
            }
        } else {
            // The level is the high byte: a sample of 0x12FF gives 0x12, truncated and not
            // rounded.
            l0[x] = UInt8(samples[at] >> 8);
            v0[x] = samples[at];
            if constexpr (Channels == 3) {
                l1[x] = UInt8(samples[at + 1] >> 8);
                v1[x] = samples[at + 1];
                l2[x] = UInt8(samples[at + 2] >> 8);
                v2[x] = samples[at + 2];
            }
        }
    }
}

} // namespace

bool PlanesAllocate(tagPLANE_INFO* planes, const tagRASTER_INFO& raster)
{
    // Frees an earlier buffer first, so the struct must be initialised before the first call.
    PlanesRelease(planes);
    const size_t width = size_t(raster.width) + kPlanePadding;
    const size_t valueBytes = raster.bitsPerChannel == 16 ? 2 : 0;
    // For 1000 pixels, three channels and 16 bits: 3 × 1064 × (1 + 2) = 9576 bytes per ring row.
    const size_t perRow = size_t(raster.channels) * width * (1 + valueBytes);
    // Ahead of the first plane room for a cell's column offset from column 0.
    const size_t ahead = kFilterReach * sizeof(UInt16);
    // The trailing parentheses zero the buffer, so reads in the padding or ahead of column 0 find
    // defined values.
    planes->buffer = new (std::nothrow) UInt8[ahead + perRow * raster.rows]();
    if (!planes->buffer)
        return false;
    // The 16-bit planes first, so that each stays aligned.
    UInt8* at = planes->buffer + ahead;
    for (UInt32 r = 0; r < raster.rows && valueBytes; ++r)
        for (UInt16 c = 0; c < raster.channels; ++c) {
            planes->value[r][c] = reinterpret_cast<UInt16*>(at);
            at += width * valueBytes;
        }
    for (UInt32 r = 0; r < raster.rows; ++r)
        for (UInt16 c = 0; c < raster.channels; ++c) {
            planes->level[r][c] = at;
            at += width;
        }
    return true;
}

void PlanesRelease(tagPLANE_INFO* planes)
{
    // Deleting null does nothing, and the reset clears the plane pointers too, so a second release
    // is harmless.
    delete[] planes->buffer;
    *planes = tagPLANE_INFO{};
}

namespace {

#if defined(__x86_64__)
template <typename Sample, int Channels>
__attribute__((target("avx2"))) void SplitAvx2(const UInt8* row, UInt32 from, UInt32 to,
                                               UInt8* const* level, UInt16* const* value)
{
    Split<Sample, Channels>(row, from, to, level, value);
}

// Probed once at start-up, leaving one branch per call.
const bool s_HaveAvx2 = __builtin_cpu_supports("avx2");
#endif

template <typename Sample, int Channels>
void SplitColumns(const UInt8* row, UInt32 from, UInt32 to, UInt8* const* level,
                  UInt16* const* value)
{
#if defined(__x86_64__)
    if (s_HaveAvx2)
        return SplitAvx2<Sample, Channels>(row, from, to, level, value);
#endif
    Split<Sample, Channels>(row, from, to, level, value);
}

} // namespace

// Writes only columns [from, to) of the slot's planes, so threads can fill disjoint parts of one
// row without locking.
void PlanesTakeRow(const tagPLANE_INFO& planes, const tagRASTER_INFO& raster, UInt32 slot,
                   UInt32 from, UInt32 to)
{
    const UInt8* row = raster.rowAddress[slot];
    UInt8* const* level = planes.level[slot];
    UInt16* const* value = planes.value[slot];
    const bool wide = raster.bitsPerChannel == 16;
    // Any channel count other than 1 is handled as 3.
    if (raster.channels == 1)
        wide ? SplitColumns<UInt16, 1>(row, from, to, level, value)
             : SplitColumns<UInt8, 1>(row, from, to, level, value);
    else
        wide ? SplitColumns<UInt16, 3>(row, from, to, level, value)
             : SplitColumns<UInt8, 3>(row, from, to, level, value);
}

} // namespace vuvur
