// What the film multi-scan object's files share: the film capabilities they read and write and
// the test of the film light path every override starts with.
#pragma once

#include "framework/film/MultiModeSupport.h"
#include "framework/ui/toolkit/CImageValue.h"

namespace filmmulti {

enum : UInt32 {
    kFilmMode = 0x841A,   // 6: an index sheet
    kFilmTypeCap = 0x8067,
    kHighQuality = 0x801F,
    kSavedAutoGain = 0x806A,
    kThumbnailCap = 0x806D,
    kWizardResolution = 0x807F,
};

inline constexpr UInt32 kFilmModeIndex = 6;

inline bool FilmPath() { return caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }

// A length rounded to whole units as its text shows it.
inline double Rounded(double value)
{
    CImageValue::RoundValue(value, 0);
    return value;
}

// Clamped to 0 .. 2^32 - 1 and truncated.
inline UInt32 ToU32(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : UInt32(value);
}

} // namespace filmmulti
