// The ring's rows again, one plane per sample position: the high bytes (the histogram bins and
// the tonal levels) and, for 16-bit images, the full samples. The interior routine reads its
// neighbours from here, a run of consecutive pixels at a time, so that its loops vectorise.
#pragma once

#include "framework/filters/grain/VuvuRFilterInfo.h"

namespace vuvur {

// Samples after a plane row's end: the interior reads whole vectors past the last pixel it
// makes, up to the shapes' reach further (what it reads there it does not use).
constexpr UInt32 kPlanePadding = 64;

struct tagPLANE_INFO {
    UInt8* buffer = nullptr;
    UInt8* level[kRingPhases][3] = {};    // per ring row and sample position: high bytes
    UInt16* value[kRingPhases][3] = {};   // the same for the full 16-bit samples
};

// Planes for every ring row of `raster`; false when there is no memory for them.
bool PlanesAllocate(tagPLANE_INFO* planes, const tagRASTER_INFO& raster);
void PlanesRelease(tagPLANE_INFO* planes);
// Copies columns [from, to) of ring row `slot` into its planes.
void PlanesTakeRow(const tagPLANE_INFO& planes, const tagRASTER_INFO& raster, UInt32 slot,
                   UInt32 from, UInt32 to);

} // namespace vuvur
