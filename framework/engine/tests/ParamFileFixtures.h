// Files for the parameter-file tests, written into a test's own root: big-endian words as the
// gamma and masking files hold them, and the test stand-in of the source controller.
#pragma once

#include "framework/twain/CIop.h"
#include "testsupport/TempRoot.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace paramtest {

using Bytes = std::vector<uint8_t>;

inline void PutBig16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void PutLittle32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Values of a block the database handed out, in host order.
inline uint16_t Host16(const void* block, size_t index)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + 2 * index, 2);
    return v;
}
inline uint32_t Host32(const void* block, size_t index)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + 4 * index, 4);
    return v;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Stands in for the source controller: only its presence matters to the folders.
class TestController : public CIop {
public:
    TestController() : CIop(nullptr) {}
    bool IsDsEvent(EventRecord*) override { return false; }
    void ProcessNextEvent(EventRecord*) override {}
};

} // namespace paramtest
