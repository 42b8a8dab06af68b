/*
 * Encodes an image in memory as a version 2 PICT file, with a 512-byte header of zeros in front of
 * the picture. EncodePict writes the opcodes in order and cuts the image into bands, each with its
 * own pixel map, rectangles and rows. Images of 24 bits go out as unpacked 32-bit pixels, other
 * depths as a grey colour table with PackBits rows. All output is appended to one Writer, and the
 * picture's size is filled in at the end.
 */
#include "PictWriter.h"

#include <algorithm>

namespace testsource {
namespace {

// Collects bytes with the high byte first, as PICT stores its numbers. U16 takes a 32-bit value
// and keeps its low 16 bits.
class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint32_t v)
    {
        U8(uint8_t(v >> 8));
        U8(uint8_t(v));
    }
    void U32(uint32_t v)
    {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    // 16.16 fixed point: 72.0 becomes 0x00480000 and 1.5 becomes 0x00018000. Smaller fractions are
    // cut off.
    void Fixed(double v) { U32(uint32_t(int32_t(v * 65536.0))); }
    void Rect(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right)
    {
        U16(top);
        U16(left);
        U16(bottom);
        U16(right);
    }
    void Bytes(const uint8_t* data, size_t size) { m_bytes.insert(m_bytes.end(), data, data + size); }
    // Pads to an even length. The 512-byte header is even, so this also holds for offsets counted
    // from the start of the picture.
    void Align()
    {
        if (m_bytes.size() % 2)
            U8(0);
    }
    // Overwrites two bytes already written, so at + 1 must be below size().
    void Patch16(size_t at, uint32_t v)
    {
        m_bytes[at] = uint8_t(v >> 8);
        m_bytes[at + 1] = uint8_t(v);
    }
    size_t size() const { return m_bytes.size(); }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// PixMap fields after rowBytes (bounds .. pmReserved).
void PixMap(Writer& w, const PictImage& image, uint32_t top, uint32_t rows, uint32_t rowBytes,
            uint16_t packType, uint16_t pixelType, uint16_t pixelSize, uint16_t cmpCount,
            uint16_t cmpSize)
{
    // The high bit of rowBytes tells a reader that a pixel map follows and not a plain bitmap.
    w.U16(0x8000 | rowBytes);
    w.Rect(top, 0, top + rows, image.width);
    w.U16(0);        // pmVersion
    w.U16(packType);
    w.U32(0);        // packSize
    w.Fixed(image.xResolution);
    w.Fixed(image.yResolution);
    w.U16(pixelType);
    w.U16(pixelSize);
    w.U16(cmpCount);
    w.U16(cmpSize);
    w.U32(0); // planeBytes
    w.U32(0); // pmTable
    w.U32(0); // pmReserved
}

// A reader picks the layout from rowBytes alone, so these limits are part of the format. Rows
// under 8 bytes are stored raw without a count; longer ones have a one-byte count, or a two-byte
// count above 250.
void PackedRow(Writer& w, const uint8_t* row, uint32_t rowBytes)
{
    if (rowBytes < 8) {
        w.Bytes(row, rowBytes);
        return;
    }
    const std::vector<uint8_t> packed = PackBits(row, rowBytes);
    if (rowBytes > 250)
        w.U16(uint32_t(packed.size()));
    else
        w.U8(uint8_t(packed.size()));
    w.Bytes(packed.data(), packed.size());
}

} // namespace

// A run of equal bytes becomes 257 minus its length and the value; other bytes follow a count less
// one. So 5 5 5 7 8 packs to 254 5 1 7 8. Empty input gives empty output.
std::vector<uint8_t> PackBits(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < size) {
        size_t run = 1;
        // The cap of 128 gives a lowest run code of 129, which stays clear of 128, a code that
        // PackBits readers skip.
        while (i + run < size && run < 128 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(257 - run));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        size_t literal = 1;
        // The literal ends before the next equal pair, which then starts a run: 1 2 3 3 packs to 1
        // 1 2 and 255 3.
        while (i + literal < size && literal < 128 &&
               !(i + literal + 1 < size && data[i + literal] == data[i + literal + 1]))
            ++literal;
        out.push_back(uint8_t(literal - 1));
        out.insert(out.end(), data + i, data + i + literal);
        i += literal;
    }
    return out;
}

std::vector<uint8_t> EncodePict(const PictImage& image)
{
    Writer w;
    for (int i = 0; i < 512; ++i)
        w.U8(0);
    const size_t sizeAt = w.size();
    w.U16(0); // picSize, patched
    w.Rect(0, 0, image.height, image.width);
    w.U16(0x0011);
    w.U16(0x02FF); // version 2
    w.U16(0x0C00); // extended header
    w.U16(0xFFFE);
    w.U16(0);
    w.Fixed(image.xResolution);
    w.Fixed(image.yResolution);
    w.Rect(0, 0, image.height, image.width);
    w.U32(0);
    w.U16(0x001E); // DefHilite
    w.U16(0x0001); // clip region
    // The region's length counts itself: 2 bytes plus 8 for the rectangle.
    w.U16(10);
    w.Rect(0, 0, image.height, image.width);

    const uint32_t bandRows = 64;
    for (uint32_t top = 0; top < image.height; top += bandRows) {
        // The last band takes what is left: 225 rows make bands of 64, 64, 64 and 33.
        const uint32_t rows = std::min(bandRows, image.height - top);
        if (image.bitsPerPixel == 24) {
            const uint32_t rowBytes = image.width * 4;
            w.U16(0x009A); // DirectBitsRect
            w.U32(0x000000FF);
            // Pack type 1 means unpacked pixels, so the rows below are written raw and carry no
            // counts.
            PixMap(w, image, top, rows, rowBytes, 1, 16, 32, 3, 8);
            // The source and destination rectangles are equal, so the band is drawn unscaled in
            // its own place.
            w.Rect(top, 0, top + rows, image.width);
            w.Rect(top, 0, top + rows, image.width);
            w.U16(0); // srcCopy
            std::vector<uint8_t> row(rowBytes);
            for (uint32_t y = top; y < top + rows; ++y) {
                // Rows are found by bytesPerRow, which may include padding beyond the pixels.
                const uint8_t* source = image.pixels.data() + size_t(y) * image.bytesPerRow;
                for (uint32_t x = 0; x < image.width; ++x) {
                    row[x * 4] = 0;
                    row[x * 4 + 1] = source[x * 3];
                    row[x * 4 + 2] = source[x * 3 + 1];
                    row[x * 4 + 3] = source[x * 3 + 2];
                }
                w.Bytes(row.data(), row.size());
            }
        } else {
            const uint16_t depth = uint16_t(image.bitsPerPixel);
            // Rounds up to whole bytes: 150 pixels of 1 bit need 19.
            const uint32_t rowBytes = (image.width * depth + 7) / 8;
            w.U16(0x0098); // PackBitsRect
            PixMap(w, image, top, rows, rowBytes, 0, 0, depth, 1, depth);
            // Colour table: index value as grey, 0 black.
            const uint32_t entries = 1u << depth;
            w.U32(0);
            w.U16(0);
            // The table stores its entry count less one.
            w.U16(entries - 1);
            for (uint32_t i = 0; i < entries; ++i) {
                // Spreads the indexes evenly over 0 to 65535: at depth 4, index 5 gives 5 * 65535
                // / 15 = 21845. The depth must be at least 1, or the divisor would be zero.
                const uint32_t level = i * 65535 / (entries - 1);
                w.U16(i);
                w.U16(level);
                w.U16(level);
                w.U16(level);
            }
            w.Rect(top, 0, top + rows, image.width);
            w.Rect(top, 0, top + rows, image.width);
            w.U16(0);
            for (uint32_t y = top; y < top + rows; ++y)
                PackedRow(w, image.pixels.data() + size_t(y) * image.bytesPerRow, rowBytes);
        }
        // Packed rows can end on an odd byte, while version 2 opcodes start at even offsets.
        w.Align();
    }
    w.U16(0x00FF); // end of picture
    // The size leaves out the 512-byte header and keeps the low 16 bits, so a picture of 70000
    // bytes records 4464. It is patched after the end opcode so that this is counted too.
    w.Patch16(sizeAt, uint32_t((w.size() - 512) & 0xFFFF));
    return w.Take();
}

} // namespace testsource
