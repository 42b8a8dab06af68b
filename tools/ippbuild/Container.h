// Lays the product blocks of the sources out as one image-processing parameter file: header,
// module directory, then one module block per module id (and subId) with its product entries
// and product blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/ippbuild/BlockSource.h"

namespace ippbuild {

// Modules in ascending id (then subId); the products of one module in the order given.
// Throws SourceError for two blocks no reader could tell apart, or a file beyond 4 GB.
std::vector<uint8_t> BuildContainer(const std::vector<BlockSource>& sources);

} // namespace ippbuild
