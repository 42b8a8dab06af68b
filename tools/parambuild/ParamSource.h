// One readable source of a gamma and masking parameter file, turned into the file's bytes. The
// layout (which block lies where, its size and byte order) comes from the database's own
// descriptor table (framework/engine/ParamDBTable.h); a source only says what each block holds.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace parambuild {

// A source error: "file:line: error: message".
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParamFile {
    int16_t item = 0;            // the file's item of STR# 16060
    std::vector<uint8_t> bytes;  // the whole file
};

// Builds the file a source describes; throws SourceError.
ParamFile BuildParamFile(const std::string& path, const std::string& text);

} // namespace parambuild
