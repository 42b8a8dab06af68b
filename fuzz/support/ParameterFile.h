// The installed image-processing parameter file, for the targets that tune a filter or an
// analysis with it (fuzz_reads_parameter_file in fuzz/CMakeLists.txt names it as IPPDEF_FILE).
#pragma once

#include "fuzz/support/Files.h"

#include <cstdint>
#include <vector>

#ifndef IPPDEF_FILE
#error "a target that reads the parameter file is declared with fuzz_reads_parameter_file()"
#endif

namespace fuzz {

// Read once for the process.
inline std::vector<uint8_t>& InstalledParameterFile()
{
    return ReadFileOnce(IPPDEF_FILE);
}

} // namespace fuzz
