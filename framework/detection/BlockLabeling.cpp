#include "framework/detection/BlockLabeling.h"

#include "framework/detection/StWorkBlock.h"

#include <algorithm>

namespace blocksel {

namespace {

constexpr int32_t kBorderLabel = 1;
// After a fill the scan goes on this far beyond the last pixel it filled.
constexpr int32_t kFillSkip = 3;

// The equivalences between labels. Each set is kept under its smallest label, so a label and
// its set only ever move to smaller labels, and two sets meeting always join.
class LabelTable {
public:
    explicit LabelTable(int32_t* entries) : m_entries(entries) {}
    void Init(int32_t label) { m_entries[label] = label; }
    int32_t Root(int32_t label) const
    {
        while (m_entries[label] != label) {
            m_entries[label] = m_entries[m_entries[label]];
            label = m_entries[label];
        }
        return label;
    }
    void Join(int32_t a, int32_t b)
    {
        a = Root(a);
        b = Root(b);
        if (a < b)
            m_entries[b] = a;
        else if (b < a)
            m_entries[a] = b;
    }
    int32_t& operator[](int32_t label) { return m_entries[label]; }

private:
    int32_t* m_entries;
};

class Labels {
public:
    Labels(const SWorkPicture& work, int32_t* labels) : m_work(work), m_labels(labels) {}
    int32_t& operator()(int32_t x, int32_t y) const { return m_labels[size_t(y) * size_t(m_work.width) + size_t(x)]; }
    bool Content(int32_t x, int32_t y) const { return m_work.Green(x, y) == 0; }

private:
    const SWorkPicture& m_work;
    int32_t* m_labels;
};

// Raster labelling with the border label and the equivalences; answers the highest label used.
int32_t Label(const SWorkPicture& work, const Labels& label, LabelTable& table, int32_t top, int32_t left,
              int32_t bottom, int32_t right)
{
    const int32_t w = work.width, h = work.height;
    table.Init(0);
    table.Init(kBorderLabel);
    if (top > 0)
        for (int32_t x = 0; x < w; ++x)
            label(x, 0) = kBorderLabel;
    if (left > 0)
        for (int32_t y = 0; y < h; ++y)
            label(0, y) = kBorderLabel;
    int32_t next = kBorderLabel + 1;
    for (int32_t y = 1; y < h; ++y)
        for (int32_t x = 1; x < w; ++x) {
            if (!label.Content(x, y))
                continue;
            bool l = label.Content(x - 1, y), u = label.Content(x, y - 1);
            int32_t ll = label(x - 1, y), lu = label(x, y - 1);
            if (l && u) {
                if (ll != lu)
                    table.Join(ll, lu);
                label(x, y) = std::min(ll, lu);
            } else if (l) {
                label(x, y) = ll;
            } else if (u) {
                label(x, y) = lu;
            } else {
                table.Init(next);
                label(x, y) = next++;
            }
        }
    if (right > 0)
        for (int32_t y = 0; y < h; ++y)
            if (label.Content(w - 1, y))
                table.Join(label(w - 1, y), kBorderLabel);
    if (bottom > 0)
        for (int32_t x = 0; x < w; ++x)
            if (label.Content(x, h - 1))
                table.Join(label(x, h - 1), kBorderLabel);
    return next - 1;
}

// Every label becomes the number of its set: 0 and the border label keep theirs, the
// other sets are numbered from 2 in the order of their smallest label. Answers the count of
// numbers.
int32_t Renumber(LabelTable& table, int32_t highest)
{
    for (int32_t label = 0; label <= highest; ++label)
        table[label] = table.Root(label);
    int32_t numbers = kBorderLabel + 1;
    for (int32_t label = 0; label <= highest; ++label) {
        int32_t root = table[label];
        if (root == label)
            table[label] = label <= kBorderLabel ? label : numbers++;
        else
            table[label] = table[root]; // the root, smaller, has its number already
    }
    return numbers;
}

// The row and column fills: from the first pixel of a large area in a line to its last one in that line.
// `lastOf` (one entry per number, all -1) learns each label's last position in one pass from
// the end, and is all -1 again afterwards.
template <class At, class Fill>
void FillLine(int32_t length, const int32_t* counts, int32_t minimumSize, int32_t* lastOf, At labelAt, Fill fill)
{
    for (int32_t i = length - 1; i >= 0; --i) {
        int32_t l = labelAt(i);
        if (lastOf[l] < 0)
            lastOf[l] = i;
    }
    for (int32_t i = 0; i < length;) {
        int32_t l = labelAt(i);
        if (l <= kBorderLabel || counts[l] < minimumSize) {
            ++i;
            continue;
        }
        int32_t last = lastOf[l];
        for (int32_t k = i; k <= last; ++k)
            fill(k);
        i = last + kFillSkip;
    }
    for (int32_t i = 0; i < length; ++i)
        lastOf[labelAt(i)] = -1;
}

// The border bands: label 1 becomes background within a band, the outermost line without one.
void ClearBands(const SWorkPicture& work, const Labels& label, int32_t top, int32_t left, int32_t bottom,
                int32_t right)
{
    const int32_t w = work.width, h = work.height;
    auto clearRows = [&](int32_t from, int32_t to, bool onlyBorder) {
        for (int32_t y = std::max(from, 0); y <= std::min(to, h - 1); ++y)
            for (int32_t x = 0; x < w; ++x)
                if (!onlyBorder || label(x, y) == kBorderLabel)
                    work.Green(x, y) = 255;
    };
    auto clearColumns = [&](int32_t from, int32_t to, bool onlyBorder) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = std::max(from, 0); x <= std::min(to, w - 1); ++x)
                if (!onlyBorder || label(x, y) == kBorderLabel)
                    work.Green(x, y) = 255;
    };
    if (top > 0)
        clearRows(0, top - 1, true);
    else
        clearRows(0, 0, false);
    if (left > 0)
        clearColumns(0, left - 1, true);
    else
        clearColumns(0, 0, false);
    if (bottom > 0)
        clearRows(h - bottom - 1, h - 1, true);
    else
        clearRows(h - 1, h - 1, false);
    if (right > 0)
        clearColumns(w - right - 1, w - 1, true);
    else
        clearColumns(w - 1, w - 1, false);
}

} // namespace

OSErr Labeling(const SWorkPicture& work, int32_t minimumSize, int32_t top, int32_t left, int32_t bottom,
               int32_t right)
{
    const int32_t w = work.width, h = work.height;
    const size_t pixels = size_t(w) * size_t(h);
    // Labels start at 2 and a pixel makes at most one: pixels + 2 entries cover them all.
    StWorkBlock<int32_t> labelBlock(pixels), tableBlock(pixels + 2);
    if (!labelBlock || !tableBlock)
        return WorkBlockShortage();
    const Labels label(work, labelBlock.get());
    LabelTable table(tableBlock.get());

    int32_t highest = Label(work, label, table, top, left, bottom, right);
    int32_t numbers = Renumber(table, highest);
    StWorkBlock<int32_t> countBlock{uint64_t(numbers)};
    if (!countBlock)
        return WorkBlockShortage();
    int32_t* counts = countBlock.get();
    int32_t* labels = labelBlock.get();
    for (size_t i = 0; i < pixels; ++i) {
        labels[i] = table[labels[i]];
        ++counts[labels[i]];
    }

    StWorkBlock<int32_t> lastBlock{uint64_t(numbers)};
    if (!lastBlock)
        return WorkBlockShortage();
    int32_t* lastOf = lastBlock.get();
    std::fill_n(lastOf, numbers, -1);
    for (int32_t y = 0; y < h; ++y)
        FillLine(w, counts, minimumSize, lastOf, [&](int32_t x) { return label(x, y); },
                 [&](int32_t x) { work.Green(x, y) = 0; });
    for (int32_t x = 0; x < w; ++x)
        FillLine(h, counts, minimumSize, lastOf, [&](int32_t y) { return label(x, y); },
                 [&](int32_t y) { work.Green(x, y) = 0; });
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (label.Content(x, y) && counts[label(x, y)] < minimumSize)
                work.Green(x, y) = 255;
    ClearBands(work, label, top, left, bottom, right);
    return noErr;
}

} // namespace blocksel
