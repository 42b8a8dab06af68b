/*
 * Loads a parameter file into one shared block and keeps it while any CTarvoParam lives. The
 * constructor that raises the count to 1 goes through ReadParamFile, which finds the name and
 * folder, then ReadParamFileFrom, which opens the file, and ReadWhole, which checks and copies it.
 * Pointers from GetData are valid only until the last object goes.
 */
#include "framework/engine/CTarvoParam.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/twain/CIop.h"
#include "platform/core/MacErrors.h"
#include "platform/files/MacFiles.h"
#include "platform/resources/MacResources.h"

#include <cstring>

CRefCount CTarvoParam::sReference;
void* CTarvoParam::sData = nullptr;
UInt32 CTarvoParam::sDataSize = 0;
SInt16 CTarvoParam::sErr = 0;

namespace {

constexpr SInt16 kParamFileItem = 1;
constexpr SInt32 kHeaderSize = 16;
constexpr char kMagic[8] = {'L', 'V', 'I', 'P', 'P', 'D', 'E', 'F'};

// Assembled byte by byte, so the result does not depend on the machine's byte order.
UInt32 LittleEndian32(const UInt8* p)
{
    return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}

// The whole file into a new block, or the error.
SInt16 ReadWhole(SInt16 ref, char*& block, UInt32& size)
{
    // The header is read alone first, to check the magic and learn the size. The outputs are set
    // only on success, and each failure after the allocation frees the block.
    UInt8 header[kHeaderSize];
    SInt32 count = kHeaderSize;
    if (OSErr err = FSRead(ref, &count, header))
        return err;
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return kParamFileBadMagic;
    const UInt32 total = LittleEndian32(header + 12);
    // The header's size is taken only when the file holds that much, and a header.
    SInt32 length = 0;
    if (OSErr err = GetEOF(ref, &length))
        return err;
    if (total < UInt32(kHeaderSize) || total > UInt32(length))
        return kParamFileShort;
    // The cast cannot overflow: total is at most the file's length, itself an SInt32.
    char* data = kNewPtr(SInt32(total));
    if (!data)
        return kParamFileNoMemory;
    // Back to the start, because the block includes the header already read.
    if (OSErr err = SetFPos(ref, fsFromStart, 0)) {
        kDisposePtr(data);
        return err;
    }
    count = SInt32(total);
    if (FSRead(ref, &count, data) != noErr || count != SInt32(total)) {
        kDisposePtr(data);
        return kParamFileShort;
    }
    block = data;
    size = total;
    return noErr;
}

} // namespace

void* ReadParamFileFrom(SInt16 volume, SInt32 folder, ConstStr255Param name, UInt32* size, SInt16* err)
{
    FSSpec spec{};
    OSErr result = FSMakeFSSpec(volume, folder, name, &spec);
    char* block = nullptr;
    if (result == noErr) {
        SInt16 ref = 0;
        result = FSpOpenDF(&spec, fsRdPerm, &ref);
        if (result == noErr) {
            UInt32 total = 0;
            result = ReadWhole(ref, block, total);
            // Closed whether or not the read succeeded; the block does not depend on the open
            // file.
            FSClose(ref);
            if (result == noErr)
                *size = total;
        }
    }
    *err = result;
    return block;
}

void* ReadParamFile(UInt32* size, SInt16* err)
{
    if (!CIop::GetIop())
        return nullptr;
    Str255 name = {0};
    GetIndString(name, CScanner::Is2ndScanner() ? kDriverFilesStrings2nd : kDriverFilesStrings, kParamFileItem);
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (OSErr result = kFindPrefDriverFolder(&volume, &folder, true)) {
        *err = result;
        return nullptr;
    }
    return ReadParamFileFrom(volume, folder, name, size, err);
}

CTarvoParam::CTarvoParam()
{
    // Without a source controller sData is null while sErr stays 0, so users should test the
    // pointer as well as the error.
    if (sReference.AddRef() == 1)
        sData = ReadParamFile(&sDataSize, &sErr);
}

CTarvoParam::~CTarvoParam()
{
    // Clearing everything lets the next first object start afresh, with no stale pointer or error.
    if (sReference.Release() == 0) {
        kDisposePtr(static_cast<char*>(sData));
        sData = nullptr;
        sDataSize = 0;
        sErr = 0;
    }
}
