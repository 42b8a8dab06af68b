/*
 * Turns a bitmap or a byte mask into black runs and joins touching runs into connected components.
 * Both readers fill the same RunRows, whose rowStart lets the later steps walk a row without
 * searching. LabelRuns unites runs of neighbouring rows by union-find, then numbers the sets and
 * measures them in a second pass; GroupRuns inverts its labels into a list of runs per component.
 * Run indices tie the arrays together, so labels hold only for the RunRows they were made from.
 */
#include "libs/blockselection/BsRuns.h"

#include <algorithm>

namespace bs {

namespace {

// The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
bool BitAt(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Union-find over run indices, each root the smallest index of its set.
uint32_t Find(Vector<uint32_t>& parent, uint32_t i)
{
    uint32_t root = i;
    while (parent[root] != root)
        root = parent[root];
    // Hangs each node passed directly under the root, which shortens later searches.
    while (parent[i] != root) {
        uint32_t next = parent[i];
        parent[i] = root;
        i = next;
    }
    return root;
}

void Unite(Vector<uint32_t>& parent, uint32_t a, uint32_t b)
{
    a = Find(parent, a);
    b = Find(parent, b);
    if (a < b)
        parent[b] = a;
    else if (b < a)
        parent[a] = b;
}

} // namespace

void RunsFromBits(const uint8_t* bits, size_t rowBytes, int32_t left, int32_t top, int32_t width,
                  int32_t height, bool blackIsOne, RunRows& out)
{
    out.width = width;
    out.height = height;
    out.runs.clear();
    out.rowStart.assign(size_t(height) + 1, 0);
    const uint8_t skip = blackIsOne ? 0x00 : 0xFF; // a byte with no black pixel
    for (int32_t y = 0; y < height; ++y) {
        out.rowStart[size_t(y)] = uint32_t(out.runs.size());
        const uint8_t* row = bits + size_t(top + y) * rowBytes;
        int32_t x = 0;
        while (x < width) {
            // Position in the page row, which decides byte alignment: with left = 3, the first
            // whole byte starts at x = 5.
            int32_t px = left + x;
            // Whole bytes without black go at once.
            if ((px & 7) == 0 && x + 8 <= width && row[px >> 3] == skip) {
                x += 8;
                continue;
            }
            if (BitAt(row, px) != blackIsOne) {
                ++x;
                continue;
            }
            int32_t start = x;
            while (x < width && BitAt(row, left + x) == blackIsOne)
                ++x;
            out.runs.push_back({start, x - 1});
        }
    }
    // The closing entry gives the last row its end, so rowStart[y + 1] is valid for every row.
    out.rowStart[size_t(height)] = uint32_t(out.runs.size());
}

void RunsFromMask(const uint8_t* mask, int32_t width, int32_t height, RunRows& out)
{
    out.width = width;
    out.height = height;
    out.runs.clear();
    out.rowStart.assign(size_t(height) + 1, 0);
    for (int32_t y = 0; y < height; ++y) {
        out.rowStart[size_t(y)] = uint32_t(out.runs.size());
        const uint8_t* row = mask + size_t(y) * size_t(width);
        int32_t x = 0;
        while (x < width) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int32_t start = x;
            while (x < width && row[x])
                ++x;
            out.runs.push_back({start, x - 1});
        }
    }
    out.rowStart[size_t(height)] = uint32_t(out.runs.size());
}

void LabelRuns(const RunRows& rows, Vector<uint32_t>& runLabel, Vector<Component>& components)
{
    const size_t count = rows.runs.size();
    Vector<uint32_t> parent(count);
    for (size_t i = 0; i < count; ++i)
        parent[i] = uint32_t(i);

    // Runs of neighbouring rows touch when they overlap or meet at a corner.
    for (int32_t y = 1; y < rows.height; ++y) {
        uint32_t a = rows.rowStart[size_t(y - 1)], aEnd = rows.rowStart[size_t(y)];
        uint32_t b = aEnd, bEnd = rows.rowStart[size_t(y + 1)];
        while (a < aEnd && b < bEnd) {
            const Run& ra = rows.runs[a];
            const Run& rb = rows.runs[b];
            // The added 1 admits corners: runs 3..5 and 6..8 join, while 3..5 and 7..8 do not.
            if (ra.x1 + 1 < rb.x0) {
                ++a;
            } else if (rb.x1 + 1 < ra.x0) {
                ++b;
            } else {
                Unite(parent, a, b);
                // The run that ends first can be left behind: runs in a row have white between
                // them, so the other row's next run starts at least two pixels after the later
                // end. With 0..4 above 3..9, the next lower run starts at 11 or beyond.
                if (ra.x1 < rb.x1)
                    ++a;
                else
                    ++b;
            }
        }
    }

    runLabel.assign(count, 0);
    components.clear();
    Vector<uint32_t> componentOfRoot(count, UINT32_MAX);
    for (int32_t y = 0; y < rows.height; ++y) {
        for (uint32_t i = rows.rowStart[size_t(y)]; i < rows.rowStart[size_t(y + 1)]; ++i) {
            uint32_t root = Find(parent, i);
            uint32_t& c = componentOfRoot[root];
            const Run& r = rows.runs[i];
            if (c == UINT32_MAX) {
                c = uint32_t(components.size());
                // Pixels and runs start at 0 because the lines below count this first run too. The
                // top is final here, as rows are visited downwards.
                components.push_back({r.x0, y, r.x1, y, 0, 0});
            }
            Component& comp = components[c];
            comp.left = std::min(comp.left, r.x0);
            comp.right = std::max(comp.right, r.x1);
            comp.bottom = y;
            comp.pixels += uint32_t(r.x1 - r.x0 + 1);
            ++comp.runCount;
            runLabel[i] = c;
        }
    }
}

// A counting sort: counts are stored one place up, so that summing them turns them into start
// positions. Labels 0, 1, 0 give first = 0, 2, 3 and order = 0, 2, 1.
void GroupRuns(const Vector<uint32_t>& runLabel, size_t componentCount, ComponentRuns& out)
{
    out.first.assign(componentCount + 1, 0);
    for (uint32_t label : runLabel)
        ++out.first[label + 1];
    for (size_t c = 0; c < componentCount; ++c)
        out.first[c + 1] += out.first[c];
    out.order.assign(runLabel.size(), 0);
    // A separate write position per component, since first must keep the starts. Taking runs by
    // rising index keeps each component in row order.
    Vector<uint32_t> next(out.first.begin(), out.first.end() - 1);
    for (size_t i = 0; i < runLabel.size(); ++i)
        out.order[next[runLabel[i]]++] = uint32_t(i);
}

void RunRowsIndex(const RunRows& rows, Vector<int32_t>& runRow)
{
    runRow.assign(rows.runs.size(), 0);
    for (int32_t y = 0; y < rows.height; ++y)
        for (uint32_t i = rows.rowStart[size_t(y)]; i < rows.rowStart[size_t(y + 1)]; ++i)
            runRow[i] = y;
}

} // namespace bs
