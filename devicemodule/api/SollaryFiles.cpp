#include "devicemodule/api/SollaryFiles.h"

#include "platform/core/PascalStrings.h"
#include "platform/files/Companion.h"
#include "platform/files/Folders.h"
#include "platform/files/MacFiles.h"
#include "platform/files/PosixBridge.h"

#include <cstdio>
#include <string>

namespace drevant {
namespace {

constexpr const char* kFolder = "Sollary";
constexpr const char* kTemporarySuffix = ".new";
constexpr const char* kSumSuffix = ".sum";
constexpr size_t kSumBytes = 4;

// CRC-32 (the polynomial of zlib and PNG, reflected), big-endian in the sum file.
UInt32 Crc32(const std::vector<UInt8>& bytes)
{
    UInt32 crc = 0xFFFFFFFFu;
    for (UInt8 byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<UInt8> SumOf(const std::vector<UInt8>& bytes)
{
    const UInt32 crc = Crc32(bytes);
    return {UInt8(crc >> 24), UInt8(crc >> 16), UInt8(crc >> 8), UInt8(crc)};
}

bool PreferencesFolder(SInt16& vRef, SInt32& dirID)
{
    return FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID) == noErr;
}

// ":Sollary" or ":Sollary:name", relative to the Preferences folder.
OSErr MakeSpec(SInt16 vRef, SInt32 dirID, const std::string& name, FSSpec& spec)
{
    std::string path = std::string(":") + kFolder;
    if (!name.empty())
        path += ":" + name;
    Str255 pascal;
    CopyCStringToPascal(path.c_str(), pascal);
    return FSMakeFSSpec(vRef, dirID, pascal, &spec);
}

bool WriteAll(const FSSpec& spec, const std::vector<UInt8>& bytes)
{
    SInt16 refNum = 0;
    if (FSpOpenDF(&spec, fsWrPerm, &refNum) != noErr)
        return false;
    SInt32 count = SInt32(bytes.size());
    OSErr err = FSWrite(refNum, &count, bytes.data());
    if (err == noErr && count != SInt32(bytes.size()))
        err = ioErr;
    const OSErr closed = FSClose(refNum);
    return err == noErr && closed == noErr;
}

} // namespace

bool SollaryFolderExists(bool create)
{
    SInt16 vRef = 0;
    SInt32 dirID = 0;
    if (!PreferencesFolder(vRef, dirID))
        return false;
    FSSpec folder;
    const OSErr err = MakeSpec(vRef, dirID, "", folder);
    if (err == noErr)
        return true;
    if (err != fnfErr || !create)
        return false;
    SInt32 created = 0;
    return FSpDirCreate(&folder, smSystemScript, &created) == noErr;
}

namespace {

enum class Read { whole, missing, damaged };

// The file when it holds exactly size bytes.
Read ReadExactly(const std::string& name, std::vector<UInt8>& bytes, size_t size)
{
    SInt16 vRef = 0;
    SInt32 dirID = 0;
    FSSpec spec;
    if (!PreferencesFolder(vRef, dirID) || MakeSpec(vRef, dirID, name, spec) != noErr)
        return Read::missing;
    SInt16 refNum = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &refNum) != noErr)
        return Read::missing;
    SInt32 length = 0;
    bool ok = GetEOF(refNum, &length) == noErr && size_t(length) == size;
    if (ok) {
        bytes.assign(size, 0);
        SInt32 count = SInt32(size);
        ok = FSRead(refNum, &count, bytes.data()) == noErr && count == SInt32(size);
    }
    FSClose(refNum);
    return ok ? Read::whole : Read::damaged;
}

// Under a temporary name, then renamed over the old file.
bool ReplaceWhole(SInt16 vRef, SInt32 dirID, const std::string& name, const std::vector<UInt8>& bytes)
{
    FSSpec target, temporary;
    const OSErr targetErr = MakeSpec(vRef, dirID, name, target);
    const OSErr temporaryErr = MakeSpec(vRef, dirID, name + kTemporarySuffix, temporary);
    if ((targetErr != noErr && targetErr != fnfErr) || (temporaryErr != noErr && temporaryErr != fnfErr))
        return false;
    if (temporaryErr == noErr)
        FSpDelete(&temporary);  // left by an earlier save that did not finish
    if (FSpCreate(&temporary, kFileCreator, kFileType, smSystemScript) != noErr)
        return false;
    std::string from, to;
    bool ok = WriteAll(temporary, bytes) && platform::files::PathFromSpec(temporary, from) == noErr &&
              platform::files::PathFromSpec(target, to) == noErr;
    // The type and creator travel in the companion file; it moves first so that the new data
    // never stands under the name without them.
    ok = ok && platform::files::MoveCompanion(from, to) == noErr && std::rename(from.c_str(), to.c_str()) == 0;
    if (!ok)
        FSpDelete(&temporary);
    return ok;
}

} // namespace

bool ReadSollaryFile(const char* name, std::vector<UInt8>& bytes, size_t size)
{
    if (ReadExactly(name, bytes, size) != Read::whole)
        return false;
    // The sum beside the file, where the driver wrote one, must be the file's; a file without
    // one (written by another program, or before sums were kept) is judged by its content alone.
    std::vector<UInt8> sum;
    const Read sumRead = ReadExactly(std::string(name) + kSumSuffix, sum, kSumBytes);
    return sumRead == Read::missing || (sumRead == Read::whole && sum == SumOf(bytes));
}

bool ReplaceSollaryFile(const char* name, const std::vector<UInt8>& bytes)
{
    SInt16 vRef = 0;
    SInt32 dirID = 0;
    if (!SollaryFolderExists(true) || !PreferencesFolder(vRef, dirID))
        return false;
    // The old sum goes first: a file replaced without its new sum then counts as unsummed,
    // never as damaged by a stale one.
    FSSpec oldSum;
    if (MakeSpec(vRef, dirID, std::string(name) + kSumSuffix, oldSum) == noErr && FSpDelete(&oldSum) != noErr)
        return false;
    if (!ReplaceWhole(vRef, dirID, name, bytes))
        return false;
    ReplaceWhole(vRef, dirID, std::string(name) + kSumSuffix, SumOf(bytes));
    FlushVol(nullptr, vRef);
    return true;
}

} // namespace drevant
