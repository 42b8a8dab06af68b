// The picture the test data source serves: a deterministic gradient per channel over the image
// it delivers (red left to right, green top to bottom, blue along the diagonal). The tests
// compute the same values to check what the client wrote.
#pragma once

#include <cstdint>

namespace synthetic {

inline uint16_t Ramp(uint64_t position, uint64_t extent)
{
    return extent <= 1 ? 0 : uint16_t(position * 65535 / (extent - 1));
}

// 16-bit sample of channel 0 (red), 1 (green) or 2 (blue) at column x, row y.
inline uint16_t Sample(int channel, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    switch (channel) {
    case 0: return Ramp(x, width);
    case 1: return Ramp(y, height);
    default: return Ramp(uint64_t(x) + y, uint64_t(width) + height - 1);
    }
}

inline uint16_t Gray(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    return uint16_t((uint32_t(Sample(0, x, y, width, height)) + Sample(1, x, y, width, height) +
                     Sample(2, x, y, width, height)) / 3);
}

// Black and white: 1 is white (TWPF_CHOCOLATE, 0 is black).
inline bool White(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    return Gray(x, y, width, height) >= 0x8000;
}

} // namespace synthetic
