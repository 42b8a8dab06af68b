/*
 * Keeps rows in one nameless file of fixed size, addressed by row and byte offset. The constructor
 * opens and sizes it; Write and Read loop until the last byte has moved, and Replay goes through
 * Read to hand the rows back in order. Failures end in Fail, which reports the current errno.
 */
#include "RowFile.h"

#include "TwainSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace twscan {
namespace {

constexpr size_t kReplayBytes = 4u << 20;

// O_TMPFILE where the file system has it; else a private name, unlinked at once.
int OpenUnnamed(const std::string& folder)
{
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors mean that O_TMPFILE is not supported here and lead to the named fallback;
    // others go back with errno set for Fail.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/.~twscan-rows-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

} // namespace

RowFile::RowFile(const std::string& folder, size_t bytesPerRow, uint32_t rows)
    : m_folder(folder), m_bytesPerRow(bytesPerRow), m_rows(rows)
{
    m_fd = OpenUnnamed(folder);
    if (m_fd < 0)
        Fail("cannot make a file");
    // Sizing the file up front lets a row be read before it is written: it yields zeros, not end
    // of file.
    if (ftruncate(m_fd, off_t(bytesPerRow * rows)) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        close(m_fd);
        m_fd = -1;
        Fail("no room for the image in a file");
    }
}

RowFile::~RowFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

void RowFile::Fail(const char* what) const
{
    throw TwainError(std::string("putting the strips together in ") + m_folder + ": " + what +
                         ": " + std::strerror(errno),
                     TWRC_FAILURE, TWCC_FILEWRITEERROR);
}

void RowFile::Write(uint32_t row, size_t byteOffset, const uint8_t* data, size_t size)
{
    off_t at = off_t(row * m_bytesPerRow + byteOffset);
    while (size > 0) {
        // pwrite may take only part of the data, so position and pointer advance by what it took.
        const ssize_t done = pwrite(m_fd, data, size, at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            Fail("cannot write");
        data += done;
        size -= size_t(done);
        at += done;
    }
}

void RowFile::Read(uint32_t row, size_t byteOffset, uint8_t* data, size_t size) const
{
    off_t at = off_t(row * m_bytesPerRow + byteOffset);
    while (size > 0) {
        const ssize_t done = pread(m_fd, data, size, at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // End of file leaves errno unset, so EIO gives Fail something to report.
            if (done == 0)
                errno = EIO;
            Fail("cannot read back");
        }
        data += done;
        size -= size_t(done);
        at += done;
    }
}

void RowFile::Replay(RowSink& sink) const
{
    // Rows of 30000 bytes go 139 at a time; a row longer than the limit would give 0, which is
    // raised to 1 so the loop advances.
    const uint32_t chunkRows = uint32_t(std::max<size_t>(1, kReplayBytes / std::max<size_t>(1, m_bytesPerRow)));
    std::vector<uint8_t> chunk(size_t(std::min(chunkRows, m_rows)) * m_bytesPerRow);
    for (uint32_t row = 0; row < m_rows;) {
        const uint32_t count = std::min(chunkRows, m_rows - row);
        Read(row, 0, chunk.data(), size_t(count) * m_bytesPerRow);
        sink.PutRows(chunk.data(), count, m_bytesPerRow);
        row += count;
    }
}

} // namespace twscan
