// Creating, deleting, renaming and listing files and folders at a location; the FSSpec, H and
// FSRef calls share these. Companions follow their files; directory ids follow their folders.
#pragma once

#include <string>
#include <vector>

#include "platform/files/PathResolver.h"

namespace platform::files {

// dupFNErr when something is there already.
OSErr CreateFileAt(const Location& location, OSType creator, OSType fileType, ScriptCode script);
OSErr CreateFolderAt(const Location& location, SInt32& createdDirID);
// fBsyErr for an open file or a folder that is not empty.
OSErr DeleteAt(const Location& location);
// newLeaf is UTF-8 and already checked; dupFNErr when the new name is taken.
OSErr RenameAt(const Location& location, const std::string& newLeaf, Location& renamed);

// The names the File Manager shows in a folder, in a stable order: companions, the volume's
// state folder and names that have no Mac form are left out.
OSErr ListFolder(const Volume& volume, const std::string& folder, std::vector<std::string>& names);

// Mac calendar seconds (since 1904, local time) of a POSIX time.
UInt32 MacLocalSeconds(time_t unixSeconds);

} // namespace platform::files
