// The value lists behind the pop-up menus of the scanning window and its pages: each maps a
// 1-based menu position to the value written to a capability or an image, and back. The lists
// are constant tables, the same for every window.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/image/CImage.h"
#include "framework/image/ImageParam.h"
#include "framework/twain/PaperSizes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"
#include "platform/powerplant/LException.h"

#include <concepts>
#include <cstdint>
#include <iterator>

// Dust and scratch removal level (capability 0x8012), 0 none.
enum ERemoveDust : int32_t { kRemoveDustNone = 0, kRemoveDustLow = 1, kRemoveDustMiddle = 2, kRemoveDustHigh = 3 };

// A size: width, height.
struct SDim32 {
    SInt32 width;
    SInt32 height;
};

// A read-only view of a constant table: position 1 is the first element.
template <class T> class TItem {
public:
    constexpr TItem(const T* inValues, UInt32 inCount) : mValues(inValues), mCount(inCount) {}

    // The first position, from the front, that holds the value; -1 when none does.
    constexpr SInt32 GetIndex(const T& inValue) const
        requires std::equality_comparable<T>
    {
        for (UInt32 i = 0; i < mCount; ++i)
            if (mValues[i] == inValue)
                return SInt32(i + 1);
        return -1;
    }

    constexpr bool HasPosition(SInt32 inPosition) const { return inPosition >= 1 && UInt32(inPosition) <= mCount; }

    // The element at a position. Positions come from menus and from GetIndex, which answers -1
    // for a value it lacks: callers test (HasPosition) and decide what -1 means for them; a
    // position outside the list is refused rather than read outside the table.
    constexpr const T& GetValue(SInt32 inPosition) const
    {
        if (!HasPosition(inPosition))
            throw LException(paramErr, "position outside the value list");
        return mValues[inPosition - 1];
    }

    constexpr UInt32 GetCount() const { return mCount; }

private:
    const T* mValues;
    UInt32 mCount;
};

template <class T, size_t N> constexpr TItem<T> MakeItems(const T (&inTable)[N])
{
    return TItem<T>(inTable, UInt32(N));
}

// ---- On/off, the correction levels, units, resolutions, colour modes, image source, film.

// Position 1 is "on": calibration every scan (0x801B), descreen (0x8417), unsharp mask
// (0x8418), high quality (0x801F) and the simple page's switches.
inline constexpr UInt32 sOnOffTable[] = {1, 0};
inline constexpr ERemoveDust sRemoveDustTable[] = {kRemoveDustNone, kRemoveDustLow, kRemoveDustMiddle, kRemoveDustHigh};
// The last position switches the correction off.
inline constexpr EDeroD sDeroDTable[] = {kDeroDHigh, kDeroDMiddle, kDeroDLow, kDeroDOff};
inline constexpr EVuvuR sVuvuRTable[] = {kVuvuRHigh, kVuvuRMiddle, kVuvuRLow, kVuvuROff};
inline constexpr EBackLight sBackLightTable[] = {kBackLightHigh, kBackLightMiddle, kBackLightLow, kBackLightOff};
// Units of the page (0x8023): inches, centimetres, pixels.
inline constexpr UInt32 sUnitsTable[] = {0, 1, 5};
// Output resolutions on the glass (menu 20010), on film (menu 20011) and for several photos
// on the glass at once (menu 16012).
inline constexpr UInt32 sResolutionTablePlat[] = {50, 75, 100, 150, 200, 300, 400, 600, 800, 1200, 1600};
inline constexpr UInt32 sResolutionTable[] = {50, 75, 100, 150, 200, 300, 400, 600, 800, 1200, 1600, 2400, 3200};
inline constexpr UInt32 sResolutionMultiTablePlat[] = {75, 100, 150, 200, 300};
// Colour modes on the glass with high-bit output (menus 16022/16023), without it or for several
// photos at once (16024/16025), on film with high-bit output (16018) and without it (16034).
inline constexpr EColorMode sColorModeTable[] = {kColorModeBlackWhite, kColorModeGray8, kColorModeColor24,
                                                 kColorModeColor48};
inline constexpr EColorMode sStdColorModeTable[] = {kColorModeBlackWhite, kColorModeGray8, kColorModeColor24};
inline constexpr EColorMode sColoFilmColorModeTable[] = {kColorModeGray8, kColorModeGray16, kColorModeColor24,
                                                         kColorModeColor48};
inline constexpr EColorMode sMultiColoFilmColorModeTable[] = {kColorModeGray8, kColorModeColor24};
// The advanced page's image sources: the glass, then four film entries (light path 1).
inline constexpr UInt32 sImageSourceTable[] = {0, 1, 1, 1, 1};
inline constexpr UInt32 sFilmTypeTable[] = {0, 1, 2, 3};
// Film size codes (0x8068); position n is also row n of sFilmSizeTable.
inline constexpr UInt32 sSupportedFilmSizeTable[] = {0, 1, 2, 3, 4, 5, 6, 7};

inline constexpr TItem<UInt32> sOnOffItems = MakeItems(sOnOffTable);
inline constexpr TItem<ERemoveDust> sRemoveDustItems = MakeItems(sRemoveDustTable);
inline constexpr TItem<EDeroD> sDeroDTableItems = MakeItems(sDeroDTable);
inline constexpr TItem<EVuvuR> sVuvuRTableItems = MakeItems(sVuvuRTable);
inline constexpr TItem<EBackLight> sBackLightTableItems = MakeItems(sBackLightTable);
inline constexpr TItem<UInt32> sUnitsItems = MakeItems(sUnitsTable);
inline constexpr TItem<UInt32> sResolutionItemsPlat = MakeItems(sResolutionTablePlat);
inline constexpr TItem<UInt32> sResolutionItems = MakeItems(sResolutionTable);
inline constexpr TItem<UInt32> sResolutionMultiItemsPlat = MakeItems(sResolutionMultiTablePlat);
inline constexpr TItem<EColorMode> sColorModeItems = MakeItems(sColorModeTable);
inline constexpr TItem<EColorMode> sStdColorModeItems = MakeItems(sStdColorModeTable);
inline constexpr TItem<EColorMode> sColoFilmColorModeItems = MakeItems(sColoFilmColorModeTable);
inline constexpr TItem<EColorMode> sMultiColoFilmColorModeItems = MakeItems(sMultiColoFilmColorModeTable);
inline constexpr TItem<UInt32> sImageSourceItems = MakeItems(sImageSourceTable);
inline constexpr TItem<UInt32> sFilmTypeItems = MakeItems(sFilmTypeTable);
inline constexpr TItem<UInt32> sSupportedFilmSizeItems = MakeItems(sSupportedFilmSizeTable);

// ---- Paper sizes of the glass, in dots at 1600 dpi, with their ICAP_SUPPORTEDSIZES codes:
// the TWAIN codes for A4 (1), B5 (2), US Letter (3), US Legal (4), B4 (6), A3 (11) and the
// business card (53), 0 for the whole glass, and our own codes for the photo and A5 formats.

// Any language but Japanese: the codes are sSupportedSizeTable (framework/twain/PaperSizes.h).
inline constexpr SDim32 sPaperSizeTable[] = {
    {5670, 3465},    // business card 90 x 55 mm
    {6400, 9600},    // 4 x 6 in
    {9600, 6400},    // 6 x 4 in
    {9323, 13229},   // A5
    {13229, 9323},   // A5 landscape
    {13230, 18711},  // A4
    {13608, 17602},  // US Letter
    {13608, 18720},  // the whole glass, 216 x 297.1 mm
    {13606, 22400},  // US Legal
    {11466, 16191},  // B5
    {16189, 22929},  // B4
    {18709, 26457},  // A3
};
// Japanese: codes 14 and 16 are the landscape and upright postcard here.
inline constexpr UInt16 sSupportedSizeTableJap[] = {53, 7, 5, 16, 14, 13, 22, 24, 25, 2, 1, 3, 0, 6, 11};
inline constexpr SDim32 sPaperSizeJapTable[] = {
    {5670, 3465},    // business card 90 x 55 mm
    {5607, 8001},    // L 89 x 127 mm
    {8001, 5607},    // L landscape
    {6300, 9323},    // postcard 100 x 148 mm
    {9323, 6300},    // postcard landscape
    {8001, 11214},   // 2L 127 x 178 mm
    {11214, 8001},   // 2L landscape
    {9323, 13229},   // A5
    {13229, 9323},   // A5 landscape
    {11466, 16191},  // B5
    {13230, 18711},  // A4
    {13608, 17602},  // US Letter
    {13608, 18720},  // the whole glass
    {16189, 22929},  // B4
    {18709, 26457},  // A3
};
static_assert(std::size(sSupportedSizeTable) == std::size(sPaperSizeTable));
static_assert(std::size(sSupportedSizeTableJap) == std::size(sPaperSizeJapTable));

inline constexpr TItem<UInt16> sSupportedSizeItems = MakeItems(sSupportedSizeTable);
inline constexpr TItem<SDim32> sPaperSizeItems = MakeItems(sPaperSizeTable);
inline constexpr TItem<UInt16> sSupportedSizeItemsJap = MakeItems(sSupportedSizeTableJap);
inline constexpr TItem<SDim32> sPaperSizeJapItems = MakeItems(sPaperSizeJapTable);

// ---- Film geometry: top, left, bottom, right in dots at 3200 dpi on the film area (a 35 mm
// frame is 4535 x 3024 dots, upright).

// The default crop of each film size (position = film size code + 1).
inline constexpr Rect32 sFilmSizeTable[] = {
    {4372, 9751, 8907, 12775},    // 36 x 24 mm, a frame of a 35 mm strip
    {7244, 11345, 10142, 15628},  // 23 x 34 mm, a mounted slide
    {4989, 10085, 10217, 17140},  // 41.5 x 56 mm
    {4989, 10085, 12044, 17140},  // 56 x 56 mm
    {4989, 10085, 13745, 17140},  // 69.5 x 56 mm
    {4989, 10085, 14564, 17140},  // 76 x 56 mm
    {4989, 10085, 15572, 17140},  // 84 x 56 mm
    {4989, 10085, 19099, 17140},  // 112 x 56 mm
};
static_assert(std::size(sFilmSizeTable) == std::size(sSupportedFilmSizeTable));

// The twelve frames of two 35 mm strips (film types 0 and 2): two columns of six, 38 mm apart.
inline constexpr Rect32 sFilm35mmSleeveTable[] = {
    {4372, 9751, 8907, 12775},   {9159, 9751, 13694, 12775},  {13946, 9751, 18481, 12775},
    {18734, 9751, 23269, 12775}, {23521, 9751, 28056, 12775}, {28309, 9751, 32844, 12775},
    {4372, 14450, 8907, 17474},  {9159, 14450, 13694, 17474}, {13946, 14450, 18481, 17474},
    {18734, 14450, 23269, 17474}, {23521, 14450, 28056, 17474}, {28309, 14450, 32844, 17474},
};
// The four mounted 35 mm slides (film types 1 and 3).
inline constexpr Rect32 sFilm35mmMountTable[] = {
    {7244, 11345, 10142, 15628},
    {14425, 11345, 17323, 15628},
    {21606, 11345, 24504, 15628},
    {28787, 11345, 31685, 15628},
};

inline constexpr TItem<Rect32> sFilmSizeItems = MakeItems(sFilmSizeTable);
inline constexpr TItem<Rect32> sFilm35mmSleeveItems = MakeItems(sFilm35mmSleeveTable);
inline constexpr TItem<Rect32> sFilm35mmMountItems = MakeItems(sFilm35mmMountTable);
