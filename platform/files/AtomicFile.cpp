/*
 * Reads a whole regular file into memory, and replaces a file by way of a temporary neighbour.
 * Both loops carry on after partial or interrupted system calls, and errno is turned into a Mac
 * error code. Writing keeps a strict order of data, mode, fsync, close and rename, so the real
 * name changes only after all earlier steps succeeded; after a failure the temporary file is
 * unlinked.
 */
#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/MacErrors.h"
#include "platform/files/PosixErrors.h"

namespace platform::files {

OSErr ReadWholeFile(const std::string& path, std::vector<UInt8>& bytes, size_t maxBytes)
{
    bytes.clear();
    // Companions and tables are plain files: a link in their place is not followed.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return OSErrFromErrno(errno);
    struct stat st;
    // fstat asks about the descriptor already open, so the answer holds even if the path is
    // replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > maxBytes) {
        close(fd);
        return ioErr;
    }
    try {
        bytes.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        close(fd);
        return memFullErr;
    }
    size_t done = 0;
    // Read to the size found, and no further: the file may grow while it is read.
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    // If the file shrank after fstat, the buffer is cut to what was read.
    bytes.resize(done);
    return noErr;
}

OSErr WriteFileAtomically(const std::string& path, const std::vector<UInt8>& bytes)
{
    // Without a slash this is npos, and npos + 1 wraps to 0: the folder part is empty and the
    // temporary file goes to the current directory.
    const size_t slash = path.find_last_of('/');
    std::string temp = path.substr(0, slash + 1) + ".carbon-tmp-XXXXXX";
    // Replaces the X characters in temp itself, so temp then holds the real name for rename and
    // unlink.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return OSErrFromErrno(errno);
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported instead.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    // mkostemp creates the file for its owner only; this lets others read it.
    if (!error && fchmod(fd, 0644) != 0)
        error = errno;
    // Without the flush, a crash after the rename could leave the new name on incomplete data.
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error) {
        unlink(temp.c_str());
        return OSErrFromErrno(error);
    }
    return noErr;
}

} // namespace platform::files

