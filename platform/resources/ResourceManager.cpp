// The Resource Manager calls over the process-wide state.
#include "platform/resources/MacResources.h"

#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceState.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace platform::resources;
using namespace platform::resources::detail;

namespace {

// A Pascal string has its length in byte 0 and its text from index 1. Only ASCII letters are
// folded, so "Icon" matches "ICON", while other bytes must be identical.
bool EqualNames(const std::string& a, ConstStr255Param pascal)
{
    if (a.size() != pascal[0])
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = UInt8(a[i]), y = pascal[i + 1];
        if (x >= 'a' && x <= 'z')
            x = UInt8(x - 32);
        if (y >= 'a' && y <= 'z')
            y = UInt8(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

Map* CurrentMap(bool* writable = nullptr)
{
    FileRef* file = FindFile(TheState().current);
    if (writable)
        *writable = file && file->writable;
    return file ? file->map.get() : nullptr;
}

// The map must be the current file's, opened for writing.
bool IsCurrentWritable(const Map* map)
{
    bool writable = false;
    return CurrentMap(&writable) == map && writable;
}

// One map can be shared by several open reference numbers, each with its own permission, so one
// writable opening is enough to let an edit through.
bool IsWritableAnywhere(const Map* map)
{
    for (auto& [ref, file] : TheState().files)
        if (file.map.get() == map && file.writable)
            return true;
    return false;
}

// Tries the files in the given order and stops at the first match, so an earlier file hides the
// same type and id further on. LoadEntry sets the error for a hit; only a complete miss is
// reported here.
template <typename Match>
Handle FindIn(const std::vector<SInt16>& files, Match match)
{
    for (SInt16 ref : files) {
        FileRef* file = FindFile(ref);
        if (!file)
            continue;
        for (Entry& e : file->map->entries)
            if (match(e))
                return LoadEntry(*file->map, e);
    }
    SetError(resNotFound);
    return nullptr;
}

std::vector<SInt16> CurrentOnly()
{
    SInt16 current = TheState().current;
    return FindFile(current) ? std::vector<SInt16>{current} : std::vector<SInt16>{};
}

// The predicate counts matches as FindIn walks, and n carries over between files. With two
// matching entries in the first file and one in the second, index 3 selects the second file's
// entry.
Handle IndexedIn(const std::vector<SInt16>& files, ResType type, SInt16 index)
{
    if (index < 1) {
        SetError(resNotFound);
        return nullptr;
    }
    SInt16 n = 0;
    return FindIn(files, [&](const Entry& e) { return e.type == type && ++n == index; });
}

// The list must hold only open reference numbers, since each lookup is dereferenced at once.
// CurrentOnly and SearchOrder build such lists.
SInt16 CountIn(const std::vector<SInt16>& files, ResType type)
{
    long n = 0;
    for (SInt16 ref : files)
        for (const Entry& e : FindFile(ref)->map->entries)
            n += e.type == type;
    SetError(noErr);
    return SInt16(std::min(n, 0x7FFFL));
}

// Keeps types in order of first appearance, and a type held by several files appears once.
// CountTypes and GetIndType share this list, so indexes from 1 to the count are valid while the
// files stay unchanged.
std::vector<ResType> TypesIn(const std::vector<SInt16>& files)
{
    std::vector<ResType> types;
    for (SInt16 ref : files)
        for (const Entry& e : FindFile(ref)->map->entries)
            if (std::find(types.begin(), types.end(), e.type) == types.end())
                types.push_back(e.type);
    return types;
}

void IndType(const std::vector<SInt16>& files, ResType* type, SInt16 index)
{
    std::vector<ResType> types = TypesIn(files);
    if (index >= 1 && size_t(index) <= types.size()) {
        if (type)
            *type = types[size_t(index) - 1];
        SetError(noErr);
    } else {
        if (type)
            *type = 0;
        SetError(resNotFound);
    }
}

// Finds the lowest free id from 128 upwards: with 128, 129 and 131 taken the answer is 130.
// Nothing is reserved, so a second call before AddResource returns the same id. When the range is
// full the result is 0 with addResFailed.
ResID UniqueIn(const std::vector<SInt16>& files, ResType type)
{
    std::set<SInt16> used;
    for (SInt16 ref : files)
        for (const Entry& e : FindFile(ref)->map->entries)
            if (e.type == type)
                used.insert(e.id);
    SetError(noErr);
    for (int id = 128; id <= 0x7FFF; ++id)
        if (!used.count(SInt16(id)))
            return SInt16(id);
    SetError(addResFailed);
    return 0;
}

} // namespace

OSErr ResError()
{
    auto lock = Lock();
    return TheState().error;
}

// Decides whether LoadEntry fills handles with data or hands out empty ones. The last error is
// left as it was.
void SetResLoad(Boolean load)
{
    auto lock = Lock();
    TheState().resLoad = load != 0;
}

// ---- Files and the chain ----

SInt16 CurResFile()
{
    auto lock = Lock();
    SetError(noErr);
    return TheState().current;
}

void UseResFile(SInt16 refNum)
{
    auto lock = Lock();
    if (refNum != kSystemResFile && !FindFile(refNum)) {
        SetError(resFNotFound);
        return;
    }
    TheState().current = refNum;
    SetError(noErr);
}

// On success the new file is first in the chain and current. On failure refNum is still
// kResFileNotOpened, and ResError gives the cause.
SInt16 OpenResourceFileAtPath(const std::string& posixPath, SInt8 permission)
{
    auto lock = Lock();
    SInt16 refNum = kResFileNotOpened;
    SetError(OpenFork(posixPath, ForkKind::DataFork, permission, refNum));
    return refNum;
}

// Gives the path from the opening that created the map, which can be spelled differently from the
// one passed for this number. The last error is not touched.
bool platform::resources::PathOfResourceFile(SInt16 refNum, std::string& posixPath)
{
    auto lock = Lock();
    FileRef* file = FindFile(refNum);
    if (!file)
        return false;
    posixPath = file->map->path;
    return true;
}

// The number is not checked here. InsertResourceFile looks it up in the chain and falls back to
// the chain's ends when it is absent.
void platform::resources::SetApplicationResourceFile(SInt16 refNum)
{
    auto lock = Lock();
    TheState().application = refNum;
}

void CloseResFile(SInt16 refNum)
{
    auto lock = Lock();
    FileRef* file = FindFile(refNum);
    if (!file) {
        SetError(refNum == kSystemResFile ? OSErr(noErr) : OSErr(resFNotFound));
        return;
    }
    OSErr err = noErr;
    // The write has to come before CloseRef, which drops the map with its last user. If the write
    // fails, the number is closed anyway and the error reported afterwards.
    if (file->writable && file->map->changed)
        err = WriteMap(*file->map, true);
    CloseRef(refNum);
    SetError(err);
}

void UpdateResFile(SInt16 refNum)
{
    auto lock = Lock();
    FileRef* file = FindFile(refNum);
    if (!file) {
        SetError(resFNotFound);
        return;
    }
    if (!file->map->changed) {
        SetError(noErr);
        return;
    }
    SetError(file->writable ? WriteMap(*file->map, true) : OSErr(wrPermErr));
}

SInt16 GetResFileAttrs(SInt16 refNum)
{
    auto lock = Lock();
    FileRef* file = FindFile(refNum);
    if (!file) {
        SetError(refNum == kSystemResFile ? OSErr(noErr) : OSErr(resFNotFound));
        return refNum == kSystemResFile ? mapReadOnly : 0;
    }
    SetError(noErr);
    // The changed bit comes from the shared map, while the read-only bit also reflects this
    // number's own permission, so two numbers for one map can give different answers.
    return SInt16(file->map->attrs | (file->map->changed ? kMapChanged : 0) | (file->writable ? 0 : kMapReadOnly));
}

void SetResFileAttrs(SInt16 refNum, SInt16 attrs)
{
    auto lock = Lock();
    FileRef* file = FindFile(refNum);
    if (!file) {
        SetError(resFNotFound);
        return;
    }
    // kMapChanged lives in the map's changed flag and not in attrs. Setting the bit raises the
    // flag; leaving it out does not lower it.
    file->map->attrs = UInt16(attrs) & UInt16(~kMapChanged);
    if (attrs & kMapChanged)
        file->map->changed = true;
    SetError(noErr);
}

// Moves an open file within the chain, or puts a detached one back, without changing the current
// file. With chain {5, 3, 2} and application 3, file 7 gives {5, 7, 3, 2} above the application
// and {5, 3, 7, 2} below it.
OSErr InsertResourceFile(SInt16 refNum, RsrcChainLocation where)
{
    auto lock = Lock();
    State& s = TheState();
    if (!FindFile(refNum))
        return SetError(resFNotFound);
    if (where != kRsrcChainBelowSystemMap && where != kRsrcChainBelowApplicationMap &&
        where != kRsrcChainAboveApplicationMap && where != kRsrcChainAboveAllMaps)
        return SetError(paramErr);
    s.chain.erase(std::remove(s.chain.begin(), s.chain.end(), refNum), s.chain.end());
    // Searched after the erase, which can invalidate earlier iterators. When the application file
    // is absent or is the one being moved, above means the front and below means the end.
    auto app = std::find(s.chain.begin(), s.chain.end(), s.application);
    bool haveApp = s.application != refNum && app != s.chain.end();
    switch (where) {
    case kRsrcChainAboveAllMaps:
        s.chain.insert(s.chain.begin(), refNum);
        break;
    case kRsrcChainAboveApplicationMap:
        s.chain.insert(haveApp ? app : s.chain.begin(), refNum);
        break;
    case kRsrcChainBelowApplicationMap:
        s.chain.insert(haveApp ? app + 1 : s.chain.end(), refNum);
        break;
    default:  // the system file is empty here: below it is the end of the chain
        s.chain.push_back(refNum);
        break;
    }
    return SetError(noErr);
}

// Takes the file out of the chain but leaves it open. UseResFile can still select it, and
// SearchOrder then looks in that file alone.
OSErr DetachResourceFile(SInt16 refNum)
{
    auto lock = Lock();
    State& s = TheState();
    auto it = std::find(s.chain.begin(), s.chain.end(), refNum);
    if (it == s.chain.end())
        return SetError(resFNotFound);
    s.chain.erase(it);
    if (s.current == refNum)
        s.current = s.chain.empty() ? SInt16(kSystemResFile) : s.chain.front();
    return SetError(noErr);
}

OSErr GetTopResourceFile(SInt16* refNum)
{
    auto lock = Lock();
    if (!refNum)
        return SetError(paramErr);
    State& s = TheState();
    *refNum = s.chain.empty() ? SInt16(kSystemResFile) : s.chain.front();
    return SetError(noErr);
}

// A walk starts with GetTopResourceFile and ends when kSystemResFile comes back with noErr. A
// number that is not in the chain gives resFNotFound instead.
OSErr GetNextResourceFile(SInt16 curRefNum, SInt16* nextRefNum)
{
    auto lock = Lock();
    if (!nextRefNum)
        return SetError(paramErr);
    State& s = TheState();
    auto it = std::find(s.chain.begin(), s.chain.end(), curRefNum);
    if (it == s.chain.end()) {
        *nextRefNum = kResFileNotOpened;
        return SetError(resFNotFound);
    }
    ++it;
    *nextRefNum = it == s.chain.end() ? SInt16(kSystemResFile) : *it;
    return SetError(noErr);
}

// ---- Finding resources ----

Handle GetResource(ResType type, ResID id)
{
    auto lock = Lock();
    return FindIn(SearchOrder(), [&](const Entry& e) { return e.type == type && e.id == id; });
}

Handle Get1Resource(ResType type, ResID id)
{
    auto lock = Lock();
    return FindIn(CurrentOnly(), [&](const Entry& e) { return e.type == type && e.id == id; });
}

Handle GetNamedResource(ResType type, ConstStr255Param name)
{
    auto lock = Lock();
    if (!name)
        return SetError(paramErr), nullptr;
    // The hasName test keeps an unnamed resource from matching an empty Pascal string.
    return FindIn(SearchOrder(), [&](const Entry& e) { return e.type == type && e.hasName && EqualNames(e.name, name); });
}

Handle Get1NamedResource(ResType type, ConstStr255Param name)
{
    auto lock = Lock();
    if (!name)
        return SetError(paramErr), nullptr;
    return FindIn(CurrentOnly(), [&](const Entry& e) { return e.type == type && e.hasName && EqualNames(e.name, name); });
}

Handle GetIndResource(ResType type, SInt16 index)
{
    auto lock = Lock();
    return IndexedIn(SearchOrder(), type, index);
}

Handle Get1IndResource(ResType type, SInt16 index)
{
    auto lock = Lock();
    return IndexedIn(CurrentOnly(), type, index);
}

SInt16 CountResources(ResType type)
{
    auto lock = Lock();
    return CountIn(SearchOrder(), type);
}

SInt16 Count1Resources(ResType type)
{
    auto lock = Lock();
    return CountIn(CurrentOnly(), type);
}

SInt16 CountTypes()
{
    auto lock = Lock();
    SetError(noErr);
    return SInt16(TypesIn(SearchOrder()).size());
}

SInt16 Count1Types()
{
    auto lock = Lock();
    SetError(noErr);
    return SInt16(TypesIn(CurrentOnly()).size());
}

void GetIndType(ResType* type, SInt16 index)
{
    auto lock = Lock();
    IndType(SearchOrder(), type, index);
}

void Get1IndType(ResType* type, SInt16 index)
{
    auto lock = Lock();
    IndType(CurrentOnly(), type, index);
}

ResID UniqueID(ResType type)
{
    auto lock = Lock();
    return UniqueIn(SearchOrder(), type);
}

ResID Unique1ID(ResType type)
{
    auto lock = Lock();
    return UniqueIn(CurrentOnly(), type);
}

// Forces loading on for one call, so that an empty handle is filled even after SetResLoad(false),
// then puts the setting back. The error LoadEntry sets is left for ResError.
void LoadResource(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    State& s = TheState();
    bool saved = s.resLoad;
    s.resLoad = true;
    LoadEntry(*home->map, *home->entry);
    s.resLoad = saved;
}

// ---- Resource handles ----

void ReleaseResource(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    // A changed resource that was not written would lose its changes.
    if (home->entry->changed()) {
        SetError(resAttrErr);
        return;
    }
    Entry& entry = *home->entry;
    // The entry is unlinked while the handle is still valid, so that ForgetHandle can clear its
    // resource bit; only then is the memory freed. The entry keeps its data, so a later lookup
    // makes a new handle.
    ForgetHandle(entry);
    DisposeHandle(theResource);
    SetError(noErr);
}

// The caller keeps the handle as plain memory and must dispose of it. The entry stays in the map,
// and the next lookup loads a separate copy. A changed resource is refused because its edits would
// no longer be written.
void DetachResource(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    if (home->entry->changed()) {
        SetError(resAttrErr);
        return;
    }
    ForgetHandle(*home->entry);
    SetError(noErr);
}

SInt16 HomeResFile(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return kResFileNotOpened;
    }
    SetError(noErr);
    return RefNumOfMap(home->map);
}

void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    const Entry& e = *home->entry;
    if (theID)
        *theID = e.id;
    if (theType)
        *theType = e.type;
    if (name) {
        // The length byte also bounds the copy, so a resource without a name copies nothing.
        name[0] = e.hasName ? UInt8(e.name.size()) : 0;
        std::memcpy(name + 1, e.name.data(), name[0]);
    }
    SetError(noErr);
}

// A null name keeps the old one, and an empty name removes it. The id and name are taken from the
// entry on each map write, so only the map is flagged and the handle's bytes need no commit.
void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    Entry& e = *home->entry;
    if (e.attrs & kResAttrProtected) {
        SetError(resAttrErr);
        return;
    }
    if (!IsWritableAnywhere(home->map)) {
        SetError(wrPermErr);
        return;
    }
    e.id = theID;
    if (name) {
        e.hasName = name[0] != 0;
        e.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    home->map->changed = true;
    SetError(noErr);
}

ResAttributes GetResAttrs(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return 0;
    }
    SetError(noErr);
    return home->entry->attrs;
}

// Works on protected resources too, which is how protection gets cleared.
void SetResAttrs(Handle theResource, ResAttributes attrs)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    // Written with the map; ChangedResource marks the map for that.
    home->entry->attrs = UInt8(attrs);
    if (attrs & kResAttrChanged)
        home->map->changed = true;
    SetError(noErr);
}

// For a stored resource this is the size of the bytes kept from the file, whatever the handle has
// grown to. For one not yet written it is the handle's size, or 0 if the handle is empty.
SInt32 GetResourceSizeOnDisk(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return -1;
    }
    SetError(noErr);
    const Entry& e = *home->entry;
    if (e.onDisk)
        return SInt32(e.data.size());
    return *theResource ? GetHandleSize(theResource) : 0;
}

SInt32 GetMaxResourceSize(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return -1;
    }
    SetError(noErr);
    // With 100 bytes stored and a handle grown to 140 the result is 140; with the handle emptied
    // it is 100.
    SInt32 disk = home->entry->onDisk ? SInt32(home->entry->data.size()) : 0;
    SInt32 memory = *theResource ? GetHandleSize(theResource) : 0;
    return std::max(disk, memory);
}

// ---- Changing resource files ----

void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name)
{
    auto lock = Lock();
    bool writable = false;
    Map* map = CurrentMap(&writable);
    // The FindHome test keeps one handle from belonging to two entries, since the handle table has
    // one home for each handle.
    if (!theData || !IsValidHandle(theData) || FindHome(theData) || !map || !writable) {
        SetError(addResFailed);
        return;
    }
    for (const Entry& e : map->entries)
        if (e.type == theType && e.id == theID) {
            SetError(addResFailed);  // one resource per type and id
            return;
        }
    Entry e;
    e.type = theType;
    e.id = theID;
    e.attrs = kResAttrChanged;
    if (name && name[0]) {
        e.hasName = true;
        e.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    e.handle = theData;
    map->entries.push_back(std::move(e));
    // The handle table stores the entry's address, so it must be that of the element inside the
    // map and not of the local e, which ends with this call.
    Entry& added = map->entries.back();
    HSetState(theData, SInt8(HGetState(theData) | (1 << kHandleIsResourceBit)));
    TheState().handles[theData] = HandleHome{map, &added};
    map->changed = true;
    SetError(noErr);
}

void RemoveResource(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home || !IsCurrentWritable(home->map) || (home->entry->attrs & kResAttrProtected)) {
        SetError(rmvResFailed);
        return;
    }
    // Both pointers are copied out first, because ForgetHandle erases the table record that home
    // points to.
    Map* map = home->map;
    Entry* entry = home->entry;
    ForgetHandle(*entry);  // the handle stays the caller's, as a plain handle
    map->entries.remove_if([entry](const Entry& e) { return &e == entry; });
    map->changed = true;
    SetError(noErr);
}

// No bytes are copied here: the handle is read when the map is written, so edits made until then
// are stored as well. The entry's bit selects it for commit, and the map's flag makes
// UpdateResFile and CloseResFile write.
void ChangedResource(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    if (home->entry->attrs & kResAttrProtected) {
        SetError(resAttrErr);
        return;
    }
    if (!IsWritableAnywhere(home->map)) {
        SetError(wrPermErr);
        return;
    }
    home->entry->attrs |= kResAttrChanged;
    home->map->changed = true;
    SetError(noErr);
}

void WriteResource(Handle theResource)
{
    auto lock = Lock();
    HandleHome* home = FindHome(theResource);
    if (!home) {
        SetError(resNotFound);
        return;
    }
    Entry& e = *home->entry;
    if (!e.changed()) {
        SetError(noErr);
        return;
    }
    if (!IsWritableAnywhere(home->map)) {
        SetError(wrPermErr);
        return;
    }
    if (!*theResource) {
        SetError(nilHandleErr);  // purged: nothing to write
        return;
    }
    // Commit this resource only; other changed resources keep what the file holds for them.
    Entry before = e;
    Size size = GetHandleSize(theResource);
    // WriteMap without commitAll writes what each entry's data holds, so the new bytes and flags
    // go in beforehand. If the write fails, all three fields return to their earlier values and
    // the resource still counts as changed.
    e.data.assign(reinterpret_cast<UInt8*>(*theResource), reinterpret_cast<UInt8*>(*theResource) + size);
    e.onDisk = true;
    e.attrs &= UInt8(~kResAttrChanged);
    OSErr err = WriteMap(*home->map, false);
    if (err != noErr) {
        e.data = std::move(before.data);
        e.onDisk = before.onDisk;
        e.attrs = before.attrs;
    }
    SetError(err);
}
