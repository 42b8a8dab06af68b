// A resource-fork reader of its own, written from the format alone, so the compiler's output is
// checked by code that shares nothing with the writer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace forkreader {

// A name of std::nullopt means the resource has none, which differs from a name of length zero.
struct Resource {
    std::string type;
    int16_t id;
    uint8_t attributes;
    std::optional<std::string> name;
    std::vector<uint8_t> data;
};

// Reads one to four bytes, high byte first: 01 54 gives 0x154, or 340. The bounds check here
// covers the readers below.
inline uint32_t Be(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    if (at + size_t(bytes) > b.size())
        throw std::out_of_range("read past the end of the fork");
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[at + size_t(i)];
    return v;
}

// Every resource keyed by "TYPE id"; throws on anything out of bounds.
inline std::map<std::string, Resource> Read(const std::vector<uint8_t>& fork)
{
    const uint32_t dataOffset = Be(fork, 0, 4), mapOffset = Be(fork, 4, 4);
    const uint32_t dataLength = Be(fork, 8, 4), mapLength = Be(fork, 12, 4);
    // Summed in 64 bits, so large offsets cannot wrap round and pass.
    if (uint64_t(dataOffset) + dataLength > fork.size() || uint64_t(mapOffset) + mapLength > fork.size())
        throw std::out_of_range("header points past the end");
    const size_t typeList = mapOffset + Be(fork, mapOffset + 24, 2);
    const size_t nameList = mapOffset + Be(fork, mapOffset + 26, 2);
    // Counts are stored less one. An empty fork holds 0xFFFF, which the mask turns into 0.
    const int types = int(Be(fork, typeList, 2) + 1) & 0xFFFF;
    std::map<std::string, Resource> out;
    for (int t = 0; t < types; ++t) {
        size_t entry = typeList + 2 + size_t(t) * 8;
        std::string type;
        for (int i = 0; i < 4; ++i)
            type += char(Be(fork, entry + size_t(i), 1));
        int refs = int(Be(fork, entry + 4, 2)) + 1;
        // Counted from the start of the type list, not from the map.
        size_t refList = typeList + Be(fork, entry + 6, 2);
        for (int r = 0; r < refs; ++r) {
            size_t ref = refList + size_t(r) * 12;
            Resource res;
            res.type = type;
            // Through int16_t, so 0xFFFF reads as id -1.
            res.id = int16_t(Be(fork, ref, 2));
            uint32_t nameOffset = Be(fork, ref + 2, 2);
            res.attributes = uint8_t(Be(fork, ref + 4, 1));
            // Three bytes, since the attributes take the first byte of this long word. The offset
            // leads to a four-byte length, then the data.
            size_t block = dataOffset + Be(fork, ref + 5, 3);
            uint32_t length = Be(fork, block, 4);
            if (block + 4 + length > size_t(dataOffset) + dataLength)
                throw std::out_of_range("data block past the data area");
            res.data.assign(fork.begin() + long(block + 4), fork.begin() + long(block + 4 + length));
            // 0xFFFF marks a resource without a name.
            if (nameOffset != 0xFFFF) {
                size_t at = nameList + nameOffset;
                uint32_t n = Be(fork, at, 1);
                // Read only for its bounds check: it touches the name's last byte before the
                // iterators below use that range.
                Be(fork, at + n, 1);
                res.name = std::string(fork.begin() + long(at + 1), fork.begin() + long(at + 1 + n));
            }
            out[type + " " + std::to_string(res.id)] = res;
        }
    }
    return out;
}

} // namespace forkreader
