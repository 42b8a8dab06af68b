// The file a scan goes into, which appears complete or not at all: it is written under a
// temporary name beside the target (created exclusively, never through a link) and renamed
// over the target only by Commit. Dropped uncommitted, or when twscan is interrupted by a
// signal, the temporary file is removed; one a killed run left is removed by the next output
// into that folder. "-" is standard output, written as the data comes.
#pragma once

#include <cstdio>
#include <string>

namespace twscan {

class OutputFile {
public:
    explicit OutputFile(const std::string& path); // throws TwainError
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FILE* stream() const { return m_stream; }
    bool toStandardOutput() const { return m_temporary.empty(); }
    // The name written under (the target's name for standard output), for messages.
    const std::string& name() const { return toStandardOutput() ? m_path : m_temporary; }

    // Everything is written: flushed to the disk and renamed over the target. Throws.
    void Commit();

private:
    void Discard();

    std::string m_path;
    std::string m_temporary;
    FILE* m_stream = nullptr;
    bool m_committed = false;
};

// Before a scan: the folder the output goes into exists and may be written to.
bool CheckOutputFolder(const std::string& path, std::string& error);

// The bytes of a file, written the same way.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error);

// Removes the temporary files that twscan runs which died without cleaning up (killed, crashed)
// left in the folder: named with twscan's prefix and a process number no process has, plain
// files (never a link, nor what it points to), owned by the user, held by no writer. Each new
// output does this for its folder first.
void RemoveStaleTemporaryFiles(const std::string& folder);

// A temporary name beside path, for a writer that must name a file before it exists.
std::string TemporaryPathBeside(const std::string& path);

} // namespace twscan
