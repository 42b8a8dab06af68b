// The multi-photo search: several photos lying on the glass found on one image, each as the
// four corners of a tilted rectangle in work pixels (at BasisResolution).
#pragma once

#include "framework/detection/MultiPhotoTypes.h"

#include <cstdint>

namespace caps {

// Runs the stages on image (height rows of rowBytes bytes at data) with the settings of
// `mcParam`: the reduction and border clean-up, the binarisation, the labelling, the clean-up
// and the selection. 0 when they ran (result is then valid whatever its count; below 2 means no
// usable set of photos), 224 when a stage failed: memory short, a bit depth other than 8 or
// 24, an image smaller than a work pixel, or settings the image cannot serve (the reason is
// mc::LastRefusal()). Every buffer is freed on every path; result is cleared first.
int32_t MC_SearchOnImage(MC_IMAGE_INFO* info, void* data, MC_SEARCH_RESULT* result);

} // namespace caps
