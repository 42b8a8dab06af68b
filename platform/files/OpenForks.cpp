/*
 * Keeps the table of open access paths and reads, writes and resizes file forks through them. Each
 * AccessPath has its own reference number, mark and permission, while paths to the same fork point
 * to one SharedFork. Data forks go straight to a file descriptor; a resource fork is loaded whole
 * by its first open, changed in memory and written back on flush or when a writing path closes.
 * The public functions that touch the tables hold g_mutex throughout, and the local helpers expect
 * it held. OpenFork issues the number the other calls need, and CloseFork ends it.
 */
#include "platform/files/OpenForks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <unistd.h>

#include "platform/core/MacErrors.h"
#include "platform/files/Companion.h"
#include "platform/files/PosixErrors.h"

namespace platform::files {

namespace {

// Kept alive by the access paths that point to it and found by scanning them, so it vanishes with
// the last one, along with any bytes not written back.
struct SharedFork {
    // Identifies the file by device and inode, so the same file reached through another path still
    // finds the open fork.
    FileKey key;
    bool resource = false;
    // WriteBack writes to this path, not to a descriptor, so it must follow renames;
    // ForkPathsMoved sees to that.
    std::string path;
    SInt16 vRefNum = 0;
    std::vector<UInt8> bytes;  // the resource fork while open
    // Set by each change in memory and cleared only after a successful write, so a failed one is
    // tried again at the next flush.
    bool dirty = false;
};

struct AccessPath {
    std::shared_ptr<SharedFork> fork;
    // Owned by this entry and closed in CloseFork; stays -1 for a resource fork, whose content is
    // in memory.
    int fd = -1;
    bool canWrite = false;
    bool sharedWrite = false;
    // Separate for each path, even on a shared fork. The descriptor's own offset is not used,
    // since reads and writes pass their position explicitly.
    SInt64 mark = 0;
    FSSpec owner{};
};

// Recursive, so a thread that already holds it can enter another of these functions without
// blocking on itself.
std::recursive_mutex g_mutex;
std::map<SInt16, AccessPath> g_paths;
// Starts at 1 and wraps back to 1, so 0 and negative numbers are not handed out.
SInt16 g_nextRefNum = 1;

// Numbers another family uses as access paths, with what they stand for.
struct ReservedPath {
    std::string path;
    bool resource = false;
};
std::map<SInt16, ReservedPath> g_reserved;

bool InUse(SInt16 refNum)
{
    return g_paths.count(refNum) != 0 || g_reserved.count(refNum) != 0;
}

AccessPath* Find(SInt16 refNum)
{
    auto it = g_paths.find(refNum);
    return it == g_paths.end() ? nullptr : &it->second;
}

std::shared_ptr<SharedFork> SharedFor(const FileKey& key, bool resource)
{
    for (auto& [ref, path] : g_paths)
        if (path.fork->key == key && path.fork->resource == resource)
            return path.fork;
    return nullptr;
}

// Moves on from the last number tried instead of taking the lowest free one, so a number just
// closed is not reused at once and a stale one tends to give rfNumErr. The number is not marked as
// used here: the caller must enter it in a table before releasing the lock.
OSErr AllocateRefNum(SInt16& refNum)
{
    for (int tries = 0; tries < SHRT_MAX; ++tries) {
        const SInt16 candidate = g_nextRefNum;
        g_nextRefNum = g_nextRefNum == SHRT_MAX ? 1 : SInt16(g_nextRefNum + 1);
        if (!InUse(candidate)) {
            refNum = candidate;
            return noErr;
        }
    }
    return tmfoErr;
}

OSErr Size(const AccessPath& path, SInt64& size)
{
    if (path.fork->resource) {
        size = SInt64(path.fork->bytes.size());
        return noErr;
    }
    struct stat st;
    if (fstat(path.fd, &st) != 0)
        return OSErrFromErrno(errno);
    size = st.st_size;
    return noErr;
}

// The position a mode and offset name; posErr before the start.
OSErr Position(const AccessPath& path, UInt16 mode, SInt64 offset, SInt64& position)
{
    SInt64 base = 0;
    // Only the low two bits count, so cache hints in the mode have no effect.
    switch (mode & 0x03) {
    case fsAtMark:
        position = path.mark;
        return noErr;
    case fsFromStart:
        break;
    case fsFromLEOF:
        if (OSErr err = Size(path, base); err != noErr)
            return err;
        break;
    case fsFromMark:
        base = path.mark;
        break;
    }
    // Overflow is tested before the sum is formed. Base 100 with offset -150 gives -50 and posErr.
    // A position past the end is allowed here: WriteFork extends the fork, while ReadFork and
    // SetForkPosition answer eofErr.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return posErr;
    position = base + offset;
    return noErr;
}

OSErr WriteBack(SharedFork& fork)
{
    if (!fork.resource || !fork.dirty)
        return noErr;
    OSErr err = WriteResourceForkBytes(fork.path, fork.bytes);
    if (err == noErr)
        fork.dirty = false;
    return err;
}

// Grows as well as shrinks; new bytes read as zero for both kinds of fork.
OSErr Truncate(AccessPath& path, SInt64 size)
{
    if (!path.canWrite)
        return wrPermErr;
    if (path.fork->resource) {
        if (UInt64(size) > kMaxCompanionBytes)
            return dskFulErr;
        try {
            path.fork->bytes.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        path.fork->dirty = true;
    } else if (ftruncate(path.fd, size) != 0) {
        return OSErrFromErrno(errno);
    }
    // Pulls back this path's mark only. Another path's mark may now lie past the end, which
    // ReadFork catches by comparing it with the current size.
    path.mark = std::min(path.mark, size);
    return noErr;
}

} // namespace

// An inode number is unique only within its device, so the key needs both.
FileKey KeyOf(const struct stat& st) { return FileKey{st.st_dev, st.st_ino}; }

OSErr OpenFork(const Location& location, bool resourceFork, SInt8 permission, SInt16& refNum)
{
    if (permission < fsCurPerm || permission > fsRdWrShPerm)
        return paramErr;
    NodeKind kind;
    struct stat st;
    if (OSErr err = InspectExisting(location, kind, &st); err != noErr)
        return err;
    if (kind != NodeKind::file)
        return fnfErr;

    // Held from the search for other writers until the new entry is in the table, so two threads
    // cannot both find the fork free and open it for writing.
    std::lock_guard guard(g_mutex);
    const FileKey key = KeyOf(st);
    auto shared = SharedFor(key, resourceFork);

    bool wantWrite = permission != fsRdPerm;  // current permission asks for all it can get
    const bool sharedWrite = permission == fsRdWrShPerm;
    if (shared) {
        // Weighs the request against writers already there. fsRdPerm passes, fsCurPerm settles for
        // reading, and a write request is refused unless both sides asked for fsRdWrShPerm. On
        // opWrErr refNum is the number of the writing path, not a new one.
        for (auto& [ref, path] : g_paths)
            if (path.fork == shared && path.canWrite) {
                if (permission == fsCurPerm) {
                    wantWrite = false;  // what is left is reading
                } else if (wantWrite && !(sharedWrite && path.sharedWrite)) {
                    refNum = ref;
                    return opWrErr;
                }
            }
    }
    const std::string path = location.Path();
    // Only fsCurPerm is lowered quietly; an explicit write request goes on to open and fails there
    // with permErr.
    if (permission == fsCurPerm && wantWrite && access(path.c_str(), W_OK) != 0)
        wantWrite = false;

    // From here on this name hides the access() function called just above.
    AccessPath access;
    access.canWrite = wantWrite;
    access.sharedWrite = sharedWrite;
    if (OSErr err = SpecFromLocation(location, access.owner); err != noErr)
        return err;
    // Open the file even for a resource fork, so its permission is checked the same way; only
    // a data fork keeps the descriptor.
    const int fd = open(path.c_str(), (wantWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EROFS || errno == EPERM ? OSErr(permErr) : OSErrFromErrno(errno);
    if (resourceFork)
        close(fd);
    else
        access.fd = fd;
    if (!shared) {
        shared = std::make_shared<SharedFork>();
        shared->key = key;
        shared->resource = resourceFork;
        shared->path = path;
        shared->vRefNum = location.volume.vRefNum;
        // Only the first open reads from disk; later ones share the live bytes, unsaved changes
        // included. Returning on error leaks nothing, since a resource fork's descriptor is
        // already closed.
        if (resourceFork) {
            if (OSErr err = ReadResourceForkBytes(path, shared->bytes); err != noErr)
                return err;
        }
    }
    access.fork = shared;
    // The entry is not in the table yet, so the descriptor has to be closed here.
    if (OSErr err = AllocateRefNum(refNum); err != noErr) {
        if (access.fd >= 0)
            close(access.fd);
        return err;
    }
    g_paths[refNum] = std::move(access);
    return noErr;
}

OSErr CloseFork(SInt16 refNum)
{
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    // Each writing path saves the fork as it closes, not just the last one. The entry is removed
    // even if saving or closing fails, so the number must not be closed again; the first error is
    // the one answered.
    OSErr err = path->canWrite ? WriteBack(*path->fork) : OSErr(noErr);
    if (path->fd >= 0 && close(path->fd) != 0 && err == noErr)
        err = OSErrFromErrno(errno);
    g_paths.erase(refNum);
    return err;
}

OSErr ReadFork(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt64 count, void* buffer, UInt64& done)
{
    done = 0;
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    if (count > 0 && !buffer)
        return paramErr;
    SInt64 start;
    if (OSErr err = Position(*path, positionMode, offset, start); err != noErr)
        return err;
    SInt64 size;
    if (OSErr err = Size(*path, size); err != noErr)
        return err;
    // Starting exactly at the end is not caught here: it goes on, transfers nothing and gives
    // eofErr if any bytes were wanted.
    if (start > size) {
        path->mark = size;
        return eofErr;
    }
    const UInt64 available = UInt64(size - start);
    // With size 100, start 90 and count 20, wanted is 10: ten bytes are delivered, the mark ends
    // at 100 and the answer is eofErr. Callers must use done even with that error.
    const UInt64 wanted = std::min(count, available);
    if (path->fork->resource) {
        std::memcpy(buffer, path->fork->bytes.data() + start, size_t(wanted));
        done = wanted;
    } else {
        // pread may deliver less than asked or be interrupted by a signal, so it is repeated until
        // wanted is reached.
        while (done < wanted) {
            const ssize_t n = pread(path->fd, static_cast<UInt8*>(buffer) + done, size_t(wanted - done), off_t(start + SInt64(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                path->mark = start + SInt64(done);
                return ioErr;
            }
            if (n == 0)
                break;  // the file shrank underneath us
            done += UInt64(n);
        }
    }
    path->mark = start + SInt64(done);
    return done < count ? OSErr(eofErr) : OSErr(noErr);
}

OSErr WriteFork(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt64 count, const void* buffer, UInt64& done)
{
    done = 0;
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    if (!path->canWrite)
        return wrPermErr;
    if (count > 0 && !buffer)
        return paramErr;
    SInt64 start;
    if (OSErr err = Position(*path, positionMode, offset, start); err != noErr)
        return err;
    if (UInt64(start) > UInt64(INT64_MAX) - count)
        return posErr;
    if (path->fork->resource) {
        if (UInt64(start) + count > kMaxCompanionBytes)
            return dskFulErr;
        auto& bytes = path->fork->bytes;
        try {
            // Writing past the end fills the gap with zeros: size 10, start 20 and count 5 give 25
            // bytes, with 10 to 19 zero. A write inside the fork never shortens it.
            if (bytes.size() < size_t(start) + count)
                bytes.resize(size_t(start + SInt64(count)));
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        if (count)
            std::memcpy(bytes.data() + start, buffer, size_t(count));
        path->fork->dirty = true;
        done = count;
    } else {
        while (done < count) {
            const ssize_t n = pwrite(path->fd, static_cast<const UInt8*>(buffer) + done, size_t(count - done), off_t(start + SInt64(done)));
            if (n < 0 && errno == EINTR)
                continue;
            // A write that makes no progress counts as a full disk, which also keeps the loop from
            // spinning. The mark and done still cover the bytes that got through.
            if (n <= 0) {
                path->mark = start + SInt64(done);
                return n < 0 ? OSErrFromErrno(errno) : OSErr(dskFulErr);
            }
            done += UInt64(n);
        }
    }
    path->mark = start + SInt64(done);
    return noErr;
}

OSErr GetForkPosition(SInt16 refNum, SInt64& position)
{
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    position = path->mark;
    return noErr;
}

OSErr SetForkPosition(SInt16 refNum, UInt16 positionMode, SInt64 offset)
{
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    SInt64 position, size;
    if (OSErr err = Position(*path, positionMode, offset, position); err != noErr)
        return err;
    if (OSErr err = Size(*path, size); err != noErr)
        return err;
    // Unlike a write, moving the mark cannot extend the fork: it stops at the end and eofErr says
    // so.
    if (position > size) {
        path->mark = size;
        return eofErr;
    }
    path->mark = position;
    return noErr;
}

OSErr GetForkSize(SInt16 refNum, SInt64& size)
{
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    return Size(*path, size);
}

OSErr SetForkSize(SInt16 refNum, UInt16 positionMode, SInt64 offset)
{
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    SInt64 size;
    // The new size is named like a position: fsFromLEOF with -10 on 100 bytes leaves 90, and
    // fsAtMark cuts at the mark whatever the offset.
    if (OSErr err = Position(*path, positionMode, offset, size); err != noErr)
        return err;
    return Truncate(*path, size);
}

OSErr FlushFork(SInt16 refNum)
{
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    // Needs no write permission on this path: the changes may come from another path that shares
    // the fork.
    if (path->fork->resource)
        return WriteBack(*path->fork);
    return path->canWrite && fsync(path->fd) != 0 ? OSErrFromErrno(errno) : OSErr(noErr);
}

OSErr FlushForksOnVolume(SInt16 vRefNum)
{
    std::lock_guard guard(g_mutex);
    OSErr first = noErr;
    // Goes on after a failure so the other forks still get saved, and answers the first error.
    // When paths share a resource fork, a successful first write clears dirty and the rest do
    // nothing.
    for (auto& [ref, path] : g_paths) {
        if (path.fork->vRefNum != vRefNum)
            continue;
        OSErr err = noErr;
        if (path.fork->resource)
            err = WriteBack(*path.fork);
        else if (path.canWrite && fsync(path.fd) != 0)
            err = OSErrFromErrno(errno);
        if (first == noErr)
            first = err;
    }
    return first;
}

OSErr ForkOwner(SInt16 refNum, FSSpec& spec, bool& resourceFork)
{
    std::lock_guard guard(g_mutex);
    AccessPath* path = Find(refNum);
    if (!path)
        return rfNumErr;
    spec = path->owner;
    resourceFork = path->fork->resource;
    return noErr;
}

OSErr ReserveAccessPathNumber(const std::string& posixPath, bool resourceFork, SInt16 lowest, SInt16& refNum)
{
    std::lock_guard guard(g_mutex);
    for (int tries = 0; tries < SHRT_MAX; ++tries) {
        SInt16 candidate = 0;
        if (OSErr err = AllocateRefNum(candidate); err != noErr)
            return err;
        // Numbers below lowest are drawn and dropped, which moves the counter along without using
        // them up: with the counter at 5 and lowest at 100, 5 to 99 stay free and 100 is taken if
        // unused.
        if (candidate < lowest)
            continue;
        g_reserved[candidate] = ReservedPath{posixPath, resourceFork};
        refNum = candidate;
        return noErr;
    }
    return tmfoErr;
}

void ReleaseAccessPathNumber(SInt16 refNum)
{
    std::lock_guard guard(g_mutex);
    // Releasing a number that is not reserved does nothing, and open forks are in the other table.
    g_reserved.erase(refNum);
}

bool ReservedAccessPath(SInt16 refNum, std::string& posixPath, bool& resourceFork)
{
    std::lock_guard guard(g_mutex);
    auto it = g_reserved.find(refNum);
    if (it == g_reserved.end())
        return false;
    posixPath = it->second.path;
    resourceFork = it->second.resource;
    return true;
}

void OpenState(const FileKey& key, bool& dataOpen, bool& resourceOpen)
{
    std::lock_guard guard(g_mutex);
    dataOpen = resourceOpen = false;
    for (const auto& [ref, path] : g_paths)
        if (path.fork->key == key)
            (path.fork->resource ? resourceOpen : dataOpen) = true;
}

void ForkPathsMoved(const std::string& fromPath, const std::string& toPath)
{
    std::lock_guard guard(g_mutex);
    for (auto& [ref, path] : g_paths) {
        // Changes the moved item itself and whatever lies beneath it. The '/' test keeps
        // neighbours out: moving /v/Docs to /v/Old turns /v/Docs/x into /v/Old/x but leaves
        // /v/Docs2 alone.
        std::string& p = path.fork->path;
        if (p == fromPath)
            p = toPath;
        else if (p.size() > fromPath.size() && p.compare(0, fromPath.size(), fromPath) == 0 && p[fromPath.size()] == '/')
            p = toPath + p.substr(fromPath.size());
    }
    // Every path names its file anew (several paths may share one fork).
    for (auto& [ref, path] : g_paths) {
        // If the path cannot be turned into a location, the path keeps its former owner.
        Location moved;
        if (LocationFromPosix(path.fork->path, moved) == noErr)
            SpecFromLocation(moved, path.owner);
    }
}

bool ReadOpenResourceFork(const FileKey& key, std::vector<UInt8>& bytes)
{
    std::lock_guard guard(g_mutex);
    auto shared = SharedFor(key, true);
    if (!shared)
        return false;
    // Copies the bytes in memory, which may be newer than those on disk. False means no path has
    // the fork open, so the caller has to look elsewhere.
    bytes = shared->bytes;
    return true;
}

bool ReplaceOpenResourceFork(const FileKey& key, const std::vector<UInt8>& bytes, OSErr& err)
{
    std::lock_guard guard(g_mutex);
    auto shared = SharedFor(key, true);
    if (!shared)
        return false;
    shared->bytes = bytes;
    shared->dirty = true;
    // The return value says whether an open fork took the bytes, and err how saving went. If
    // saving fails, open paths already see the new bytes, and dirty stays set for a later flush.
    err = WriteBack(*shared);
    return true;
}

} // namespace platform::files
