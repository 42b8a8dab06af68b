// Tone curve generators: straight line, power curve, power curve read through a base curve,
// and the hyperbolic shoulder and toe that replace the ends of a base curve; the composers the
// tone algorithms call read the table geometry from GenerateGammaUnitSize/UnitRange/TableSize.
// Tables hold bytes for unit size 1 and 16-bit words otherwise; nothing is allocated.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

// The eight tone points of the shoulder-and-toe curves, in their argument order.
struct ToneTailPoints {
    UInt16 catchlight, highlightMax, highlightMin, midtoneMax, midtoneMin, shadowMax, shadowMin,
        solid;
};
// Shoulder and toe strength: factor and the six integers (the first and fourth shape).
struct ToneTailStrength {
    double factor;
    int i1, i2, i3, i4, i5, i6;
};

// A curve figure as a table entry: truncated toward zero and clamped to [0, range]; a figure
// that is not a number stores 0.
inline int ToUnit(double v, int range)
{
    if (!(v > 0.0))
        return 0;
    if (v >= double(range))
        return range;
    return int(v);
}

void CalculateLineFuncTable(int unitSize, int unitRange, int count, UInt16 upper, UInt16 lower,
                            void* table);
void CalculatePowerFuncTable(double gamma, int unitSize, int unitRange, int count, UInt16 upper,
                             UInt16 lower, void* table);
void CalculatePowerFuncTable2(double gamma, int unitSize, int unitRange, int count, UInt16 upper,
                              UInt16 lower, const UInt16* base, void* table);

double FuncHyperbora1(double c, double s, double x);
double FuncHyperbora2(double c, double s, double x);

// Both change only shoulder and toe entries of a table that already holds its base curve.
// They need a table with an entry for every level of its unit (256 for unit size 1, 65536 for
// unit size 2); a shorter table keeps its base curve.
void CalculateHyperboraFuncTable(double gamma, int unitSize, int unitRange, int count,
                                 const ToneTailPoints& points, const ToneTailStrength& strength,
                                 void* table);
void CalculateHyperboraFuncTable2(double gamma, int unitSize, int unitRange, int count,
                                  const ToneTailPoints& points, const ToneTailStrength& strength,
                                  const UInt16* base, void* table);

// Composers on the gamma step's table geometry.
void AdaptiveGammaPhotoCalulateType1(double gamma, UInt16 highlight, UInt16 shadow, void* table);
void AdaptiveGammaThruCalulateType1(UInt16 highlight, UInt16 shadow, void* table);
void AdaptiveGammaPhotoCalulateType2(double gamma, int highlight, int shadow, int range,
                                     const UInt16* base, void* table);
void AdaptiveGammaThruCalulateType2(int highlight, int shadow, int range, const UInt16* base,
                                    void* table);
void AdaptiveGammaPhotoCalulateType3(double gamma, const ToneTailPoints& points,
                                     const ToneTailStrength& strength, void* table);
void AdaptiveGammaPhotoCalulateType4(double gamma, const ToneTailPoints& points,
                                     const ToneTailStrength& strength, const UInt16* base,
                                     void* table);
void AdaptiveGammaThruCalulateType3(double gamma, const ToneTailPoints& points,
                                    const ToneTailStrength& strength, void* table);
void AdaptiveGammaCMM_CalulateType3(double gamma, const ToneTailPoints& points,
                                    const ToneTailStrength& strength, void* table);
void AdaptiveGammaThruCalulateType4(double gamma, const ToneTailPoints& points,
                                    const ToneTailStrength& strength, const UInt16* base,
                                    void* table);

} // namespace stad
