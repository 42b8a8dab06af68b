// The corners of a photo the detector found, made exact on its work image: the detector gives
// the extreme work pixels of the photo's area, whole pixels that can tilt a small print's side by
// half a degree; here each side is found again as a line through the luminance steps along it,
// and the corners are where those lines meet. The corners are also put in the order that turns
// the photo least to stand it upright.
#pragma once

#include "framework/film/MultiCropPixels.h"

namespace multicrop {

struct EdgePoint {
    double x, y;
};

// corners: clockwise on the screen, in the copy's pixels (pixel i spanning i to i + 1). Each side
// whose steps give a clear line is moved onto it; a side along the copy's edge, or one whose
// steps scatter, keeps the line through its corners, and a corner that would move more than a
// few pixels stays where it was.
void RefineCorners(const EightBitCopy& copy, EdgePoint (&corners)[4]);

// Rolls the corners so that the side from corner 0 to corner 1 is the one nearest to pointing
// right across the screen: the photo's top when it is stood up with the smallest turn.
void LeastTurnFirst(EdgePoint (&corners)[4]);

} // namespace multicrop
