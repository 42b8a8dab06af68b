#pragma once
// Splitting one smeared candidate block into the blocks it holds: along white rows where the
// height of its lines changes or a picture meets text, along white columns wider than the
// smearing bridged, and the kind of each block left.

#include "libs/blockselection/BsBlocks.h"

namespace bs {

// The content of the page and, per pixel, the candidate block it was smeared into (-1: none).
struct LayoutPlanes {
    const uint8_t* content;
    const int32_t* candidate;
    int32_t width;
    int32_t height;
};

struct RefineSizes {
    int32_t maxTextHeight; // lines taller than this are pictures
    int32_t textHeight;    // typical character height of the page
    int32_t speck;         // lines lower than this are stray dots, not lines
    int32_t minGutter;     // white columns narrower than this never separate blocks
    int32_t noise;         // blocks smaller than this both ways are dropped
    int32_t photoDensity;  // 1/256
};

struct Region {
    int32_t left;
    int32_t top;
    int32_t right;  // included
    int32_t bottom; // included
};

// Appends the blocks of candidate `candidate`, found within `bounds`.
void RefineCandidate(const LayoutPlanes& planes, int32_t candidate, Region bounds,
                     const RefineSizes& sizes, Vector<Block>& out);

} // namespace bs
