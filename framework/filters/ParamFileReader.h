// The reference readers of the image-processing parameter file. They work on the loaded file
// in place, read-only: header, module directory, module block, product entries, product block
// with its trailer, and the tables of a body. Every offset and count is taken from the file as
// it stands, and a read that would leave its block is refused with the error of that level.
#pragma once

#include "framework/filters/ParamFileFormat.h"

namespace ippdef {

// Cursor over the whole file.
struct tagPF_FILE_BLOCK {
    const UInt8* base = nullptr;        // the file's first byte (also its header)
    UInt32 size = 0;                    // bytes the caller holds
    const UInt8* directory = nullptr;   // first directory entry
    UInt32 moduleCount = 0;
    const UInt8* current = nullptr;     // current directory entry
    UInt32 index = 0;
};

// Cursor over one module block.
struct tagPF_MODULE_BLOCK {
    const UInt8* base = nullptr;        // the block's first byte (also its header)
    UInt32 size = 0;                    // blockSize
    UInt32 moduleId = 0;
    const UInt8* entries = nullptr;     // first product entry
    UInt32 productCount = 0;
    const UInt8* current = nullptr;     // current product entry
    UInt32 index = 0;
};

// Cursor over one framed product block.
struct tagPF_PRODUCT_BLOCK {
    const UInt8* base = nullptr;
    UInt32 size = 0;                    // productBlockSize, trailer included
    UInt32 timeStamp = 0;               // from the product entry
    UInt16 devTypeOption = 0;
};

// One table of a body, reached by walking the tables before it.
struct tagPF_TABLE {
    const UInt8* block = nullptr;       // product block start
    UInt32 bodyEnd = 0;                 // offset of the trailer
    UInt32 headOffset = 0;              // offset of the table head in the block
    UInt32 entrySize = 0;
    UInt32 entryCount = 0;
    const UInt8* entries = nullptr;
};

// 209 bad magic or version, 210 fileSize differs from size (or is too small for the header).
UInt32 FileBlock_Open(tagPF_FILE_BLOCK* file, const void* data, UInt32 size);
// First entry with this module id and subId 0; 211 when there is none.
UInt32 FileBlock_Search(tagPF_FILE_BLOCK* file, UInt32 moduleId);

// The block of the file cursor's current entry: 213 tag, 211 module id, 212 size.
UInt32 ModuleBlock_Open(tagPF_MODULE_BLOCK* module, const tagPF_FILE_BLOCK* file);
// First entry with these 16 bytes of product code, this option and variant 0; 214 when none.
UInt32 ModuleBlock_Search(tagPF_MODULE_BLOCK* module, const char* productId,
                          UInt16 devTypeOption);

// The framed product block of the module cursor's current entry: 216 tag or version, 215 size,
// 216 trailer.
UInt32 ProductBlock_Open(tagPF_PRODUCT_BLOCK* product, const tagPF_MODULE_BLOCK* module,
                         const char tag[8], UInt32 blockVersion);

// The first table of the body and the one after a table; 216 when a head or its entries would
// reach into the trailer. countBytes is 4, or 2 for a table that counts in 16 bits.
UInt32 ProductTable_First(tagPF_TABLE* table, const tagPF_PRODUCT_BLOCK* product,
                          UInt32 entrySize, UInt32 countBytes = 4);
UInt32 ProductTable_Next(tagPF_TABLE* table, UInt32 entrySize, UInt32 countBytes = 4);
// The whole file's framing, every level of it: the header, each directory entry and its module
// block, each product entry and its block inside the module block, the framing of the product
// blocks of the framed modules (tag, version, size, trailer; entries of variant 0), and that
// the module blocks follow the directory and the product blocks their entries without a gap or
// an overlap up to the end (the layout the file is built with: a changed count, offset or size
// breaks it); a file without modules or a module without products is refused too. 0 when
// sound, else the first failure's number: what the readers would meet one by one, found before
// any of them reads a value.
UInt32 ParamFile_Check(const void* data, UInt32 size);

// Entry i of a table, null past its count.
inline const UInt8* ProductTable_Entry(const tagPF_TABLE* table, UInt32 i)
{
    return i < table->entryCount ? table->entries + static_cast<size_t>(i) * table->entrySize
                                 : nullptr;
}

} // namespace ippdef
