/*
 * Turns the parsed product blocks into the bytes of one parameter file, held in memory.
 * BuildContainer groups the sources by module id and subId, adds up the sizes, and then fills a
 * zeroed buffer in a second walk over the same map. The sizes have to be known first because the
 * file header and the directory precede the blocks they describe. Numbers are stored through the
 * Intel-order setters, whatever the host's own byte order.
 */
#include "tools/ippbuild/Container.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "framework/filters/IntelOrder.h"
#include "framework/filters/ParamFileFormat.h"

namespace ippbuild {

using ippdef::SetDwordIntel;
using ippdef::SetWordIntel;

namespace {

constexpr uint64_t kFileHeader = sizeof(ippdef::tagPF_FILE_HEADER);
constexpr uint64_t kDirectoryEntry = sizeof(ippdef::tagPF_FILE_2);
constexpr uint64_t kModuleHeader = sizeof(ippdef::tagPF_MODULE_HEADER);
constexpr uint64_t kProductEntry = sizeof(ippdef::tagPF_MODULE_2);

[[noreturn]] void Fail(const std::string& message) { throw SourceError("error: " + message); }

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

std::vector<uint8_t> BuildContainer(const std::vector<BlockSource>& sources)
{
    // (module id, subId) -> its sources, in the order given.
    std::map<std::pair<uint32_t, uint16_t>, std::vector<const BlockSource*>> modules;
    for (const BlockSource& s : sources) {
        auto& products = modules[{s.moduleId, s.subId}];
        // Sources that differ in code, option or variant may share a module. Equal ones are
        // refused, and the message leads with the later path and ends with the earlier one.
        for (const BlockSource* other : products)
            if (other->productId == s.productId && other->devTypeOption == s.devTypeOption &&
                other->variant == s.variant)
                throw SourceError(s.path + ": error: module " + Hex(s.moduleId) +
                                  " has a block for \"" + s.productId + "\" option " +
                                  std::to_string(s.devTypeOption) + " already, in " +
                                  other->path);
        products.push_back(&s);
    }

    // Summed in 64 bits so that the limit below is tested on the true size; past that test, the
    // 32-bit casts of sizes and offsets lose nothing.
    uint64_t size = kFileHeader + modules.size() * kDirectoryEntry;
    std::vector<uint64_t> moduleSizes;
    for (const auto& [key, products] : modules) {
        uint64_t moduleSize = kModuleHeader + products.size() * kProductEntry;
        for (const BlockSource* p : products)
            moduleSize += p->block.size();
        moduleSizes.push_back(moduleSize);
        size += moduleSize;
    }
    if (size > 0xFFFFFFFFull)
        Fail("the parameter file would grow beyond 4 GB");

    // Bytes that are not written below stay zero, among them the header's reserved bytes 20 to 31,
    // which the checker looks at.
    std::vector<uint8_t> file(size, 0);
    std::memcpy(&file[0], ippdef::kFileMagic, sizeof ippdef::kFileMagic);
    SetDwordIntel(&file[8], ippdef::kFormatVersion);
    SetDwordIntel(&file[12], uint32_t(size));
    SetDwordIntel(&file[16], uint32_t(modules.size()));

    size_t entry = kFileHeader;
    size_t block = kFileHeader + modules.size() * kDirectoryEntry;
    size_t index = 0;
    for (const auto& [key, products] : modules) {
        const uint32_t moduleSize = uint32_t(moduleSizes[index++]);
        SetDwordIntel(&file[entry + 0], key.first);
        SetWordIntel(&file[entry + 4], key.second);
        SetDwordIntel(&file[entry + 8], moduleSize);
        // Counted from the start of the file: with one module, 32 + 16 = 48.
        SetDwordIntel(&file[entry + 12], uint32_t(block));
        entry += kDirectoryEntry;

        std::memcpy(&file[block], ippdef::kModuleTag, sizeof ippdef::kModuleTag);
        SetDwordIntel(&file[block + 8], key.first);
        SetDwordIntel(&file[block + 12], moduleSize);
        SetDwordIntel(&file[block + 16], uint32_t(products.size()));
        size_t productEntry = block + kModuleHeader;
        size_t productBlock = productEntry + products.size() * kProductEntry;
        for (const BlockSource* p : products) {
            // Copies a fixed length, so productId must already be padded to kProductIdLength
            // bytes.
            std::memcpy(&file[productEntry], p->productId.data(), ippdef::kProductIdLength);
            SetDwordIntel(&file[productEntry + 16], p->timeStamp);
            SetWordIntel(&file[productEntry + 20], p->variant);
            SetWordIntel(&file[productEntry + 22], p->devTypeOption);
            SetDwordIntel(&file[productEntry + 24], uint32_t(p->block.size()));
            // Counted from the module block, not from the file: with a single product, 32 + 32 =
            // 64.
            SetDwordIntel(&file[productEntry + 28], uint32_t(productBlock - block));
            std::copy(p->block.begin(), p->block.end(), file.begin() + productBlock);
            productEntry += kProductEntry;
            productBlock += p->block.size();
        }
        block += moduleSize;
    }
    return file;
}

} // namespace ippbuild
