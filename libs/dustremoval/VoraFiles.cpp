/*
 * Turns file specs into paths, reads and writes at absolute offsets, and rewrites an image through
 * a temporary copy. VisibleRewrite runs as open, then reads and writes, then commit; discard
 * undoes an unfinished run and is also the cleanup of the destructor and the failure paths. Reads
 * come from the original and writes go to the copy, so data already written never feeds back into
 * later reads. The C functions at the end wrap the same offset helpers for 32-bit callers.
 */
#include "libs/dustremoval/VoraFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quenby {
namespace {

WriteObserver gWriteObserver = nullptr;

bool Seek(FILE* stream, UInt64 offset)
{
    // off_t is signed, so an offset above INT64_MAX would turn negative in the cast; it is refused
    // first.
    return offset <= UInt64(INT64_MAX) && fseeko(stream, off_t(offset), SEEK_SET) == 0;
}

}  // namespace

void SetWriteObserver(WriteObserver observer)
{
    gWriteObserver = observer;
}

bool PathOfSpec(const FSSpec* spec, std::string* path)
{
    FSRef ref;
    if (FSpMakeFSRef(spec, &ref) != noErr)
        return false;
    std::vector<UInt8> buffer(4096);
    if (FSRefMakePath(&ref, buffer.data(), UInt32(buffer.size())) != noErr)
        return false;
    // Ends the string whatever the call left in the last byte, so the assignment below cannot run
    // off the buffer.
    buffer.back() = 0;
    *path = reinterpret_cast<const char*>(buffer.data());
    return !path->empty();
}

bool ReadAt(FILE* stream, UInt64 offset, UInt64 length, void* buffer)
{
    if (!stream || !Seek(stream, offset))
        return false;
    // A short read counts as failure, though the buffer may already hold part of the data. Length
    // 0 succeeds once the seek does.
    return fread(buffer, 1, length, stream) == length;
}

bool WriteAt(FILE* stream, UInt64 offset, UInt64 length, const void* data)
{
    if (!stream || !Seek(stream, offset))
        return false;
    return fwrite(data, 1, length, stream) == length;
}

VisibleRewrite::~VisibleRewrite()
{
    discard();
}

bool VisibleRewrite::open(const std::string& path, UInt64 imageOffset, UInt64 imageBytes)
{
    discard();
    m_path = path;
    // The copy is renamed onto this name: it must be the file itself, not a link to one.
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISREG(link.st_mode))
        return false;
    // "r+" only to learn that the file may be rewritten; it is never written through.
    m_original = fopen(path.c_str(), "r+");
    if (!m_original)
        return false;
    struct stat info {};
    if (fstat(fileno(m_original), &info) != 0 || !S_ISREG(info.st_mode)) {
        discard();
        return false;
    }
    // The copy sits in the same directory, since rename cannot cross file systems.
    std::string pattern = path + ".quenby-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        discard();
        return false;
    }
    m_tempPath = pattern;
    // mkstemp creates the file for its owner only; the copy takes over the original's permission
    // bits.
    fchmod(fd, info.st_mode & 07777);
    m_copy = fdopen(fd, "w+");
    if (!m_copy) {
        close(fd);
        discard();
        return false;
    }
    UInt64 size = UInt64(info.st_size);
    UInt64 imageEnd = imageOffset + imageBytes;
    // Both ranges are clipped to the file: with size 1000, offset 100 and 600 image bytes, 0..100
    // and 700..1000 are copied. The gap is left for write to fill.
    if (!copyRange(0, imageOffset < size ? imageOffset : size) ||
        (imageEnd < size && !copyRange(imageEnd, size))) {
        discard();
        return false;
    }
    return true;
}

bool VisibleRewrite::copyRange(UInt64 from, UInt64 to)
{
    std::vector<UInt8> chunk(1 << 16);
    for (UInt64 at = from; at < to;) {
        UInt64 n = to - at < chunk.size() ? to - at : chunk.size();
        if (!ReadAt(m_original, at, n, chunk.data()) || !WriteAt(m_copy, at, n, chunk.data()))
            return false;
        at += n;
    }
    return true;
}

bool VisibleRewrite::read(UInt64 offset, UInt64 length, void* buffer)
{
    return ReadAt(m_original, offset, length, buffer);
}

bool VisibleRewrite::write(UInt64 offset, UInt64 length, const void* data)
{
    // The observer is told before the write is tried, so it also hears of writes that fail.
    if (gWriteObserver)
        gWriteObserver(offset, length);
    return WriteAt(m_copy, offset, length, data);
}

bool VisibleRewrite::commit()
{
    // The data must reach the disk before the rename, or a crash could leave the original's name
    // on an incomplete file.
    if (!m_copy || fflush(m_copy) != 0 || fsync(fileno(m_copy)) != 0) {
        discard();
        return false;
    }
    bool closed = fclose(m_copy) == 0;
    // The stream is gone even when fclose fails, so discard must not close it again.
    m_copy = nullptr;
    if (!closed || rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        discard();
        return false;
    }
    // With the name forgotten, the destructor's discard has nothing to unlink.
    m_tempPath.clear();
    fclose(m_original);
    m_original = nullptr;
    return true;
}

void VisibleRewrite::discard()
{
    if (m_copy)
        fclose(m_copy);
    m_copy = nullptr;
    if (!m_tempPath.empty())
        unlink(m_tempPath.c_str());
    m_tempPath.clear();
    if (m_original)
        fclose(m_original);
    m_original = nullptr;
}

}  // namespace quenby

extern "C" {

FILE* WMCFileOpen(const char* path, const char* mode)
{
    return path && mode ? fopen(path, mode) : nullptr;
}

int WMCFileClose(FILE* stream)
{
    return stream ? fclose(stream) : EOF;
}

UInt32 WMCGetFileSize()
{
    return 0;
}

unsigned char WMCReadFile(FILE* stream, UInt32 offset, UInt32 length, void* buffer)
{
    return quenby::ReadAt(stream, offset, length, buffer) ? 1 : 0;
}

unsigned char WMCWriteFile(FILE* stream, UInt32 offset, UInt32 length, const void* data)
{
    return quenby::WriteAt(stream, offset, length, data) ? 1 : 0;
}

}  // extern "C"
