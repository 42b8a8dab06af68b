// Colour modes and film types as the capabilities carry them.
#pragma once

#include <cstdint>

enum EColorMode : int32_t {
    kColorModeBlackWhite = 0,
    kColorModeGray8 = 1,
    kColorModeGray16 = 2,
    kColorModeColor24 = 3,
    kColorModeColor8Extra = 4, // a further 8-bit-per-channel colour mode
    kColorModeColor48 = 5,
};

constexpr bool IsColorMode(EColorMode m)
{
    return m == kColorModeColor24 || m == kColorModeColor8Extra || m == kColorModeColor48;
}
constexpr bool IsGrayMode(EColorMode m) { return m == kColorModeGray8 || m == kColorModeGray16; }
constexpr bool IsBackWhiteMode(EColorMode m) { return m == kColorModeBlackWhite; }
constexpr bool Is16bitMode(EColorMode m) { return m == kColorModeGray16 || m == kColorModeColor48; }

// Film types 0 and 2 are negatives, 1 and 3 positives.
constexpr bool IsNegativeFilm(uint32_t filmType) { return filmType == 0 || filmType == 2; }
