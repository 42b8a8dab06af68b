// One readable source of the image-processing parameter file: the product block of one module
// for one product, with the fields of its directory and product entries.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ippbuild {

// A source error: "file:line: error: message".
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Frame {
    std::string tag;        // 8 bytes
    uint32_t version = 0;
};

struct BlockSource {
    std::string path;
    uint32_t moduleId = 0;
    uint16_t subId = 0;
    std::string productId;  // 16 bytes, blank-padded
    uint32_t timeStamp = 0;
    uint16_t variant = 0;
    uint16_t devTypeOption = 0;
    std::optional<Frame> frame;
    std::vector<uint8_t> block;  // the whole product block, framing included
};

// Reads one source; throws SourceError.
BlockSource ParseBlockSource(const std::string& path, const std::string& text);

} // namespace ippbuild
