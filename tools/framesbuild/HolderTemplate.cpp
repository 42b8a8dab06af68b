/*
 * Converts between a holder's windows and the run bytes of its template. HolderMask marks the
 * blocks of the preview that windows open, EncodeRuns writes that mask as alternating run lengths
 * beginning with a covered run, and DecodeRuns expands such runs again.
 */
#include "tools/framesbuild/HolderTemplate.h"

namespace framesbuild {

std::vector<uint8_t> HolderMask(int width, int height, int margin, const std::vector<Window>& windows)
{
    // Whole blocks only; a remainder at the right or bottom edge gets no entry.
    const int columns = width / kBlock, rows = height / kBlock;
    std::vector<uint8_t> mask(size_t(columns) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // The block is widened by the margin and compared strictly: with a margin of 5, a
            // block ending 5 pixels before a window stays covered, and one ending 4 before it
            // opens.
            const int left = x * kBlock - margin, right = (x + 1) * kBlock + margin;
            const int top = y * kBlock - margin, bottom = (y + 1) * kBlock + margin;
            for (const Window& w : windows)
                if (left < w.right && w.left < right && top < w.bottom && w.top < bottom)
                    mask[size_t(y) * columns + x] = 255;
        }
    }
    return mask;
}

bool EncodeRuns(const std::vector<uint8_t>& mask, std::vector<uint8_t>& runs, std::string& error)
{
    runs.clear();
    if (!mask.empty() && mask[0] != 0) {
        error = "the template's first block (the unit's top left corner) must be covered";
        return false;
    }
    size_t i = 0;
    while (i < mask.size()) {
        const uint8_t value = mask[i];
        size_t length = 0;
        while (i + length < mask.size() && mask[i + length] == value)
            ++length;
        i += length;
        if (value != 0 && length > 255) {
            error = "an open run of " + std::to_string(length) + " blocks is longer than a run byte holds";
            return false;
        }
        // A covered run too long for a byte: a byte's worth, one block left unmeasured, and the
        // rest (at least one block, so the runs keep alternating).
        while (length > 255) {
            // For example, 256 becomes 254, 1, 1 and 600 becomes 255, 1, 255, 1, 88.
            const size_t take = length - 256 >= 1 ? 255 : 254;
            runs.push_back(uint8_t(take));
            runs.push_back(1);
            length -= take + 1;
        }
        runs.push_back(uint8_t(length));
    }
    if (runs.size() > kMaxRunBytes) {
        error = "the template takes " + std::to_string(runs.size()) + " run bytes, more than " +
                std::to_string(kMaxRunBytes);
        return false;
    }
    return true;
}

std::vector<uint8_t> DecodeRuns(const std::vector<uint8_t>& runs, size_t pixels)
{
    std::vector<uint8_t> mask(pixels, 0);
    size_t run = 0;
    int remaining = runs.empty() ? 0 : runs[0];
    for (size_t p = 0; p < pixels; ++p) {
        // Even runs are covered and odd ones open, so runs 2, 1, 3 give 0 0 255 0 0 0.
        mask[p] = run % 2 == 0 ? 0 : 255;
        if (--remaining < 1) {
            ++run;
            remaining = run < runs.size() ? runs[run] : 0;
        }
    }
    return mask;
}

} // namespace framesbuild
