// Icons from PNG sources: the classic icon types ('ICN#', 'ics#', 'icl4', 'icl8', 'ics4',
// 'ics8', 'ICON') and the 'icns' family container.
#pragma once

#include "Encoding.h"

namespace rescompile {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // straight (not premultiplied) alpha, rows top first
};

// Icons must be square; pictures may have any shape.
Image LoadPng(const std::string& path, Context& ctx, int line, bool square = true);
// Area-averaged to size x size (premultiplied while averaging, so edges do not darken).
Image Resample(const Image& source, int size);
Bytes EncodePng(const Image& image, Context& ctx, int line);

bool IsIconType(uint32_t type);
// The resource data of one icon type, each size made from the closest source at or above it.
Bytes EncodeIcon(uint32_t type, const std::vector<Image>& sources, Context& ctx, int line);

// The 256 colours of the classic 8-bit system palette and the 16 of the 4-bit one, as RGB.
const std::vector<uint32_t>& SystemPalette8();
const std::vector<uint32_t>& SystemPalette4();

} // namespace rescompile
