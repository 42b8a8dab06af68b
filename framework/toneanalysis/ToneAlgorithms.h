// The tone algorithms the gamma step dispatches to, and the histogram update through the
// second base gamma that runs before them. They come with the tone-table work; until a slot
// is filled, the gamma step treats its class as one no algorithm applies to and writes
// identity tables (result 240).
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

// (histogram, sample count, level, info, gammaInfo, R, G, B) -> the algorithm's status.
using ToneAlgorithm = UInt16 (*)(const UInt32* heap, UInt32 samples, UInt8 level,
                                 const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                                 void* r, void* g, void* b);
// (histogram, sample count, info, gammaInfo, table) -> status; writes table R only.
using TextToneAlgorithm = UInt16 (*)(const UInt32* heap, UInt32 samples,
                                     const tagSTAD_IMAGE_INFO* info,
                                     tagSTAD_GAMMA_INFO* gammaInfo, void* table);
// Fills HeapDensityW/W2 and their totals for a switch level.
using HeapUpdate = void (*)(UInt8 level);

struct ToneAlgorithmSet {
    ToneAlgorithm photo10, photo11;
    ToneAlgorithm illustration10, illustration11;
    ToneAlgorithm through10, through11;
    ToneAlgorithm cmm11;        // the colour-managed version 1.0 is through10 at level 0x33
    TextToneAlgorithm text;
    HeapUpdate updateMono, updateRgb;
};

// The algorithms this build has; the gamma step reads the slots at each call (tests put their
// own in and restore the set).
ToneAlgorithmSet& ToneAlgorithms();

// Copies table R into G and B.
void TriplexToneMap(UInt32 unitSize, UInt32 tableSize, const void* r, void* g, void* b);

} // namespace stad
