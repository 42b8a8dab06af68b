// The correction's tuning: one row of module 0x10B00 of the image-processing parameter file
// per kind of image and level.
#pragma once

#include <cstdint>

namespace mirel {

inline constexpr uint32_t kModuleBackLight = 0x10B00;
inline constexpr char kBlockTag[8] = {'M', 'L', 'P', 'P', 'S', 'B', ' ', ' '};
inline constexpr uint32_t kBlockVersion = 0x20000;
inline constexpr uint32_t kRowSize = 16;

// Levels and shares in thousandths of the full range or of the pixels.
struct Tuning {
    double darkLevel;        // a pixel at or below is dark
    double brightLevel;      // a pixel at or above is bright
    double minDarkShare;     // back-lit: at least this share of the area dark ...
    double minBrightShare;   // ... and this share bright
    double liftBelow;        // local brightness below which the shadows are lifted
    double strength;         // how much: the gamma of the darkest places is 1 / (1 + strength)
    double cellShare;        // side of a cell of the local-brightness map, of the longer side
};

// 0, or the reader's error (208 to 216) when the file has no row for the product, kind and
// level; the tuning is set only with 0.
uint32_t ReadTuning(const void* data, uint32_t size, const char* productId, uint16_t kind, uint16_t level,
                    Tuning& tuning);

} // namespace mirel
