#pragma once
// Wexlow, the automatic gradation library: gains and tone tables for the film live preview.
// One call at a time; the library keeps process-wide constants and is not reentrant.

#include <cstddef>
#include <cstdint>

#include "libs/gradation/AgData.h"

#define WEXLOW_EXPORT extern "C" __attribute__((visibility("default")))

// The analysis area of a 16-bit RGB image (6 bytes a pixel, host byte order).
struct IMAGE_INFO {
    uint32_t dwLeft;
    uint32_t dwTop;
    uint32_t dwWidth;
    uint32_t dwHeight;
    // Filled by the caller, not read by the library.
    uint16_t wSamples;
    uint16_t wBits;
    uint32_t dwXResolution;
    uint32_t dwYResolution;
    uint16_t wReserved;
    int16_t sNegative;        // non-zero: negative film
    uint32_t dwBytesPerLine;  // of the whole image
};
static_assert(sizeof(IMAGE_INFO) == 36);
static_assert(offsetof(IMAGE_INFO, dwWidth) == 8 && offsetof(IMAGE_INFO, dwHeight) == 12);
static_assert(offsetof(IMAGE_INFO, sNegative) == 30 && offsetof(IMAGE_INFO, dwBytesPerLine) == 32);

// The film scan the tables are meant for; passed through, never read.
struct SCAN_INFO {
    uint32_t dwXResolution;
    uint32_t dwYResolution;
    uint32_t dwBits;
    uint32_t dwWidth;
    uint32_t dwHeight;
};
static_assert(sizeof(SCAN_INFO) == 20);

// One tone-table entry; a table is kAgTableEntries entries indexed by the input level.
struct RGBSET {
    uint16_t R;
    uint16_t G;
    uint16_t B;
};
static_assert(sizeof(RGBSET) == 6 && offsetof(RGBSET, G) == 2 && offsetof(RGBSET, B) == 4);

inline constexpr size_t kAgTableEntries = 65536;
inline constexpr size_t kAgTableBytes = kAgTableEntries * sizeof(RGBSET);  // 393,216
inline constexpr uint32_t kAgNoBase = 0xFFFFFFFF;  // base of positive film

// Level statistics, each array R, G, B.
struct MinMax {
    uint32_t dwBase[3];  // film base (negative film), else kAgNoBase; read by CalcMinMax
    uint32_t dwMin[3];
    uint32_t dwLow[3];
    uint32_t dwHigh[3];
    uint32_t dwMax[3];
};
static_assert(sizeof(MinMax) == 60);

// Per-channel scale of the negative-film curve, R, G, B.
struct PixelD {
    double d[3];
};

// Gains into `agData` and the two tables: `scanTable` for a scan with the new gains,
// `previewTable` for the preview as scanned. `mode` 0: one common digital gain.
// `levelScale` in percent. Always returns 0; implausible input gives identity tables.
WEXLOW_EXPORT uint8_t DoAgFunc(const uint16_t* image, const IMAGE_INFO* info, tagsAgData* agData,
                               RGBSET* scanTable, RGBSET* previewTable, const SCAN_INFO* scanInfo,
                               uint32_t unused, const uint8_t* mode, uint8_t levelScale,
                               uint16_t baseR, uint16_t baseG, uint16_t baseB);

// Level statistics of the area; `stats->dwBase` must be set. 0 when measured, else
// kAgNotMeasured (area under 1,000 pixels or not addressable, or no memory).
inline constexpr uint8_t kAgNotMeasured = 1;
WEXLOW_EXPORT uint8_t CalcMinMax(const uint16_t* image, const IMAGE_INFO* info, MinMax* stats);

WEXLOW_EXPORT void CalcGammaTableNeg(RGBSET* table, const MinMax* stats, const PixelD* scale);
WEXLOW_EXPORT void CalcGammaTablePos(RGBSET* table, const MinMax* stats);

// Shell sorts, ascending and descending.
WEXLOW_EXPORT void shellsort_min(uint16_t* values, uint32_t count);
WEXLOW_EXPORT void shellsort_max(uint16_t* values, uint32_t count);

// The front end's smallest gain not below `gain` on its 208 / (283 - code) scale (code 75..255).
WEXLOW_EXPORT double AFE_round(double gain);
WEXLOW_EXPORT double Saturate(double value, uint16_t low, uint16_t high);

// Sets the library's constants; every DoAgFunc call does it first.
WEXLOW_EXPORT void LoadParam(void);
WEXLOW_EXPORT void ChangeEndian(void);
WEXLOW_EXPORT int32_t DllMain(void* module, uint32_t reason, void* reserved);
