// Edge refinement: each side of a frame's rectangle moves to the strongest brightness step
// near it, looking inward from outside, and the size of that step becomes the side's edge
// strength. The sides are refined in the order left, right, top, bottom; top and bottom are
// measured over the columns as already refined. Every column and row read lies inside the
// image.
#pragma once

#include "framework/detection/CapsTypes.h"

namespace caps {

// Slide mounts, large frames and strip areas: the first step of the column or row maximum
// that is a new greatest and exceeds MaxDiff. Scans are cut to the image; the edge strengths
// are not measured (kUnmeasuredEdge). RatioX, RatioY and MinDiff are not read.
void SnakesMount(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* rect, const SnakesParameter* sp);

// Positive film (the frame brighter than the film around it): the greatest rise of the
// column or row mean, the scan ending early at a rise above MaxDiff. The top and bottom scans
// keep to the strip the frame lies in.
void SnakesPos(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* rect, CapsRect strip,
               const SnakesParameter* sp);

// Negative film: the greatest rise or the greatest fall of the mean, the fall when the rise is
// less than RatioX (RatioY) times it; a side whose steps are all below MinDiff moves by its
// adjust alone. With pano, a frame whose bands inside both sides look like bare film base
// (a panorama mask) starts the side scans pano->Length pixels inside.
void SnakesNeg(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* rect, CapsRect strip,
               const SnakesParameter* sp, const PanoramaParameter* pano);

} // namespace caps
