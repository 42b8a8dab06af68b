/*
 * Converts between FSSpecs and POSIX paths, and reads or replaces a file's resource fork by path.
 * The fork calls first stat the file and look for an open fork under its device and inode, so
 * another path to the same file finds the same fork. Only when none is open do they go to the
 * companion.
 */
#include "platform/files/PosixBridge.h"

#include <sys/stat.h>

#include "platform/files/Companion.h"
#include "platform/files/OpenForks.h"
#include "platform/files/PathResolver.h"
#include "platform/files/PosixErrors.h"

namespace platform::files {

OSErr PathFromSpec(const FSSpec& spec, std::string& posixPath)
{
    Location location;
    if (OSErr err = LocationFromSpec(spec, location); err != noErr)
        return err;
    NodeKind kind;
    // kind is not used: a missing file is fine, but a link off the volume must fail before its
    // path is handed out.
    if (OSErr err = Inspect(location, kind); err != noErr)
        return err;
    posixPath = location.Path();
    return noErr;
}

OSErr SpecFromPath(const std::string& posixPath, FSSpec& spec)
{
    Location location;
    if (OSErr err = LocationFromPosix(posixPath, location); err != noErr)
        return err;
    if (OSErr err = SpecFromLocation(location, spec); err != noErr)
        return err;
    NodeKind kind;
    if (OSErr err = Inspect(location, kind); err != noErr)
        return err;
    return kind == NodeKind::missing ? OSErr(fnfErr) : OSErr(noErr);
}

namespace {

OSErr StatFile(const std::string& path, struct stat& st)
{
    // ENOTDIR would give dirNFErr; here it means the file can't exist, so it becomes fnfErr.
    if (stat(path.c_str(), &st) != 0)
        return OSErrFromErrno(errno) == dirNFErr ? OSErr(fnfErr) : OSErrFromErrno(errno);
    return S_ISREG(st.st_mode) ? OSErr(noErr) : OSErr(fnfErr);  // folders have no resource fork
}

} // namespace

OSErr ReadResourceFork(const std::string& posixPath, std::vector<UInt8>& bytes)
{
    bytes.clear();
    struct stat st;
    if (OSErr err = StatFile(posixPath, st); err != noErr)
        return err;
    if (ReadOpenResourceFork(KeyOf(st), bytes))
        return noErr;  // an open fork is newer than its companion
    return ReadResourceForkBytes(posixPath, bytes);
}

OSErr WriteResourceFork(const std::string& posixPath, const std::vector<UInt8>& bytes)
{
    struct stat st;
    if (OSErr err = StatFile(posixPath, st); err != noErr)
        return err;
    if (bytes.size() > kMaxCompanionBytes)
        return dskFulErr;
    OSErr err = noErr;
    // True means the fork was open and err holds the outcome, even a failed one; the companion is
    // then not written here.
    if (ReplaceOpenResourceFork(KeyOf(st), bytes, err))
        return err;
    return WriteResourceForkBytes(posixPath, bytes);
}

} // namespace platform::files
