// FSRef conversions.
#include <cstring>

#include "platform/files/FSRefs.h"
#include "platform/files/MacFiles.h"
#include "platform/files/PathResolver.h"

using namespace platform::files;

// The spec is first resolved to a Location, and an error from that step returns before MakeRef
// gets to touch newRef.
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef)
{
    if (!source || !newRef)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromSpec(*source, location); err != noErr)
        return err;
    return MakeRef(location, *newRef);
}

OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    if (!path || maxPathSize == 0)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromRef(ref, location); err != noErr)
        return err;
    const std::string text = location.Path();
    // The extra byte is the terminating NUL: "/a/file" has 7 characters and needs maxPathSize 8. A
    // buffer that is too small is left unwritten.
    if (text.size() + 1 > maxPathSize)
        return paramErr;  // the buffer cannot hold the path
    std::memcpy(path, text.c_str(), text.size() + 1);
    return noErr;
}

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref)
        return paramErr;
    Location location;
    // A missing folder on the way (dirNFErr) is reported as fnfErr, and other errors pass through
    // unchanged.
    if (OSErr err = LocationFromPosix(reinterpret_cast<const char*>(path), location); err != noErr)
        return err == dirNFErr ? OSErr(fnfErr) : err;
    if (OSErr err = MakeRef(location, *ref); err != noErr)
        return err;
    // isDirectory is optional, and null skips the look at the node.
    if (isDirectory) {
        NodeKind kind;
        Inspect(location, kind);
        *isDirectory = kind == NodeKind::directory;
    }
    return noErr;
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2)
{
    Location a, b;
    if (OSErr err = LocationFromRef(ref1, a); err != noErr)
        return err;
    if (OSErr err = LocationFromRef(ref2, b); err != noErr)
        return err;
    // Two refs match when volume number and relative path both agree. A ref that does not resolve
    // has already returned its own error above.
    return a.volume.vRefNum == b.volume.vRefNum && a.Relative() == b.Relative() ? OSErr(noErr)
                                                                                  : OSErr(errFSRefsDifferent);
}
