// A small QuickDraw picture (PICT version 2) writer for the test data source's file transfer:
// 512-byte file header, then the picture: one DirectBitsRect (RGB) or PackBitsRect (grey, black
// and white) per band of rows.
#pragma once

#include <cstdint>
#include <string>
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

// The whole file's bytes.
std::vector<uint8_t> EncodePict(const PictImage& image);

// PackBits run-length encoding of one row.
std::vector<uint8_t> PackBits(const uint8_t* data, size_t size);

} // namespace testsource
