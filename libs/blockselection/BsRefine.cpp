#include "libs/blockselection/BsRefine.h"

#include "libs/blockselection/BlockSelection.h"

#include <algorithm>

namespace bs {

namespace {

// Nesting deeper than this ends in a block as it is: real pages need a few levels.
constexpr int32_t kMaxDepth = 32;
// Lines in one text block differ in height by at most this factor, in tenths: a heading is
// twice the height of body text and more, lines with and without descenders differ less.
constexpr int32_t kLineHeightRatio = 18;
// A white column separates blocks when it is wider than the smearing bridges within a line
// (1.2 times its height), in tenths.
constexpr int32_t kGutterFactor = 13;
// A picture has at least this many white-to-black changes per 1000 pixels when it is a halftone
// of little black.
constexpr uint32_t kHalftoneTransitions = 120;

struct Band {
    int32_t top;
    int32_t bottom;
    bool picture;

    int32_t Height() const { return bottom - top + 1; }
};

// The pixels of one candidate.
class CandidateView {
public:
    CandidateView(const LayoutPlanes& planes, int32_t candidate) : m_planes(planes), m_candidate(candidate) {}

    bool At(int32_t x, int32_t y) const
    {
        size_t i = size_t(y) * size_t(m_planes.width) + size_t(x);
        return m_planes.content[i] && m_planes.candidate[i] == m_candidate;
    }

    // Shrinks r to the bounds of the candidate's pixels in it; false when there are none.
    bool Trim(Region& r) const
    {
        Region found{r.right + 1, r.bottom + 1, r.left - 1, r.top - 1};
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x)
                if (At(x, y)) {
                    found.left = std::min(found.left, x);
                    found.right = std::max(found.right, x);
                    found.top = std::min(found.top, y);
                    found.bottom = std::max(found.bottom, y);
                }
        if (found.right < found.left)
            return false;
        r = found;
        return true;
    }

    void RowProfile(const Region& r, Vector<int32_t>& profile) const
    {
        profile.assign(size_t(r.bottom - r.top + 1), 0);
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x)
                profile[size_t(y - r.top)] += At(x, y);
    }

    void ColumnProfile(const Region& r, Vector<int32_t>& profile) const
    {
        profile.assign(size_t(r.right - r.left + 1), 0);
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x)
                profile[size_t(x - r.left)] += At(x, y);
    }

    // Black pixels and white-to-black changes along the rows.
    void Count(const Region& r, uint32_t& black, uint32_t& transitions) const
    {
        black = transitions = 0;
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            bool previous = false;
            for (int32_t x = r.left; x <= r.right; ++x) {
                bool here = At(x, y);
                black += here;
                transitions += here && !previous;
                previous = here;
            }
        }
    }

private:
    const LayoutPlanes& m_planes;
    int32_t m_candidate;
};

// Rows with black, split at white rows; lines taller than text are pictures, and so is a line
// lying between two pictures (a pale stripe across a photo).
void FindBands(const Vector<int32_t>& profile, int32_t top, int32_t maxTextHeight, Vector<Band>& bands)
{
    bands.clear();
    const int32_t n = int32_t(profile.size());
    for (int32_t i = 0; i < n;) {
        if (!profile[size_t(i)]) {
            ++i;
            continue;
        }
        int32_t start = i;
        while (i < n && profile[size_t(i)])
            ++i;
        bands.push_back({top + start, top + i - 1, i - start > maxTextHeight});
    }
    for (size_t i = 1; i + 1 < bands.size(); ++i)
        if (!bands[i].picture && bands[i - 1].picture && bands[i + 1].picture)
            bands[i].picture = true;
}

// Index of the first band of each group: a group is pictures, or text lines of one size. Bands
// lower than `speck` (a stray dot between two lines) go with the group they follow.
void GroupBands(const Vector<Band>& bands, int32_t speck, Vector<size_t>& starts)
{
    starts.clear();
    int32_t tallest = 0, lowest = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        const int32_t h = bands[i].Height();
        const bool small = !bands[i].picture && h < speck;
        bool fresh = i == 0 || bands[i].picture != bands[i - 1].picture;
        if (!fresh && !bands[i].picture && !small && lowest > 0)
            fresh = h * 10 > kLineHeightRatio * lowest || tallest * 10 > kLineHeightRatio * h;
        if (fresh)
            starts.push_back(i);
        if (fresh || lowest == 0) {
            tallest = lowest = small ? 0 : h;
        } else if (!small) {
            tallest = std::max(tallest, h);
            lowest = std::min(lowest, h);
        }
    }
}

// Parts of r between white column runs at least `gutter` wide; none when there is no such run.
void SplitColumns(const Vector<int32_t>& profile, const Region& r, int32_t gutter, Vector<Region>& parts)
{
    parts.clear();
    const int32_t n = int32_t(profile.size());
    int32_t partStart = 0;
    for (int32_t i = 0; i < n;) {
        if (profile[size_t(i)]) {
            ++i;
            continue;
        }
        int32_t start = i;
        while (i < n && !profile[size_t(i)])
            ++i;
        if (i - start >= gutter && start > 0 && i < n) {
            parts.push_back({r.left + partStart, r.top, r.left + start - 1, r.bottom});
            partStart = i;
        }
    }
    if (!parts.empty())
        parts.push_back({r.left + partStart, r.top, r.right, r.bottom});
}

int32_t MedianTextHeight(const Vector<Band>& bands, int32_t fallback)
{
    Vector<int32_t> heights;
    for (const Band& b : bands)
        if (!b.picture)
            heights.push_back(b.Height());
    if (heights.empty())
        return fallback;
    auto middle = heights.begin() + ptrdiff_t(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    return *middle;
}

void AddLeaf(const CandidateView& view, const Region& r, const Vector<Band>& bands,
             const RefineSizes& sizes, Vector<Block>& out)
{
    const int32_t width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    if (width < sizes.noise && height < sizes.noise)
        return;
    Block block{r.left, r.top, r.right, r.bottom, KRT9b_KIND_TEXT};
    view.Count(r, block.black, block.transitions);
    const uint64_t area = uint64_t(width) * uint64_t(height);
    bool picture = std::any_of(bands.begin(), bands.end(), [](const Band& b) { return b.picture; });
    if (picture) {
        bool dense = uint64_t(block.black) * 256 >= uint64_t(sizes.photoDensity) * area;
        bool halftone = uint64_t(block.transitions) * 1000 >= kHalftoneTransitions * area &&
                        uint64_t(block.black) * 20 >= area * 3;
        block.kind = dense || halftone ? KRT9b_KIND_PHOTO : KRT9b_KIND_DRAWING;
    } else {
        const auto lines = std::count_if(bands.begin(), bands.end(), [&](const Band& b) { return b.Height() >= sizes.speck; });
        block.lines = uint16_t(std::clamp<ptrdiff_t>(lines, 1, 65535));
        block.lineHeight = uint16_t(MedianTextHeight(bands, 0));
    }
    out.push_back(block);
}

} // namespace

void RefineCandidate(const LayoutPlanes& planes, int32_t candidate, Region bounds,
                     const RefineSizes& sizes, Vector<Block>& out)
{
    const CandidateView view(planes, candidate);
    struct Work {
        Region region;
        int32_t depth;
    };
    Vector<Work> work{{bounds, 0}};
    Vector<int32_t> profile;
    Vector<Band> bands;
    Vector<size_t> groups;
    Vector<Region> parts;
    while (!work.empty()) {
        Work item = work.back();
        work.pop_back();
        Region& r = item.region;
        if (!view.Trim(r))
            continue;
        view.RowProfile(r, profile);
        FindBands(profile, r.top, sizes.maxTextHeight, bands);
        const bool deeper = item.depth < kMaxDepth;
        GroupBands(bands, sizes.speck, groups);
        if (groups.size() > 1 && deeper) {
            for (size_t g = 0; g < groups.size(); ++g) {
                size_t last = g + 1 < groups.size() ? groups[g + 1] - 1 : bands.size() - 1;
                work.push_back({{r.left, bands[groups[g]].top, r.right, bands[last].bottom}, item.depth + 1});
            }
            continue;
        }
        view.ColumnProfile(r, profile);
        const int32_t gutter = std::max(sizes.minGutter, MedianTextHeight(bands, sizes.textHeight) * kGutterFactor / 10 + 1);
        SplitColumns(profile, r, gutter, parts);
        if (!parts.empty() && deeper) {
            for (const Region& part : parts)
                work.push_back({part, item.depth + 1});
            continue;
        }
        AddLeaf(view, r, bands, sizes, out);
    }
}

} // namespace bs
