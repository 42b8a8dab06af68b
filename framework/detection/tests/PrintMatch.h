// How closely a cut-out shows a print: both reduced to a small grid of cell means, the cut-out
// compared with the print in each of its four quarter turns.
#pragma once

#include "testsupport/PhotoPage.h"

namespace caps::test {

struct PrintMatch {
    int turn = 0;            // quarter turns clockwise of the print that fit best
    double difference = 1e9; // mean absolute difference of the cells, 8-bit levels
};

// cutout: width x height pixels of `channels` bytes, rows rowBytes apart.
PrintMatch MatchPrint(const PhotoSpec& print, const uint8_t* cutout, int width, int height, int rowBytes, int channels);

} // namespace caps::test
