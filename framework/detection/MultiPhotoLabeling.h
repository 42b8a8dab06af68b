// Labelling of the photo pixels (two-level value 0) of the work image: four-connected areas
// numbered from 1 in the raster order of their first pixels, 0 the background. The numbering
// decides the order in which the selection takes the areas, hence the order of the photos.
#pragma once

#include "framework/detection/StWorkBlock.h"
#include "framework/detection/MultiPhotoTypes.h"

#include <cstdint>

namespace caps::mc {

// One 32-bit label per work pixel, row by row; count is the number of labels in use including
// 0 (labels run from 1 to count - 1).
struct LabelImage {
    int width = 0;
    int height = 0;
    int count = 0;
    StWorkBlock<int32_t> labels;

    int32_t& at(int x, int y) const { return labels[size_t(y) * size_t(width) + size_t(x)]; }
    size_t size() const { return size_t(width) * size_t(height); }
};

// The label image of bilevel (width x height bytes), or an empty one (no labels) when memory is
// short. The equivalences met along the raster pass are kept in a union-find forest whose
// roots are the smallest label of their set.
LabelImage Labeling(const uint8_t* bilevel, int width, int height);

// Renumbers the labels that occur 1, 2, 3, ... in increasing order of the old ones (0 stays 0)
// and sets count to the highest new number + 1. 224 when memory is short.
int NomalizeLabel(LabelImage& image);

} // namespace caps::mc
