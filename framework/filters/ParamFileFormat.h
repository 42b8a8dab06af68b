// The records of the image-processing parameter file ("LVIPPDEF"): one little-endian container
// per scanner model, grouped by module and then by product. The records give the byte layout
// only; the file is always read field by field (IntelOrder.h) at the offsets below.
#pragma once

#include <cstddef>

#include "platform/core/MacTypes.h"

namespace ippdef {

#pragma pack(push, 1)

// At file offset 0.
struct tagPF_FILE_HEADER {
    char magic[8];          // "LVIPPDEF"
    UInt32 formatVersion;   // kFormatVersion
    UInt32 fileSize;        // whole file, in bytes
    UInt32 moduleCount;     // directory entries
    UInt8 reserved[12];
};

// Module directory entry, moduleCount of them from file offset 32.
struct tagPF_FILE_2 {
    UInt32 moduleId;
    UInt16 subId;           // 0 for every block a reader takes
    UInt16 reserved;
    UInt32 blockSize;
    UInt32 blockOffset;     // from the start of the file
};

// At the directory entry's blockOffset.
struct tagPF_MODULE_HEADER {
    char tag[8];            // "IPPB    "
    UInt32 moduleId;
    UInt32 blockSize;
    UInt32 productCount;
    UInt8 reserved[12];
};

// Product entry, productCount of them from module block offset 32.
struct tagPF_MODULE_2 {
    char productId[16];     // blank-padded, no terminator
    UInt32 timeStamp;
    UInt16 variant;         // 0 for every entry a reader takes
    UInt16 devTypeOption;
    UInt32 productBlockSize;    // trailer included
    UInt32 productBlockOffset;  // from the start of the module block
};

// At module block + productBlockOffset; the body follows.
struct tagPF_PRODUCT_HEADER {
    char tag[8];            // the module's tag, six letters and two blanks
    UInt32 blockVersion;
    UInt32 productBlockSize;
    UInt8 reserved[16];
};

// The last 16 bytes of a product block.
struct tagPF_PRODUCT_TRAILER {
    char tag[8];            // the block's own tag again
    UInt32 endMark;         // kEndMark
    char endText[4];        // "/end"
};

// Head of one table inside a body; entryCount entries of a fixed size follow without a gap.
struct tagPF_TABLE_HEAD {
    UInt32 entryCount;      // some tables count in 16 bits only
    UInt8 reserved[12];
};

#pragma pack(pop)

static_assert(sizeof(tagPF_FILE_HEADER) == 32);
static_assert(offsetof(tagPF_FILE_HEADER, formatVersion) == 8);
static_assert(offsetof(tagPF_FILE_HEADER, fileSize) == 12);
static_assert(offsetof(tagPF_FILE_HEADER, moduleCount) == 16);
static_assert(sizeof(tagPF_FILE_2) == 16);
static_assert(offsetof(tagPF_FILE_2, subId) == 4);
static_assert(offsetof(tagPF_FILE_2, blockSize) == 8);
static_assert(offsetof(tagPF_FILE_2, blockOffset) == 12);
static_assert(sizeof(tagPF_MODULE_HEADER) == 32);
static_assert(offsetof(tagPF_MODULE_HEADER, moduleId) == 8);
static_assert(offsetof(tagPF_MODULE_HEADER, blockSize) == 12);
static_assert(offsetof(tagPF_MODULE_HEADER, productCount) == 16);
static_assert(sizeof(tagPF_MODULE_2) == 32);
static_assert(offsetof(tagPF_MODULE_2, timeStamp) == 16);
static_assert(offsetof(tagPF_MODULE_2, variant) == 20);
static_assert(offsetof(tagPF_MODULE_2, devTypeOption) == 22);
static_assert(offsetof(tagPF_MODULE_2, productBlockSize) == 24);
static_assert(offsetof(tagPF_MODULE_2, productBlockOffset) == 28);
static_assert(sizeof(tagPF_PRODUCT_HEADER) == 32);
static_assert(offsetof(tagPF_PRODUCT_HEADER, blockVersion) == 8);
static_assert(offsetof(tagPF_PRODUCT_HEADER, productBlockSize) == 12);
static_assert(sizeof(tagPF_PRODUCT_TRAILER) == 16);
static_assert(offsetof(tagPF_PRODUCT_TRAILER, endMark) == 8);
static_assert(offsetof(tagPF_PRODUCT_TRAILER, endText) == 12);
static_assert(sizeof(tagPF_TABLE_HEAD) == 16);

constexpr char kFileMagic[8] = {'L', 'V', 'I', 'P', 'P', 'D', 'E', 'F'};
constexpr char kModuleTag[8] = {'I', 'P', 'P', 'B', ' ', ' ', ' ', ' '};
constexpr char kEndText[4] = {'/', 'e', 'n', 'd'};
constexpr UInt32 kFormatVersion = 0x00010000;
constexpr UInt32 kEndMark = 0xFFFFFFFF;
constexpr UInt32 kProductIdLength = 16;

// Module identifiers.
constexpr UInt32 kModuleUnsharpMask = 0x10100;
constexpr UInt32 kModuleDustRemoval = 0x10400;
constexpr UInt32 kModuleToneAnalysis = 0x10500;
constexpr UInt32 kModuleSecondBaseGamma = 0x10700;
constexpr UInt32 kModuleGrainReduction = 0x10A00;

// Reader results: 0 success, else the first failure found.
enum : UInt32 {
    kPFNoError = 0,
    kPFNoData = 208,        // null address or size 0
    kPFBadHeader = 209,     // magic or formatVersion
    kPFFileSize = 210,      // fileSize differs from the size held
    kPFNoModule = 211,      // module not in the directory, module id differs, directory cut off
    kPFModuleSize = 212,    // module block size differs or the block leaves the file
    kPFModuleTag = 213,     // module block tag
    kPFNoProduct = 214,     // no product entry for the code (and option)
    kPFProductSize = 215,   // product block size differs or the block leaves its module block
    kPFProductBlock = 216,  // product tag, version or trailer; a table that leaves the body
};

} // namespace ippdef
