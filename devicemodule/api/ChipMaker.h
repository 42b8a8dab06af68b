// Where each scan procedure gets its chip object: a new CGenesys843, unless a test has put a
// chip of its own in its place.
#pragma once

#include "devicemodule/chip/CChip.h"

CChip* MakeChip();

using ChipMaker = CChip* (*)();
// Procedures constructed afterwards get their chip from maker; null restores the GL843 chip.
void SetChipMakerForTests(ChipMaker maker);
