// The frame records of the film-frame search as the thumbnail thread keeps them: rectangles on
// the preview, the smallest frame worth a thumbnail, and the thumbnail's rotation.
#pragma once

#include "framework/detection/FrameSearch.h"
#include "platform/quickdraw/QDTypes.h"

namespace thumbnail {

// The scan area of a frame record on the preview, clipped to its bounds; empty when none is
// left. The record's edges are read as QuickDraw coordinates: a left or top that the widening
// of a border frame pushed below 0 is stored wrapped in 16 bits and reads negative again, so
// the frame is clipped at the border instead of being thrown away.
Rect FrameOnPreview(const caps::CAPS2_FRAME_INFO& inFrame, const Rect& inBounds);

// The rectangle clipped to the bounds: top and left into the bounds, bottom and right no
// further than theirs; empty (all zero) when nothing of it lies inside.
Rect ClipToPreview(const Rect& inRect, const Rect& inBounds);

// The smallest frame side worth a thumbnail at a preview resolution: the crop-size table's
// smallest film frame (48 pixels at 300 dpi) scaled to it.
double MinimumFrameSide(long inResolution);

// The rotation a thumbnail gets by the record's film type: 35 mm frames and mounts lying
// upright (not wider than high) and the long 120 formats (6 x 7 to 6 x 12) the film rotation,
// every other frame none.
SInt32 FrameRotation(UInt16 inFilmType, const Rect& inFrame, SInt32 inFilmRotation);

// Film types the listeners know (0 to 7); others are told as 0.
UInt32 ReportedFilmType(UInt32 inFilmType);

} // namespace thumbnail
