// A fuzz input as the FILE* a text-file reader is handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fuzz {

// The input as a read-only memory stream; null when it cannot be opened. An empty input is an
// empty file (a memory stream needs at least one byte, so it is given one and read past).
inline std::FILE* OpenInputAsFile(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : &kNothing), size ? size : 1, "r");
    if (file && size == 0)
        std::fgetc(file);
    return file;
}

} // namespace fuzz
