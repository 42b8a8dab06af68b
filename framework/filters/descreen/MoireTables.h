// The built-in tables: accepted scan resolutions, the product table with a resolution table per
// product, and the sixteen weight patterns. Process-wide; MoireSetTable and
// MoireSetFilterPattern change them for every later image.
#pragma once

#include "framework/filters/descreen/Moire.h"

namespace moire {

// One row of a product's resolution table; a row of zeros ends the table.
struct tagMOIRE_RES_ROW {
    UInt32 inXResolution;
    UInt32 inYResolution;
    UInt32 outXResolution;  // input / x reduction
    UInt32 outYResolution;
    UInt16 reduceX;
    UInt16 reduceY;
    UInt8 pattern;
};

constexpr int kProductCount = 33;
constexpr int kProductCodeLength = 16;

// Index in the product table, -1 when the code is not there (or null).
int CheckDevice(const char* productCode);
// Index in the accepted-resolution list, -1 when it is not there.
int CheckResolution(UInt32 resolution);
// Total weight of pattern number, -1 outside 0..15.
int CalcScale(int number);
// The 169 weights of pattern number (0..15), row-major from dy -6, dx -6.
const UInt8* PatternWeights(int number);

} // namespace moire
