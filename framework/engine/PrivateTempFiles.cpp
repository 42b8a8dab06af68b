#include "framework/engine/PrivateTempFiles.h"

#include "framework/engine/DriverFolders.h"
#include "platform/files/PosixBridge.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files this process made and has not removed: removed when the process ends by exit or
// by returning from main, or when the driver is unloaded (whatever the scan was doing then),
// so that a client that ends while a scan runs, its source still open, leaves none of them.
// The record is made with the first file and goes with the exit handler (the lock has nothing
// to destroy): a file removed by a later exit handler finds no record and needs none.
std::mutex sLiveLock;
std::set<std::string>* sLive = nullptr;
bool sExitHandlerSet = false;

void RemoveLiveFiles()
{
    std::lock_guard<std::mutex> guard(sLiveLock);
    if (!sLive)
        return;
    for (const std::string& path : *sLive)
        unlink(path.c_str());
    delete sLive;
    sLive = nullptr;
}

void AddLive(const std::string& path)
{
    std::lock_guard<std::mutex> guard(sLiveLock);
    if (!sLive) {
        sLive = new std::set<std::string>;
        if (!sExitHandlerSet)
            sExitHandlerSet = std::atexit(RemoveLiveFiles) == 0;
    }
    sLive->insert(path);
}

void RemoveLive(const std::string& path)
{
    std::lock_guard<std::mutex> guard(sLiveLock);
    if (sLive)
        sLive->erase(path);
}

OSErr ErrorFromErrno(int e)
{
    switch (e) {
    case ENOENT: return fnfErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM:
    case ELOOP: return permErr;
    case ENOSPC: return dskFulErr;
    case EROFS: return wPrErr;
    default: return ioErr;
    }
}

// The private folder: ours, a real folder, closed to others.
OSErr CheckPrivateFolder(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return permErr;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return ErrorFromErrno(errno);
    return noErr;
}

} // namespace

OSErr kFindPrivateTempFolder(SInt16 vRefNum, SInt32 dirID, SInt16* outVRefNum, SInt32* outDirID)
{
    Str255 name;
    const size_t length = std::strlen(kPrivateTempFolderName);
    name[0] = UInt8(length);
    std::memcpy(name + 1, kPrivateTempFolderName, length);
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
    if (err != noErr && err != fnfErr)
        return err;
    std::string path;
    if ((err = platform::files::PathFromSpec(spec, path)) != noErr)
        return err;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return ErrorFromErrno(errno);
    if ((err = CheckPrivateFolder(path)) != noErr)
        return err;

    CInfoPBRec pb;
    std::memset(&pb, 0, sizeof pb);
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = vRefNum;
    pb.dirInfo.ioDrDirID = dirID;
    if ((err = PBGetCatInfoSync(&pb)) != noErr)
        return err;
    if ((pb.dirInfo.ioFlAttrib & kioFlAttribDirMask) == 0)
        return permErr;
    *outVRefNum = vRefNum;
    *outDirID = pb.dirInfo.ioDrDirID;
    return noErr;
}

OSErr kFindPrivateTempFolder(SInt16* vRefNum, SInt32* dirID)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (OSErr err = kFindTempFolder(&volume, &folder); err != noErr)
        return err;
    if (volume == 0 && folder == 0)
        return fnfErr;
    return kFindPrivateTempFolder(volume, folder, vRefNum, dirID);
}

OSErr kPrivateTempPath(const FSSpec& spec, std::string& path)
{
    return platform::files::PathFromSpec(spec, path);
}

int kCreatePrivateTempFile(const FSSpec& spec, OSErr* err)
{
    std::string path;
    if ((*err = kPrivateTempPath(spec, path)) != noErr)
        return -1;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    *err = fd < 0 ? ErrorFromErrno(errno) : OSErr(noErr);
    if (fd >= 0)
        AddLive(path);
    return fd;
}

int kOpenPrivateTempFile(const FSSpec& spec, bool write, OSErr* err)
{
    std::string path;
    if ((*err = kPrivateTempPath(spec, path)) != noErr)
        return -1;
    const int fd = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *err = ErrorFromErrno(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *err = permErr;
        return -1;
    }
    *err = noErr;
    return fd;
}

OSErr kDeletePrivateTempFile(const FSSpec& spec)
{
    std::string path;
    if (OSErr err = kPrivateTempPath(spec, path); err != noErr)
        return err == fnfErr || err == dirNFErr ? OSErr(noErr) : err;
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return ErrorFromErrno(errno);
    RemoveLive(path);
    return noErr;
}
