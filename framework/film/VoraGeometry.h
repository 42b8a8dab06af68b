// Where the two passes of the infrared dust removal lie, and how Quenby is told about them. The
// infrared pass covers a twentieth of an inch more on each side than the visible one (the
// library needs exactly that much beside the frame); what of it lies beyond the film area is
// not scanned but made up from the nearest scanned column.
#pragma once

#include "framework/engine/ScanRecords.h"
#include "libs/dustremoval/Quenby.h"
#include "platform/core/MacTypes.h"

// One pass: what the device scans (at the pass's resolution) and what each line of the file
// holds (at the visible resolution): the scanned line resampled to outWidth, with padLeft and
// padRight copies of its first and last pixel around it.
struct SVoraPass {
    UInt32 scanWidth = 0, scanHeight = 0;
    UInt32 outWidth = 0, outHeight = 0;
    UInt32 padLeft = 0, padRight = 0;
    UInt32 FileWidth() const { return padLeft + outWidth + padRight; }
};

struct SInfraredPlan {
    SScanInfo scan;  // the description the device scans the infrared pass with
    SVoraPass pass;
};

// The infrared pass of a visible pass described by `visible` (at its own resolution):
// widened by x / 20 pixels on each side, kept inside the film area (filmWidth pixels at the
// visible x resolution, from its left edge at 0), scanned at the infrared resolution irX x irY
// as 8-bit grey with the infrared flag, its file at the visible resolution.
SInfraredPlan PlanInfraredPass(const SScanInfo& visible, double filmWidth, UInt32 irX, UInt32 irY);

// Quenby's descriptions of the visible file (`visible` as its lines are) and of the infrared
// file, for a film area whose left edge lies filmLeft2400 pixels at 2400 dpi from the sensor's
// origin.
void DescribeForLibrary(const SScanInfo& visible, UInt32 filmLeft2400, tagVORA1_IMAGE_INFO& visibleInfo,
                        tagVORA1_IMAGE_INFO& infraredInfo);
