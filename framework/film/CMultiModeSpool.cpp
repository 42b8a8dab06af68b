// The spool files of a run: a fixed table of two files in the driver's private temporary folder
// (spool file 1 the whole-area scan, spool file 2 the cut area), made owner-only and
// exclusively, opened without following links, under names that carry the process id, so that
// two clients of one user never share one. A start removes the files whose process is gone.
#include "framework/film/CMultiMode.h"

#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/core/MacErrors.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr SInt16 kSpoolNames = 16062;
constexpr SInt16 kNotThere = -1;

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

// The bundle's name of a row split where the process id goes: "~LVMultiScan" and ".tmp".
void NameParts(SInt16 listID, SInt16 index, std::string& stem, std::string& extension)
{
    Str255 item = {0};
    {
        StCurResAndSetLVResFile driverResources;
        GetIndString(item, listID, index);
    }
    std::string name(reinterpret_cast<const char*>(item + 1), item[0]);
    if (name.empty() || name.find('/') != std::string::npos || name.find(':') != std::string::npos)
        name = "~LVMulti" + std::to_string(index) + ".tmp";
    const size_t dot = name.rfind('.');
    stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// The POSIX path of the private temporary folder.
bool PrivateFolderPath(std::string& path)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (kFindPrivateTempFolder(&volume, &folder) != noErr)
        return false;
    FSSpec probe{};
    const OSErr err = FSMakeFSSpec(volume, folder, reinterpret_cast<const unsigned char*>("\x01x"), &probe);
    if (err != noErr && err != fnfErr)
        return false;
    std::string file;
    if (kPrivateTempPath(probe, file) != noErr)
        return false;
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return false;
    path = file.substr(0, slash);
    return true;
}

// The process id of a spool file's name of the row's stem and extension, 0 when it is none.
pid_t OwnerOf(const std::string& name, const std::string& stem, const std::string& extension)
{
    const std::string head = stem + "-";
    if (name.size() <= head.size() + extension.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return 0;
    const std::string digits = name.substr(head.size(), name.size() - head.size() - extension.size());
    if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return 0;
    const long long pid = std::stoll(digits);
    return pid > 0 && pid <= 0x7FFFFFFF ? pid_t(pid) : 0;
}

} // namespace

SMultiFileParam* CMultiMode::GetFileParam(EMultiFileType type)
{
    SMultiFileParam* row = sMFParam;
    while (row->type != kMultiFileEnd && row->type != type)
        ++row;
    return row;
}

void CMultiMode::SpoolFileName(SInt16 listID, SInt16 index, Str63 name)
{
    std::string stem, extension;
    NameParts(listID, index, stem, extension);
    const std::string id = "-" + std::to_string(getpid());
    const size_t room = 63 - std::min<size_t>(63, id.size() + extension.size());
    const std::string full = stem.substr(0, room) + id + extension;
    name[0] = UInt8(std::min<size_t>(full.size(), 63));
    std::memcpy(name + 1, full.data(), name[0]);
}

SInt16 CMultiMode::MultiCreateFile(EMultiFileType type, unsigned char create)
{
    SMultiFileParam* row = GetFileParam(type);
    if (row->type == kMultiFileEnd)
        return kNotThere;
    if (create) {
        if (row->created)
            MultiDeleteFile(type, true);
        SInt16 volume = 0;
        SInt32 folder = 0;
        if (const OSErr err = kFindPrivateTempFolder(&volume, &folder))
            return err;
        Str63 name;
        SpoolFileName(row->listID, row->index, name);
        FSSpec spec{};
        if (const OSErr err = FSMakeFSSpec(volume, folder, name, &spec); err != noErr && err != fnfErr)
            return err;
        OSErr err = noErr;
        // Exclusively: a file of this process's name that is there is not this run's to reuse.
        const int fd = kCreatePrivateTempFile(spec, &err);
        if (fd < 0)
            return err;
        row->spec = spec;
        row->created = 1;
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
    std::string folder;
    if (!PrivateFolderPath(folder))
        return;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const pid_t self = getpid();
    for (SMultiFileParam* row = sMFParam; row->type != kMultiFileEnd; ++row) {
        std::string stem, extension;
        NameParts(row->listID, row->index, stem, extension);
        rewinddir(dir);
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const pid_t owner = OwnerOf(name, stem, extension);
            if (owner == 0)
                continue;
            // This process's own name is left only while its table holds the file; another's
            // only while that process lives.
            const bool gone = owner == self ? !row->created : (kill(owner, 0) != 0 && errno == ESRCH);
            if (gone)
                unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}
