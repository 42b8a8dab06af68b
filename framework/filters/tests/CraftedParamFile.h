// Builds parameter-file images byte by byte for the reader tests, and remembers where each
// record landed so that a test can damage exactly one field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace crafted {

struct Product {
    std::string id;                 // padded with blanks to 16 bytes
    uint32_t timeStamp = 0;
    uint16_t variant = 0;
    uint16_t devTypeOption = 0;
    std::string tag;                // 8 bytes
    uint32_t version = 0;
    std::vector<uint8_t> body;      // the tables
};

struct Module {
    uint32_t id = 0;
    uint16_t subId = 0;
    std::vector<Product> products;
};

// Where things landed, in file offsets.
struct Layout {
    std::vector<size_t> directoryEntry;             // per module
    std::vector<size_t> moduleBlock;                // per module
    std::vector<std::vector<size_t>> productEntry;  // per module, per product
    std::vector<std::vector<size_t>> productBlock;
    std::vector<std::vector<size_t>> productSize;
};

inline void Put16(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
}

inline void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = uint8_t(v >> (8 * i));
}

inline void PutText(std::vector<uint8_t>& f, size_t at, const std::string& text, size_t width)
{
    std::string padded = text;
    padded.resize(width, ' ');
    std::memcpy(&f[at], padded.data(), width);
}

// One table: a head with the count and `count` entries of `entrySize` bytes, entry i filled
// with the byte i + 1 (so a test can tell entries apart).
inline std::vector<uint8_t> Table(uint32_t count, uint32_t entrySize)
{
    std::vector<uint8_t> t(16 + size_t(count) * entrySize, 0);
    Put32(t, 0, count);
    for (uint32_t i = 0; i < count; ++i)
        std::memset(&t[16 + size_t(i) * entrySize], int(i + 1), entrySize);
    return t;
}

inline std::vector<uint8_t> Build(const std::vector<Module>& modules, Layout* layout = nullptr)
{
    Layout l;
    std::vector<uint8_t> f(32 + 16 * modules.size(), 0);
    std::memcpy(&f[0], "LVIPPDEF", 8);
    Put32(f, 8, 0x00010000);
    Put32(f, 16, uint32_t(modules.size()));
    for (size_t m = 0; m < modules.size(); ++m) {
        const Module& mod = modules[m];
        const size_t blockStart = f.size();
        const size_t entry = 32 + 16 * m;
        l.directoryEntry.push_back(entry);
        l.moduleBlock.push_back(blockStart);
        l.productEntry.emplace_back();
        l.productBlock.emplace_back();
        f.resize(blockStart + 32 + 32 * mod.products.size(), 0);
        std::memcpy(&f[blockStart], "IPPB    ", 8);
        Put32(f, blockStart + 8, mod.id);
        Put32(f, blockStart + 16, uint32_t(mod.products.size()));
        for (size_t p = 0; p < mod.products.size(); ++p) {
            const Product& prod = mod.products[p];
            const size_t pe = blockStart + 32 + 32 * p;
            const size_t pb = f.size();
            const uint32_t size = uint32_t(32 + prod.body.size() + 16);
            l.productEntry.back().push_back(pe);
            l.productBlock.back().push_back(pb);
            PutText(f, pe, prod.id, 16);
            Put32(f, pe + 16, prod.timeStamp);
            Put16(f, pe + 20, prod.variant);
            Put16(f, pe + 22, prod.devTypeOption);
            Put32(f, pe + 24, size);
            Put32(f, pe + 28, uint32_t(pb - blockStart));
            f.resize(pb + size, 0);
            PutText(f, pb, prod.tag, 8);
            Put32(f, pb + 8, prod.version);
            Put32(f, pb + 12, size);
            std::copy(prod.body.begin(), prod.body.end(), f.begin() + pb + 32);
            PutText(f, pb + size - 16, prod.tag, 8);
            Put32(f, pb + size - 8, 0xFFFFFFFF);
            std::memcpy(&f[pb + size - 4], "/end", 4);
        }
        const uint32_t blockSize = uint32_t(f.size() - blockStart);
        Put32(f, blockStart + 12, blockSize);
        Put32(f, entry, mod.id);
        Put16(f, entry + 4, mod.subId);
        Put32(f, entry + 8, blockSize);
        Put32(f, entry + 12, uint32_t(blockStart));
    }
    Put32(f, 12, uint32_t(f.size()));
    if (layout)
        *layout = l;
    return f;
}

} // namespace crafted
