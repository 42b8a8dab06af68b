#include "framework/filters/grain/VuvuRPlanes.h"

#include <cstring>
#include <new>

namespace vuvur {

namespace {

template <typename Sample, int Channels>
void Split(const UInt8* row, UInt32 width, UInt8* const* level, UInt16* const* value)
{
    for (int c = 0; c < Channels; ++c)
        for (UInt32 x = 0; x < width; ++x) {
            Sample v;
            std::memcpy(&v, row + (size_t(x) * Channels + c) * sizeof(Sample), sizeof v);
            if constexpr (sizeof(Sample) == 1) {
                level[c][x] = v;
            } else {
                level[c][x] = UInt8(v >> 8);
                value[c][x] = v;
            }
        }
}

} // namespace

bool PlanesAllocate(tagPLANE_INFO* planes, const tagRASTER_INFO& raster)
{
    PlanesRelease(planes);
    const size_t width = size_t(raster.width) + kPlanePadding;
    const size_t valueBytes = raster.bitsPerChannel == 16 ? 2 : 0;
    const size_t perRow = size_t(raster.channels) * width * (1 + valueBytes);
    planes->buffer = new (std::nothrow) UInt8[perRow * raster.rows]();
    if (!planes->buffer)
        return false;
    // The 16-bit planes first, so that each stays aligned.
    UInt8* at = planes->buffer;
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
    delete[] planes->buffer;
    *planes = tagPLANE_INFO{};
}

void PlanesTakeRow(const tagPLANE_INFO& planes, const tagRASTER_INFO& raster, UInt32 slot)
{
    const UInt8* row = raster.rowAddress[slot];
    UInt8* const* level = planes.level[slot];
    UInt16* const* value = planes.value[slot];
    const bool wide = raster.bitsPerChannel == 16;
    if (raster.channels == 1)
        wide ? Split<UInt16, 1>(row, raster.width, level, value)
             : Split<UInt8, 1>(row, raster.width, level, value);
    else
        wide ? Split<UInt16, 3>(row, raster.width, level, value)
             : Split<UInt8, 3>(row, raster.width, level, value);
}

} // namespace vuvur
