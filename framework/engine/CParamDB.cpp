/*
 * Finds parameter blocks by key and serves them from files read whole into memory. GetData picks a
 * descriptor, BlockIn brings its file into one of two slots, and MaskingResult checks or converts
 * a matrix. The slots merely point at data that m_loadedFiles owns. A file's descriptors should be
 * added before its first load, since LoadInto uses them to check the length and to swap the bytes,
 * once per file.
 */
#include "framework/engine/CParamDB.h"

#include "framework/engine/DriverFolders.h"
#include "framework/engine/MemoryBlocks.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

const SDDParam* sTargetDDP = sDDParam;
SInt32 sNumOfTargetDDP = sNumOfDDP;

CParamDB* CParamDB::sCurrentDB = nullptr;

namespace {

bool SameName(const unsigned char* a, const unsigned char* b)
{
    // Byte 0 of a Pascal string is its length; comparing it first keeps memcmp inside both names.
    // Case counts.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

bool KeysMatch(const SPDBDesc& desc, const SPDBHeader& header)
{
    // The descriptor's kind picks the keys: the id in each case, plus the byte key, the long key
    // or both. An unknown kind matches nothing.
    const bool byteKey = desc.kind == kPDBKeyIDByte || desc.kind == kPDBKeyIDLongByte;
    const bool longKey = desc.kind == kPDBKeyIDLong || desc.kind == kPDBKeyIDLongByte;
    if (!byteKey && !longKey && desc.kind != kPDBKeyID)
        return false;
    return desc.id == header.id && (!byteKey || desc.byteKey == header.byteKey) &&
           (!longKey || desc.longKey == header.longKey);
}

bool BlockFits(const SPDBDesc& desc, UInt32 fileSize)
{
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and seem to
    // fit.
    return UInt64(desc.offset) + desc.size <= fileSize;
}

// Big-endian words of the given width to host order, in place.
void ToHostOrder(unsigned char* block, UInt32 size, UInt32 width)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (UInt32 i = 0; i + width <= size; i += width) {
            // For width 4, bytes 12 34 56 78 become 78 34 56 12 here and 78 56 34 12 after the
            // inner swap. A remainder shorter than one word stays as it is.
            std::swap(block[i], block[i + width - 1]);
            if (width == 4)
                std::swap(block[i + 1], block[i + 2]);
        }
    }
}

// Closes the file on every path.
class StParamFile {
public:
    ~StParamFile()
    {
        if (m_ref)
            FSClose(m_ref);
    }
    SInt16 m_ref = 0;
};

void ThrowIfError(OSErr err)
{
    if (err != noErr)
        throw LException(err);
}

} // namespace

SPDBDesc MakeParamDesc(const SDDParam& row, ConstStr255Param fileName)
{
    SPDBDesc desc{};
    desc.kind = row.kind;
    desc.id = row.id;
    desc.longKey = row.longKey;
    desc.byteKey = row.byteKey;
    desc.flags = row.flags;
    CopyPascalString(desc.fileName, fileName);
    desc.offset = row.offset;
    desc.size = row.size;
    desc.swap = row.swap;
    return desc;
}

SPDBDesc MakeParamDesc(const SDDParam& row)
{
    Str255 name = {0};
    GetIndString(name, row.fileStrings, row.fileItem);
    return MakeParamDesc(row, name);
}

CParamDB::CParamDB()
{
    delete sCurrentDB;
    sCurrentDB = this;
    // A failure is kept rather than thrown, so the database can still be built; ReadFile throws
    // the error when a file is wanted.
    m_folderError = kFindPrefDriverFolder(&m_volume, &m_folder, true);
}

CParamDB::~CParamDB()
{
    if (sCurrentDB == this)
        sCurrentDB = nullptr;
    // Each block is freed through this list alone, because the slots share the same pointers.
    for (SFileData& file : m_loadedFiles)
        kDisposePtr(reinterpret_cast<char*>(file.data));
}

void CParamDB::AddData(const SPDBDesc& desc) { m_descriptors.push_back(desc); }

void* CParamDB::GetData(const SPDBHeader& header)
{
    const SPDBDesc* block = nullptr;
    for (const SPDBDesc& desc : m_descriptors) {
        // The first match wins, so the order of the AddData calls decides between descriptors with
        // the same keys.
        if (KeysMatch(desc, header) && (desc.flags & header.flags) != 0) {
            block = &desc;
            break;
        }
    }
    if (!block)
        return nullptr;

    void* result = nullptr;
    if (block->flags & kPDBFirstSlotFlags) {
        if (UInt8* data = BlockIn(m_firstSlot, *block))
            result = (block->flags & kPDBMaskingFlags) ? MaskingResult(data, *block, header.flags) : data;
    }
    // A descriptor with bits of both groups is looked up in both slots, and the tone record
    // replaces the first result if it can be had.
    if (block->flags & kPDBToneRecord) {
        if (UInt8* data = BlockIn(m_secondSlot, *block))
            result = data;
    }
    return result;
}

UInt8* CParamDB::BlockIn(SFileData& slot, const SPDBDesc& desc)
{
    if (!SameName(slot.name, desc.fileName)) {
        try {
            LoadInto(slot, desc);
        } catch (...) {
            return nullptr;
        }
    }
    // Null data under a matching name means an earlier load failed. The length is tested again
    // because a descriptor may have been added after its file was loaded.
    if (!slot.data || !BlockFits(desc, slot.size))
        return nullptr;
    return slot.data + desc.offset;
}

void* CParamDB::MaskingResult(UInt8* block, const SPDBDesc& desc, UInt32 requestFlags)
{
    if (desc.size < kMaskingBlockSize)
        return nullptr;
    SInt16 stored[kMaskingCoefficients + 1];
    std::memcpy(stored, block, sizeof stored);
    // Conversion needs request flags equal to one device-masking bit; a request with further bits
    // set gets the stored form.
    const bool converted = ((desc.flags & (kPDBSoftMasking | kPDBDeviceMasking)) && requestFlags == kPDBDeviceMasking) ||
                           ((desc.flags & (kPDBSoftMasking2 | kPDBDeviceMasking2)) && requestFlags == kPDBDeviceMasking2);
    if (!converted)
        return stored[kMaskingCoefficients] != 0 ? block : nullptr;  // no matrix divides by 0
    return ConvertMasking(stored, m_convertedMasking) ? m_convertedMasking : nullptr;
}

bool CParamDB::ConvertMasking(const SInt16 stored[kMaskingCoefficients + 1], UInt16 converted[kMaskingCoefficients])
{
    const SInt32 divisor = stored[kMaskingCoefficients];
    if (divisor == 0)
        return false;
    for (UInt32 i = 0; i < kMaskingCoefficients; ++i) {
        // With divisor 100, a stored 150 gives 150 x 8192 / 100 = 12288, or 0x3000, and -150 gives
        // 0xB000. The limit above keeps the magnitude below 0x8000, clear of the sign bit: 399
        // gives 32686. After a false return the output may be partly filled.
        const SInt32 value = stored[i];
        // 4.0 and more would reach the sign bit of the device form.
        if (std::abs(value) >= 4 * std::abs(divisor))
            return false;
        const SInt32 q = value * kMaskingOne / divisor;
        converted[i] = q < 0 ? UInt16(0x8000 | -q) : UInt16(q);
    }
    return true;
}

void CParamDB::LoadParamFile(const SPDBDesc* desc)
{
    if (!desc)
        return;
    LoadInto((desc->flags & kPDBFirstSlotFlags) ? m_firstSlot : m_secondSlot, *desc);
}

void CParamDB::LoadInto(SFileData& slot, const SPDBDesc& desc)
{
    // The name is set before the load, so after a failure the slot stays marked with null data.
    // BlockIn then answers null at once, without trying the disk again, until the slot is given
    // another file.
    CopyPascalString(slot.name, desc.fileName);
    slot.data = nullptr;
    slot.size = 0;
    for (const SFileData& file : m_loadedFiles) {
        if (SameName(file.name, desc.fileName)) {
            // The data was swapped when first loaded; swapping it again would undo that.
            slot.data = file.data;
            slot.size = file.size;
            return;
        }
    }
    UInt32 size = 0;
    UInt8* data = ReadFile(desc.fileName, size);
    // Checked before the swap and before the list takes ownership, so a refused file has to be
    // disposed of here.
    if (!FitsIn(desc.fileName, size)) {
        kDisposePtr(reinterpret_cast<char*>(data));
        throw LException(eofErr);
    }
    DoSwap(desc.fileName, data, size);
    SFileData file;
    CopyPascalString(file.name, desc.fileName);
    file.data = data;
    file.size = size;
    m_loadedFiles.push_back(file);
    slot.data = data;
    slot.size = size;
}

UInt8* CParamDB::ReadFile(const unsigned char* name, UInt32& size) const
{
    ThrowIfError(m_folderError);
    StParamFile file;
    ThrowIfError(HOpen(m_volume, m_folder, name, fsRdPerm, &file.m_ref));
    SInt32 length = 0;
    ThrowIfError(GetEOF(file.m_ref, &length));
    char* data = kNewPtr(length);
    if (!data) {
        const OSErr err = MemError();
        // MemError may report no error although the pointer is null; memFullErr keeps the
        // exception from carrying noErr.
        throw LException(err != noErr ? err : OSErr(memFullErr));
    }
    SInt32 count = length;
    // An empty file skips the read and counts as complete. Otherwise FSRead puts the number of
    // bytes it read into count, and a short read without an error becomes eofErr.
    const OSErr err = length > 0 ? FSRead(file.m_ref, &count, data) : OSErr(noErr);
    if (err != noErr || count != length) {
        kDisposePtr(data);
        throw LException(err != noErr ? err : OSErr(eofErr));
    }
    size = UInt32(length);
    return reinterpret_cast<UInt8*>(data);
}

bool CParamDB::FitsIn(const unsigned char* name, UInt32 size) const
{
    for (const SPDBDesc& desc : m_descriptors)
        if (SameName(desc.fileName, name) && !BlockFits(desc, size))
            return false;
    return true;
}

void CParamDB::DoSwap(const unsigned char* fileName, unsigned char* data, UInt32 size) const
{
    for (const SPDBDesc& desc : m_descriptors) {
        // Blocks beyond the given size are skipped, which keeps the swap within data for callers
        // that have not run FitsIn.
        if (desc.swap == kPDBNoSwap || !SameName(desc.fileName, fileName) || !BlockFits(desc, size))
            continue;
        // Swapped blocks of one file must not overlap, since bytes covered twice would be turned
        // back.
        ToHostOrder(data + desc.offset, desc.size, desc.swap == kPDBSwap16 ? 2 : 4);
    }
}
