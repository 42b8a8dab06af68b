/*
 * Lists, creates, deletes and renames files and folders on disk while keeping what belongs to them
 * in step: the companion, the directory ids and the paths of open forks. Each operation checks the
 * location first, then changes the disk, then updates the rest. When a later step of a create or
 * rename fails, the disk change is undone, so callers see either the whole operation or none of
 * it.
 */
#include "platform/files/FileObjects.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/Companion.h"
#include "platform/files/DirectoryTable.h"
#include "platform/files/FinderInfo.h"
#include "platform/files/MacNames.h"
#include "platform/files/OpenForks.h"
#include "platform/files/PosixErrors.h"

namespace platform::files {

namespace {

// 66 years with 17 leap days are 24107 days of 86400 seconds.
constexpr SInt64 kMacEpochOffset = 2082844800;  // seconds from 1904 to 1970

// Every entry but "." and "..", hidden ones included. readdir promises no order, so sorting gives
// a repeatable listing.
OSErr ListAll(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return errno == ENOENT || errno == ENOTDIR ? OSErr(dirNFErr) : OSErrFromErrno(errno);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return noErr;
}

} // namespace

// Mac dates count local time, so the zone's offset is added: Unix time 0 in a zone one hour ahead
// of UTC gives 2082848400. The result wraps at 32 bits.
UInt32 MacLocalSeconds(time_t unixSeconds)
{
    tm local{};
    localtime_r(&unixSeconds, &local);
    return UInt32(SInt64(unixSeconds) + kMacEpochOffset + local.tm_gmtoff);
}

OSErr ListFolder(const Volume& volume, const std::string& folder, std::vector<std::string>& names)
{
    std::vector<std::string> all;
    if (OSErr err = ListAll(JoinPath(volume.root, folder), all); err != noErr)
        return err;
    names.clear();
    std::string macName;
    // The Mac name serves only as a test: entries without one are left out, and the others are
    // returned under their names on disk.
    for (auto& name : all)
        if (!IsHiddenEntry(name, folder.empty()) && PosixLeafToMac(name, macName) == noErr)
            names.push_back(std::move(name));
    return noErr;
}

OSErr CreateFileAt(const Location& location, OSType creator, OSType fileType, ScriptCode script)
{
    if (location.IsVolumeRoot())
        return dupFNErr;
    NodeKind kind;
    if (OSErr err = Inspect(location, kind); err != noErr)
        return err;
    if (kind != NodeKind::missing)
        return dupFNErr;
    const std::string path = location.Path();
    // O_EXCL makes the open fail if a file appeared since Inspect, so existing data is never taken
    // over.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return OSErrFromErrno(errno);
    close(fd);

    FInfo info{};
    FXInfo extended{};
    info.fdType = fileType;
    info.fdCreator = creator;
    // Script 0 is stored as 0x80, distinct from the 0 that a negative script leaves behind, which
    // means none was given.
    if (script >= 0)
        extended.fdScript = SInt8(0x80 | (script & 0x7F));  // the high bit says the script is set
    FinderInfoBytes bytes{};
    EncodeFileInfo(info, extended, bytes);
    // A companion left from an earlier file of this name must not lend the new one its fork.
    AppleDouble companion;
    // Starts from an empty companion instead of reading the old one, so only the Finder
    // information is written.
    companion.Set(kAppleDoubleFinderInfo, std::vector<UInt8>(bytes.begin(), bytes.end()));
    // Without its type and creator the file does not count as created, so it is taken away again.
    if (OSErr err = WriteCompanion(path, companion); err != noErr) {
        unlink(path.c_str());
        return err;
    }
    return noErr;
}

OSErr CreateFolderAt(const Location& location, SInt32& createdDirID)
{
    if (location.IsVolumeRoot())
        return dupFNErr;
    NodeKind kind;
    if (OSErr err = Inspect(location, kind); err != noErr)
        return err;
    if (kind != NodeKind::missing)
        return dupFNErr;
    const std::string path = location.Path();
    if (mkdir(path.c_str(), 0755) != 0)
        return OSErrFromErrno(errno);
    // A companion left from an earlier item of this name would otherwise attach to the new folder.
    DeleteCompanion(path);
    // The folder must exist before it gets an id; if none can be recorded, it is removed again.
    if (OSErr err = DirectoryIDForPath(location.volume, location.Relative(), createdDirID); err != noErr) {
        rmdir(path.c_str());
        return err;
    }
    return noErr;
}

OSErr DeleteAt(const Location& location)
{
    if (location.IsVolumeRoot())
        return fBsyErr;
    NodeKind kind;
    struct stat st;
    if (OSErr err = InspectExisting(location, kind, &st); err != noErr)
        return err;
    const std::string path = location.Path();
    struct stat own;
    // lstat looks at the entry itself, so a link to a folder is unlinked below and the target's
    // contents stay untouched.
    const bool isLink = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    if (kind == NodeKind::directory && !isLink) {
        std::vector<std::string> all;
        if (OSErr err = ListAll(path, all); err != noErr)
            return err;
        for (const auto& name : all)
            if (!IsHiddenEntry(name, false))
                return fBsyErr;  // the Mac answers this for a folder that is not empty
        // Only hidden entries are left by now. Results are not checked here, because rmdir fails
        // if anything remains.
        for (const auto& name : all)
            unlink(JoinPath(path, name).c_str());
        if (rmdir(path.c_str()) != 0)
            return OSErrFromErrno(errno);
        // The id is dropped only once the folder is really gone.
        DirectoryRemoved(location.volume, location.Relative());
    } else {
        bool dataOpen, resourceOpen;
        // Either open fork blocks the delete. The key comes from the file's stat data, not from
        // its path.
        OpenState(KeyOf(st), dataOpen, resourceOpen);
        if (dataOpen || resourceOpen)
            return fBsyErr;
        if (unlink(path.c_str()) != 0)
            return OSErrFromErrno(errno);
    }
    // The companion goes last, so a refused delete leaves Finder information and fork in place.
    return DeleteCompanion(path);
}

OSErr RenameAt(const Location& location, const std::string& newLeaf, Location& renamed)
{
    if (location.IsVolumeRoot())
        return paramErr;  // volumes keep their names
    NodeKind kind;
    if (OSErr err = InspectExisting(location, kind); err != noErr)
        return err;
    // Set before the remaining checks, so renamed is also filled when the rename then fails.
    renamed = Location{location.volume, location.parent, newLeaf};
    if (newLeaf == location.leaf)
        return noErr;
    NodeKind taken;
    if (OSErr err = Inspect(renamed, taken); err != noErr)
        return err;
    if (taken != NodeKind::missing)
        return dupFNErr;
    const std::string from = location.Path();
    const std::string to = renamed.Path();
    // Never replace what appeared at the new name meanwhile.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // EINVAL or ENOSYS means the file system or kernel lacks the no-replace flag; plain rename
        // then relies on the Inspect above. Other errors, such as a name now taken, are final.
        if (errno != EINVAL && errno != ENOSYS)
            return OSErrFromErrno(errno);
        if (rename(from.c_str(), to.c_str()) != 0)
            return OSErrFromErrno(errno);
    }
    // File and companion must keep matching names, so the first rename is reversed if the second
    // fails.
    if (OSErr err = MoveCompanion(from, to); err != noErr) {
        rename(to.c_str(), from.c_str());
        return err;
    }
    // Ids and open forks follow only after both renames have held, so neither records a move that
    // was undone. Only folders have ids, but fork paths are updated for files and folders alike.
    if (kind == NodeKind::directory)
        DirectoryMoved(location.volume, location.Relative(), renamed.Relative());
    ForkPathsMoved(from, to);
    return noErr;
}

} // namespace platform::files
