// Selection of the photos among the cleaned-up areas: the extreme points of each area, a
// rectangle fitted to them when their corners are near enough to right angles, and the
// survivors that overlap no photo taken before and are long enough written into the result.
#pragma once

#include "framework/detection/MultiPhotoLabeling.h"
#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoTypes.h"

#include <cstdint>

namespace caps::mc {

// The two point sets of an area, each clockwise on the screen: sets[0] the diagonal extremes
// (smallest x + y, smallest y - x, largest x + y, largest y - x), sets[1] the axis extremes
// (smallest x, smallest y, largest x, largest y); each the first pixel in raster order that
// reaches the extreme.
void GetRectanglePoint(const LabelImage& image, int32_t label, MC_POINT (&sets)[2][4]);

// Four corners fitted to the point sets: 0 and a parallelogram completed from the best corner
// whose angle lies strictly inside (minAngle, maxAngle) degrees, or 1 and the diagonal set's
// points when no corner does.
int NomalizeRect(MC_POINT (&corners)[4], const MC_POINT (&sets)[2][4], double minAngle, double maxAngle);

void CalcPointMinMax(const MC_POINT (&corners)[4], MC_POINT& min, MC_POINT& max);

// 1 when a corner of candidate lies inside or on the edges of accepted's quadrilateral.
int ColigionDetect(const MC_PICTURE_INFO& candidate, const MC_PICTURE_INFO& accepted);

// 1 when both sides at corner 0 are at least MinLength long.
int CheckRect(const MC_PICTURE_INFO& picture, const MC_PARAM& p);

// Fills result from the areas of image (count 1 when no usable set was found). Always 0.
int Selection(const LabelImage& image, MC_SEARCH_RESULT& result, const MC_PARAM& p);

// Euclidean length from the integer sum of squares.
double CalcLength(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// The angle between two integer vectors in radians; 2 pi when either is (0, 0).
double CalcAngle(int64_t ax, int64_t ay, int64_t bx, int64_t by);

} // namespace caps::mc
