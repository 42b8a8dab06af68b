#pragma once
// The blocks an analysis finds, in the coordinates of the runs it was given.

#include "libs/blockselection/BsMemory.h"

#include <cstdint>

namespace bs {

struct Block {
    int32_t left;
    int32_t top;
    int32_t right;  // included
    int32_t bottom; // included
    uint16_t kind;
    uint16_t lines = 0;
    uint16_t columns = 0;
    uint16_t lineHeight = 0;
    uint32_t black = 0;
    uint32_t transitions = 0;
};

struct PageLayout {
    Vector<Block> blocks; // reading order
    int32_t textHeight = 0;
};

} // namespace bs
