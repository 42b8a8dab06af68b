// The tone-curve generators. Every tone adjustment (brightness and contrast, gamma, black,
// middle and white points, grey balance, colour balance, free-form curves) becomes per-channel
// tables of 256 or 65,536 entries. MakeToneCurve starts from the identity in double precision
// and applies the adjustments in a fixed order, each a closed formula on the running curve.
//
// The generators share static work areas (curves, the spline table, the control points), so
// they are used by one thread at a time.
#pragma once

#include "platform/core/MacTypes.h"

inline constexpr UInt32 kMaxToneLevels = 65536;
inline constexpr UInt32 kMaxKunekunePoints = 15;

// Index 0 of every four-value field is the master, then R, G, B.
struct tagMAKETONEPARAM {
    UInt32 levels;        // table length N, at most 65,536
    UInt32 outputMax;     // outputs are scaled by outputMax / N
    UInt8 order;          // 0 entry i holds the curve at i; 1 entry N - 1 - i; others write nothing
    UInt8 spare[3];
    UInt32 black[4];      // neutral 0
    UInt32 middle[4];     // neutral (black + white + 1) / 2
    UInt32 white[4];      // neutral N - 1
    UInt32 greyBalance[4];  // the master is not used; neutral: equal values
    UInt8 brightness[4];  // neutral 128
    UInt8 contrast[4];    // neutral 128
    UInt8 balance[4];     // the master is not used; neutral 128
    float gamma[4];       // neutral 1.0
};

// One entry of a curve set: the master curve and the three channel curves.
struct tagMRGBSETD {
    UInt32 master, r, g, b;
};

// Control points on the 0..65,535 scale that reshape the dark end of a gamma above 1.
struct KunekuneData {
    UInt32 count;  // 2 to 15
    UInt32 x[kMaxKunekunePoints];
    UInt32 y[kMaxKunekunePoints];
};

// The image utilities' tone settings. Levels, points and balance on the 0..255 scale; the
// input curves are 8-bit tables for up to 256 levels, 16-bit tables otherwise, or null for the
// identity.
struct SToneParam {
    UInt32 brightness[4];
    UInt32 contrast[4];
    double gamma[4];
    UInt32 black[4];
    UInt32 middle[4];
    UInt32 white[4];
    UInt32 greyBalance[4];
    const void* curve[4];
};

// Fills the R, G, B fields of the N output entries from the adjustments and the input curve
// set (read after the formulas: channel field, then master field). The flag is not used.
void MakeToneCurve(const UInt8* flag, const tagMAKETONEPARAM* param, const tagMRGBSETD* input,
                   tagMRGBSETD* output, const KunekuneData& points);

// The formula steps, each on a curve of N doubles in place.
void MakeGammaCurve(double* curve, float gamma, UInt32 levels, const KunekuneData& points);
void AdjustGBToneCurve(double* curve, UInt32 own, UInt32 mean, UInt32 levels);
void MakeBlackMidWhiteCurve(double* curve, UInt32 black, UInt32 middle, UInt32 white, UInt32 levels,
                            const KunekuneData& points);
// A generator: overwrites the curve with the ramp from a to b of the range c..d.
void MakeBlackWhiteCurve(double* curve, UInt32 a, UInt32 b, UInt32 c, UInt32 d, UInt32 levels);
void MakeContrastCurve(double* curve, UInt8 contrast, UInt32 levels);
void MakeBrightnessCurve(double* curve, UInt8 brightness, UInt32 levels);
void MakeBalanceCurve(double* curve, UInt8 balance, UInt32 levels);

// A table of length entries from control points on an input range: a straight line for two
// points, a natural cubic spline for more. 0, or the first fault found.
struct TonePoint {
    UInt32 x, y;
};
enum : UInt32 {
    kToneTableNoError = 0,
    kToneTableRange = 16,       // input range below 2
    kToneTablePointX = 32,      // a point beyond the range in x
    kToneTablePointY = 33,      // ... in y
    kToneTableNotRising = 34,   // x not increasing
    kToneTableCount = 48,       // fewer than 2 points
    kToneTableLength = 64,      // output length below 2
};
UInt32 Calc_Tone_Table_Gamma(UInt32 range, UInt8 count, const TonePoint* points, UInt32 length, UInt32* out);
