// A stand-in for the layout analysis, linked into a test in place of libBlockSelection: it
// records every call (the parameters set before it, the descriptor, the area and a copy of the
// one-bit picture) and answers with a scripted status and result.
#pragma once

#include "libs/blockselection/BlockSelection.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace fakelib {

struct Call {
    KRT9b_IMAGE image;
    KRT9b_AREA area;
    uint32_t workSize;
    int32_t options;
    std::vector<uint8_t> bits;                       // rowBytes x height bytes
    std::vector<std::pair<int32_t, int32_t>> parameters; // set since the previous call
};

struct Answer {
    int32_t status = KRT9b_OK;
    std::vector<uint8_t> result; // copied to the start of the work buffer
};

// The answer to the next calls, and what they were.
Answer& NextAnswer();
std::vector<Call>& Calls();
void Reset();

// A result of the library's layout.
class ResultBuilder {
public:
    ResultBuilder& Add(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t kind)
    {
        std::vector<uint8_t> record(KRT9b_BLOCK_RECORD_SIZE, 0);
        Put(record, KRT9b_BLOCK_NUMBER, uint16_t(m_records.size() / KRT9b_BLOCK_RECORD_SIZE + 1));
        Put(record, KRT9b_BLOCK_X, x);
        Put(record, KRT9b_BLOCK_Y, y);
        Put(record, KRT9b_BLOCK_WIDTH, width);
        Put(record, KRT9b_BLOCK_HEIGHT, height);
        Put(record, KRT9b_BLOCK_KIND, kind);
        m_records.insert(m_records.end(), record.begin(), record.end());
        return *this;
    }
    // The header claims `count` records whatever was added.
    std::vector<uint8_t> Bytes(uint16_t count) const
    {
        std::vector<uint8_t> bytes(KRT9b_RESULT_HEADER_SIZE, 0);
        Put(bytes, KRT9b_RESULT_VERSION, KRT9b_RESULT_VERSION_1);
        Put(bytes, KRT9b_RESULT_RECORD_SIZE, uint16_t(KRT9b_BLOCK_RECORD_SIZE));
        Put(bytes, KRT9b_RESULT_COUNT, count);
        bytes.insert(bytes.end(), m_records.begin(), m_records.end());
        return bytes;
    }
    std::vector<uint8_t> Bytes() const { return Bytes(uint16_t(m_records.size() / KRT9b_BLOCK_RECORD_SIZE)); }

private:
    static void Put(std::vector<uint8_t>& at, size_t offset, uint16_t v) { std::memcpy(at.data() + offset, &v, 2); }
    std::vector<uint8_t> m_records;
};

} // namespace fakelib
