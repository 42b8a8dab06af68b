// The test source's pictures, recorded through QuickDraw the way the driver's picture exporter
// records its own: an extended version 2 picture (OpenCPicture, version -2) clipped to its
// frame, holding one CopyBits from an offscreen world per band of rows. 1-bit and 8-bit worlds
// carry a grey colour table (0 black) and are recorded as PackBitsRect, 32-bit worlds as
// DirectBitsRect; worlds are at most 4095 pixels wide, so wider images come in column pieces.
#pragma once

#include "platform/quickdraw/QDTypes.h"

#include <cstdint>
#include <vector>

namespace testsource {

struct PictImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitsPerPixel = 24; // 1, 8 or 24
    double xResolution = 72;
    double yResolution = 72;
    // Rows in the transfer's layout: 1-bit rows MSB first with 1 white, 8-bit grey, 24-bit RGB.
    std::vector<uint8_t> pixels;
    uint32_t bytesPerRow = 0;
};

// The picture, or null when memory or QuickDraw failed.
PicHandle RecordPicture(const PictImage& image);

} // namespace testsource
