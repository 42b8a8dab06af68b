// The scan area of a found frame, from the frame as found: the frame itself, the largest area of
// an aspect ratio inside it, or a target size placed by the strength of the frame's edges.
#pragma once

#include "framework/detection/FrameSearch.h"

namespace caps {

// Rules of CAPS2_SelectScanArea and the arguments each takes after the mode.
enum ScanAreaRule : int {
    kScanAreaFrame = 1,    // none
    kScanAreaRatio = 2,    // double: height / width, positive
    kScanAreaByEdges = 3,  // int target height, int target width
    kScanAreaResized = 4,  // int new height, int new width
};

// Statuses.
inline constexpr int kScanAreaDone = 0;
inline constexpr int kScanAreaBadMode = 4; // nothing changed
inline constexpr int kScanAreaNoFit = 5;   // the ratio fits neither way; nothing changed

// Rewrites x, y, width and height of the frame record (rule kScanAreaByEdges may also set
// edge strengths above 15 to kUnmeasuredEdge). Negative target sizes count as 0.
int CAPS2_SelectScanArea(CAPS2_FRAME_INFO* frame, int mode, ...);

// Does nothing; answers 0.
int CAPS2_AdjustImage(CAPS2_IMAGE_INFO* info, unsigned char** data, int value);

} // namespace caps
