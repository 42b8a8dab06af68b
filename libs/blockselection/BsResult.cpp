/*
 * Serialises a page's blocks into the caller's buffer as a header followed by one fixed-size
 * record per block, in layout order. WriteResult checks that all records fit before it writes the
 * first, so a caller finds the complete list, a header counting no blocks, or, when even the
 * header has no room, an untouched buffer.
 */
#include "libs/blockselection/BsResult.h"

#include "libs/blockselection/BlockSelection.h"

#include <algorithm>
#include <cstring>

namespace bs {

namespace {

// Larger values are stored as 65535 instead of wrapping, and memcpy lets a field lie at any
// offset.
void Put16(uint8_t* at, size_t offset, uint32_t value)
{
    uint16_t v = uint16_t(std::min<uint32_t>(value, 65535));
    std::memcpy(at + offset, &v, sizeof v);
}

void Put32(uint8_t* at, size_t offset, uint32_t value)
{
    std::memcpy(at + offset, &value, sizeof value);
}

void WriteHeader(uint8_t* work, uint32_t count, int32_t textHeight)
{
    std::memset(work, 0, KRT9b_RESULT_HEADER_SIZE);
    Put16(work, KRT9b_RESULT_VERSION, KRT9b_RESULT_VERSION_1);
    Put16(work, KRT9b_RESULT_RECORD_SIZE, KRT9b_BLOCK_RECORD_SIZE);
    Put16(work, KRT9b_RESULT_COUNT, count);
    Put16(work, KRT9b_RESULT_TEXT_HEIGHT, uint32_t(std::max(textHeight, 0)));
    Put32(work, KRT9b_RESULT_BYTES, uint32_t(KRT9b_RESULT_HEADER_SIZE + count * KRT9b_BLOCK_RECORD_SIZE));
}

} // namespace

int32_t WriteResult(const PageLayout& layout, int32_t dx, int32_t dy, uint8_t* work, uint32_t workSize)
{
    if (workSize < KRT9b_RESULT_HEADER_SIZE)
        return KRT9b_ERR_WORK_SIZE;
    const size_t count = layout.blocks.size();
    const size_t room = (workSize - KRT9b_RESULT_HEADER_SIZE) / KRT9b_BLOCK_RECORD_SIZE;
    // The second test keeps the count and the block numbers, which start at 1, within their 16-bit
    // fields.
    if (count > room || count > 65535) {
        WriteHeader(work, 0, layout.textHeight);
        return KRT9b_ERR_WORK_SIZE;
    }
    WriteHeader(work, uint32_t(count), layout.textHeight);
    for (size_t i = 0; i < count; ++i) {
        const Block& b = layout.blocks[i];
        uint8_t* record = work + KRT9b_RESULT_HEADER_SIZE + i * KRT9b_BLOCK_RECORD_SIZE;
        // Bytes of the record that no field covers stay zero.
        std::memset(record, 0, KRT9b_BLOCK_RECORD_SIZE);
        const uint32_t width = uint32_t(b.right - b.left + 1), height = uint32_t(b.bottom - b.top + 1);
        Put16(record, KRT9b_BLOCK_NUMBER, uint32_t(i + 1));
        Put16(record, KRT9b_BLOCK_X, uint32_t(b.left + dx));
        Put16(record, KRT9b_BLOCK_Y, uint32_t(b.top + dy));
        Put16(record, KRT9b_BLOCK_WIDTH, width);
        Put16(record, KRT9b_BLOCK_HEIGHT, height);
        Put16(record, KRT9b_BLOCK_KIND, b.kind);
        Put16(record, KRT9b_BLOCK_LINES, b.lines);
        Put16(record, KRT9b_BLOCK_COLUMNS, b.columns);
        Put16(record, KRT9b_BLOCK_LINE_HEIGHT, b.lineHeight);
        // Black pixels per 1000 of the block's bounds, rounded down: 300 black in 40 x 20 give
        // 375. In 32 bits the product would overflow from 4,294,968 black pixels on.
        Put16(record, KRT9b_BLOCK_DENSITY, uint32_t(uint64_t(b.black) * 1000 / (uint64_t(width) * height)));
        Put32(record, KRT9b_BLOCK_BLACK, b.black);
        Put32(record, KRT9b_BLOCK_TRANSITIONS, b.transitions);
    }
    return KRT9b_OK;
}

} // namespace bs
