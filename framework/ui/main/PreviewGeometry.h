// The arithmetic of the preview road and the scan frame, apart from the window so that it can be
// checked case by case: the crop enlarged for a zoomed re-preview and the resolution that fills
// the preview frame with it, the rows a cancelled preview must have to be kept, the preview's
// size through the scanner's base resolution, and the scan frame, pixel type and size limits of
// a final scan.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"

namespace previewgeometry {

// The crop of a zoomed re-preview: the longer side × 100 / 80, the shorter one in the old
// proportion but at least a fifth of the longer, kept centred on the crop, then cut to the
// preview area (empty when the crop misses it).
TRect<double> EnlargedZoomCrop(const TRect<double>& inCrop, const TRect<double>& inPreviewArea);

// The resolution that shows a side of inSide pixels at inPreviewDPI across inFrameSide pixels of
// the preview frame; 0 for a side that is not above 0.
UInt32 ZoomResolution(double inSide, double inFrameSide, UInt32 inPreviewDPI);

// The rows a cancelled preview at inDPI must have delivered to be kept: 96 × dpi / 600.
UInt32 MinimumPreviewRows(UInt32 inDPI);

// A length at inFromDPI converted to the base resolution (kept to 0..4294967295) and back, in
// whole pixels.
UInt32 ThroughBaseResolution(double inLength, UInt32 inFromDPI, UInt32 inBaseDPI);

// Width and height limits of a final scan's output (16-bit modes 10000 pixels wide, else 21000;
// 30000 high), after quarter turns exchange width and height.
struct SScanSizeCheck {
    bool tooLarge = false;
    bool empty = false;
    UInt32 widthLimit = 0;
};
SScanSizeCheck CheckScanSize(long inWidth, long inHeight, long inRotation, EColorMode inMode);

// The scan frame in pixels at the scan resolution: the crop's top and left scaled from the
// preview resolution, the output size added.
struct SScanFrame {
    double top = 0, left = 0, bottom = 0, right = 0;
};
SScanFrame ScanFrame(const TRect<double>& inCrop, double inScale, double inResolution, double inPreviewDPI,
                     double inOutputWidth, double inOutputHeight);
// The scale of the frame: the scale capability in percent, or the input resolution over the scan
// resolution when an input resolution is set.
double FrameScale(UInt32 inScalePercent, UInt32 inInputResolution, UInt32 inResolution);

// The TWAIN pixel type and bit depth of a colour mode; false for a mode that has none.
bool PixelTypeAndDepth(UInt32 inColorMode, UInt16& outPixelType, UInt16& outBitDepth);

}  // namespace previewgeometry
