/*
 * Creates chips through one process-wide, unlocked pointer, so a change affects later calls only.
 */
#include "devicemodule/api/ChipMaker.h"

#include "devicemodule/chip/CGenesys843.h"

namespace {
ChipMaker sMaker = nullptr;
}

CChip* MakeChip() { return sMaker ? sMaker() : new CGenesys843; }

void SetChipMakerForTests(ChipMaker maker) { sMaker = maker; }
