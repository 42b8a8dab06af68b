// POSIX paths of the items the login window is to launch.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/files/MacFiles.h"

#include <string>

namespace loginitem {

// Paths are at most this many bytes with their terminating NUL; longer ones are refused.
constexpr size_t kMaxItemPathBytes = 512;

// The FSSpec of the folder dirID itself: its parent folder and its name.
OSErr FolderSpec(SInt16 vRefNum, SInt32 dirID, FSSpec& folder);

// The POSIX path (UTF-8) of the item, which need not exist as long as its folder does.
// bdNamErr for a path past kMaxItemPathBytes; otherwise the File Manager's error.
OSErr ItemPosixPath(const FSSpec& item, std::string& path);

// The same path as a new string in the system encoding; null when there is none.
CFStringRef PathFromFSSpec(const FSSpec* item);

} // namespace loginitem
