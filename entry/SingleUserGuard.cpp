/*
 * Claims the scanner through a non-blocking exclusive flock on a lock file shared by all users.
 * CreateSharedMemory opens the file and records the outcome, IsUnusedLumivast tries the lock on
 * that descriptor, and DeleteSharedMemory gives up both, so they are called in this order. The
 * descriptor, the guard state and the claim flag are shared by these steps and are reset together.
 */
#include "entry/SingleUserGuard.h"

#include "entry/SollaryIdentity.h"
#include "platform/cf/CFBundle.h"
#include "platform/files/PosixBridge.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sollary {
namespace {

// Only opened goes with a valid sLockFD. With unopenable, CreateSharedMemory returns true but
// IsUnusedLumivast returns false, which refuses the open.
enum class GuardState { none, opened, unopenable };

int sLockFD = -1;
GuardState sGuardState = GuardState::none;
bool sClaimed = false;

constexpr mode_t kLockFileMode = 0644;   // readable by all, writable only by its creator
constexpr mode_t kLockFolderMode = 01777; // anyone may add a lock, only its owner remove it

std::string LockFolder() { return platform::files::LocalRoot() + "/var/lock"; }

bool BundleHasPath()
{
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.twainds.lumivast1020.tarvo"));
    if (!bundle)
        return false;
    // A Copy function hands over ownership, so url and path are released here, while the bundle
    // from the Get function is not.
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    if (!url)
        return false;
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    CFRelease(url);
    if (!path)
        return false;
    const bool hasPath = CFStringGetLength(path) > 0;
    CFRelease(path);
    return hasPath;
}

// Makes one folder when missing; an existing one is taken as it is.
bool EnsureFolder(const std::string& path, mode_t mode)
{
    // With a umask of 022, mkdir would cut 01777 to 01755 and other users could add no lock file.
    if (mkdir(path.c_str(), mode) == 0)
        return chmod(path.c_str(), mode) == 0; // the umask must not narrow it
    struct stat info;
    // stat follows links, so a folder reached through one, as /var is on macOS, counts as a
    // folder.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EnsureLockFolder()
{
    const std::string var = platform::files::LocalRoot() + "/var";
    // mkdir makes only the last part of a path, so the parent has to come first.
    return EnsureFolder(var, 0755) && EnsureFolder(LockFolder(), kLockFolderMode);
}

// Only a regular file serves; a link, a folder or a pipe in its place is not opened.
int OpenExisting(const std::string& path)
{
    // Read access is enough for flock, so users who did not create the 0644 file can still lock
    // it. O_NONBLOCK keeps a pipe in its place from stalling the open.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        // Set after close, which may change errno. The caller takes ENOENT as no guard, so this
        // has to be another value.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

std::string GuardLockPath()
{
    return LockFolder() + "/com.twainds.lumivast1020.tarvo.lock";
}

bool CreateSharedMemory()
{
    if (!BundleHasPath())
        return false;
    sLockFD = -1;
    sGuardState = GuardState::none;
    sClaimed = false;
    if (!EnsureLockFolder())
        return false;

    const std::string path = GuardLockPath();
    // O_EXCL tells a new file from an existing one: only a file made here gets its mode set, since
    // chmod is refused to users who do not own it.
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  kLockFileMode);
    if (fd >= 0) {
        if (fchmod(fd, kLockFileMode) != 0) {
            close(fd);
            unlink(path.c_str());
            return false;
        }
    } else {
        fd = OpenExisting(path);
        if (fd < 0) {
            // This errno comes from OpenExisting, not from the failed creation. EACCES, for
            // example, means that a file is there but closed to us, and counts as in use.
            if (errno == ENOENT)
                return false; // neither there nor creatable: no guard
            sGuardState = GuardState::unopenable;
            return true;
        }
    }
    sLockFD = fd;
    sGuardState = GuardState::opened;
    return true;
}

bool IsUnusedLumivast()
{
    if (sGuardState != GuardState::opened)
        return false;
    int rc;
    do {
        // LOCK_NB makes a lock held elsewhere fail at once instead of waiting; only an interrupted
        // call is repeated.
        rc = flock(sLockFD, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    sClaimed = rc == 0;
    return sClaimed;
}

void DeleteSharedMemory()
{
    // The file itself stays on disk: if it were removed, one process could hold the old file while
    // another locks a new one of the same name.
    if (sLockFD >= 0) {
        if (sClaimed)
            flock(sLockFD, LOCK_UN);
        close(sLockFD);
    }
    sLockFD = -1;
    sGuardState = GuardState::none;
    sClaimed = false;
}

bool GuardHeldByThisProcess() { return sClaimed; }

} // namespace sollary
