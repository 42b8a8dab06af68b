#pragma once
// The layout analysis of one page: components, rules and rulings, smearing into candidate
// blocks, splitting them along white rows and columns, and the kind of each block.

#include "libs/blockselection/BsBlocks.h"
#include "libs/blockselection/BsRuns.h"
#include "libs/blockselection/BsScale.h"

namespace bs {

// `photoDensity` in 1/256: the share of black from which a large block is a photo.
void AnalysePage(const RunRows& rows, const PageScale& scale, int32_t photoDensity, PageLayout& out);

} // namespace bs
