/*
 * Reads and writes a temporary file through a POSIX descriptor, with classic Mac error codes for
 * the caller. CFork opens or creates the file and moves whole forks; CForkStream adds a marker of
 * its own. Transfers name their offset (pread, pwrite), so the descriptor's position plays no part
 * and whole-fork calls leave the marker alone. m_fd decides whether the fork is open; most calls
 * throw when it is not, while PutBytes and GetBytes return the error.
 */
#include "framework/engine/CForkStream.h"

#include "framework/engine/PrivateTempFiles.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UException.h"

#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No room: the disk full, the user's quota, or a file larger than the process may write.
OSErr IoError(int e) { return e == ENOSPC || e == EDQUOT || e == EFBIG ? OSErr(dskFulErr) : OSErr(ioErr); }

// Moves count bytes at offset, through short transfers and interruptions; answers the bytes moved.
template <class Fn, class P> SInt64 MoveAll(Fn transfer, int fd, P data, SInt64 count, SInt64 offset, int& error)
{
    // A transfer of 0 bytes ends the loop without an error, so callers must compare the count: 100
    // wanted, 60 moved and then 0 answers 60 with error 0.
    SInt64 done = 0;
    error = 0;
    while (done < count) {
        const ssize_t n = transfer(fd, data + done, size_t(count - done), off_t(offset + done));
        // done has not moved, so the interrupted transfer is repeated at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

CFork::CFork(const FSSpec& spec) : LFile(spec) {}

// A close error is dropped here, as a destructor must not throw; call CloseDataFork to learn of
// it.
CFork::~CFork()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_dataForkRefNum = -1;
}

SInt16 CFork::OpenDataFork(SInt16 permission)
{
    // A fork already open keeps the access it was opened with, whatever permission is asked for
    // now.
    if (m_fd >= 0)
        return m_dataForkRefNum;
    OSErr err = noErr;
    m_fd = kOpenPrivateTempFile(m_macFileSpec, permission != fsRdPerm, &err);
    if (m_fd < 0) {
        m_dataForkRefNum = -1;
        Throw_(err);
    }
    // Masking to 15 bits keeps the number from being negative, so it cannot be mistaken for the -1
    // of a closed fork. Input and output use m_fd itself.
    m_dataForkRefNum = SInt16(m_fd & 0x7FFF);
    return m_dataForkRefNum;
}

void CFork::CreatePrivate()
{
    if (m_fd >= 0)
        return;
    OSErr err = noErr;
    m_fd = kCreatePrivateTempFile(m_macFileSpec, &err);
    if (m_fd < 0 && err == dupFNErr) {
        // Whatever is there under the name is not ours to reuse.
        if (const OSErr removed = kDeletePrivateTempFile(m_macFileSpec); removed != noErr)
            Throw_(removed);
        // One more try only: if the name has been taken again, the error is thrown.
        m_fd = kCreatePrivateTempFile(m_macFileSpec, &err);
    }
    if (m_fd < 0) {
        m_dataForkRefNum = -1;
        Throw_(err);
    }
    m_dataForkRefNum = SInt16(m_fd & 0x7FFF);
}

void CFork::CloseDataFork()
{
    if (m_fd < 0)
        return;
    // The members are cleared before the close, so that after a failed close the destructor does
    // not close the same descriptor number again.
    const int fd = m_fd;
    m_fd = -1;
    m_dataForkRefNum = -1;
    if (close(fd) != 0)
        Throw_(ioErr);
}

Handle CFork::ReadDataFork()
{
    struct stat st;
    if (m_fd < 0)
        Throw_(fnOpnErr);
    if (fstat(m_fd, &st) != 0)
        Throw_(ioErr);
    // The handle's size is a signed 32-bit number, so 2147483647 bytes is the most that fits.
    if (st.st_size >= (SInt64(1) << 31))
        Throw_(-1);
    Handle h = NewHandle(SInt32(st.st_size));
    if (!h)
        Throw_(memFullErr);
    int error = 0;
    const SInt64 n = MoveAll(pread, m_fd, reinterpret_cast<UInt8*>(*h), st.st_size, 0, error);
    // A file that shrank after fstat ends here with eofErr. The handle is freed first because the
    // throw would lose it.
    if (n != st.st_size) {
        DisposeHandle(h);
        Throw_(error ? IoError(error) : OSErr(eofErr));
    }
    return h;
}

SInt32 CFork::WriteDataFork(const void* data, SInt32 size)
{
    if (m_fd < 0)
        Throw_(fnOpnErr);
    if (size < 0)
        Throw_(paramErr);
    int error = 0;
    const SInt64 n = MoveAll(pwrite, m_fd, static_cast<const UInt8*>(data), size, 0, error);
    // The fork is cut to what was written, even after a write error: 200 bytes over an old 1000
    // leave 200. An earlier write error is kept over one from the cut.
    if (ftruncate(m_fd, off_t(n)) != 0 && error == 0)
        error = errno;
    if (error)
        Throw_(IoError(error));
    return SInt32(n);
}

CForkStream::CForkStream(const FSSpec& spec) : CFork(spec) {}

CForkStream::~CForkStream() = default;

// GetLength throws for a closed fork, whichever origin is used. With a length of 100, 10 from the
// end gives 90. A marker beyond the end is accepted; one before the start throws posErr.
void CForkStream::SetMarker(SInt64 offset, EStreamFrom from)
{
    SInt64 length = 0;
    GetLength(&length);
    SInt64 at = offset;
    if (from == streamFrom_End)
        at = length - offset;
    else if (from == streamFrom_Marker)
        at = m_marker + offset;
    if (at < 0)
        Throw_(posErr);
    m_marker = at;
}

void CForkStream::GetMarker(SInt64* marker) const
{
    if (m_fd < 0)
        Throw_(fnOpnErr);
    *marker = m_marker;
}

// Keeps the low 32 bits, so the answer is exact only below 2 GB; larger files need the 64-bit
// overload.
SInt32 CForkStream::GetMarker() const
{
    SInt64 marker = 0;
    GetMarker(&marker);
    return SInt32(UInt32(UInt64(marker)));
}

void CForkStream::SetLength(SInt64 length)
{
    if (m_fd < 0)
        Throw_(fnOpnErr);
    if (length < 0)
        Throw_(paramErr);
    if (ftruncate(m_fd, off_t(length)) != 0)
        Throw_(IoError(errno));
    // Shortening pulls the marker back to the new end; lengthening leaves it in place.
    if (m_marker > length)
        m_marker = length;
}

void CForkStream::GetLength(SInt64* length) const
{
    struct stat st;
    if (m_fd < 0)
        Throw_(fnOpnErr);
    if (fstat(m_fd, &st) != 0)
        Throw_(ioErr);
    *length = st.st_size;
}

SInt32 CForkStream::GetLength() const
{
    SInt64 length = 0;
    GetLength(&length);
    return SInt32(UInt32(UInt64(length)));
}

// The marker and count advance by what was really written, even when an error is returned. A short
// write without a system error is reported as a full disk.
ExceptionCode CForkStream::PutBytes(const void* data, SInt32& count)
{
    if (m_fd < 0 || count < 0) {
        count = 0;
        return m_fd < 0 ? fnOpnErr : paramErr;
    }
    int error = 0;
    const SInt64 n = MoveAll(pwrite, m_fd, static_cast<const UInt8*>(data), count, m_marker, error);
    m_marker += n;
    const bool full = n < count;
    count = SInt32(n);
    if (error)
        return IoError(error);
    return full ? ExceptionCode(dskFulErr) : ExceptionCode(noErr);
}

// At marker 90 of 100 bytes, a request for 20 moves 10, leaves the marker at 100 and returns
// eofErr.
ExceptionCode CForkStream::GetBytes(void* data, SInt32& count)
{
    if (m_fd < 0 || count < 0) {
        count = 0;
        return m_fd < 0 ? fnOpnErr : paramErr;
    }
    int error = 0;
    const SInt64 n = MoveAll(pread, m_fd, static_cast<UInt8*>(data), count, m_marker, error);
    m_marker += n;
    const bool shortRead = n < count;
    count = SInt32(n);
    if (error)
        return IoError(error);
    return shortRead ? ExceptionCode(eofErr) : ExceptionCode(noErr);
}
