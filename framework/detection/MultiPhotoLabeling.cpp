#include "framework/detection/MultiPhotoLabeling.h"

#include <algorithm>

namespace caps::mc {

namespace {

// Labels and their equivalences during the raster pass. A set's root is its smallest label,
// which is the label of the set's first pixel in raster order; so the final numbering is the
// same as a table that every merge sweeps down to the smaller root.
class LabelForest {
public:
    explicit LabelForest(uint64_t capacity) : m_parent(capacity) {}
    explicit operator bool() const { return bool(m_parent); }

    int32_t NewLabel()
    {
        m_parent[size_t(m_next)] = m_next;
        return m_next++;
    }
    int32_t Find(int32_t label) const
    {
        while (m_parent[size_t(label)] != label) {
            // Path halving: the trees stay flat.
            m_parent[size_t(label)] = m_parent[size_t(m_parent[size_t(label)])];
            label = m_parent[size_t(label)];
        }
        return label;
    }
    // The two sets become one under the smaller root, which is answered.
    int32_t Join(int32_t a, int32_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a == b)
            return a;
        if (a > b)
            std::swap(a, b);
        m_parent[size_t(b)] = a;
        return a;
    }
    int32_t next() const { return m_next; }
    int32_t* parents() const { return m_parent.get(); }

private:
    StWorkBlock<int32_t> m_parent;
    int32_t m_next = 1;
};

} // namespace

LabelImage Labeling(const uint8_t* bilevel, int width, int height)
{
    LabelImage image;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    // At most one new label every other pixel, and label 0.
    LabelForest forest(pixels / 2 + 2);
    StWorkBlock<int32_t> labels(pixels);
    if (!forest || !labels)
        return image;
    image.width = width;
    image.height = height;
    image.labels = std::move(labels);

    auto photo = [&](int x, int y) { return bilevel[size_t(y) * size_t(width) + size_t(x)] == 0; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!photo(x, y))
                continue;
            const bool left = x > 0 && photo(x - 1, y);
            const bool up = y > 0 && photo(x, y - 1);
            int32_t label;
            if (left && up) {
                const int32_t l = image.at(x - 1, y), u = image.at(x, y - 1);
                label = l == u ? l : forest.Join(l, u);
            } else if (left) {
                label = image.at(x - 1, y);
            } else if (up) {
                label = image.at(x, y - 1);
            } else {
                label = forest.NewLabel();
            }
            image.at(x, y) = label;
        }
    }

    // Every label points at its root; then each root is numbered in increasing order and every
    // other label takes its root's number, given before it since a root is the smallest label
    // of its set.
    int32_t* slot = forest.parents();
    for (int32_t label = 1; label < forest.next(); ++label)
        slot[label] = forest.Find(label);
    int32_t count = 1;
    for (int32_t label = 1; label < forest.next(); ++label)
        slot[label] = slot[label] == label ? count++ : slot[slot[label]];
    const int32_t* number = slot;
    for (size_t i = 0; i < image.size(); ++i)
        image.labels[i] = number[image.labels[i]];
    image.count = count;
    return image;
}

int NomalizeLabel(LabelImage& image)
{
    const size_t count = size_t(std::max(image.count, 1));
    StWorkBlock<int32_t> number(count);
    if (!number)
        return kMcFailed;
    for (size_t i = 0; i < image.size(); ++i)
        if (image.labels[i] > 0)
            number[size_t(image.labels[i])] = 1;
    int32_t next = 1;
    for (size_t label = 1; label < count; ++label)
        if (number[label])
            number[label] = next++;
    for (size_t i = 0; i < image.size(); ++i)
        image.labels[i] = number[size_t(image.labels[i])];
    image.count = next;
    return kMcDone;
}

} // namespace caps::mc
