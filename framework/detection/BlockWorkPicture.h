// The 24-bit work picture of the block selection and its two-level marking: content (green 0)
// against flat, bright, grey background (green 255).
#pragma once

#include "framework/engine/ColorModes.h"
#include "platform/core/MacTypes.h"

#include <cstdint>

namespace blocksel {

// width x height pixels of R, G, B; the marking lives in the green bytes.
struct SWorkPicture {
    uint8_t* pixels;
    int32_t width;
    int32_t height;

    uint8_t& Green(int32_t x, int32_t y) const { return pixels[(size_t(y) * size_t(width) + size_t(x)) * 3 + 1]; }
};

// Where the caller's pixels are and how they are stored.
struct SBlockSource {
    const void* data;
    EColorMode colorMode;
    uint16_t bytesPerSample; // 1 or 2
    int32_t width;
    int32_t height;
    int32_t resolution;
};

// Copies the caller's rows into the work picture at 8 bits: colour pixels as they are, grey
// ones as R = G = B, 16-bit samples by their high byte; black and white rows (one bit a pixel,
// 1 black) as 0 and 255.
void MakePix24(const SBlockSource& source, const SWorkPicture& work);

// Marks the picture: content unless bright (luminance above `luminance`), flat (differing from
// its upper-left neighbour by less than `edge`) and grey (saturation below `saturation`); then
// a cross-shaped vote, and the outermost rows and columns as content. On a dark backing sheet
// (a card layout) the background is dark instead: luminance below 255 - `luminance`. Answers
// noErr or the Memory Manager's error for its two work planes.
OSErr WhiteBlack(const SWorkPicture& work, int32_t edge, int32_t saturation, int32_t luminance,
                 bool darkBacking = false);

} // namespace blocksel
