/*
 * Packs a file's location into the opaque bytes of an FSRef and turns such a record back into a
 * location. MakeRef stores the parent as a directory id, and LocationFromRef looks that id up
 * again, so a ref still works after a parent folder has moved through the directory table. Long
 * names live in a list shared by both directions, which ties those refs to this process.
 */
#include "platform/files/FSRefs.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files/DirectoryTable.h"
#include "platform/files/MacNames.h"

namespace platform::files {

namespace {

// Layout: magic (4), vRefNum (2), kind (1), name length (1), parent id (4), name or intern index.
constexpr UInt8 kMagic[4] = {'F', 'r', 'e', 'f'};
constexpr size_t kNameOffset = 12;
// With the Mac's 80-byte FSRef this leaves 68 bytes for the name.
constexpr size_t kInlineName = sizeof(FSRef) - kNameOffset;
// No kind is 0, so a record whose kind was never filled in is refused.
enum : UInt8 { kInline = 1, kInterned = 2, kVolumeRoot = 3 };

std::mutex g_mutex;
std::vector<std::string> g_interned;

// Equal names share an index. Entries are never removed or reordered, because refs already handed
// out hold their positions.
UInt32 Intern(const std::string& name)
{
    std::lock_guard guard(g_mutex);
    for (size_t i = 0; i < g_interned.size(); ++i)
        if (g_interned[i] == name)
            return UInt32(i);
    g_interned.push_back(name);
    return UInt32(g_interned.size() - 1);
}

} // namespace

OSErr MakeRef(const Location& location, FSRef& ref)
{
    NodeKind kind;
    if (OSErr err = InspectExisting(location, kind); err != noErr)
        return err;
    // Clearing the unused bytes makes two refs to the same unchanged place identical byte for
    // byte.
    std::memset(&ref, 0, sizeof ref);
    std::memcpy(ref.hidden, kMagic, 4);
    std::memcpy(ref.hidden + 4, &location.volume.vRefNum, 2);
    if (location.IsVolumeRoot()) {
        ref.hidden[6] = kVolumeRoot;
        return noErr;
    }
    SInt32 parID;
    // This may record a new id for the parent. On failure the kind is still 0, so LocationFromRef
    // rejects the half-filled ref.
    if (OSErr err = DirectoryIDForPath(location.volume, location.parent, parID); err != noErr)
        return err;
    std::memcpy(ref.hidden + 8, &parID, 4);
    if (location.leaf.size() <= kInlineName) {
        ref.hidden[6] = kInline;
        ref.hidden[7] = UInt8(location.leaf.size());
        std::memcpy(ref.hidden + kNameOffset, location.leaf.data(), location.leaf.size());
    } else {
        ref.hidden[6] = kInterned;
        const UInt32 index = Intern(location.leaf);
        std::memcpy(ref.hidden + kNameOffset, &index, 4);
    }
    return noErr;
}

OSErr LocationFromRef(const FSRef* ref, Location& location)
{
    if (!ref || std::memcmp(ref->hidden, kMagic, 4) != 0)
        return errFSBadFSRef;
    SInt16 vRefNum;
    SInt32 parID;
    std::memcpy(&vRefNum, ref->hidden + 4, 2);
    std::memcpy(&parID, ref->hidden + 8, 4);
    std::string leaf;
    switch (ref->hidden[6]) {
    case kVolumeRoot: {
        Volume volume;
        if (FindVolume(vRefNum, volume) != noErr)
            return nsvErr;
        location = Location{volume, "", ""};
        return noErr;
    }
    case kInline:
        // The length comes from the caller's record; a larger one would read past its end.
        if (ref->hidden[7] > kInlineName)
            return errFSBadFSRef;
        leaf.assign(reinterpret_cast<const char*>(ref->hidden + kNameOffset), ref->hidden[7]);
        break;
    case kInterned: {
        UInt32 index;
        std::memcpy(&index, ref->hidden + kNameOffset, 4);
        std::lock_guard guard(g_mutex);
        // An index from another run may lie beyond this run's list.
        if (index >= g_interned.size())
            return errFSBadFSRef;
        leaf = g_interned[index];
        break;
    }
    default:
        return errFSBadFSRef;
    }
    Volume volume;
    std::string folder;
    // A parent that is gone means the file is gone too, hence fnfErr.
    if (OSErr err = FolderByID(vRefNum, parID, volume, folder); err != noErr)
        return err == dirNFErr ? OSErr(fnfErr) : err;
    if (CheckComponent(leaf, folder.empty()) != noErr)
        return errFSBadFSRef;
    location = Location{volume, folder, leaf};
    NodeKind kind;
    // location is filled in even when this answers that nothing is there.
    return InspectExisting(location, kind);
}

} // namespace platform::files
