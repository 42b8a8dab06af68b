/*
 * Packs the marked green bytes into rows of bits, then wipes the edge strips asked for. The left
 * strip is judged as soon as its row is packed; the top strip waits for the whole picture, because
 * its probe reads rows further down.
 */
#include "framework/detection/BlockBits.h"

#include <algorithm>
#include <cstring>

namespace blocksel {

namespace {

// Bit `index` of a row, counted from the high bit of the first byte; none past the picture.
bool BitTest(const uint8_t* row, int32_t width, int32_t index)
{
    return index < width && (row[index / 8] & (0x80 >> (index % 8)));
}

} // namespace

void Binalize(const SWorkPicture& work, uint8_t threshold, uint32_t removeBits, int32_t resolution,
              const SBitPicture& out)
{
    for (int32_t y = 0; y < work.height; ++y) {
        uint8_t* row = out.bits + size_t(y) * size_t(out.rowBytes);
        // The loop below can only set bits, so old content and the padding bits are zeroed first.
        std::memset(row, 0, size_t(out.rowBytes));
        for (int32_t x = 0; x < work.width; ++x)
            if (work.Green(x, y) <= threshold)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        if (removeBits & kRemoveLeftStrip)
            DoRemoveLeftBits(row, out.width, out.rowBytes, resolution);
    }
    if (removeBits & kRemoveTopStrip)
        DoRemoveTopBits(out, resolution);
}

void DoRemoveLeftBits(uint8_t* row, int32_t width, int32_t rowBytes, int32_t resolution)
{
    // n counts bytes: at 75 dpi it is 3, so 24 pixels are cleared and bits 19 to 22 are probed.
    const int32_t n = uint8_t(resolution * 3 / 75);
    for (int32_t bit = n * 152 / 24; bit < n * 184 / 24; ++bit)
        if (BitTest(row, width, bit))
            return;
    std::memset(row, 0, size_t(std::min(n, rowBytes)));
}

void DoRemoveTopBits(const SBitPicture& picture, int32_t resolution)
{
    // Here n counts rows: 24 at 75 dpi, with rows 19 to 22 probed. A picture of 19 rows or fewer
    // has none to probe and loses its strip.
    const int32_t n = uint8_t(resolution * 24 / 75);
    const int32_t stripRows = std::min(n, picture.height);
    const int32_t probeEnd = std::min(n * 23 / 24, picture.height);
    for (int32_t column = 0; column < picture.rowBytes; ++column) {
        uint8_t below = 0;
        for (int32_t y = n * 19 / 24; y < probeEnd; ++y)
            below |= picture.bits[size_t(y) * size_t(picture.rowBytes) + size_t(column)];
        // A strip bit survives if at least one probed row has the same bit set.
        for (int32_t y = 0; y < stripRows; ++y)
            picture.bits[size_t(y) * size_t(picture.rowBytes) + size_t(column)] &= below;
    }
}

} // namespace blocksel
