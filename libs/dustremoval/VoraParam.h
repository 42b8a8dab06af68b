// The library's parameters, read from module 0x10300 of the image-processing parameter
// container. Private to the library.
#pragma once

#include "libs/dustremoval/Quenby.h"

namespace quenby {

// Looked up in the container's directory and checked again in the header of the block found there.
constexpr UInt32 kVoraModuleId = 0x10300;
constexpr UInt32 kContainerVersion = 0x00010000;
constexpr UInt32 kSubBlockVersion = 0x00010005;
// Also the value each record must carry in its own first field to be considered.
constexpr UInt32 kRecordSize = 160;
constexpr UInt32 kRecordCount = 24;
constexpr UInt32 kRecordsOffset = 96;
// 96 + 24 * 160 = 3936 bytes, the least a sub-block may declare.
constexpr UInt32 kSubBlockMinSize = kRecordsOffset + kRecordCount * kRecordSize;

// One decoded record, chosen by film type, resolution and level. The double fields are quotients
// of two 16-bit numbers from the record, so they are never negative.
struct tagCORRECT_PARAM {
    UInt16 wThresholdMethod;
    double dThresholdRate1;
    double dThresholdRate2;
    UInt16 wDeviationLimit;
    UInt16 wIrFloor;
    UInt16 wSlideRangeV;
    UInt16 wSlideRangeH;
    UInt16 wSlideStepV;
    UInt16 wSlideStepH;
    UInt16 wBlockSkip;
    UInt16 wMinSlideLines;
    UInt16 wBlockSize;
    UInt16 wBlockMargin;
    UInt16 wBlockMethod;
    double dBlockRate1;
    double dBlockRate2;
    double dBlockDeviationMin;
    double dDarkBlockRate;
    UInt16 wMixMode;
    UInt16 wMixWeightColor1;
    UInt16 wMixWeightColor2;
    UInt16 wMixWeightGray1;
    UInt16 wMixWeightGray2;
    double dSpreadBoundary;
    UInt16 wDarkKnee;
    double dDarkPushRate;
    // At most 255; ReadRecord rejects more.
    UInt16 wSpreadTopLevel;
    // Zero leaves the expansion stage out of the progress weights.
    UInt16 wExpandRadius;
    UInt16 wPatternMaxRun;
    UInt16 wPatternTolerance;
    // Progress counts only the low byte, as the weight of the pattern stage.
    UInt16 wPatternPasses;
    UInt16 wDiagonalOn;
    UInt16 wDiagonalReach;
    UInt16 wDiagonalTolerance;
    UInt16 wOctagonReach;
    UInt16 wOctagonMinFound;
    SInt16 nDarkProtect;
    UInt16 wBrightLimit;
    // Averaging gets a progress weight only when this and wSmoothWeightOctagon are both nonzero.
    UInt16 wSmoothWeightPattern;
    UInt16 wSmoothWeightOctagon;
};

// The coefficients are fractions of signed 64-bit integers, so unlike the record ratios they can
// be negative.
struct tagCOEFFICIENT_PARAM {
    double dCoef1;
    double dCoef2;
    double dCoef3;
    double dCoef4;
    // Set_SubBlkInfo accepts 4000 to 6300, both included.
    SInt32 lCenter;  // optical centre, pixels at 1200 dpi
};

SInt64 IntelToI64(const UInt8* bytes, int count);
double I64divI64(SInt64 a, SInt64 b);

// The offset and size are written only when the result is kVoraOk.
unsigned char Get_ProductParamBlkInfo(const UInt8* data, UInt32 size, UInt32* blockOffset,
                                      UInt32* blockSize);
unsigned char Get_ProductParamSubBlkInfo(const UInt8* block, UInt32 blockSize,
                                         const char* productKey, UInt32* subOffset,
                                         UInt32* subSize);
unsigned char Set_SubBlkInfo(const UInt8* subBlock, UInt32 subSize,
                             const tagVORA1_IMAGE_INFO* visible, tagCORRECT_PARAM* param,
                             tagCOEFFICIENT_PARAM* coef, UInt16 level);
unsigned char Set_Correct_Param(const void* data, UInt32 size, const tagVORA1_IMAGE_INFO* visible,
                                tagCORRECT_PARAM* param, tagCOEFFICIENT_PARAM* coef,
                                const char* productKey, UInt16 level);

}  // namespace quenby
