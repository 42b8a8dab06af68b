#pragma once
// What the colour tone analysis needs of each pixel, block by block: its luminance level,
// whether it is near-neutral and its hue sector. Portable vector code and AVX2 give the same
// values as the pixel-by-pixel arithmetic (RGBtoYUV, DerodLevel8, RGBtoHLS).

#include <cstdint>

#include "libs/restoration/DerodAreaScan.h"

struct DerodToneClasses {
    int32_t level[kAreaBlock];
    int32_t neutral[kAreaBlock];  // 1 inside the box of +-nu, +-nv around grey
    int32_t sector[kAreaBlock];   // 0..5: hues 31-90, 91-150, ..., 271-330, the rest
};

enum class DerodToneWay { kBest, kPortable, kWide };

// `q` holds 8-bit levels.
void DerodClassifyTone(double nu, double nv, int n, const AreaBlock& q, DerodToneClasses& out,
                       DerodToneWay way = DerodToneWay::kBest);
