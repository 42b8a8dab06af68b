// Runs the block-selection library on a one-bit page and reads its result back.
#pragma once

#include "libs/blockselection/BlockSelection.h"
#include "testsupport/DocumentPages.h"

#include <cstring>
#include <string>
#include <vector>

namespace selectiontest {

// One result record of the library, decoded into plain fields. Select sets every field before
// storing a block, which is why none has a default here.
struct FoundBlock {
    Rect rect; // right and bottom excluded
    uint16_t number, kind, lines, columns, lineHeight, density;
    uint32_t black, transitions;
};

// What one run gave. Unless status is KRT9b_OK, textHeight stays 0 and blocks stays empty, but
// work still holds the buffer as the call left it, so a test can look at the header of a failed
// run.
struct Selection {
    int32_t status = -1;
    uint16_t textHeight = 0;
    std::vector<FoundBlock> blocks;
    std::vector<uint8_t> work;

    // Returns copies in the order of blocks, so the result stays valid after the Selection is
    // assigned again.
    std::vector<FoundBlock> OfKind(uint16_t kind) const
    {
        std::vector<FoundBlock> found;
        for (const FoundBlock& b : blocks)
            if (b.kind == kind)
                found.push_back(b);
        return found;
    }
};

// Copies the bytes instead of casting the pointer, so the field may lie at any address. The value
// is read in the machine's own byte order.
inline uint16_t Get16(const uint8_t* at)
{
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}
inline uint32_t Get32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

inline constexpr uint32_t kWorkSize = 0x100000;

inline Selection Select(const std::vector<uint8_t>& bits, int width, int height, int resolution,
                        KRT9b_AREA area, uint32_t workSize = kWorkSize)
{
    // Rows are taken as packed to whole bytes without padding: widths 396 and 400 both give 50
    // bytes. The last 1 is the bits per pixel.
    KRT9b_IMAGE image{bits.data(), uint32_t(width + 7) / 8, uint32_t(width), uint32_t(height),
                      uint32_t(resolution), 1};
    Selection s;
    // At least one byte is allocated, so a workSize of 0 still comes with a real buffer. The fill
    // of 0xEE shows a test which bytes the call did not write.
    s.work.assign(std::max<uint32_t>(workSize, 1), 0xEE);
    s.status = KRT9b_doBlockSelection(&image, &area, s.work.data(), workSize, 0);
    if (s.status != KRT9b_OK)
        return s;
    const uint8_t* w = s.work.data();
    s.textHeight = Get16(w + KRT9b_RESULT_TEXT_HEIGHT);
    for (uint16_t i = 0; i < Get16(w + KRT9b_RESULT_COUNT); ++i) {
        const uint8_t* r = w + KRT9b_RESULT_HEADER_SIZE + size_t(i) * KRT9b_BLOCK_RECORD_SIZE;
        FoundBlock b;
        uint16_t x = Get16(r + KRT9b_BLOCK_X), y = Get16(r + KRT9b_BLOCK_Y);
        // Rect takes top, left, bottom, right, so y comes before x. A record with x 200 and width
        // 180 gets right = 380, the first column outside the block.
        b.rect = Rect{SInt16(y), SInt16(x), SInt16(y + Get16(r + KRT9b_BLOCK_HEIGHT)),
                      SInt16(x + Get16(r + KRT9b_BLOCK_WIDTH))};
        b.number = Get16(r + KRT9b_BLOCK_NUMBER);
        b.kind = Get16(r + KRT9b_BLOCK_KIND);
        b.lines = Get16(r + KRT9b_BLOCK_LINES);
        b.columns = Get16(r + KRT9b_BLOCK_COLUMNS);
        b.lineHeight = Get16(r + KRT9b_BLOCK_LINE_HEIGHT);
        b.density = Get16(r + KRT9b_BLOCK_DENSITY);
        b.black = Get32(r + KRT9b_BLOCK_BLACK);
        b.transitions = Get32(r + KRT9b_BLOCK_TRANSITIONS);
        s.blocks.push_back(b);
    }
    return s;
}

inline Selection Select(const std::vector<uint8_t>& bits, int width, int height, int resolution)
{
    // The area names its last column and row, unlike FoundBlock::rect: a whole page of 400 x 300
    // is {0, 0, 399, 299}.
    return Select(bits, width, height, resolution, KRT9b_AREA{0, 0, width - 1, height - 1});
}

// One colour per kind: text blue, photo red, table green, frame orange, rule grey, drawing purple.
inline RGBColor KindColour(uint16_t kind)
{
    // Channels have 16 bits. Rules have no case of their own and share the grey with any kind not
    // listed.
    switch (kind) {
    case KRT9b_KIND_TEXT: return {0x0000, 0x4000, 0xFFFF};
    case KRT9b_KIND_PHOTO: return {0xFFFF, 0x0000, 0x0000};
    case KRT9b_KIND_TABLE: return {0x0000, 0xB000, 0x0000};
    case KRT9b_KIND_FRAME: return {0xFFFF, 0x8000, 0x0000};
    case KRT9b_KIND_DRAWING: return {0x8000, 0x0000, 0xC000};
    default: return {0x8000, 0x8000, 0x8000};
    }
}

inline std::vector<testpages::Outline> Outlines(const std::vector<FoundBlock>& blocks)
{
    std::vector<testpages::Outline> outlines;
    for (const FoundBlock& b : blocks)
        outlines.push_back({b.rect, KindColour(b.kind)});
    return outlines;
}

// One line of text per block, streamed into assertions so that a wrong count shows what was found
// instead. No blocks give an empty string.
inline std::string Describe(const std::vector<FoundBlock>& blocks)
{
    std::string text;
    for (const FoundBlock& b : blocks)
        text += "  kind " + std::to_string(b.kind) + " at (" + std::to_string(b.rect.left) + ", " +
                std::to_string(b.rect.top) + ") " + std::to_string(b.rect.right - b.rect.left) + " x " +
                std::to_string(b.rect.bottom - b.rect.top) + ", lines " + std::to_string(b.lines) +
                ", line height " + std::to_string(b.lineHeight) + ", density " + std::to_string(b.density) + "\n";
    return text;
}

} // namespace selectiontest
