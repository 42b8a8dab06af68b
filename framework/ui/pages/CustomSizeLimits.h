// The rules of the custom-size editor that need no window: the smallest and largest width and
// height, the aspect-ratio limit, the name trimming and the default name.
#pragma once

#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/ui/toolkit/CImageValue.h"

#include <string>
#include <vector>

// The rows of the scanner's crop-size table the sizes are bounded by.
inline constexpr ECropMode kCropRowShortSide = 0;  // the short side of the narrowest size
inline constexpr ECropMode kCropRowLongSide = 1;   // its long side, lying and standing
inline constexpr ECropMode kCropRowSmallest = 2;
inline constexpr ECropMode kCropRowLargest = 3;
// The resolution modes of stored sizes: dots at 1600 dpi, pixels at 300 dpi.
inline constexpr EDefaultResMode kStoredSizeResolution = 11;
inline constexpr EDefaultResMode kPixelSizeResolution = 20;

// A crop-size row's width or height in pixels at the resolution.
double CustomSizeLimit(ECropMode inRow, bool inWidth, double inResolution);

// A width (or height) in units at the working resolution against the scanner's smallest and
// largest crop. Refused: the error holds both limits in the units (two decimals cut for
// centimetres and inches, whole pixels) and the value becomes the limit it broke. A centimetre
// value whose cut two decimals show the smallest size is taken as the smallest size.
bool CheckOutputLimitsValue(CImageValue& ioValue, UInt32 inUnits, bool inWidth, UInt32 inResolution,
                            SCropErrorParam& outError);

// The sides' ratio against the longest and narrowest crop (2552 x 48 at 300 dpi lying, 48 x 3508
// standing). In centimetres and inches the extreme pair as the fields show it is taken, and set
// to the exact pair.
bool CheckRatioLimitsValue(CImageValue& ioWidth, CImageValue& ioHeight, UInt32 inUnits, UInt32 inResolution);

// Leading and trailing spaces go; with inFullWidth also the two-byte full-width space 0x81 0x40
// of the Japanese system script.
std::string RemoveFrontAndBackSpace(std::string inName, bool inFullWidth);

// The base, or the base followed by "-2" to "-20", whichever no name in the list is; the base
// when all are taken.
std::string DefaultCustomSizeName(const std::string& inBase, const std::vector<std::string>& inTaken);
