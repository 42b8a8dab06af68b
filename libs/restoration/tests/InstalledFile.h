#pragma once
// The image-processing parameter file as the build makes it from data/ippdef.

#include <fstream>
#include <iterator>
#include <vector>

namespace derodtest {

inline std::vector<uint8_t> InstalledParameterFile()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace derodtest
