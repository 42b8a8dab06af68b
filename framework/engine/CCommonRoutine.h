// The settings of the block selection read from the driver's threshold, override and
// binarisation files, and the power-law gamma builders.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>

// STR# 16200: item 3 the threshold file, 4 the user's override of values 3 to 6, 5 the
// binarisation file.
inline constexpr SInt16 kSettingsFileStrings = 16200;
inline constexpr SInt16 kThresholdFileItem = 3;
inline constexpr SInt16 kThresholdOverrideItem = 4;
inline constexpr SInt16 kBinalizeFileItem = 5;

// Twelve values in file order (values[0] is value 1).
struct STHRESHOLD_DATA {
    uint8_t values[12];
};
static_assert(sizeof(STHRESHOLD_DATA) == 12);

// Nine values in file order.
struct SBinalizeThrData {
    int32_t values[9];
};
static_assert(sizeof(SBinalizeThrData) == 36);

// The number on the line at cursor (ended by a carriage return, which becomes a zero byte);
// the cursor moves past it, or becomes null at the end of the text. A null cursor reads as -1;
// -1 throws fnfErr as an LException.
int32_t GetStrToValue(char*& cursor);

// Zero-fills data and reads the threshold file (local domain first), then the user's override
// when there is one. An error keeps the values read so far; override failures are ignored.
OSErr GetFileThreshold(STHRESHOLD_DATA& data);
// Zero-fills data and reads the binarisation file.
OSErr GetBinalizeData(SBinalizeThrData& data);

// Values 3 to 11 become trunc(255 x (v / 255) ^ (1 / gamma)).
void Create_GammaThreshold(STHRESHOLD_DATA& data, double gamma);
// table[i] = trunc((i / (width - 1)) ^ (1 / gamma) x (height - 1)) for width entries;
// 2 <= width <= 65536, height <= 65536, 0 <= gamma <= 10. Answers 0.
int32_t Create_GammaTable(uint16_t* table, int32_t width, int32_t height, double gamma);
