#pragma once
// Tone tables beyond the exported ones.

#include "libs/gradation/Wexlow.h"

// Entry i = (i, i, i) in each table that is not null.
void AgIdentityTables(RGBSET* first, RGBSET* second);

// False: the tables' close values in plain arithmetic even where AVX2 is there (the tests hold
// both to the library's own functions).
extern bool gbAgWideTables;
