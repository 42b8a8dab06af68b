/*
 * Labels the four-connected areas of 0 pixels in a bilevel image in two independent ways. Both
 * results hold one label a pixel in row order and count the background's 0, so an image without 0
 * pixels gives a count of 1. The sweep takes provisional labels from the left and upper neighbours
 * and resolves them through a table; the flood grows one area at a time.
 */
#include "SweepLabeling.h"

#include <algorithm>

namespace caps::test {

SweepLabels LabelBySweep(const uint8_t* bilevel, int width, int height)
{
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<int32_t> label(pixels, 0), table(pixels + 2);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = int32_t(i);
    int32_t next = 1;
    auto photo = [&](int x, int y) { return bilevel[size_t(y) * size_t(width) + size_t(x)] == 0; };
    auto at = [&](int x, int y) -> int32_t& { return label[size_t(y) * size_t(width) + size_t(x)]; };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!photo(x, y))
                continue;
            // The first row and column are taken apart, as they have no upper or left neighbour to
            // read.
            if (x == 0 && y == 0) {
                at(x, y) = next++;
                continue;
            }
            if (y == 0) {
                at(x, y) = photo(x - 1, y) ? at(x - 1, y) : next++;
                continue;
            }
            if (x == 0) {
                at(x, y) = photo(x, y - 1) ? at(x, y - 1) : next++;
                continue;
            }
            const bool left = photo(x - 1, y), up = photo(x, y - 1);
            if (left && up) {
                const int32_t l = at(x - 1, y), u = at(x, y - 1);
                if (l == u) {
                    at(x, y) = l;
                    continue;
                }
                const int32_t a = std::min(l, u), b = std::max(l, u);
                // Entries start as their own index and only go down, so this walk ends. If row 0
                // is photo, gap, photo and row 1 is all photo, the last pixel of row 1 meets 1 and
                // 2: it takes 1 and entry 2 becomes 1.
                int32_t r = a;
                while (table[size_t(r)] < r)
                    r = table[size_t(r)];
                at(x, y) = r;
                const int32_t merged = table[size_t(b)];
                for (int32_t j = 0; j < next; ++j)
                    if (table[size_t(j)] == merged && table[size_t(j)] > r)
                        table[size_t(j)] = r;
            } else if (left) {
                at(x, y) = at(x - 1, y);
            } else if (up) {
                at(x, y) = at(x, y - 1);
            } else {
                at(x, y) = next++;
            }
        }
    // Merges write only labels that stand for themselves, so one lookup is enough.
    for (int32_t& l : label)
        l = table[size_t(l)];

    // Normalised: the entries in use renumbered in increasing order.
    std::vector<int32_t> number(size_t(next) + 1, 0);
    for (int32_t l : label)
        if (l > 0)
            number[size_t(l)] = 1;
    // Labels 1 and 3 in use become 1 and 2, with a count of 3.
    int32_t count = 1;
    for (size_t l = 1; l < number.size(); ++l)
        if (number[l])
            number[l] = count++;
    for (int32_t& l : label)
        l = number[size_t(l)];
    return SweepLabels{count, std::move(label)};
}

SweepLabels LabelByFlood(const uint8_t* bilevel, int width, int height)
{
    const size_t pixels = size_t(width) * size_t(height);
    SweepLabels out{1, std::vector<int32_t>(pixels, 0)};
    std::vector<size_t> stack;
    for (size_t start = 0; start < pixels; ++start) {
        if (bilevel[start] != 0 || out.labels[start] != 0)
            continue;
        const int32_t label = out.count++;
        out.labels[start] = label;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            // At the border a neighbour is replaced by the pixel itself, which is already labelled
            // and so skipped.
            const size_t neighbours[4] = {x > 0 ? i - 1 : i, x + 1 < width ? i + 1 : i, y > 0 ? i - size_t(width) : i,
                                          y + 1 < height ? i + size_t(width) : i};
            for (size_t n : neighbours)
                if (bilevel[n] == 0 && out.labels[n] == 0) {
                    // Labelled when pushed, not when popped, so no pixel enters the stack twice.
                    out.labels[n] = label;
                    stack.push_back(n);
                }
        }
    }
    return out;
}

} // namespace caps::test
