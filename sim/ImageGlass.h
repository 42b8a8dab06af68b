// An image file as what lies on the glass: a PNG read with libpng, its top left corner at the
// glass's corner, one image pixel per 1/dpi inch. The pixels are the print's colours: libpng
// turns them into linear light (sRGB unless the file says otherwise), which is the reflectance
// the sensor sees. Beyond the image the lid's backing shows.
#pragma once

#include "sim/Glass.h"

#include <string>

namespace sim {

struct ImageGlassResult {
    std::shared_ptr<const Glass> glass;  // null when the file could not be used
    std::string error;                   // why, naming the file
};

// Images larger than this many pixels are refused rather than read.
constexpr uint64_t kMaxImageGlassPixels = 64'000'000;  // 384 MB of linear RGB

ImageGlassResult LoadImageGlass(const std::string& path, double dpi = 300.0);

} // namespace sim
