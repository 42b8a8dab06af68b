#pragma once
// Tone tables beyond the exported ones.

#include "libs/gradation/Wexlow.h"

// Entry i = (i, i, i) in each table that is not null.
void AgIdentityTables(RGBSET* first, RGBSET* second);

// Levels [first, end) of channel c of CalcGammaTableNeg's table.
void AgNegativeLevels(RGBSET* table, const MinMax& stats, const PixelD& scale, int c, uint32_t first,
                      uint32_t end);

// The first level from `low` up where one channel of the negative curve (scale 1) falls below
// `limit`, found by halving as if the curve fell all the way; 65,536 where none is found.
uint32_t AgFirstLevelBelow(int c, uint32_t low, uint32_t high, int64_t limit);

// False: the tables' close values in plain arithmetic even where AVX2 and FMA are there (the tests hold
// both to the library's own functions).
extern bool gbAgWideTables;
