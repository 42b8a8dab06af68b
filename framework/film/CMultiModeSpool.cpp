// The spool files of a run: a fixed table of two files in the driver's private temporary folder
// (spool file 1 the whole-area scan, spool file 2 the cut area), made owner-only and
// exclusively, opened without following links, under names that carry the process id, so that
// two clients of one user never share one. A start removes the files whose process is gone.
#include "framework/film/CMultiMode.h"

#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/PerProcessFiles.h"
#include "platform/core/MacErrors.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr SInt16 kSpoolNames = 16062;
// Returned for a type without a row, a file that is not created and open, or an offset beyond the
// signed 64-bit range; no file is touched then.
constexpr SInt16 kNotThere = -1;

// One table for the whole process, whichever object calls. Searches stop at the kMultiFileEnd row,
// so the row of a new file goes before it.
SMultiFileParam sMFParam[] = {
    {kMultiFileSpool, 0, 0, -1, kSpoolNames, 7, {}},
    {kMultiFileCorrected, 0, 0, -1, kSpoolNames, 6, {}},
    {kMultiFileEnd, 0, 0, -1, 0, 0, {}},
};

bool Usable(const SMultiFileParam* row) { return row->type != kMultiFileEnd && row->created && row->open && row->fd >= 0; }

SInt16 WriteError(int e)
{
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dskFulErr;
    case EROFS: return wPrErr;
    default: return ioErr;
    }
}

// The bundle's name of a row, split where the process id goes: "~LVMultiScan" and ".tmp".
perprocess::SName NameParts(SInt16 listID, SInt16 index)
{
    Str255 item = {0};
    {
        StCurResAndSetLVResFile driverResources;
        GetIndString(item, listID, index);
    }
    std::string name(reinterpret_cast<const char*>(item + 1), item[0]);
    // Slash and colon separate folders in paths, so such a name could lead out of the temporary
    // folder. The row with index 7 then falls back to "~LVMulti7.tmp".
    if (name.empty() || name.find('/') != std::string::npos || name.find(':') != std::string::npos)
        name = "~LVMulti" + std::to_string(index) + ".tmp";
    return perprocess::SplitName(name);
}

} // namespace

// Returns the end row, not null, for a type the table does not hold; callers test the row's type
// or its flags before they use it.
SMultiFileParam* CMultiMode::GetFileParam(EMultiFileType type)
{
    SMultiFileParam* row = sMFParam;
    while (row->type != kMultiFileEnd && row->type != type)
        ++row;
    return row;
}

void CMultiMode::SpoolFileName(SInt16 listID, SInt16 index, Str63 name)
{
    perprocess::MakeName(NameParts(listID, index), name);
}

// With create set, a new empty file replaces the row's earlier one. Without it, the existing file
// is reopened if it was closed and set to its start, so a reader begins at byte 0 even when the
// file was already open.
SInt16 CMultiMode::MultiCreateFile(EMultiFileType type, unsigned char create)
{
    SMultiFileParam* row = GetFileParam(type);
    if (row->type == kMultiFileEnd)
        return kNotThere;
    if (create) {
        // The old file has to go first: the new one takes the same name, and the exclusive
        // creation would refuse it.
        if (row->created)
            MultiDeleteFile(type, true);
        SInt16 volume = 0;
        SInt32 folder = 0;
        if (const OSErr err = kFindPrivateTempFolder(&volume, &folder))
            return err;
        Str63 name;
        SpoolFileName(row->listID, row->index, name);
        FSSpec spec{};
        // fnfErr is the expected answer here, as the file is yet to be made.
        if (const OSErr err = FSMakeFSSpec(volume, folder, name, &spec); err != noErr && err != fnfErr)
            return err;
        OSErr err = noErr;
        // Exclusively: a file of this process's name that is there is not this run's to reuse.
        const int fd = kCreatePrivateTempFile(spec, &err);
        if (fd < 0)
            return err;
        // The row is filled only after the creation has worked, so a failure leaves it marked as
        // not created.
        row->spec = spec;
        row->created = 1;
        // Deleting does not reset this, so two files held by one row in turn have different
        // numbers.
        ++row->generation;
        row->open = 1;
        row->fd = fd;
        return noErr;
    }
    if (!row->created)
        return fnfErr;
    if (!row->open) {
        OSErr err = noErr;
        const int fd = kOpenPrivateTempFile(row->spec, true, &err);
        if (fd < 0)
            return err;
        row->fd = fd;
        row->open = 1;
    }
    return MultiSetFPos(type, 0, fsFromStart);
}

// Without remove the file is only closed; its spec and created mark stay, which lets
// MultiCreateFile open it again. With remove, the answer of the deletion takes the place of a
// failed close.
SInt16 CMultiMode::MultiDeleteFile(EMultiFileType type, unsigned char remove)
{
    SMultiFileParam* row = GetFileParam(type);
    SInt16 result = noErr;
    if (row->open) {
        if (row->fd >= 0 && close(row->fd) != 0)
            result = ioErr;
        row->open = 0;
        row->fd = -1;
    }
    if (!remove || !row->created)
        return result;
    result = kDeletePrivateTempFile(row->spec);
    row->created = 0;
    row->spec = FSSpec{};
    return result;
}

SInt16 CMultiMode::MultiSetFPos(EMultiFileType type, UInt64 offset, SInt16 mode)
{
    SMultiFileParam* row = GetFileParam(type);
    // A larger offset would turn negative as off_t. As offsets are unsigned, this cannot seek
    // backwards from the mark or the end.
    if (!Usable(row) || offset > UInt64(INT64_MAX))
        return kNotThere;
    const int whence = mode == fsFromLEOF ? SEEK_END : mode == fsFromMark ? SEEK_CUR : SEEK_SET;
    return lseek(row->fd, off_t(offset), whence) < 0 ? SInt16(posErr) : SInt16(noErr);
}

SInt16 CMultiMode::MultiGetFPos(EMultiFileType type, UInt64& offset)
{
    SMultiFileParam* row = GetFileParam(type);
    if (!Usable(row))
        return kNotThere;
    const off_t at = lseek(row->fd, 0, SEEK_CUR);
    if (at < 0)
        return posErr;
    offset = UInt64(at);
    return noErr;
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped, in pieces of
// at most 1 GiB. After an error the bytes already taken stay in the file.
SInt16 CMultiMode::MultiWriteFile(EMultiFileType type, UInt64 count, const unsigned char* data)
{
    SMultiFileParam* row = GetFileParam(type);
    if (!Usable(row))
        return kNotThere;
    while (count > 0) {
        const ssize_t n = write(row->fd, data, size_t(std::min<UInt64>(count, 1u << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return WriteError(errno);
        if (n == 0)
            return dskFulErr;
        data += n;
        count -= UInt64(n);
    }
    return noErr;
}

SInt16 CMultiMode::MultiReadFile(EMultiFileType type, UInt32 rows, UInt32 rowBytes, unsigned char* data)
{
    SMultiFileParam* row = GetFileParam(type);
    if (!Usable(row))
        return kNotThere;
    // Multiplied in 64 bits: 70000 rows of 70000 bytes are 4.9 billion, more than 32 bits hold.
    UInt64 count = UInt64(rows) * rowBytes;
    if (count > 0 && !data)
        return paramErr;
    while (count > 0) {
        const ssize_t n = read(row->fd, data, size_t(std::min<UInt64>(count, 1u << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ioErr;
        if (n == 0)
            return eofErr;
        data += n;
        count -= UInt64(n);
    }
    return noErr;
}

void CMultiMode::DeleteLeftSpoolFiles()
{
    // Two lists kept in step: index i of the names given to DeleteLeft finds its table row in the
    // callback.
    std::vector<perprocess::SName> names;
    std::vector<const SMultiFileParam*> rows;
    for (const SMultiFileParam* row = sMFParam; row->type != kMultiFileEnd; ++row) {
        names.push_back(NameParts(row->listID, row->index));
        rows.push_back(row);
    }
    // This process's own name is left only while its table holds the file.
    perprocess::DeleteLeft(names, [&](size_t i) { return rows[i]->created != 0; });
}
