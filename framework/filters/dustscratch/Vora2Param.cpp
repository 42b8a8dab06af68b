/*
 * Loads the parameter record for one scan out of the raw bytes of a parameter file. Control
 * descends in a fixed order: directory entry, module block, product entry, framed product block,
 * then its tables for resolutions, document types, photo values and text values. The tables are
 * reached by stepping one cursor forward, so their order in the block matters. Failures travel up
 * as nonzero codes, and the caller's record is written only after the whole chain has succeeded.
 */
#include "framework/filters/dustscratch/Vora2Param.h"

#include <cstring>

#include "framework/filters/IntelOrder.h"
#include "framework/filters/ParamFileReader.h"
#include "framework/filters/dustscratch/Vora2.h"

namespace vora2 {

using ippdef::GetDwordIntel;
using ippdef::GetWordIntel;
using ippdef::kPFProductBlock;

namespace {

constexpr UInt32 kResolutionEntry = 16;
constexpr UInt32 kDocumentEntry = 16;
constexpr UInt32 kPairEntry = 32;      // a key entry and a value entry

bool Inside(UInt64 offset, UInt64 length, UInt64 size)
{
    // Subtracting after the first test keeps the sum from overflowing. With size 100, offset 90
    // and length 16, only 10 bytes remain and the range is refused.
    return offset <= size && length <= size - offset;
}

// The first pair of a parameter table whose key has this resolution and level.
const UInt8* FindPair(const ippdef::tagPF_TABLE& table, UInt32 resolution, UInt16 level)
{
    for (UInt32 i = 0; i < table.entryCount; ++i) {
        const UInt8* pair = ippdef::ProductTable_Entry(&table, i);
        // The key holds the level in a single byte, so a level above 255 matches no pair.
        if (GetWordIntel(pair) == resolution && pair[2] == level)
            return pair;
    }
    return nullptr;
}

// The three widths must nest, keepWidth within bandWidth within contrast, and the share is a
// percentage. Equal widths pass.
bool SpeckIsSound(const tagSPECK_PARAM& s)
{
    return s.contrast >= s.bandWidth && s.bandWidth >= s.keepWidth && s.percent <= 100;
}

int ReadPhoto(tagVORA2_PARAM* r, const ippdef::tagPF_TABLE& table, UInt32 resolution,
              UInt16 level)
{
    const UInt8* pair = FindPair(table, resolution, level);
    if (!pair)
        return int(kPFProductBlock);
    // The value entry follows its 16-byte key directly within the pair.
    const UInt8* v = pair + 16;
    const UInt8* head = table.block + table.headOffset;
    r->probeNear = v[0];
    r->probeFar = v[1];
    r->edgeThreshold = GetWordIntel(v + 2);
    r->levelWidthR = v[4];
    r->dominancePercent = v[5];
    r->levelWidthG = v[6];
    r->levelWidthB = v[7];
    // Radii are stored in tenths of a pixel: 25 means 2.5.
    r->photoRadius = GetWordIntel(v + 8) / 10.0;
    r->minDeviation = v[10];
    // Gamma is a fraction in the table's head, 22 over 10 giving 2.2. A zero denominator becomes
    // 0.0, which the range check below rejects, so no division by zero happens.
    r->gamma = head[5] == 0 ? 0.0 : double(head[4]) / double(head[5]);
    // A tone window of no width would run the window table past the top level.
    if (r->probeNear > 32 || r->probeFar > 32 || r->probeFar < r->probeNear ||
        r->edgeThreshold > 765 || r->dominancePercent > 100 || r->photoRadius < 0.5 ||
        r->photoRadius > 32.0 || r->gamma < 0.1 || r->gamma > 4.0 || r->levelWidthR == 0 ||
        r->levelWidthG == 0 || r->levelWidthB == 0)
        return int(kPFProductBlock);
    // Truncation comes after doubling, so a half step counts: radius 1.5 gives 4, while radius 1.4
    // gives 3.
    r->filterSize = UInt32(1.0 + 2.0 * r->photoRadius);
    return 0;
}

int ReadText(tagVORA2_PARAM* r, const ippdef::tagPF_TABLE& table, UInt32 resolution,
             UInt16 level)
{
    const UInt8* pair = FindPair(table, resolution, level);
    if (!pair)
        return int(kPFProductBlock);
    const UInt8* v = pair + 16;
    r->textRadius = GetWordIntel(v) / 10.0;
    r->brightSpeck = {v[4], v[5], v[6], v[7]};
    r->darkSpeck = {v[10], v[11], v[12], v[13]};
    // The radius has no lower limit here because ShapeReach raises anything below 1 to a reach of
    // one row.
    if (r->textRadius > 32.0 || !SpeckIsSound(r->brightSpeck) || !SpeckIsSound(r->darkSpeck))
        return int(kPFProductBlock);
    // The destination holds every row the shape reaches above and below; a radius below 1
    // is the cross, which reaches one row.
    r->filterSize = 2 * ShapeReach(r->textRadius) + 1;
    return 0;
}

} // namespace

UInt32 SearchModuleID(const void* data, UInt32 size, UInt32 moduleId, UInt16 subId,
                      const UInt8** entry)
{
    *entry = nullptr;
    ippdef::tagPF_FILE_BLOCK file;
    const UInt32 result = ippdef::FileBlock_Open(&file, data, size);
    if (result != 0)
        return result;
    for (UInt32 i = 0; i < file.moduleCount; ++i) {
        const UInt64 offset = sizeof(ippdef::tagPF_FILE_HEADER) + UInt64(i) * 16;
        // A directory that runs past the data ends the search, and the result is then the same as
        // for a module that is not listed.
        if (!Inside(offset, 16, size))
            break;
        const UInt8* e = file.base + offset;
        if (GetDwordIntel(e) == moduleId && GetWordIntel(e + 4) == subId) {
            *entry = e;
            return 0;
        }
    }
    return ippdef::kPFNoModule;
}

UInt32 SearchProductID(const void* module, UInt32 blockSize, UInt32 spaceLeft,
                       const char* productId, UInt16 variant, const UInt8** entry)
{
    *entry = nullptr;
    const UInt8* m = static_cast<const UInt8*>(module);
    // The header must fit into the remaining bytes before its tag and fields are read.
    if (spaceLeft < sizeof(ippdef::tagPF_MODULE_HEADER))
        return ippdef::kPFModuleSize;
    if (std::memcmp(m, ippdef::kModuleTag, 8) != 0)
        return ippdef::kPFModuleTag;
    if (GetDwordIntel(m + 8) != ippdef::kModuleDustRemoval)
        return ippdef::kPFNoModule;
    // The length in the module's header must agree with the one from the directory, and the block
    // must lie within the file and hold at least its own header.
    if (GetDwordIntel(m + 12) != blockSize || blockSize > spaceLeft ||
        blockSize < sizeof(ippdef::tagPF_MODULE_HEADER))
        return ippdef::kPFModuleSize;
    const UInt32 count = GetDwordIntel(m + 16);
    for (UInt32 i = 0; i < count; ++i) {
        const UInt64 offset = sizeof(ippdef::tagPF_MODULE_HEADER) + UInt64(i) * 32;
        // Unlike in the directory search, an entry beyond the block is an error of its own, but it
        // is met only if no earlier entry matched.
        if (!Inside(offset, 32, blockSize))
            return ippdef::kPFModuleSize;
        const UInt8* e = m + offset;
        // The code is compared over its full fixed length, so productId must point to at least
        // kProductIdLength bytes. The first match wins.
        if (std::memcmp(e, productId, ippdef::kProductIdLength) == 0 &&
            GetWordIntel(e + 20) == variant) {
            *entry = e;
            return 0;
        }
    }
    return ippdef::kPFNoProduct;
}

int Vora2Param(tagVORA2_PARAM* record, UInt32 xResolution, UInt16 level, UInt16 documentType,
               const char* productId, const void* paramData, UInt32 paramSize, int direction)
{
    if (!paramData || paramSize == 0)
        return int(ippdef::kPFNoData);
    if (!record || !productId)
        return kVora2NullPointer;
    if (direction != 1)
        return kVora2WrongState;

    const UInt8* dirEntry = nullptr;
    UInt32 result = SearchModuleID(paramData, paramSize, ippdef::kModuleDustRemoval, 0, &dirEntry);
    if (result != 0)
        return int(result);
    const UInt32 blockSize = GetDwordIntel(dirEntry + 8);
    const UInt32 blockOffset = GetDwordIntel(dirEntry + 12);
    // Must precede the search: paramSize - blockOffset is unsigned and would wrap to a huge
    // remainder.
    if (blockOffset > paramSize)
        return int(ippdef::kPFModuleSize);
    const UInt8* base = static_cast<const UInt8*>(paramData);
    const UInt8* productEntry = nullptr;
    result = SearchProductID(base + blockOffset, blockSize, paramSize - blockOffset, productId, 0,
                             &productEntry);
    if (result != 0)
        return int(result);

    // The framed product block, through the reference reader's cursor over this block.
    ippdef::tagPF_MODULE_BLOCK module;
    module.base = base + blockOffset;
    module.size = blockSize;
    module.moduleId = ippdef::kModuleDustRemoval;
    module.entries = module.base + sizeof(ippdef::tagPF_MODULE_HEADER);
    module.productCount = GetDwordIntel(module.base + 16);
    // The cursor is set by hand to the entry already found, so the block opened next belongs to
    // this product and variant.
    module.current = productEntry;
    ippdef::tagPF_PRODUCT_BLOCK product;
    result = ippdef::ProductBlock_Open(&product, &module, kVora2ProductTag, kVora2BlockVersion);
    if (result != 0)
        return int(result);

    ippdef::tagPF_TABLE table;
    if ((result = ippdef::ProductTable_First(&table, &product, kResolutionEntry)) != 0)
        return int(result);
    // This list is only a gate. The position found is not kept; the photo and text tables are
    // searched again by resolution.
    bool listed = false;
    for (UInt32 i = 0; i < table.entryCount && !listed; ++i)
        listed = GetWordIntel(ippdef::ProductTable_Entry(&table, i)) == xResolution;
    if (!listed)
        return kVora2NoResolution;
    if ((result = ippdef::ProductTable_Next(&table, kDocumentEntry)) != 0)
        return int(result);

    // Starts zeroed, so the fields of the method not chosen stay 0.
    tagVORA2_PARAM loaded{};
    bool typed = false;
    for (UInt32 i = 0; i < table.entryCount; ++i) {
        const UInt8* row = ippdef::ProductTable_Entry(&table, i);
        // Only the top four bits of the document type select a row: 0x2345 looks for 0x2000.
        if (GetWordIntel(row) == (documentType & 0xF000)) {
            loaded.mode = row[2];   // the last entry for the type wins
            typed = true;
        }
    }
    if (!typed)
        return kVora2DocumentType;

    int status = 0;
    // A plain copy needs neither value table, so the level is not checked for it.
    if (loaded.mode == kModeCopy) {
        loaded.filterSize = 1;
    } else if (loaded.mode == kModePhoto || loaded.mode == kModeText) {
        if ((result = ippdef::ProductTable_Next(&table, kPairEntry)) != 0)
            return int(result);
        if (loaded.mode == kModePhoto) {
            status = ReadPhoto(&loaded, table, xResolution, level);
        } else {
            // The text table lies behind the photo table, so the cursor has to step over the photo
            // table first, even though nothing is read from it.
            if ((result = ippdef::ProductTable_Next(&table, kPairEntry)) != 0)
                return int(result);
            status = ReadText(&loaded, table, xResolution, level);
        }
    } else {
        status = int(kPFProductBlock);
    }
    if (status != 0)
        return status;
    // The time stamp comes from the product block and is set for all three modes.
    loaded.timeStamp = product.timeStamp;
    *record = loaded;
    return 0;
}

} // namespace vora2
