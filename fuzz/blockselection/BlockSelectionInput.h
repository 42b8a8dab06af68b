// The fuzz input of the block selection: a small preview with its request and binarisation
// values, read by the target and written by the seed maker. Little-endian:
//   0 width (1 to 255), 1 height (1 to 255), 2 colour mode (0 to 5), 3 flags (bit 0: 2 bytes a
//   sample, bit 1: second edge level, bits 2-3: strips to clean, bit 4: black is 0 for the raw
//   page, bit 5: a dark backing sheet), 4 threshold, 5 resolution - 75, 6 nine signed 16-bit binarisation values, 24 the
//   area of the raw page (left, top, right, bottom, signed 16-bit), 32 the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace blockfuzz {

inline constexpr size_t kHeaderSize = 32;

struct Input {
    uint8_t width = 1, height = 1, colorMode = 3, flags = 0, threshold = 128, resolution = 0;
    int16_t binarize[9] = {};
    int16_t area[4] = {};
    std::vector<uint8_t> samples;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out{width, height, colorMode, flags, threshold, resolution};
        auto put16 = [&](int16_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(uint16_t(v) >> 8));
        };
        for (int16_t v : binarize)
            put16(v);
        for (int16_t v : area)
            put16(v);
        out.insert(out.end(), samples.begin(), samples.end());
        return out;
    }

    static bool Parse(const uint8_t* data, size_t size, Input& in)
    {
        if (size < kHeaderSize)
            return false;
        in.width = data[0], in.height = data[1], in.colorMode = data[2], in.flags = data[3];
        in.threshold = data[4], in.resolution = data[5];
        auto get16 = [&](size_t at) { return int16_t(uint16_t(data[at] | (data[at + 1] << 8))); };
        for (size_t i = 0; i < 9; ++i)
            in.binarize[i] = get16(6 + 2 * i);
        for (size_t i = 0; i < 4; ++i)
            in.area[i] = get16(24 + 2 * i);
        in.samples.assign(data + kHeaderSize, data + size);
        return true;
    }
};

} // namespace blockfuzz
