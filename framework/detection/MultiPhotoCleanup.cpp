#include "framework/detection/MultiPhotoCleanup.h"

#include <algorithm>

namespace caps::mc {

namespace {

constexpr int kCornerMargin = 10;
constexpr int kCleanupPasses = 3;

// Lines of the label image: rows (stride 1 along, width between lines) or columns.
struct Lines {
    int count;
    int length;
    size_t along;
    size_t between;
};

Lines RowsOf(const LabelImage& image) { return {image.height, image.width, 1, size_t(image.width)}; }
Lines ColumnsOf(const LabelImage& image) { return {image.width, image.height, size_t(image.width), 1}; }

// In each line, from each labelled pixel to the last pixel of its label further along, every
// pixel takes that label; the scan goes on after that last pixel. The last pixel of every
// label of a line is found by one pass from its far end (a fill never reaches past it).
void FillLines(LabelImage& image, const Lines& lines, StWorkBlock<int32_t>& last, StWorkBlock<int32_t>& seenIn)
{
    for (int line = 0; line < lines.count; ++line) {
        int32_t* base = image.labels.get() + size_t(line) * lines.between;
        auto at = [&](int i) -> int32_t& { return base[size_t(i) * lines.along]; };
        for (int i = lines.length - 1; i >= 0; --i) {
            const int32_t label = at(i);
            if (label != 0 && seenIn[size_t(label)] != line + 1) {
                seenIn[size_t(label)] = line + 1;
                last[size_t(label)] = i;
            }
        }
        for (int i = 0; i < lines.length;) {
            const int32_t label = at(i);
            if (label == 0) {
                ++i;
                continue;
            }
            const int end = last[size_t(label)];
            for (int j = i; j < end; ++j)
                at(j) = label;
            i = end + 1;
        }
    }
}

bool Fill(LabelImage& image, const Lines& lines)
{
    const size_t count = size_t(std::max(image.count, 1));
    StWorkBlock<int32_t> last(count), seenIn(count);
    if (!last || !seenIn)
        return false;
    FillLines(image, lines, last, seenIn);
    return true;
}

// A walk along an edge line from start towards end (never past it): the first labelled pixel
// gives the first run; past that run's pixels and the background after them, the pixel where
// the walk stops gives the second.
struct Runs {
    int32_t first;
    int32_t second;
};

Runs Walk(const LabelImage& image, int x, int y, int dx, int dy, int endX, int endY)
{
    auto atEnd = [&] { return x == endX && y == endY; };
    auto step = [&] {
        x += dx;
        y += dy;
    };
    while (!atEnd() && image.at(x, y) == 0)
        step();
    Runs runs{image.at(x, y), 0};
    while (!atEnd() && image.at(x, y) == runs.first)
        step();
    while (!atEnd() && image.at(x, y) == 0)
        step();
    runs.second = image.at(x, y);
    return runs;
}

void FillLeftOfRightmost(LabelImage& image, int32_t label)
{
    for (int y = 0; y < image.height; ++y) {
        int x = image.width - 1;
        while (x >= 0 && image.at(x, y) != label)
            --x;
        for (int i = 0; i < x; ++i)
            image.at(i, y) = label;
    }
}

void FillRightOfLeftmost(LabelImage& image, int32_t label)
{
    for (int y = 0; y < image.height; ++y) {
        int x = 0;
        while (x < image.width && image.at(x, y) != label)
            ++x;
        for (int i = x + 1; i < image.width; ++i)
            image.at(i, y) = label;
    }
}

void FillAboveLowest(LabelImage& image, int32_t label)
{
    for (int x = 0; x < image.width; ++x) {
        int y = image.height - 1;
        while (y >= 0 && image.at(x, y) != label)
            --y;
        for (int i = 0; i < y; ++i)
            image.at(x, i) = label;
    }
}

void FillBelowTopmost(LabelImage& image, int32_t label)
{
    for (int x = 0; x < image.width; ++x) {
        int y = 0;
        while (y < image.height && image.at(x, y) != label)
            ++y;
        for (int i = y + 1; i < image.height; ++i)
            image.at(x, i) = label;
    }
}

// The label that takes over a corner: the first runs of both edges when they agree, or their
// second runs when those agree too.
int32_t CornerLabel(Runs a, Runs b)
{
    if (a.first != b.first || a.first == 0)
        return 0;
    return a.second == b.second && a.second != 0 ? a.second : a.first;
}

} // namespace

int RowFill(LabelImage& image) { return Fill(image, RowsOf(image)) ? kMcDone : kMcFailed; }
int ColumnFill(LabelImage& image) { return Fill(image, ColumnsOf(image)) ? kMcDone : kMcFailed; }

int MergeTouching(LabelImage& image, bool vertical)
{
    const size_t count = size_t(std::max(image.count, 1));
    StWorkBlock<int32_t> table(count);
    if (!table)
        return kMcFailed;
    for (size_t i = 0; i < count; ++i)
        table[i] = int32_t(i);
    for (int y = 0; y <= image.height - 2; ++y)
        for (int x = 0; x <= image.width - 2; ++x) {
            const int32_t a = image.at(x, y);
            const int32_t b = vertical ? image.at(x, y + 1) : image.at(x + 1, y);
            if (a == 0 || b == 0 || a == b)
                continue;
            const int32_t larger = std::max(a, b);
            if (table[size_t(larger)] == larger)
                table[size_t(larger)] = std::min(a, b);
        }
    // Every entry names a smaller label or itself, so resolving upwards takes each chain's end
    // in one step.
    for (size_t i = 1; i < count; ++i)
        table[i] = table[size_t(table[i])];
    for (size_t i = 0; i < image.size(); ++i)
        image.labels[i] = table[size_t(image.labels[i])];
    return NomalizeLabel(image);
}

int DropSmallAreas(LabelImage& image, int minSize)
{
    const size_t count = size_t(std::max(image.count, 1));
    StWorkBlock<uint32_t> pixels(count);
    if (!pixels)
        return kMcFailed;
    for (size_t i = 0; i < image.size(); ++i)
        ++pixels[size_t(image.labels[i])];
    for (size_t i = 0; i < image.size(); ++i)
        if (int64_t(pixels[size_t(image.labels[i])]) < int64_t(minSize))
            image.labels[i] = 0;
    return NomalizeLabel(image);
}

int AbsorbCornerAreas(LabelImage& image)
{
    const int w = image.width, h = image.height;
    const int nearX = std::min(kCornerMargin, w - 1), nearY = std::min(kCornerMargin, h - 1);
    const int farX = std::max(w - 1 - kCornerMargin, 0), farY = std::max(h - 1 - kCornerMargin, 0);

    // Top left: a label wrapping around the corner, or one that the other edge meets second.
    Runs a = Walk(image, nearX, 0, 1, 0, w - 1, 0);
    Runs b = Walk(image, 0, nearY, 0, 1, 0, h - 1);
    if (a.first == b.second)
        b.first = a.first;
    if (b.first == a.second)
        a.first = b.first;
    if (int32_t label = CornerLabel(a, b)) {
        FillLeftOfRightmost(image, label);
        FillAboveLowest(image, label);
    }

    const int32_t c = Walk(image, nearX, h - 1, 1, 0, w - 1, h - 1).first;
    const int32_t d = Walk(image, 0, farY, 0, -1, 0, 0).first;
    if (c == d && c != 0) {
        FillLeftOfRightmost(image, c);
        FillBelowTopmost(image, c);
    }

    if (int32_t label = CornerLabel(Walk(image, farX, 0, -1, 0, 0, 0), Walk(image, w - 1, nearY, 0, 1, w - 1, h - 1))) {
        FillRightOfLeftmost(image, label);
        FillAboveLowest(image, label);
    }

    if (int32_t label =
            CornerLabel(Walk(image, farX, h - 1, -1, 0, 0, h - 1), Walk(image, w - 1, farY, 0, -1, w - 1, 0))) {
        FillRightOfLeftmost(image, label);
        FillBelowTopmost(image, label);
    }

    // Bands along the bottom and along the right edge, from one side to the other.
    const int32_t bottomLeft = Walk(image, 0, h - 1, 0, -1, 0, 0).first;
    if (bottomLeft != 0 && bottomLeft == Walk(image, w - 1, h - 1, 0, -1, w - 1, 0).first)
        FillAboveLowest(image, bottomLeft);
    const int32_t rightTop = Walk(image, w - 1, 0, -1, 0, 0, 0).first;
    if (rightTop != 0 && rightTop == Walk(image, w - 1, h - 1, -1, 0, 0, h - 1).first)
        FillLeftOfRightmost(image, rightTop);

    return NomalizeLabel(image);
}

int AfterLabelingProcess(LabelImage& image, int minSize)
{
    for (int pass = 0; pass < kCleanupPasses; ++pass) {
        if (RowFill(image) != kMcDone || MergeTouching(image, true) != kMcDone)
            return kMcFailed;
        if (ColumnFill(image) != kMcDone || MergeTouching(image, false) != kMcDone)
            return kMcFailed;
    }
    if (DropSmallAreas(image, minSize) != kMcDone)
        return kMcFailed;
    return AbsorbCornerAreas(image);
}

} // namespace caps::mc
