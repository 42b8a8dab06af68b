// The interior routine: pixels whose neighbours all lie in the image, read from the planes.
// For 32 pixels at a time it counts, cell by cell, the neighbours below and above each
// pixel's bin, and where a sample is extreme forms the weighted means of 16 pixels at a time,
// cell by cell: the work runs along the pixels in vectors.
#pragma once

#include "framework/filters/grain/VuvuRPlanes.h"

namespace vuvur {

// What the interior routine needs of one output row: per sample position and cell, where the
// cell's neighbour of column 0 lies in the planes.
struct tagINTERIOR_ROW {
    const UInt8* ringRow;                   // the row being made, as it came in
    const UInt8* weight;                    // by tonal difference 0..765
    bool shortWeights;                      // the weights are 0 from difference 127 on
    SInt32 threshold;                       // fewer neighbours than this below or above: extreme
    UInt16 countCells;                      // the counting shape, centre included
    UInt16 meanCells;                       // the weighted-mean shape
    const UInt8* centreLevel[3];
    const void* centreValue[3];
    const UInt8* countLevel[3][kFilterCells];
    const UInt8* meanLevel[3][kFilterCells];
    const void* meanValue[3][kFilterCells]; // the full samples (the levels for 8-bit images)
};

// Output samples [from, to) of the row into `out` (packed like the ring's rows).
template <typename Sample, int Channels>
void InteriorRow(const tagINTERIOR_ROW& row, UInt32 from, UInt32 to, UInt8* out);

// Tests: false runs the portable vectors where the processor has AVX2.
void InteriorUseAvx2(bool use);

} // namespace vuvur
