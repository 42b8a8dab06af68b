// The steps of the multi-photo cut-out (MultiPhotoCutout.h), for both pixel types. An image
// is a record and its bytes; coordinates are 64-bit so that reaches from the settings, scaled
// by the reduction factors, cannot overflow.
#pragma once

#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoTypes.h"

#include <cstdint>

namespace caps::mc {

struct CutImage {
    MC_IMAGE_INFO info{};
    uint8_t* data = nullptr; // a kNewPtr block, owned by whoever holds the record
};

// A rectangle of the upright image (right and bottom inclusive, as MC_RECT) during the search.
struct Box {
    int64_t left, top, right, bottom;
};

struct Offsets {
    int64_t x, y;
};

// One edge search: each side moves to the strongest luminance step between distances start
// and reach inside it, then inwards by shift. A side band darker than darkLevel searches its
// whole reach; a brighter one stops at the first step above stepLimit.
struct SnakesSearch {
    Offsets start, reach, shift;
    double stepLimit;
    double darkLevel;
};

// Mean luminance of columns x0 to x1 - 1 and rows y0 to y1 - 1, cut to the image; false when
// nothing of it lies on the image (an empty band has no mean).
template <typename P>
bool CalcMean(const MC_IMAGE_INFO& info, const uint8_t* data, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
              double& mean);

// The bilinear sample at a 12-bit fixed-point position; 128 in every channel off the image.
template <typename P>
P GetPixelColor(const MC_IMAGE_INFO& info, const uint8_t* data, int64_t x, int64_t y);

// The photo's quadrilateral sampled with margins into a new upright image (out). 224 when the
// corners cannot make one or memory is short.
template <typename P>
int Rotate(const MC_IMAGE_INFO& info, const uint8_t* data, const MC_PICTURE_INFO& picture, WorkSteps steps,
           int64_t marginX, int64_t marginY, CutImage& out);

template <typename P>
void Snakes(const MC_IMAGE_INFO& info, const uint8_t* data, Box& box, const SnakesSearch& search);

// 1 when the bands just inside the rectangle are brighter than outerTh and those inner
// distance further in darker than innerTh; 0 otherwise, and when a band has no pixels.
template <typename P>
int CheckWhiteFrame(const MC_IMAGE_INFO& info, const uint8_t* data, const Box& box, Offsets band, Offsets inner,
                    double outerTh, double innerTh);

// The part of the upright image that Trimming keeps: its edges found (and a white border cut
// off when flags asks), as columns left to right - 1 and rows top to bottom - 1 on the image.
template <typename P>
Box TrimmedBox(const CutImage& image, int flags, const MC_PARAM& p, WorkSteps steps);

// Edges found (and a white border when flags asks), the image cropped in place. 224 when
// memory is short (the image is then as it was).
template <typename P>
int Trimming(CutImage& image, int flags, const MC_PARAM& p, WorkSteps steps);

// Halves the image by 2 x 2 box means. 224 when memory is short (the image is then as it was).
template <typename P>
int Resampling(CutImage& image);

} // namespace caps::mc
