// ippcheck's examination of an image-processing parameter file. Written from the file format
// alone and on purpose sharing no code with the framework's readers or with the builder, so
// that a fault in one of them shows up as a disagreement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ippcheck {

struct Options {
    std::vector<std::string> products;  // product codes every module must carry (blank-padded)
};

struct Report {
    std::vector<std::string> listing;   // what the file holds, one line per block
    std::vector<std::string> problems;  // empty when the file is sound
    bool ok() const { return problems.empty(); }
};

Report Check(const std::vector<uint8_t>& file, const Options& options);

} // namespace ippcheck
