// The byte format of a 'cicn' colour icon resource, alone: read field by field, big-endian,
// every size and offset checked against the data before it is used.
//
//   PixMap (50 bytes), mask BitMap (14), black-and-white BitMap (14), data handle (4),
//   mask rows, black-and-white rows (none when its row length is 0), colour table
//   (seed 4, flags 2, size 2, then size + 1 entries of value, red, green, blue), pixel rows.
#pragma once

#include "platform/quickdraw/QDTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cicn {

// Icons this large or larger are refused as damage: nothing draws them.
constexpr int kMaxSide = 1024;

struct Image {
    int width = 0;
    int height = 0;
    int depth = 0;             // 1, 2, 4 or 8 bits per pixel
    int pixelRowBytes = 0;
    int maskRowBytes = 0;
    int bwRowBytes = 0;        // 0: no black-and-white image
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;
    std::vector<uint8_t> bw;
    bool deviceTable = false;  // entries in index order, their values ignored
    std::vector<ColorSpec> colours;
};

// False for data that is not a whole, consistent colour icon.
bool Decode(const uint8_t* data, size_t size, Image& out);

// The colour of a pixel index; an index the table does not list is black.
RGBColor ColourOf(const Image& image, unsigned index);
// The pixel index at (x, y), and whether the mask shows the pixel.
unsigned IndexAt(const Image& image, int x, int y);
bool MaskAt(const Image& image, int x, int y);

// The bytes of a 'cicn' holding an 8-bit image, for tools: pixels are indexes into colours
// (at most 256), mask and black-and-white image one byte per pixel (non-zero set).
std::vector<uint8_t> Encode8(int width, int height, const std::vector<uint8_t>& indexes,
                             const std::vector<RGBColor>& colours, const std::vector<uint8_t>& mask,
                             const std::vector<uint8_t>& bw);

}  // namespace cicn
