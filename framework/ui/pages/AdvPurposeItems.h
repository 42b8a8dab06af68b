// The advanced page's one purpose: every output size of the interface's language, paper sizes
// for print and pixel sizes for the screen, under one menu. The entry without region bits gives
// its id to the variant of the language.
#pragma once

#include "framework/ui/pages/BuiltInItems.h"

#include <iterator>

inline constexpr SSimItemDesc sAdvPurposeItemDesc[] = {
    builtinitems::Purpose(0xA0000008, 0, 0, 0),
    // Japanese: free, business card, L, 2L, postcard, A5, B5, A4, B4, A3 and the pixel sizes.
    builtinitems::Purpose(0xA1000008, 0, 300, 0x4B3FF9EF),
    // Others: free, business card, 4 x 6 in, A5, A4, US Letter, US Legal, A3 and the pixel sizes.
    builtinitems::Purpose(0xA2000008, 0, 300, 0x4B3FF753),
};
inline constexpr SInt32 sAdvPurposeItemCount = SInt32(std::size(sAdvPurposeItemDesc));
static_assert(sAdvPurposeItemCount == 3);
