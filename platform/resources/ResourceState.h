// The Resource Manager's process-wide state: open maps, reference numbers, the chain, the
// current file and the last error. Internal to the library.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/resources/ResourceFork.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::resources::detail {

struct Entry {
    ResType type = 0;
    SInt16 id = 0;
    UInt8 attrs = 0;
    bool hasName = false;
    std::string name;
    std::vector<UInt8> data;  // what the file holds for it
    bool onDisk = false;      // false for a resource added and not written yet
    Handle handle = nullptr;  // loaded handle, owned by the map while it is a resource
    bool changed() const { return attrs & kResAttrChanged; }
};

enum class ForkKind { DataFork, AppleDouble };

// One resource map in memory, shared by every reference number opened on the same fork.
struct Map {
    std::string key;
    std::string path;
    ForkKind kind = ForkKind::DataFork;
    UInt16 attrs = 0;
    std::list<Entry> entries;  // a list: entries keep their address while others go
    bool changed = false;
    int users = 0;
};

struct FileRef {
    std::shared_ptr<Map> map;
    bool writable = false;
};

struct HandleHome {
    Map* map;
    Entry* entry;
};

struct State {
    std::recursive_mutex mutex;
    std::map<SInt16, FileRef> files;
    std::vector<SInt16> chain;  // top first; the empty system file 0 lies below it
    std::map<std::string, std::weak_ptr<Map>> mapsByKey;
    std::unordered_map<Handle, HandleHome> handles;
    SInt16 current = 0;
    SInt16 application = -1;
    OSErr error = 0;
    bool resLoad = true;
};

// The one state of the process; never destroyed, so handles outlive static destructors.
State& TheState();

// Every entry point holds this for its whole run.
inline std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(TheState().mutex); }

inline OSErr SetError(OSErr err)
{
    TheState().error = err;
    return err;
}

// Opens (or shares) the map of a fork and puts a new reference number on top of the chain.
OSErr OpenFork(const std::string& path, ForkKind kind, SInt8 permission, SInt16& refNum);
// Writes the map: every changed resource's handle is committed first when commitAll is set.
OSErr WriteMap(Map& map, bool commitAll);
// Reads the raw bytes of a fork; a missing file answers fnfErr, an empty fork eofErr.
OSErr ReadForkBytes(const std::string& path, ForkKind kind, std::vector<UInt8>& bytes);
OSErr WriteForkBytes(const std::string& path, ForkKind kind, const std::vector<UInt8>& bytes);

FileRef* FindFile(SInt16 refNum);
HandleHome* FindHome(Handle h);
// The reference number to report for a map: the highest in the chain that uses it.
SInt16 RefNumOfMap(const Map* map);
// Loads (or reuses) the handle of an entry; honours SetResLoad.
Handle LoadEntry(Map& map, Entry& entry);
void ForgetHandle(Entry& entry);
// Files to search, from the current file down.
std::vector<SInt16> SearchOrder();
void CloseRef(SInt16 refNum);

} // namespace platform::resources::detail
