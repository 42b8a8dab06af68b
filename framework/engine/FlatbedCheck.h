// The flatbed check: whether a film holder lies on the glass. A narrow strip of the glass is
// scanned at a low resolution, and three bands of it decide: a dark band, a grey band and a dark
// band again mark the holder. Where the strip lies, where the bands part and how dark and how
// grey they must be depend on the scanner model, found from its product code.
#pragma once

#include "platform/core/MacTypes.h"

// The scanner models the check knows; 11 is any other.
enum EDevType : SInt32 {
    kDevType0 = 0,
    kDevType1 = 1,
    kDevType2 = 2,
    kDevType3 = 3,
    kDevType4 = 4,
    kDevType5 = 5,
    kDevType6 = 6,
    kDevType7 = 7,
    kDevType8 = 8,
    kDevType9 = 9,
    kDevTypeVelmora5710K = 10,
    kDevTypeOther = 11,
};

// A product code as GetDeviceName writes it (the code and seven blanks) and its model.
struct SDevName {
    const char* name;  // null for the last entry
    EDevType type;
};
inline constexpr int kNumOfDevNames = 12;
extern const SDevName sDevName[kNumOfDevNames];

// The model of a product code (exact comparison); a code not in the table is kDevTypeOther.
EDevType GetDevType(const char* name);

// The check's colour modes.
enum : UInt16 { kCheckGray = 1, kCheckRGB = 3 };

// The strip to scan, in centimetres from the glass's top left corner.
struct SCheckArea {
    double left, top, width, height;
};
SCheckArea GetCheckScanArea(EDevType type);
UInt16 GetCheckScanColorMode(EDevType type);
// Where band A ends and band C begins, in centimetres from the strip's top.
struct SCheckBorders {
    double first, second;
};
SCheckBorders GetCheckBorderLine(EDevType type);
// Band B's mean must lie strictly between low and high; bands A and C must stay below dark.
struct SCheckThresholds {
    UInt8 low, high, dark;
};
SCheckThresholds GetCheckThreshold(EDevType type);

// Conversions of the check; model 5 takes a resolution of 0 or 66 for the basic system
// (3200 / 48 dpi), the others convert plainly.
double ConvertRes_(double value, double fromRes, double toRes, EDevType type);
double CmToPixel_(double resolution, double cm, EDevType type);

// What FBCheckCalcScanArea is given.
struct SFBcheckAreaInput {
    UInt32 resolution;
    UInt32 basicResolution;
    UInt32 maxWidth;
    UInt32 maxLength;
};

// The strip: its colour mode, its edges in millimetres, in pixels at the resolution and in
// pixels at the basic resolution.
struct SFBcheckArea {
    UInt16 colorMode;
    double leftMm, topMm, widthMm, heightMm;
    UInt32 resolution;
    UInt32 left, top, width, height;
    UInt32 basicResolution;
    UInt32 basicLeft, basicTop, basicWidth, basicHeight;
};

// The scanned strip the check runs on.
struct SFBcheckImage {
    UInt32 width;     // pixels
    UInt32 rowBytes;
    UInt32 height;    // lines
    UInt32 resolution;
    UInt16 colorMode;
    const unsigned char* pixels;
};

// The check's working record: the image's size, the thresholds and the rows of the three bands
// (each from its first row up to, not including, its end).
struct SFBcheckBands {
    UInt32 width, rowBytes, height;
    UInt8 bandLow, bandHigh, darkLimit;
    UInt32 bandAFirst, bandAEnd;
    UInt32 bandBFirst, bandBEnd;
    UInt32 bandCFirst, bandCEnd;
};

// The strip of the name's model at the input's resolution. Answers 0.
SInt16 FBCheckCalcScanArea(const char* name, const SFBcheckAreaInput& input, SFBcheckArea* out);
// Runs the check on the image. Answers 1, result left at 2, when the image is not in the model's
// colour mode or cannot hold the three bands (too few rows, rows shorter than its width, no
// pixels); else 0 with result 1 (the holder is there) or 0.
SInt16 FBCheckExecute(const char* name, const SFBcheckImage* image, unsigned short* result);
// The decision over the bands: 1 when A and C are dark and B lies in its range, more than 5
// above both; 0 otherwise (also when a band holds no row).
UInt8 FBcheckFunc(const unsigned char* pixels, const SFBcheckBands* bands);
