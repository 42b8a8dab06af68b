// Directory ids that stay the same across runs: each volume keeps a table of id -> folder
// (relative to the volume root) in <root>/.carbon/DirectoryIDs, rewritten atomically under a
// lock so several processes sharing a root agree. The root folder is always 2, its parent 1.
#pragma once

#include <string>

#include "platform/files/Volumes.h"

namespace platform::files {

// The id of an existing folder, assigning and recording a new one when it has none.
// dirFulErr when the volume has run out of ids.
OSErr DirectoryIDForPath(const Volume& volume, const std::string& relative, SInt32& dirID);
// The folder of an id as recorded (it may since have gone: the caller checks). dirNFErr when
// the id is unknown.
OSErr PathForDirectoryID(const Volume& volume, SInt32 dirID, std::string& relative);
// Keeps the ids of a folder and everything in it across a rename or move.
void DirectoryMoved(const Volume& volume, const std::string& fromRelative,
                    const std::string& toRelative);
void DirectoryRemoved(const Volume& volume, const std::string& relative);

// Drops what this process remembers, as a new run would start (tests).
void ForgetDirectoryTables();

} // namespace platform::files
