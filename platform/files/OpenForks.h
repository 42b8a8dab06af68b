// The access paths of open forks. Each path has its own mark and permission; the paths of one
// fork share its state. A data fork path holds its own descriptor; a resource fork is held in
// memory while open and written back to the companion (atomically) on flush and close.
// Permissions follow the Mac: one exclusive writer per fork, any number of readers.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/files/PathResolver.h"

namespace platform::files {

struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileKey&) const = default;
};

// Opens a fork of an existing file. On opWrErr (another path writes the fork) refNum is the
// writer's path, as on the Mac.
OSErr OpenFork(const Location& location, bool resourceFork, SInt8 permission, SInt16& refNum);
OSErr CloseFork(SInt16 refNum);

OSErr ReadFork(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt64 count, void* buffer, UInt64& done);
OSErr WriteFork(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt64 count, const void* buffer, UInt64& done);
OSErr GetForkPosition(SInt16 refNum, SInt64& position);
OSErr SetForkPosition(SInt16 refNum, UInt16 positionMode, SInt64 offset);
OSErr GetForkSize(SInt16 refNum, SInt64& size);
OSErr SetForkSize(SInt16 refNum, UInt16 positionMode, SInt64 offset);
OSErr FlushFork(SInt16 refNum);
OSErr FlushForksOnVolume(SInt16 vRefNum);

// The file a path belongs to, as its FSSpec (vRefNum, parent id, name).
OSErr ForkOwner(SInt16 refNum, FSSpec& spec, bool& resourceFork);

FileKey KeyOf(const struct stat& st);
void OpenState(const FileKey& key, bool& dataOpen, bool& resourceOpen);
// Keeps open forks attached to their file when it (or a folder above it) is renamed.
void ForkPathsMoved(const std::string& fromPath, const std::string& toPath);

// The bridge's view of an open resource fork: false when the fork is not open.
bool ReadOpenResourceFork(const FileKey& key, std::vector<UInt8>& bytes);
bool ReplaceOpenResourceFork(const FileKey& key, const std::vector<UInt8>& bytes, OSErr& err);

} // namespace platform::files
