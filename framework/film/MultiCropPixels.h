// The pixels of the multi-crop worker's images: the layout of each colour mode, blocks of the
// Memory Manager held for a scope, the 8-bit copies the detector works on (it reads only 8-bit
// grey and 24-bit colour, in records of 16-bit sizes) and the samples of an image at a point
// between its pixels.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/film/CMultiCropThread.h"

#include <cstdint>
#include <memory>

namespace multicrop {

// How a colour mode lays out its pixels: samples of bytes each, or one bit a pixel (1 black,
// the first pixel in the highest bit).
struct PixelLayout {
    uint32_t samples;
    uint32_t bytes;
    bool bits;
};
PixelLayout LayoutOf(EColorMode mode);
// Bytes of a packed row of width pixels.
uint64_t RowBytesOf(EColorMode mode, uint64_t width);

struct FreeBlock {
    void operator()(uint8_t* p) const { kDisposePtr(reinterpret_cast<char*>(p)); }
};
using Block = std::unique_ptr<uint8_t, FreeBlock>;
// A zero-filled block of bytes, null when memory is short or the size is beyond one block.
Block NewBlock(uint64_t bytes);

// An 8-bit copy of part of an image: grey (black and white expanded, 16-bit samples by their
// high byte) or colour, one byte a sample, rows packed.
struct EightBitCopy {
    Block data;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 1;
    uint32_t RowBytes() const { return width * samples; }
};

// The copy of columns left to left + width x fx and rows top to top + height x fy of the image,
// each pixel the mean of fx x fy of the image's pixels (truncated). The part must lie on the
// image. -108 when memory is short.
SInt16 MakeEightBitCopy(const SMCImageInfo& image, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                        uint32_t fx, uint32_t fy, EightBitCopy& copy);

// The image's samples at (x, y), pixel centres at whole values: the bilinear mix of the four
// pixels around it for 8- and 16-bit samples (mid grey off the image), the nearest pixel in
// black and white (white off the image). Writes one pixel of the image's layout at out, bit
// `bit` of the byte for black and white.
void SamplePixel(const SMCImageInfo& image, const PixelLayout& layout, double x, double y, uint8_t* out,
                 uint32_t bit);
// The same as 8-bit samples (one byte for grey and black and white, three for colour), mixed
// bilinearly at every depth: black and white comes out as grey along its edges.
void SampleEightBit(const SMCImageInfo& image, const PixelLayout& layout, double x, double y, uint8_t* out);

} // namespace multicrop
