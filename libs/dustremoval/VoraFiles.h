// The two files of a run. The visible image is rewritten through a temporary copy beside it
// that replaces the original only when the run has corrected it, so a cancel or a failure at
// any point leaves the original as it was.
#pragma once

#include <cstdio>
#include <string>

#include "libs/dustremoval/Quenby.h"

namespace quenby {

// The POSIX path of an FSSpec (through its FSRef); false when it has none.
bool PathOfSpec(const FSSpec* spec, std::string* path);

bool ReadAt(FILE* stream, UInt64 offset, UInt64 length, void* buffer);
bool WriteAt(FILE* stream, UInt64 offset, UInt64 length, const void* data);

// Tests watch the band writes of the visible image through this hook.
using WriteObserver = void (*)(UInt64 offset, UInt64 length);
void SetWriteObserver(WriteObserver observer);

class VisibleRewrite {
public:
    VisibleRewrite() = default;
    ~VisibleRewrite();
    VisibleRewrite(const VisibleRewrite&) = delete;
    VisibleRewrite& operator=(const VisibleRewrite&) = delete;

    // Opens the original for reading (it must be writable) and makes the copy, holding every
    // byte outside the image lines [imageOffset, imageOffset + imageBytes).
    bool open(const std::string& path, UInt64 imageOffset, UInt64 imageBytes);
    bool read(UInt64 offset, UInt64 length, void* buffer);
    bool write(UInt64 offset, UInt64 length, const void* data);
    // Puts the copy in the original's place.
    bool commit();
    // Removes the copy; the original stays.
    void discard();

private:
    bool copyRange(UInt64 from, UInt64 to);

    std::string m_path;
    std::string m_tempPath;
    FILE* m_original = nullptr;
    FILE* m_copy = nullptr;
};

}  // namespace quenby
