#pragma once
// Tone tables beyond the exported ones.

#include "libs/gradation/Wexlow.h"

// Entry i = (i, i, i) in each table that is not null.
void AgIdentityTables(RGBSET* first, RGBSET* second);
