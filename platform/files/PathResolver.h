// Where an FSSpec lies on the POSIX side. Every lookup stays on its volume:
// partial paths may climb folders ("::") but not above the volume root, and a symbolic link
// that leads off the volume is not followed (afpAccessDenied).
#pragma once

#include <string>
#include <sys/stat.h>

#include "platform/files/MacFiles.h"
#include "platform/files/Volumes.h"

namespace platform::files {

struct Location {
    Volume volume;
    std::string parent;  // folder relative to the volume root, "" for the root
    std::string leaf;    // UTF-8 name; "" when the location is the volume root itself

    bool IsVolumeRoot() const { return leaf.empty(); }
    std::string Relative() const { return parent.empty() ? leaf : leaf.empty() ? parent : parent + "/" + leaf; }
    std::string Path() const { return JoinPath(volume.root, Relative()); }
    std::string ParentPath() const { return JoinPath(volume.root, parent); }
};

enum class NodeKind { missing, file, directory, other };

// An existing folder by volume and id (0 and 2 both mean the root). dirNFErr when unknown or
// gone, nsvErr for an unknown volume.
OSErr FolderByID(SInt16 vRefNum, SInt32 dirID, Volume& volume, std::string& relative);

// A name, partial path (":a:b", "::a") or full path ("Macintosh HD:a") from a folder, as
// FSMakeFSSpec takes it. The leaf may be missing; the folders on the way must exist (dirNFErr).
OSErr ResolveMacPath(SInt16 vRefNum, SInt32 dirID, const unsigned char* pascalName, Location& out);
// An FSSpec names a single leaf in its parent folder.
OSErr LocationFromSpec(const FSSpec& spec, Location& out);
// An absolute POSIX path whose folder exists; nsvErr when it lies on no volume.
OSErr LocationFromPosix(const std::string& path, Location& out);

OSErr SpecFromLocation(const Location& location, FSSpec& spec);

// What is at the location (missing is no error); fills st (following a link inside the
// volume). afpAccessDenied for a link that leaves the volume or leads nowhere.
OSErr Inspect(const Location& location, NodeKind& kind, struct stat* st = nullptr);
// As Inspect, but a missing node is fnfErr.
OSErr InspectExisting(const Location& location, NodeKind& kind, struct stat* st = nullptr);

// The id of the folder at the location (assigned when new).
OSErr FolderIDOf(const Location& location, SInt32& dirID);

} // namespace platform::files
