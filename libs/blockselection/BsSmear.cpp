/*
 * Closes white gaps in a plane of text sizes, in place, along rows or columns, and levels the
 * sizes within a row's runs. The functions share no state beyond the plane, so their order
 * matters: sizes filled or raised by one decide which gaps the next one bridges.
 */
#include "libs/blockselection/BsSmear.h"

#include "libs/blockselection/BsMemory.h"

#include <algorithm>

namespace bs {

namespace {

// At factor 12 and larger size 10, a gap of 12 is bridged (120 <= 120) and one of 13 is not.
// Adjacent pixels have gap 0 and need no filling.
bool Bridges(int32_t gap, uint16_t a, uint16_t b, int32_t factor)
{
    return gap > 0 && int64_t(gap) * 10 <= int64_t(factor) * std::max(a, b);
}

} // namespace

void SmearRows(uint16_t* plane, int32_t width, int32_t height, int32_t factor)
{
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* row = plane + size_t(y) * size_t(width);
        int32_t last = -1;
        for (int32_t x = 0; x < width; ++x) {
            if (!row[x])
                continue;
            // Only white pixels behind x change, so a size does not creep along the row from gap
            // to gap.
            if (last >= 0 && Bridges(x - last - 1, row[last], row[x], factor))
                std::fill(row + last + 1, row + x, std::max(row[last], row[x]));
            last = x;
        }
    }
}

void LevelRuns(uint16_t* plane, int32_t width, int32_t height)
{
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* row = plane + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            // Sizes 8, 12, 9 become 12, 12, 12; white pixels stay white, so runs are not joined.
            int32_t start = x;
            uint16_t size = 0;
            while (x < width && row[x])
                size = std::max(size, row[x++]);
            std::fill(row + start, row + x, size);
        }
    }
}

void SmearColumns(uint16_t* plane, int32_t width, int32_t height, int32_t factor)
{
    // Row by row, remembering the last black row of every column.
    Vector<int32_t> last(size_t(width), -1);
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* row = plane + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            if (!row[x])
                continue;
            int32_t above = last[size_t(x)];
            if (above >= 0) {
                uint16_t upper = plane[size_t(above) * size_t(width) + size_t(x)];
                if (Bridges(y - above - 1, upper, row[x], factor)) {
                    uint16_t size = std::max(upper, row[x]);
                    for (int32_t k = above + 1; k < y; ++k)
                        plane[size_t(k) * size_t(width) + size_t(x)] = size;
                }
            }
            // Set after the gap is handled, since the test above needs the previous black row.
            last[size_t(x)] = y;
        }
    }
}

} // namespace bs
