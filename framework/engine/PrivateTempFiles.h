// Temporary files of the driver (image caches, spools, transfers): they live in a private folder
// (0700, owned by the user, never a link) inside the folder the caller names, are created
// owner-only (0600) and exclusively, are opened without following links, and are removed by
// their owner; those the process made and still has are removed when it exits (or the driver
// is unloaded).
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

#include <string>

// The name of the private folder inside the temporary or preferences folder.
inline constexpr const char kPrivateTempFolderName[] = "Temporary Items (private)";

// The private folder inside (vRefNum, dirID), made when missing. An existing one that is not a
// folder, is a link or belongs to another user is refused (permErr); one open to others is
// closed to 0700.
OSErr kFindPrivateTempFolder(SInt16 vRefNum, SInt32 dirID, SInt16* outVRefNum, SInt32* outDirID);

// The private folder inside the driver's temporary folder (kFindTempFolder): where every other
// temporary file of the driver goes.
OSErr kFindPrivateTempFolder(SInt16* vRefNum, SInt32* dirID);

// The POSIX path of a file in a private folder.
OSErr kPrivateTempPath(const FSSpec& spec, std::string& path);

// Creates the file, 0600, failing when any entry of that name (a link included) is there
// (dupFNErr). Answers an open descriptor for reading and writing, or -1 with err set. The file
// is removed at the process's exit unless kDeletePrivateTempFile removed it before.
int kCreatePrivateTempFile(const FSSpec& spec, OSErr* err);
// Opens an existing regular file, never through a link: fnfErr when missing, permErr for a link
// or anything but a plain file. Answers the descriptor or -1 with err set.
int kOpenPrivateTempFile(const FSSpec& spec, bool write, OSErr* err);
// Removes the file; a missing one is no error.
OSErr kDeletePrivateTempFile(const FSSpec& spec);
