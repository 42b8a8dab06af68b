#pragma once
// Run-length smearing scaled to the text: a plane of width x height scales, 0 white, else the
// size (a text height, in pixels) of what is black there. A white gap between two black pixels
// becomes black when it is at most `factor` (in tenths) times the larger of their sizes; the
// pixels filled take that size, so a later smearing sees them as part of the text they join.

#include <cstdint>

namespace bs {

void SmearRows(uint16_t* plane, int32_t width, int32_t height, int32_t factor);
// Every run of black across a row takes the largest size in it: a line of text is as large as
// its largest characters, however broken the others are.
void LevelRuns(uint16_t* plane, int32_t width, int32_t height);
void SmearColumns(uint16_t* plane, int32_t width, int32_t height, int32_t factor);

} // namespace bs
