// The multi-photo cut-out: one photo found by the search made into an upright image of its
// own from a scan of the area. The tilted quadrilateral is sampled, with a margin on every
// side, into an axis-aligned image; the photo's true edges are found inside that margin by a
// luminance-step search, a white photo border is cut off when asked, and the result can be
// halved. Grey (Pixel8) and colour (Pixel24) images; the settings are those of `mcParam`.
#pragma once

#include "framework/detection/MultiPhotoTypes.h"

#include <cstdint>

namespace caps {

inline constexpr int kMcTrimWhiteBorder = 1; // flags bit 0
inline constexpr int kMcHalve = 2;           // flags bit 1

// 0 done: *outData is a new kNewPtr block that the caller frees with kDisposePtr, and out
// describes it (width, height, rowBytes = width x bytes a pixel, the source's resolutions,
// halved with kMcHalve, bitsPerPixel; origin 0, 0). 3 when bitsPerPixel is neither 8 nor 24.
// 224 on any other failure: memory short, settings or corners the image cannot serve (the
// reason is mc::LastRefusal()); an upright image already handed over through *outData stays
// with the caller then.
int32_t MC_AdjustImage(MC_IMAGE_INFO* info, void* data, MC_PICTURE_INFO* picture, MC_IMAGE_INFO* out, void** outData,
                       int flags);

} // namespace caps
