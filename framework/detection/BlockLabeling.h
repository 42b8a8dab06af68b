// The area clean-up of the block selection's marked picture.
#pragma once

#include "framework/detection/BlockWorkPicture.h"

namespace blocksel {

// Labels the content areas (green 0, four neighbours); areas touching a side with a band
// (top, left, bottom, right > 0) share label 1. Areas of at least `minimumSize` pixels are
// filled across each row and down each column from their first to their last pixel, smaller
// ones become background, and label 1 is cleared within the bands (the outermost row or column
// where a band is 0). Answers noErr or the Memory Manager's error for its work planes.
OSErr Labeling(const SWorkPicture& work, int32_t minimumSize, int32_t top, int32_t left, int32_t bottom,
               int32_t right);

} // namespace blocksel
