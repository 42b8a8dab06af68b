// An image's rows kept on disk while strips that are not whole rows in order (vertical bands,
// strips from the bottom up) are put together: an unnamed file in the given folder, so nothing
// is left behind however twscan ends. Rows not yet written read as zero.
#pragma once

#include "Image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace twscan {

class RowFile {
public:
    RowFile(const std::string& folder, size_t bytesPerRow, uint32_t rows); // throws TwainError
    ~RowFile();
    RowFile(const RowFile&) = delete;
    RowFile& operator=(const RowFile&) = delete;

    // `size` bytes at `byteOffset` into row `row` (and on into the rows after it).
    void Write(uint32_t row, size_t byteOffset, const uint8_t* data, size_t size);
    void Read(uint32_t row, size_t byteOffset, uint8_t* data, size_t size) const;
    // Every row to the sink in order, a few megabytes at a time.
    void Replay(RowSink& sink) const;

private:
    [[noreturn]] void Fail(const char* what) const;

    int m_fd = -1;
    std::string m_folder;
    size_t m_bytesPerRow;
    uint32_t m_rows;
};

} // namespace twscan
