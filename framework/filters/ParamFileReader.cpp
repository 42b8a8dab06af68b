/*
 * Reads a parameter file in the caller's memory through cursors that point into it and copy no
 * records. Control goes down level by level: the file is opened, a directory entry chosen, its
 * module block opened, a product entry chosen, its block opened, and the tables walked from the
 * first. Each open follows the `current` entry of the cursor above it, so a search comes before an
 * open unless the first entry is wanted. An opened cursor is cleared first and filled only after
 * its checks pass, so a null base marks a failure to the next level. ParamFile_Check drives the
 * same opens over every entry and adds the test that blocks leave no gap.
 */
#include "framework/filters/ParamFileReader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/filters/IntelOrder.h"

namespace ippdef {

namespace {

// Whether [offset, offset + length) lies inside a block of `size` bytes; 64-bit so that no
// offset or count taken from the file can wrap.
bool Inside(UInt64 offset, UInt64 length, UInt64 size)
{
    // The first test keeps the subtraction from wrapping below zero. With size 100, offset 96
    // takes a length of 4 but not 5, and offset 100 takes only length 0.
    return offset <= size && length <= size - offset;
}

template <typename Record>
constexpr UInt64 kRecord = sizeof(Record);

} // namespace

// The caller's bytes must outlive the cursor and every cursor opened from it, since they all hold
// pointers into this memory.
UInt32 FileBlock_Open(tagPF_FILE_BLOCK* file, const void* data, UInt32 size)
{
    *file = tagPF_FILE_BLOCK{};
    if (!data || size == 0)
        return kPFNoData;
    const UInt8* p = static_cast<const UInt8*>(data);
    // Only the 12 bytes of magic and version are needed here, so 1 to 11 bytes give kPFBadHeader,
    // while 12 to 31 bytes with a good start give kPFFileSize below.
    if (size < offsetof(tagPF_FILE_HEADER, fileSize) ||
        std::memcmp(p, kFileMagic, sizeof kFileMagic) != 0 ||
        GetDwordIntel(p + offsetof(tagPF_FILE_HEADER, formatVersion)) != kFormatVersion)
        return kPFBadHeader;
    if (size < sizeof(tagPF_FILE_HEADER) ||
        GetDwordIntel(p + offsetof(tagPF_FILE_HEADER, fileSize)) != size)
        return kPFFileSize;
    file->base = p;
    file->size = size;
    file->directory = p + sizeof(tagPF_FILE_HEADER);
    // The count is taken unchecked. Readers test each entry against the file size before following
    // it.
    file->moduleCount = GetDwordIntel(p + offsetof(tagPF_FILE_HEADER, moduleCount));
    file->current = file->directory;
    file->index = 0;
    return kPFNoError;
}

UInt32 FileBlock_Search(tagPF_FILE_BLOCK* file, UInt32 moduleId)
{
    if (!file->base)
        return kPFNoData;
    // The first match wins, so a later duplicate of the same module is not reached.
    for (UInt32 i = 0; i < file->moduleCount; ++i) {
        const UInt64 offset = kRecord<tagPF_FILE_HEADER> + UInt64(i) * kRecord<tagPF_FILE_2>;
        if (!Inside(offset, kRecord<tagPF_FILE_2>, file->size))
            break;  // the directory runs past the file: what is left of it cannot be read
        const UInt8* entry = file->base + offset;
        if (GetDwordIntel(entry + offsetof(tagPF_FILE_2, moduleId)) == moduleId &&
            GetWordIntel(entry + offsetof(tagPF_FILE_2, subId)) == 0) {
            file->current = entry;
            file->index = i;
            return kPFNoError;
        }
    }
    // A failed search rewinds to the first entry. Its result must be checked, because
    // ModuleBlock_Open would then open the first module instead of the one asked for.
    file->current = file->directory;
    file->index = 0;
    return kPFNoModule;
}

UInt32 ModuleBlock_Open(tagPF_MODULE_BLOCK* module, const tagPF_FILE_BLOCK* file)
{
    *module = tagPF_MODULE_BLOCK{};
    if (!file->base)
        return kPFNoData;
    // `current` may stand just past the data: a file of 32 bytes gives offset 32, where no 16-byte
    // entry fits.
    const UInt64 entryOffset = UInt64(file->current - file->base);
    if (!Inside(entryOffset, kRecord<tagPF_FILE_2>, file->size))
        return kPFNoModule;  // no directory entry to follow (module count 0, cut-off directory)
    const UInt8* entry = file->current;
    const UInt32 entryId = GetDwordIntel(entry + offsetof(tagPF_FILE_2, moduleId));
    const UInt32 blockSize = GetDwordIntel(entry + offsetof(tagPF_FILE_2, blockSize));
    const UInt32 blockOffset = GetDwordIntel(entry + offsetof(tagPF_FILE_2, blockOffset));
    // Only the header's 32 bytes are tested at this point, enough to read the tag, id and size.
    // The full extent is tested once the two size fields agree.
    if (!Inside(blockOffset, kRecord<tagPF_MODULE_HEADER>, file->size))
        return kPFModuleSize;
    const UInt8* block = file->base + blockOffset;
    if (std::memcmp(block, kModuleTag, sizeof kModuleTag) != 0)
        return kPFModuleTag;
    if (GetDwordIntel(block + offsetof(tagPF_MODULE_HEADER, moduleId)) != entryId)
        return kPFNoModule;
    if (GetDwordIntel(block + offsetof(tagPF_MODULE_HEADER, blockSize)) != blockSize ||
        blockSize < sizeof(tagPF_MODULE_HEADER) || !Inside(blockOffset, blockSize, file->size))
        return kPFModuleSize;
    module->base = block;
    module->size = blockSize;
    module->moduleId = entryId;
    module->entries = block + sizeof(tagPF_MODULE_HEADER);
    module->productCount = GetDwordIntel(block + offsetof(tagPF_MODULE_HEADER, productCount));
    module->current = module->entries;
    module->index = 0;
    return kPFNoError;
}

// productId must give 16 readable bytes, blank-padded like the entry, because the comparison does
// not stop at a terminator.
UInt32 ModuleBlock_Search(tagPF_MODULE_BLOCK* module, const char* productId,
                          UInt16 devTypeOption)
{
    if (!module->base || !productId)
        return kPFNoData;
    UInt32 result = kPFNoProduct;
    for (UInt32 i = 0; i < module->productCount; ++i) {
        const UInt64 offset = kRecord<tagPF_MODULE_HEADER> + UInt64(i) * kRecord<tagPF_MODULE_2>;
        // Running out of room is reported as a size failure here, whereas FileBlock_Search reports
        // a cut-off directory as a missing module.
        if (!Inside(offset, kRecord<tagPF_MODULE_2>, module->size)) {
            result = kPFModuleSize;  // the product entries run past their block
            break;
        }
        const UInt8* entry = module->base + offset;
        if (std::memcmp(entry, productId, kProductIdLength) == 0 &&
            GetWordIntel(entry + offsetof(tagPF_MODULE_2, devTypeOption)) == devTypeOption &&
            GetWordIntel(entry + offsetof(tagPF_MODULE_2, variant)) == 0) {
            module->current = entry;
            module->index = i;
            return kPFNoError;
        }
    }
    module->current = module->entries;
    module->index = 0;
    return result;
}

UInt32 ProductBlock_Open(tagPF_PRODUCT_BLOCK* product, const tagPF_MODULE_BLOCK* module,
                         const char tag[8], UInt32 blockVersion)
{
    *product = tagPF_PRODUCT_BLOCK{};
    if (!module->base || !tag)
        return kPFNoData;
    const UInt64 entryOffset = UInt64(module->current - module->base);
    if (!Inside(entryOffset, kRecord<tagPF_MODULE_2>, module->size))
        return kPFNoProduct;  // no product entry to follow (product count 0)
    const UInt8* entry = module->current;
    const UInt32 blockSize = GetDwordIntel(entry + offsetof(tagPF_MODULE_2, productBlockSize));
    const UInt32 blockOffset = GetDwordIntel(entry + offsetof(tagPF_MODULE_2, productBlockOffset));
    if (!Inside(blockOffset, kRecord<tagPF_PRODUCT_HEADER>, module->size))
        return kPFProductSize;
    const UInt8* block = module->base + blockOffset;
    if (std::memcmp(block, tag, 8) != 0 ||
        GetDwordIntel(block + offsetof(tagPF_PRODUCT_HEADER, blockVersion)) != blockVersion)
        return kPFProductBlock;
    // The minimum of 48 bytes, header plus trailer, keeps the trailer address computed below from
    // falling inside the header.
    if (GetDwordIntel(block + offsetof(tagPF_PRODUCT_HEADER, productBlockSize)) != blockSize ||
        blockSize < kRecord<tagPF_PRODUCT_HEADER> + kRecord<tagPF_PRODUCT_TRAILER> ||
        !Inside(blockOffset, blockSize, module->size))
        return kPFProductSize;
    const UInt8* trailer = block + blockSize - sizeof(tagPF_PRODUCT_TRAILER);
    if (std::memcmp(trailer, block, 8) != 0 ||
        GetDwordIntel(trailer + offsetof(tagPF_PRODUCT_TRAILER, endMark)) != kEndMark ||
        std::memcmp(trailer + offsetof(tagPF_PRODUCT_TRAILER, endText), kEndText,
                    sizeof kEndText) != 0)
        return kPFProductBlock;
    product->base = block;
    product->size = blockSize;
    product->timeStamp = GetDwordIntel(entry + offsetof(tagPF_MODULE_2, timeStamp));
    product->devTypeOption = GetWordIntel(entry + offsetof(tagPF_MODULE_2, devTypeOption));
    return kPFNoError;
}

namespace {

// Needs `block` and `bodyEnd` already set, and changes the table only on success. With bodyEnd 132
// and a head at 32, the entries start at 48 and 84 bytes remain: 7 entries of 12 bytes fit, 8 are
// refused.
UInt32 BindTable(tagPF_TABLE* table, UInt64 headOffset, UInt32 entrySize, UInt32 countBytes)
{
    if (countBytes != 2 && countBytes != 4)
        return kPFNoData;
    if (!Inside(headOffset, kRecord<tagPF_TABLE_HEAD>, table->bodyEnd))
        return kPFProductBlock;
    const UInt8* head = table->block + headOffset;
    const UInt32 count = countBytes == 2 ? GetWordIntel(head) : GetDwordIntel(head);
    const UInt64 entriesOffset = headOffset + kRecord<tagPF_TABLE_HEAD>;
    // The product is formed in 64 bits, so a huge count cannot wrap to a small length. A count of
    // 0 passes, and `entries` may then equal the body's end.
    if (!Inside(entriesOffset, UInt64(count) * entrySize, table->bodyEnd))
        return kPFProductBlock;
    table->headOffset = static_cast<UInt32>(headOffset);
    table->entrySize = entrySize;
    table->entryCount = count;
    table->entries = table->block + entriesOffset;
    return kPFNoError;
}

} // namespace

UInt32 ProductTable_First(tagPF_TABLE* table, const tagPF_PRODUCT_BLOCK* product,
                          UInt32 entrySize, UInt32 countBytes)
{
    *table = tagPF_TABLE{};
    if (!product->base)
        return kPFNoData;
    table->block = product->base;
    // ProductBlock_Open has ensured at least 48 bytes, so this cannot wrap and is never less than
    // 32.
    table->bodyEnd = product->size - static_cast<UInt32>(sizeof(tagPF_PRODUCT_TRAILER));
    const UInt32 result =
        BindTable(table, sizeof(tagPF_PRODUCT_HEADER), entrySize, countBytes);
    if (result != kPFNoError)
        *table = tagPF_TABLE{};
    return result;
}

// The arguments describe the table being moved to; the step over the present one uses its stored
// entry size.
UInt32 ProductTable_Next(tagPF_TABLE* table, UInt32 entrySize, UInt32 countBytes)
{
    if (!table->block)
        return kPFNoData;
    // A head at 32 with 7 entries of 12 bytes puts the next head at 32 + 16 + 84 = 132, with no
    // alignment padding.
    const UInt64 next = UInt64(table->headOffset) + kRecord<tagPF_TABLE_HEAD> +
                        UInt64(table->entryCount) * table->entrySize;
    const UInt32 result = BindTable(table, next, entrySize, countBytes);
    // A failed step clears the cursor, so the walk can only be restarted with ProductTable_First.
    if (result != kPFNoError)
        *table = tagPF_TABLE{};
    return result;
}

namespace {

// The modules whose product blocks carry the common framing, with their tag and version.
struct Framing {
    UInt32 moduleId;
    char tag[8];
    UInt32 version;
};
// A module not listed here still has its block layout checked, but not the framing of its
// products.
constexpr Framing kFramedModules[] = {
    {kModuleUnsharpMask, {'A', 'U', 'P', 'P', 'S', 'B', ' ', ' '}, 0x20000},
    {kModuleDustRemoval, {'F', 'T', 'P', 'P', 'S', 'B', ' ', ' '}, 0x20001},
    {kModuleGrainReduction, {'G', 'G', 'P', 'P', 'S', 'B', ' ', ' '}, 0x20000},
    {0x10B00, {'M', 'L', 'P', 'P', 'S', 'B', ' ', ' '}, 0x20000},  // back-light correction (libs/backlight)
};

// Blocks given as (offset, size) follow one another from `from` to `to` without a gap or an
// overlap, in some order: the layout every file is built with, so that a count, offset or size
// that changed leaves bytes unclaimed or claimed twice.
bool Tiles(std::vector<std::pair<UInt64, UInt64>> blocks, UInt64 from, UInt64 to)
{
    // Sorting by offset lets file order differ from entry order. From 64 to 200, the blocks (164,
    // 36) and (64, 100) move `at` to 164 and then 200.
    std::sort(blocks.begin(), blocks.end());
    UInt64 at = from;
    for (const auto& [offset, size] : blocks) {
        // A larger offset means a gap, a smaller one an overlap.
        if (offset != at)
            return false;
        at += size;
    }
    return at == to;
}

UInt32 CheckModule(const tagPF_FILE_BLOCK& file)
{
    tagPF_MODULE_BLOCK module;
    if (const UInt32 result = ModuleBlock_Open(&module, &file))
        return result;
    if (module.productCount == 0)
        return kPFNoProduct;
    const Framing* framing = nullptr;
    for (const Framing& f : kFramedModules)
        if (f.moduleId == module.moduleId)
            framing = &f;
    // Testing the whole entry list once lets the loop read each entry without a further check. Two
    // products end it at 32 + 2 * 32 = 96.
    const UInt64 entriesEnd = kRecord<tagPF_MODULE_HEADER> + UInt64(module.productCount) * kRecord<tagPF_MODULE_2>;
    if (!Inside(0, entriesEnd, module.size))
        return kPFModuleSize;
    std::vector<std::pair<UInt64, UInt64>> blocks;
    for (UInt32 i = 0; i < module.productCount; ++i) {
        // The cursor is set by hand because a search would skip duplicates and other variants;
        // ProductBlock_Open then follows this entry.
        module.current = module.base + kRecord<tagPF_MODULE_HEADER> + UInt64(i) * kRecord<tagPF_MODULE_2>;
        module.index = i;
        const UInt32 offset = GetDwordIntel(module.current + offsetof(tagPF_MODULE_2, productBlockOffset));
        const UInt32 size = GetDwordIntel(module.current + offsetof(tagPF_MODULE_2, productBlockSize));
        if (!Inside(offset, size, module.size))
            return kPFProductSize;
        blocks.emplace_back(offset, size);
        // Entries of another variant are held only to the bounds test and the tiling.
        if (framing && GetWordIntel(module.current + offsetof(tagPF_MODULE_2, variant)) == 0) {
            tagPF_PRODUCT_BLOCK product;
            if (const UInt32 result = ProductBlock_Open(&product, &module, framing->tag, framing->version))
                return result;
        }
    }
    return Tiles(std::move(blocks), entriesEnd, module.size) ? kPFNoError : kPFProductSize;
}

} // namespace

UInt32 ParamFile_Check(const void* data, UInt32 size)
{
    tagPF_FILE_BLOCK file;
    if (const UInt32 result = FileBlock_Open(&file, data, size))
        return result;
    if (file.moduleCount == 0)
        return kPFNoModule;
    const UInt64 directoryEnd = kRecord<tagPF_FILE_HEADER> + UInt64(file.moduleCount) * kRecord<tagPF_FILE_2>;
    if (!Inside(0, directoryEnd, file.size))
        return kPFNoModule;  // the directory runs past the file
    std::vector<std::pair<UInt64, UInt64>> blocks;
    for (UInt32 i = 0; i < file.moduleCount; ++i) {
        file.current = file.base + kRecord<tagPF_FILE_HEADER> + UInt64(i) * kRecord<tagPF_FILE_2>;
        file.index = i;
        // Offset and size are collected before they are checked, which is harmless because
        // CheckModule refuses a block outside the file before the sums are made.
        blocks.emplace_back(GetDwordIntel(file.current + offsetof(tagPF_FILE_2, blockOffset)),
                            GetDwordIntel(file.current + offsetof(tagPF_FILE_2, blockSize)));
        if (const UInt32 result = CheckModule(file))
            return result;
    }
    // Two directory entries naming one block each pass CheckModule; only this test catches them.
    return Tiles(std::move(blocks), directoryEnd, file.size) ? kPFNoError : kPFModuleSize;
}

} // namespace ippdef
