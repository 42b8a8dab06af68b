// The picture every speed comparison runs on: 6000 x 4000 pixels of a photograph-like scene
// (sky, buildings with edges and fine lines, foliage texture, skin-like smooth areas, grain),
// three channels of 8 or 16 bits in host order, the same for every benchmark and every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

constexpr uint32_t kBenchWidth = 6000;
constexpr uint32_t kBenchHeight = 4000;

struct BenchImage {
    uint32_t width = 0, height = 0;
    uint16_t channels = 3, bits = 8;
    std::vector<uint8_t> bytes;

    size_t rowBytes() const { return size_t(width) * channels * bits / 8; }
    double megapixels() const { return double(width) * height / 1e6; }
    uint8_t* row(uint32_t y) { return bytes.data() + y * rowBytes(); }
    const uint8_t* row(uint32_t y) const { return bytes.data() + y * rowBytes(); }
};

// Level 0..1 of channel c at (x, y): a handful of regions, each with the structure a scan of
// it has, and grain on top (a cheap hash, so that building the image takes well under a second).
inline double SceneLevel(uint32_t x, uint32_t y, int c, uint32_t width, uint32_t height)
{
    const double u = double(x) / width, v = double(y) / height;
    uint32_t h = x * 0x9E3779B1u ^ (y * 0x85EBCA77u) ^ uint32_t(c * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const double grain = (double(h & 0xFFFF) / 65535.0 - 0.5) * 0.06;
    double level;
    if (v < 0.3) {
        level = 0.75 + 0.15 * v - 0.05 * c;                           // sky
    } else if (u < 0.45) {
        const bool line = (y % 24) < 2 || (x % 160) < 2;              // siding and frames
        const bool window = (x % 160) > 40 && (x % 160) < 110 && (y % 240) > 60 && (y % 240) < 170;
        level = window ? 0.15 + 0.02 * c : line ? 0.3 : 0.62 - 0.04 * c;
    } else if (u < 0.75) {
        level = 0.35 + 0.2 * std::sin(x * 0.21 + c) * std::cos(y * 0.17) + 0.1 * c;   // foliage
    } else {
        const double dx = (u - 0.87) / 0.1, dy = (v - 0.6) / 0.25;
        level = dx * dx + dy * dy < 1 ? 0.7 - 0.08 * c - 0.1 * dy : 0.25 + 0.05 * c;  // a face
    }
    level += grain;
    return level < 0 ? 0 : level > 1 ? 1 : level;
}

inline BenchImage MakeBenchImage(uint16_t bits, uint16_t channels = 3,
                                 uint32_t width = kBenchWidth, uint32_t height = kBenchHeight)
{
    BenchImage img;
    img.width = width;
    img.height = height;
    img.channels = channels;
    img.bits = bits;
    img.bytes.resize(img.rowBytes() * height);
    const double top = bits == 8 ? 255.0 : 65535.0;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = img.row(y);
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint32_t v = uint32_t(SceneLevel(x, y, c, width, height) * top + 0.5);
                if (bits == 8) {
                    *p++ = uint8_t(v);
                } else {
                    const uint16_t s = uint16_t(v);
                    std::memcpy(p, &s, 2);
                    p += 2;
                }
            }
    }
    return img;
}

// The image of a bit depth, built once per process.
inline const BenchImage& SharedBenchImage(uint16_t bits)
{
    if (bits == 8) {
        static const BenchImage eight = MakeBenchImage(8);
        return eight;
    }
    static const BenchImage sixteen = MakeBenchImage(16);
    return sixteen;
}

} // namespace testsupport
