// A scanned image as the memory transfer delivers it: rows of packed samples, 1-bit rows MSB
// first with 0 black, 16-bit samples in the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twscan {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    int samplesPerPixel = 1; // 1 grey or black and white, 3 RGB
    int bitsPerSample = 8;   // 1, 8 or 16
    double xResolution = 0;  // dots per inch
    double yResolution = 0;
    std::vector<uint8_t> pixels;

    size_t BytesPerRow() const
    {
        return (size_t(width) * samplesPerPixel * bitsPerSample + 7) / 8;
    }
    uint8_t* Row(uint32_t y) { return pixels.data() + y * BytesPerRow(); }
    const uint8_t* Row(uint32_t y) const { return pixels.data() + y * BytesPerRow(); }
};

} // namespace twscan
