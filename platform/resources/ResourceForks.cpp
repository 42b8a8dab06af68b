// Resource forks of data files, kept by the File Manager in AppleDouble companions.
#include "platform/resources/MacResources.h"

#include "platform/core/MacErrors.h"
#include "platform/files/MacFiles.h"
#include "platform/files/PosixBridge.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceState.h"

#include <cstring>
#include <sys/stat.h>

using namespace platform::resources;
using namespace platform::resources::detail;

namespace {

// Records the outcome for ResError, success included. The number starts as kResFileNotOpened, so
// that is the answer unless OpenFork sets another. The callers here hold the lock already.
SInt16 OpenForkAtPath(const std::string& path, SInt8 permission)
{
    SInt16 refNum = kResFileNotOpened;
    SetError(OpenFork(path, ForkKind::AppleDouble, permission, refNum));
    return refNum;
}

// Any stat failure counts as absent, not just a missing file; a symbolic link whose target is gone
// does too.
bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission)
{
    auto lock = Lock();
    // The comma expression records the error and then yields -1 as the function's answer.
    if (!spec)
        return SetError(paramErr), kResFileNotOpened;
    std::string path;
    if (OSErr err = platform::files::PathFromSpec(*spec, path); err != noErr)
        return SetError(err), kResFileNotOpened;
    return OpenForkAtPath(path, permission);
}

SInt16 FSOpenResFile(const FSRef* ref, SInt8 permission)
{
    auto lock = Lock();
    if (!ref)
        return SetError(paramErr), kResFileNotOpened;
    UInt8 path[4096];
    if (OSErr err = FSRefMakePath(ref, path, sizeof path); err != noErr)
        return SetError(err), kResFileNotOpened;
    return OpenForkAtPath(reinterpret_cast<const char*>(path), permission);
}

SInt16 HOpenResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission)
{
    auto lock = Lock();
    FSSpec spec{};
    // An fnfErr counts as a failure here, since the file must exist to be opened; HCreateResFile
    // lets it through.
    OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
    if (err != noErr)
        return SetError(err), kResFileNotOpened;
    // FSpOpenResFile takes the lock again while it is held here, so Lock() has to allow nesting on
    // one thread.
    return FSpOpenResFile(&spec, permission);
}

SInt16 OpenResFile(ConstStr255Param fileName)
{
    return HOpenResFile(0, 0, fileName, fsCurPerm);
}

// Gives a file an empty resource fork, creating the file first if needed. The creator, type and
// script are used only in that case; an existing file keeps its own. A file created here stays in
// place if a later step fails.
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag)
{
    auto lock = Lock();
    if (!spec) {
        SetError(paramErr);
        return;
    }
    std::string path;
    OSErr err = platform::files::PathFromSpec(*spec, path);
    if (err != noErr) {
        SetError(err);
        return;
    }
    if (!Exists(path)) {
        if ((err = FSpCreate(spec, creator, fileType, scriptTag)) != noErr) {
            SetError(err);
            return;
        }
    }
    std::vector<UInt8> bytes;
    // An eofErr is let through because it stands for a fork with nothing in it, which is the case
    // to be filled below.
    if ((err = platform::files::ReadResourceFork(path, bytes)) != noErr && err != eofErr) {
        SetError(err);
        return;
    }
    if (!bytes.empty()) {
        SetError(dupFNErr);  // the file has a resource fork already
        return;
    }
    // The empty image is written as a complete map with no types, so the fork can be parsed
    // afterwards.
    if ((err = SerializeResourceFork(ResourceForkImage{}, bytes)) == noErr)
        err = platform::files::WriteResourceFork(path, bytes);
    SetError(err);
}

// Answers its error directly and does not pass it to SetError.
OSErr platform::resources::SpecOfResourceFile(SInt16 refNum, FSSpec& spec)
{
    std::string path;
    if (!PathOfResourceFile(refNum, path))
        return rfNumErr;
    OSErr err = platform::files::SpecFromPath(path, spec);
    return err == fnfErr ? OSErr(noErr) : err;  // an open file moved away still has its spec
}

void HCreateResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName)
{
    auto lock = Lock();
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
    // A missing file is the usual case for creation, and the spec made for it is what
    // FSpCreateResFile needs.
    if (err != noErr && err != fnfErr) {
        SetError(err);
        return;
    }
    FSpCreateResFile(&spec, FourCC("????"), FourCC("????"), smSystemScript);
}

void CreateResFile(ConstStr255Param fileName)
{
    HCreateResFile(0, 0, fileName);
}
