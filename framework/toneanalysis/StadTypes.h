// The records, codes and results of the automatic tone analysis, shared by its steps and its
// two callers (the image and the multi-scan mode).
#pragma once

#include <cstddef>

#include "platform/core/MacTypes.h"

namespace stad {

#pragma pack(push, 2)

// The image handed to the analysis; the caller fills it, the analysis only reads it.
struct tagSTAD_IMAGE_INFO {
    UInt16 DevTypeOption;   // source kind: 0x1080 glass, 0x3100 positive, 0x3200 negative film
    UInt16 Colors;          // 1 or 3
    UInt16 BitsPerSample;   // 8 or 16
    UInt16 ByteOrder;       // 1 low byte first, 2 high byte first
    UInt16 ColorOrder;      // 1 RGB .. 6 BGR (second base gamma tables)
    UInt32 Width;
    UInt32 RowBytes;
    UInt32 Height;
    UInt32 XResolution;
    UInt32 YResolution;
    UInt32 AreaLeft;
    UInt32 AreaTop;
    UInt32 AreaWidth;
    UInt32 AreaHeight;
    UInt16 GammaInputBits;  // 8, 12, 14, 16
    UInt16 GammaOutputBits; // 8, 12, 14, 16
};

// What the gamma tables written by AdaptiveGammaGenerate look like.
struct tagSTAD_GAMMA_INFO {
    UInt16 DocTypeStatus;
    UInt32 UnitSize;
    UInt32 TableSize;
    UInt32 NumberOfTables;
};

#pragma pack(pop)

static_assert(sizeof(tagSTAD_IMAGE_INFO) == 50);
static_assert(offsetof(tagSTAD_IMAGE_INFO, Width) == 10);
static_assert(offsetof(tagSTAD_IMAGE_INFO, AreaHeight) == 42);
static_assert(offsetof(tagSTAD_IMAGE_INFO, GammaOutputBits) == 48);
static_assert(sizeof(tagSTAD_GAMMA_INFO) == 14);
static_assert(offsetof(tagSTAD_GAMMA_INFO, UnitSize) == 2);
static_assert(offsetof(tagSTAD_GAMMA_INFO, NumberOfTables) == 10);

// Document types, shared with the filters and the multi-scan mode.
enum : UInt16 {
    kDocText = 0x1000,
    kDocPureText = 0x1001,
    kDocIllustration = 0x2000,
    kDocPhoto = 0x3000,
    kDocPurePhoto = 0x3001,
    kDocThrough = 0x0080,
    kDocColorManaged = 0x00C0,
    kDocUndetermined = 0xF000,
};

// The class of a code: its top four bits, or bits 4 to 7 when those are zero.
inline UInt16 DocumentClass(UInt16 type)
{
    return (type & 0xF000) ? UInt16(type & 0xF000) : UInt16(type & 0x00F0);
}

// Source kinds (DevTypeOption).
enum : UInt16 {
    kSourceGlass = 0x1080,
    kSourcePositiveFilm = 0x3100,
    kSourceNegativeFilm = 0x3200,
};

inline bool IsSourceKind(UInt16 kind)
{
    return kind == kSourceGlass || kind == kSourcePositiveFilm || kind == kSourceNegativeFilm ||
           kind == 0 || kind == 0x1000 || kind == 0x2000 || kind == 0x3000;
}

// Results (one byte, 0 success).
enum : UInt8 {
    kStadNoError = 0,
    kStadBadColors = 16,
    kStadBadBits = 17,
    kStadBadWidth = 18,
    kStadBadRowBytes = 19,
    kStadBadHeight = 20,
    kStadBadXResolution = 21,
    kStadBadYResolution = 22,
    kStadBadAreaLeft = 24,
    kStadBadAreaTop = 25,
    kStadBadAreaWidth = 26,
    kStadBadAreaHeight = 27,
    kStadBadInputBits = 28,
    kStadBadOutputBits = 29,
    kStadBadRequest = 30,
    kStadBadColorOrder = 31,
    kStadAreaOutside = 33,
    kStadBadSourceKind = 34,
    kStadBadByteOrder = 35,
    kStadBadDocument = 36,
    kStadBadCondition = 37,
    kStadNoBaseGamma = 80,
    kStadBaseGammaUnusable = 81,
    kStadNoCriteria = 82,
    kStadCommonBaseGamma = 130,
    kStadBadValueWidth = 208,
    kStadBadHeader = 209,
    kStadFileSize = 210,
    kStadNoModule = 211,
    kStadModuleBlock = 213,
    kStadNoProduct = 214,
    kStadProductSize = 215,
    kStadProductBlock = 216,
    kStadNoMemory = 224,
    kStadUndetermined = 240,
};

// Module ids of the parameter file.
constexpr UInt32 kModuleToneAnalysis = 0x10500;
constexpr UInt32 kModuleSecondBaseGamma = 0x10700;

// Conversion from floating point to a 32-bit integer: toward zero; a value that is not a
// number or lies outside the 32-bit range gives -2147483648, as some checks expect.
inline SInt32 TruncToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return SInt32(-2147483647 - 1);
    return SInt32(value);
}

} // namespace stad
