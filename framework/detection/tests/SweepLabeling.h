// The labelling as a raster pass with an equivalence table that every merge sweeps over all
// labels in use: the reference the union-find labelling (MultiPhotoLabeling.h) is compared
// with, in the tests and the benchmark.
#pragma once

#include <cstdint>
#include <vector>

namespace caps::test {

struct SweepLabels {
    int count = 0;               // labels in use, 0 included
    std::vector<int32_t> labels; // one a pixel, row by row
};

// Four-connected labels of the 0 pixels of bilevel, numbered 1, 2, ... in increasing order of
// their table entries.
SweepLabels LabelBySweep(const uint8_t* bilevel, int width, int height);

// The four-connected areas of the 0 pixels found by a flood fill, numbered in raster order of
// their first pixels: what a labelling must give.
SweepLabels LabelByFlood(const uint8_t* bilevel, int width, int height);

} // namespace caps::test
