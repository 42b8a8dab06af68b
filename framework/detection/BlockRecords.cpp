/*
 * Turns the analysis' raw result buffer into rectangles, taking neither the record count nor the
 * coordinates in it at face value.
 */
#include "framework/detection/BlockRecords.h"

#include "libs/blockselection/BlockSelection.h"

#include <algorithm>
#include <cstring>

namespace blocksel {

namespace {

uint16_t Get16(const uint8_t* at)
{
    // Copied bytewise, since a field need not lie on an even address.
    uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

} // namespace

std::vector<Rect> ReadBlockRecords(const uint8_t* work, size_t workSize, int32_t width, int32_t height)
{
    std::vector<Rect> rects;
    // Without this test the unsigned subtraction below would wrap to a huge room.
    if (workSize < KRT9b_RESULT_HEADER_SIZE)
        return rects;
    const size_t room = (workSize - KRT9b_RESULT_HEADER_SIZE) / KRT9b_BLOCK_RECORD_SIZE;
    const size_t count = std::min<size_t>(Get16(work + KRT9b_RESULT_COUNT), room);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = work + KRT9b_RESULT_HEADER_SIZE + i * KRT9b_BLOCK_RECORD_SIZE;
        uint16_t kind = Get16(record + KRT9b_BLOCK_KIND);
        if (kind != KRT9b_KIND_TEXT && kind != KRT9b_KIND_PHOTO)
            continue;
        const int32_t x = Get16(record + KRT9b_BLOCK_X), y = Get16(record + KRT9b_BLOCK_Y);
        if (x >= width || y >= height)
            continue;
        // Edges are inclusive: x 10 and width 5 give right 14, cut to width - 1.
        const int32_t right = std::min(x + Get16(record + KRT9b_BLOCK_WIDTH) - 1, width - 1);
        const int32_t bottom = std::min(y + Get16(record + KRT9b_BLOCK_HEIGHT) - 1, height - 1);
        // The casts lose nothing as long as the image sides are at most 32767, which
        // CBlockSelection checks beforehand.
        rects.push_back(Rect{SInt16(y), SInt16(x), SInt16(bottom), SInt16(right)});
    }
    return rects;
}

} // namespace blocksel
