// The per-type templates: named fields and items for the types the driver uses, raw typed
// fields for every type.
#pragma once

#include "Encoding.h"

namespace rescompile {

struct CompiledResource {
    uint32_t type = 0;
    int16_t id = 0;
    bool hasName = false;
    std::string name;
    uint8_t attributes = 0;
    Bytes data;
    std::string file;
    int line = 0;
};

// One block gives one resource ('resource') or one per icon type ('iconfamily').
std::vector<CompiledResource> CompileBlock(const Block& block, std::vector<std::string>& dependencies);

// The types with a template, for messages and the README.
std::vector<uint32_t> TemplateTypes();

} // namespace rescompile
