// The stages of one band: infrared preparation and alignment, detection, correction.
#pragma once

#include "libs/dustremoval/VoraImage.h"
#include "libs/dustremoval/VoraParam.h"
#include "libs/dustremoval/VoraProgress.h"

namespace quenby {

// Holds no sample count, so CalcBlockDeviation and CalcBlockThreshold take the count as a separate
// argument.
struct tagDEVIATION {
    double dSum;
    double dSquareSum;
    UInt32 dwDeviationCap;
};

struct tagTHRESHOLD {
    UInt16 wLevel;
};

// One row per horizontal trial -10..10, slot v + 15 per vertical trial -15..15.
struct tagSUM_OF_DENSITY {
    // Trials -15 to 15 use slots 0 to 30; slot 31 belongs to no trial.
    SInt32 lSum[32];
};
using DensityTable = tagSUM_OF_DENSITY[21];

// Working state of one band, reset at its start.
struct BandState {
    tagDEVIATION deviation;
    tagTHRESHOLD threshold;
    // Stored in place, 21 rows of 32 sums, so a BandState is several kilobytes with the histogram.
    DensityTable density;
    // One counter for each value an 8-bit mask sample can have.
    UInt32 histogram[256];
    // Eight signed bits are enough for the trial ranges, -15 to 15 here and -10 to 10 for slideH.
    SInt8 slideV;
    SInt8 slideH;
    UInt8 floorSeen;
    double globalFactor;
    double blockFactor;
    double mean;
    double spread;
};
// Takes the parameters as const, so only the band's state can change here.
void ResetParams(BandState* state, const tagCORRECT_PARAM* param);

// Detection.
unsigned char IrReduce_Threshold(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                                 UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                                 UInt32* histogram, tagDEVIATION* deviation, SInt8 slideV,
                                 double* globalFactor, double* blockFactor, double* mean,
                                 double* spread, tagCORRECT_PARAM* param, UInt16 interval,
                                 StageCallback callback);
// The histogram and sums are read only; results go out through threshold and floorSeen, and the
// return value is left for the result code.
unsigned char Calc_Threshold(const UInt32* histogram, const tagDEVIATION* deviation,
                             tagTHRESHOLD* threshold, double factor,
                             const tagCORRECT_PARAM* param, UInt8* floorSeen);
// The visible band is const at this point: detection can leave its findings only in the mask and
// in blockFactor.
unsigned char BlockingDetectDefect(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                                   UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                                   const tagTHRESHOLD* threshold, double* blockFactor,
                                   double mean, const tagCORRECT_PARAM* param, UInt16 interval,
                                   StageCallback callback);
// Returns the threshold itself, not a result code, so its value must not be compared with the
// kVora constants.
int CalcBlockThreshold(UInt32 count, const tagCORRECT_PARAM* param, const UInt32* histogram,
                       const tagDEVIATION* sums, const double* blockFactor);
double CalcBlockDeviation(UInt32 count, const tagDEVIATION* sums);

// Infrared preparation and alignment.
unsigned char IrScaleDown(const UInt8* infrared, const tagVORA1_IMAGE_INFO* irInfo, UInt8* mask,
                          const tagVORA1_IMAGE_INFO* maskInfo, const tagCOEFFICIENT_PARAM* coef,
                          UInt16 interval, StageCallback callback);
// Takes no callback, so it cannot report progress or count itself as a stage; Calc_CallWeight
// accordingly has no slot for it.
unsigned char IrShadowErase(UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                            const tagCORRECT_PARAM* param);
// Median of the edge positions: odd count the middle entry, even the truncated mean of the two.
UInt32 ShadowMedian(UInt16* list, size_t count);
// The parameters are not const here, so a change made to them would be seen by the later stages
// that share the struct.
unsigned char SlideWithBlkdiv(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                              UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                              UInt32* histogram, DensityTable* density, SInt8* slideV,
                              SInt8* slideH, double globalFactor, tagCORRECT_PARAM* param,
                              UInt16 interval, StageCallback callback);
// density points to the whole table of 21 rows, not to its first row, so it has to be dereferenced
// before a row is indexed.
unsigned char Calc_Slidevalue(const DensityTable* density, const tagCORRECT_PARAM* param,
                              SInt8* slideV, SInt8* slideH);
UInt32 CalcPixelSum(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo, SInt64 x, SInt64 y);
// Only the horizontal shift is passed in. The vertical one goes to Extract_Expand_Resample_Average
// as slideV, and the correction stages work with a line offset instead of moved mask rows.
unsigned char IrMove(UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo, SInt8 slideH,
                     const UInt32* histogram, const tagCORRECT_PARAM* param, UInt16 interval,
                     StageCallback callback);

// Correction.
unsigned char Extract_Expand_Resample_Average(UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                                              UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                                              const tagTHRESHOLD* threshold, SInt8 slideV,
                                              double* blockFactor, double mean,
                                              tagCORRECT_PARAM* param, UInt16 interval,
                                              StageCallback callback);
void MakeSearchPattern(UInt16* halfWidths, int radius);

// What the correction stages share: the band, its mask and the line offset.
struct CorrectionBand {
    // The band owns none of its pointers; the buffers and descriptions must outlive it.
    UInt8* visible;
    const tagVORA1_IMAGE_INFO* visInfo;
    UInt8* mask;
    const tagVORA1_IMAGE_INFO* maskInfo;
    int offset;  // visible line = mask line + offset
    // Shared and writable: what one stage changes here, the next stage sees.
    tagCORRECT_PARAM* param;
    UInt16 interval;
    StageCallback callback;

    // Widened to signed 64 bits, so that differences such as x - radius can go below zero instead
    // of wrapping.
    SInt64 width() const { return visInfo->dwWidth; }
    SInt64 lines() const { return visInfo->dwHeight; }
    // Mask lines whose visible line lies inside the band: [firstLine, endLine).
    SInt64 firstLine() const { return offset < 0 ? -offset : 0; }
    SInt64 endLine() const { return offset > 0 ? lines() - offset : lines(); }
    // y is a mask line, not a visible one. The mask has one byte per pixel, so x is the byte
    // offset in the row; nothing checks the bounds. The reference is writable even on a const
    // band, because only the pointer is const.
    UInt8& mark(SInt64 x, SInt64 y) const { return mask[y * maskInfo->dwRowBytes + x]; }
    int colors() const { return visInfo->bColors; }
    // Takes a visible line, so a caller holding mask line y passes y + offset. Only the first
    // colors() entries of v are set.
    void read(SInt64 x, SInt64 visibleLine, UInt32 v[3]) const
    {
        GetPixelValue(visible, visInfo, x, visibleLine, v);
    }
};

// The const band fixes its pointers and offset only; the pixels and mask bytes behind them can
// still be written. The same holds for the stages below.
void CorrectPixel(const CorrectionBand& band, SInt64 x, SInt64 y, const UInt32 value[3],
                  UInt8 mark);
unsigned char ExpandDefect(const CorrectionBand& band);
unsigned char CoverDefect(const CorrectionBand& band);
unsigned char PatternCoverDefect(const CorrectionBand& band);
unsigned char OctagonDiagonalDefect(const CorrectionBand& band);
unsigned char OctagonCoverDefect(const CorrectionBand& band);
unsigned char AverageDefect(const CorrectionBand& band);

// One band through every stage.
unsigned char Band_division(UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                            const UInt8* infrared, const tagVORA1_IMAGE_INFO* irInfo, UInt8* mask,
                            tagCORRECT_PARAM* param, const tagCOEFFICIENT_PARAM* coef,
                            UInt16 interval);

}  // namespace quenby
