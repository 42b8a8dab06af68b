/*
 * Holds the shared state of open resource files and does the work behind the Resource Manager
 * calls. OpenFork parses a fork into a Map of entries, or shares the Map already open for it, and
 * puts a new reference number at the front of the chain. LoadEntry turns an entry into a handle
 * and links the two; ForgetHandle undoes that link. WriteMap rebuilds the whole fork from the
 * entries and updates them once the file is written. CloseRef does not write, so changes must be
 * saved before it runs.
 */
#include "platform/resources/ResourceState.h"

#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"

#include "platform/files/PosixBridge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::resources::detail {

namespace {

// File Manager permissions as the open calls take them.
constexpr SInt8 kCurPerm = 0;
constexpr SInt8 kReadPerm = 1;

OSErr ErrnoToOSErr(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return fnfErr;
    case EACCES:
    case EPERM:
        return permErr;
    case ENOSPC:
        return dskFulErr;
    case EROFS:
        return vLckdErr;
    default:
        return ioErr;
    }
}

OSErr ReadWholeFile(const std::string& path, std::vector<UInt8>& bytes)
{
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrnoToOSErr(errno);
    struct stat st {};
    // st starts zeroed, so a failed fstat ends as ioErr, while a directory is reported as fnfErr.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return S_ISDIR(st.st_mode) ? fnfErr : ioErr;
    }
    UInt8 buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // close can overwrite errno, so it is saved first.
            int err = errno;
            close(fd);
            return ErrnoToOSErr(err);
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return noErr;
}

// Writes beside the file under a temporary name and renames it into place, so a failed write
// never leaves a half-written resource file.
OSErr ReplaceWholeFile(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::filesystem::path target(path);
    // The temporary file goes in the target's own directory so that rename stays on one file
    // system. For /a/b the pattern is /a/.b.XXXXXX, and mkstemp replaces the X's in place, so
    // pattern then holds the real name.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return ErrnoToOSErr(errno);
    struct stat st {};
    // mkstemp gives access to the owner alone, so the old file's mode is copied to keep a save
    // from changing who can read it.
    fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    OSErr err = noErr;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = ErrnoToOSErr(errno);
            break;
        }
        done += size_t(n);
    }
    if (err == noErr && fsync(fd) != 0)
        err = ErrnoToOSErr(errno);
    if (close(fd) != 0 && err == noErr)
        err = ErrnoToOSErr(errno);
    if (err == noErr && rename(pattern.c_str(), path.c_str()) != 0)
        err = ErrnoToOSErr(errno);
    if (err != noErr)
        unlink(pattern.c_str());
    return err;
}

// Two spellings of one path, or a symbolic link to it, give the same key and so share one Map. The
// prefix keeps the two forks of a file apart. A path that cannot be resolved is used as given.
std::string MapKey(const std::string& path, ForkKind kind)
{
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return (kind == ForkKind::DataFork ? "data:" : "rsrc:") + (ec ? path : canonical.string());
}

// Resource files are access paths: their numbers come from the File Manager's, so that no
// number names a resource file and a fork at once and FCB information answers for them.
SInt16 NextRefNum(const std::string& path, ForkKind kind)
{
    SInt16 number = kResFileNotOpened;
    if (platform::files::ReserveAccessPathNumber(path, kind == ForkKind::AppleDouble, 2, number) != noErr)
        return kResFileNotOpened;
    return number;
}

} // namespace

// Allocated once and not deleted, so the state is still there while static destructors run at
// exit.
State& TheState()
{
    static State* state = new State;
    return *state;
}

OSErr ReadForkBytes(const std::string& path, ForkKind kind, std::vector<UInt8>& bytes)
{
    if (kind == ForkKind::DataFork)
        return ReadWholeFile(path, bytes);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return ErrnoToOSErr(errno);
    return platform::files::ReadResourceFork(path, bytes);
}

OSErr WriteForkBytes(const std::string& path, ForkKind kind, const std::vector<UInt8>& bytes)
{
    if (kind == ForkKind::DataFork)
        return ReplaceWholeFile(path, bytes);
    return platform::files::WriteResourceFork(path, bytes);
}

OSErr OpenFork(const std::string& path, ForkKind kind, SInt8 permission, SInt16& refNum)
{
    State& s = TheState();
    refNum = kResFileNotOpened;
    if (path.empty())
        return fnfErr;

    bool writable = permission != kReadPerm;
    // A kCurPerm request falls back to read-only when the file exists but cannot be written; other
    // writable requests fail.
    if (writable && access(path.c_str(), W_OK) != 0) {
        if (errno == ENOENT)
            return fnfErr;
        if (permission != kCurPerm)
            return permErr;
        writable = false;
    }

    std::string key = MapKey(path, kind);
    std::shared_ptr<Map> map;
    // The key table holds weak references, so lock gives null once the last user is gone and the
    // fork is read afresh. While a Map is alive, a second opening sees its unsaved changes.
    if (auto it = s.mapsByKey.find(key); it != s.mapsByKey.end())
        map = it->second.lock();
    if (!map) {
        std::vector<UInt8> bytes;
        if (OSErr err = ReadForkBytes(path, kind, bytes); err != noErr)
            return err;
        ResourceForkImage image;
        if (OSErr err = ParseResourceFork(bytes, image); err != noErr)
            return err;
        map = std::make_shared<Map>();
        map->key = key;
        map->path = path;
        map->kind = kind;
        map->attrs = image.mapAttributes;
        for (ResourceRecord& r : image.resources) {
            Entry e;
            e.type = r.type;
            e.id = r.id;
            // The changed bit speaks of memory, not of the file. Left in, it would make
            // ReleaseResource refuse a resource that nobody has touched.
            e.attrs = r.attributes & UInt8(~kResAttrChanged);
            e.hasName = r.hasName;
            e.name = std::move(r.name);
            e.data = std::move(r.data);
            e.onDisk = true;
            map->entries.push_back(std::move(e));
        }
        s.mapsByKey[key] = map;
    }
    // The number is reserved after reading and parsing, so failures there have no number to give
    // back.
    SInt16 number = NextRefNum(path, kind);
    if (number == kResFileNotOpened)
        return tmfoErr;
    if (map->attrs & kMapReadOnly)
        writable = false;
    ++map->users;
    s.files[number] = FileRef{map, writable};
    s.chain.insert(s.chain.begin(), number);
    s.current = number;
    refNum = number;
    return noErr;
}

namespace {

// Returns false for a missing, disposed or purged handle and leaves e untouched, so its older data
// and changed bit survive.
bool CommitHandle(Entry& e)
{
    if (!e.handle || !IsValidHandle(e.handle) || !*e.handle)
        return false;
    Size size = GetHandleSize(e.handle);
    e.data.assign(reinterpret_cast<UInt8*>(*e.handle), reinterpret_cast<UInt8*>(*e.handle) + size);
    e.onDisk = true;
    e.attrs &= UInt8(~kResAttrChanged);
    return true;
}

} // namespace

OSErr WriteMap(Map& map, bool commitAll)
{
    // Commit into a copy first, so a failed write leaves the in-memory state as it was.
    ResourceForkImage image;
    image.mapAttributes = map.attrs;
    std::vector<std::pair<Entry*, Entry>> committed;
    for (Entry& e : map.entries) {
        Entry snapshot = e;
        if (commitAll && e.changed())
            CommitHandle(snapshot);
        // A resource added but not yet committed has no bytes for the file. It is left out, and
        // the check at the end keeps the map marked as changed.
        if (!snapshot.onDisk)
            continue;
        ResourceRecord r;
        r.type = snapshot.type;
        r.id = snapshot.id;
        r.attributes = snapshot.attrs;
        r.hasName = snapshot.hasName;
        r.name = snapshot.name;
        r.data = snapshot.data;
        image.resources.push_back(std::move(r));
        committed.emplace_back(&e, std::move(snapshot));
    }
    std::vector<UInt8> bytes;
    if (OSErr err = SerializeResourceFork(image, bytes); err != noErr)
        return err;
    if (OSErr err = WriteForkBytes(map.path, map.kind, bytes); err != noErr)
        return err;
    bool pending = false;
    // Reached only after the write succeeded. When WriteResource commits one of two changed
    // entries, the other keeps map.changed true, so a later UpdateResFile still writes it.
    for (auto& [entry, snapshot] : committed) {
        entry->data = std::move(snapshot.data);
        entry->onDisk = true;
        entry->attrs = snapshot.attrs;
    }
    for (const Entry& e : map.entries)
        pending = pending || e.changed() || !e.onDisk;
    map.changed = pending;
    return noErr;
}

FileRef* FindFile(SInt16 refNum)
{
    State& s = TheState();
    auto it = s.files.find(refNum);
    return it == s.files.end() ? nullptr : &it->second;
}

HandleHome* FindHome(Handle h)
{
    if (!h)
        return nullptr;
    State& s = TheState();
    auto it = s.handles.find(h);
    return it == s.handles.end() ? nullptr : &it->second;
}

// Several numbers can share a map; the one nearest the front of the chain wins, and detached files
// are tried last.
SInt16 RefNumOfMap(const Map* map)
{
    State& s = TheState();
    for (SInt16 ref : s.chain)
        if (s.files[ref].map.get() == map)
            return ref;
    for (auto& [ref, file] : s.files)
        if (file.map.get() == map)
            return ref;
    return kResFileNotOpened;
}

// Breaks the link in both directions without freeing memory or touching the entry's data. The bit
// is cleared only on a valid handle, since the handle may already have been disposed of.
void ForgetHandle(Entry& entry)
{
    if (!entry.handle)
        return;
    TheState().handles.erase(entry.handle);
    if (IsValidHandle(entry.handle))
        HSetState(entry.handle, SInt8(HGetState(entry.handle) & ~(1 << kHandleIsResourceBit)));
    entry.handle = nullptr;
}

Handle LoadEntry(Map& map, Entry& entry)
{
    State& s = TheState();
    if (entry.handle && !IsValidHandle(entry.handle)) {
        // Disposed of behind our back: forget it and load afresh.
        s.handles.erase(entry.handle);
        entry.handle = nullptr;
    }
    if (entry.handle) {
        // An emptied handle is refilled in place, so copies of the handle stay good. A changed
        // resource is not refilled, since the stored bytes may be older than its edits.
        if (!*entry.handle && s.resLoad && !entry.changed()) {
            ReallocateHandle(entry.handle, Size(entry.data.size()));
            if (MemError() != noErr || (entry.data.size() && !*entry.handle)) {
                SetError(memFullErr);
                return entry.handle;
            }
            if (!entry.data.empty())
                std::memcpy(*entry.handle, entry.data.data(), entry.data.size());
        }
        SetError(noErr);
        return entry.handle;
    }
    // With loading off the caller gets an empty handle, which a later call with loading on fills
    // through the branch above.
    Handle h = s.resLoad ? NewHandle(Size(entry.data.size())) : NewEmptyHandle();
    if (!h) {
        SetError(memFullErr);
        return nullptr;
    }
    if (s.resLoad && !entry.data.empty())
        std::memcpy(*h, entry.data.data(), entry.data.size());
    HSetState(h, SInt8(HGetState(h) | (1 << kHandleIsResourceBit)));
    if (entry.attrs & kResAttrLocked)
        HLock(h);
    entry.handle = h;
    s.handles[h] = HandleHome{&map, &entry};
    SetError(noErr);
    return h;
}

// With chain {7, 5, 3} and current 5 the result is {5, 3}. An open current file that is not in the
// chain is searched alone.
std::vector<SInt16> SearchOrder()
{
    State& s = TheState();
    if (s.current == kSystemResFile)
        return {};
    auto it = std::find(s.chain.begin(), s.chain.end(), s.current);
    if (it == s.chain.end())
        return s.files.count(s.current) ? std::vector<SInt16>{s.current} : std::vector<SInt16>{};
    return std::vector<SInt16>(it, s.chain.end());
}

void CloseRef(SInt16 refNum)
{
    State& s = TheState();
    auto it = s.files.find(refNum);
    if (it == s.files.end())
        return;
    // This copy keeps the Map alive after the file record is erased.
    std::shared_ptr<Map> map = it->second.map;
    s.files.erase(it);
    platform::files::ReleaseAccessPathNumber(refNum);
    s.chain.erase(std::remove(s.chain.begin(), s.chain.end(), refNum), s.chain.end());
    if (s.current == refNum)
        s.current = s.chain.empty() ? SInt16(kSystemResFile) : s.chain.front();
    if (s.application == refNum)
        s.application = kResFileNotOpened;
    // While other numbers use the map, its entries and handles must stay.
    if (--map->users > 0)
        return;
    for (Entry& e : map->entries) {
        if (!e.handle)
            continue;
        // ForgetHandle clears e.handle, so the handle is copied first. One that was already
        // disposed of is not freed again.
        Handle h = e.handle;
        bool live = IsValidHandle(h);
        ForgetHandle(e);
        if (live)
            DisposeHandle(h);
    }
    s.mapsByKey.erase(map->key);
}

} // namespace platform::resources::detail
