// The one-bit picture the block selection hands to the layout analysis: rows of
// (width + 7) / 8 bytes, the high bit first, 1 content.
#pragma once

#include "framework/detection/BlockWorkPicture.h"

#include <cstdint>

namespace blocksel {

struct SBitPicture {
    uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
};

inline int32_t BitRowBytes(int32_t width)
{
    return (width + 7) / 8;
}

// Which strips DoRemoveBits cleans.
inline constexpr uint32_t kRemoveLeftStrip = 1u << 0;
inline constexpr uint32_t kRemoveTopStrip = 1u << 1;

// Packs the marked picture: 1 where the green byte is at most `threshold`; cleans the strips
// `removeBits` asks for.
void Binalize(const SWorkPicture& work, uint8_t threshold, uint32_t removeBits, int32_t resolution,
              const SBitPicture& out);

// The strip along the left edge of one row (a 24-pixel band at 75 dpi) is cleared unless the
// row has content just inside it.
void DoRemoveLeftBits(uint8_t* row, int32_t width, int32_t rowBytes, int32_t resolution);
// In every byte column, the strip along the top (24 rows at 75 dpi) keeps only what the rows
// just below it have.
void DoRemoveTopBits(const SBitPicture& picture, int32_t resolution);

} // namespace blocksel
