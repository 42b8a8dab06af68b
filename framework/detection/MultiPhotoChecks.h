// What the multi-photo search and cut-out need of their settings and of the image they are
// handed. The settings come from a file the user can change, so every value that a stage
// divides by or walks to is checked against the image at hand; a stage refuses (224) rather
// than read or write outside its buffers. The reason is kept for the log and the tests.
#pragma once

#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoTypes.h"

namespace caps::mc {

// The reduction factors of an image: its resolutions over BasisResolution, whole numbers.
struct WorkSteps {
    int x = 0;
    int y = 0;
};

// False (with the reason kept) when BasisResolution is 0 or less or above a resolution of the
// image, so that a factor would be 0.
bool GetWorkSteps(const MC_IMAGE_INFO& info, const MC_PARAM& p, WorkSteps& steps);

// False when the image record cannot describe a buffer of its bit depth: no pixels, or rows
// shorter than width pixels.
bool CheckImageRecord(const MC_IMAGE_INFO& info, int bytesPerPixel);

// False when the border clean-up or the margin fill of the binarisation would reach past a
// work image of this size: ImagePreprocessing_len beyond width - 2 or height - 2,
// ImagePreprocessing_edge beyond the width or height, WhiteBlack_start_edge or
// WhiteBlack_end_edge beyond width - 2 or height - 2, and negative reaches.
bool CheckWorkSettings(const MC_PARAM& p, int workWidth, int workHeight);

// Why the last search or cut-out refused, or "" when it did not.
const char* LastRefusal();
void KeepRefusal(const char* reason);

} // namespace caps::mc
