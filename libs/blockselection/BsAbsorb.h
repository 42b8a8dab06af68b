#pragma once
// Pieces left beside the block they belong to: a word the smearing did not reach, the fringe of
// a photo. A block lying inside a larger text, photo, drawing or table block (widened by a line
// height for text, by `margin` otherwise) joins it.

#include "libs/blockselection/BsBlocks.h"

namespace bs {

void AbsorbEnclosed(Vector<Block>& blocks, int32_t margin);

} // namespace bs
