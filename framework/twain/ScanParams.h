// The pieces of the scan request that are plain arithmetic on capability values, shared by the
// request builders, the image size and the scan set-up without the user interface.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/engine/ScanRecords.h"
#include "platform/core/MacTypes.h"

struct SScanFlow;

namespace scanparams {

// ICAP_XSCALING as a percentage (truncated, 0 below 0, saturated above 32 bits), the base
// percentage (100 with an input resolution, else the scale capability) and whether a custom
// scaling applies (neither 100 nor the base).
struct SScaling {
    UInt32 percent = 100;
    UInt32 base = 100;
    bool custom = false;
};
SScaling CurrentScaling();

// The width a client that needs whole 16-bit words gets: a one-bit row of an odd byte count
// (but one) loses its last byte, an 8-bit grey row of odd width its last pixel.
UInt32 WordWidth(EColorMode mode, UInt32 width);

// The four format fields: what the device delivers from the flow row's scan format (no row,
// or an unknown format, leaves them), what the client receives from the colour mode.
void FormatFromFlow(const SScanFlow* flow, EColorMode mode, SScanParam& request);

// Estimated bytes of a scan of w x h pixels in the colour mode.
UInt64 EstimatedBytes(EColorMode mode, UInt64 width, UInt64 height);

// The TWAIN brightness or contrast (-1000 to 1000) as a level 0 to 255, 128 neutral.
SInt32 ToneLevel(SInt32 twainValue);
// The maker's application's level (0 brightest to 255) as the TWAIN value.
SInt32 MakersLevelToTwain(SInt32 level);

} // namespace scanparams
