// The working histograms HeapDensityW/W2 and their totals, filled right before every tone
// algorithm: at switch level 0x11 the measured histograms read through the second base gamma
// (each output bin takes the count at the input level the base curve maps onto it), at any
// other level the measured histograms themselves (three colours summed).
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

void UpdateHeapDensity_With2ndBase_MONO(UInt8 level);
void UpdateHeapDensity_With2ndBase_RGB(UInt8 level);

} // namespace stad
