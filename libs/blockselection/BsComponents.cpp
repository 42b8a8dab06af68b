/*
 * Sorts connected components into rules, tables, frames and remaining content, and estimates the
 * height of the page's characters. A component that is large and sparse enough has its runs added
 * up into one coverage profile per direction; peaks in both profiles that reach close to all four
 * edges make it a grid. Rules are recognised first and left out of the height estimate and the
 * grid search.
 */
#include "libs/blockselection/BsComponents.h"

#include <algorithm>

namespace bs {

namespace {

// A line ruling a grid spans this share of the grid.
constexpr double kRulingSpan = 0.8;

bool IsRule(const Component& c, const PageScale& scale)
{
    int32_t thickness = std::min(c.Width(), c.Height());
    int32_t length = std::max(c.Width(), c.Height());
    return thickness <= std::max(2, scale.Mm(0.8)) && length >= std::max(scale.Mm(5.0), 8 * thickness) &&
           c.Density() >= 0.6;
}

// Groups of neighbouring entries of `profile` that reach `level`; true when the first group
// starts within `edge` of the start and the last ends within `edge` of the end.
int32_t CountLines(const Vector<int32_t>& profile, int32_t level, int32_t edge, bool& boxed)
{
    int32_t lines = 0, first = -1, last = -1;
    const int32_t n = int32_t(profile.size());
    for (int32_t i = 0; i < n; ++i) {
        if (profile[size_t(i)] < level)
            continue;
        if (i == 0 || profile[size_t(i - 1)] < level) {
            ++lines;
            if (first < 0)
                first = i;
        }
        last = i;
    }
    // The profile 9 9 0 0 9 at level 8 gives two lines, first 0 and last 4, so it is boxed even
    // with edge 0. A single group filling the whole profile is not.
    boxed = lines >= 2 && first <= edge && last >= n - 1 - edge;
    return lines;
}

} // namespace

int32_t TypicalTextHeight(const Vector<Component>& components, const PageScale& scale)
{
    const int32_t maxHeight = scale.Inch(kMaxTextInch);
    Vector<int32_t> heights;
    for (const Component& c : components)
        if (c.Height() >= 2 && c.Height() <= maxHeight && c.pixels >= 3 && !IsRule(c, scale))
            heights.push_back(c.Height());
    if (heights.empty())
        return scale.Inch(0.1, 2);
    // An even count takes the upper middle value: 10, 12, 14, 20 gives 14.
    auto middle = heights.begin() + ptrdiff_t(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    return std::max(2, *middle);
}

void AssignRoles(const RunRows& rows, const Vector<Component>& components,
                 const ComponentRuns& byComponent, const PageScale& scale, ComponentRoles& out)
{
    out.role.assign(components.size(), Role::Content);
    out.grids.clear();
    Vector<int32_t> runRow;
    Vector<int32_t> rowCount, columnCount;
    for (size_t c = 0; c < components.size(); ++c) {
        const Component& comp = components[c];
        if (IsRule(comp, scale)) {
            out.role[c] = Role::Rule;
            continue;
        }
        if (comp.Width() < scale.Mm(8.0) || comp.Height() < scale.Mm(5.0) || comp.Density() >= 0.35)
            continue;
        if (runRow.empty())
            RunRowsIndex(rows, runRow);
        // How much of each row and each column of its box the component covers.
        rowCount.assign(size_t(comp.Height()), 0);
        // The extra entry receives the closing -1 of a run that reaches the right edge. A run over
        // columns 2 to 4 adds 1 at 2 and takes 1 at 5, so the running sum covers exactly 2, 3 and
        // 4.
        columnCount.assign(size_t(comp.Width()) + 1, 0);
        for (uint32_t k = byComponent.first[c]; k < byComponent.first[c + 1]; ++k) {
            uint32_t i = byComponent.order[k];
            const Run& r = rows.runs[i];
            rowCount[size_t(runRow[i] - comp.top)] += r.x1 - r.x0 + 1;
            ++columnCount[size_t(r.x0 - comp.left)];
            --columnCount[size_t(r.x1 - comp.left + 1)];
        }
        for (size_t x = 1; x < columnCount.size(); ++x)
            columnCount[x] += columnCount[x - 1];
        // Without this the edge test in CountLines would measure from one column beyond the box.
        columnCount.pop_back();

        const int32_t edge = scale.Mm(1.0);
        bool boxedDown = false, boxedAcross = false;
        int32_t across = CountLines(rowCount, int32_t(kRulingSpan * comp.Width()), edge, boxedDown);
        int32_t down = CountLines(columnCount, int32_t(kRulingSpan * comp.Height()), edge, boxedAcross);
        if (!boxedDown || !boxedAcross)
            continue;
        bool table = across >= 3 || down >= 3;
        out.role[c] = table ? Role::Table : Role::Frame;
        // Lines bound cells: three across and two down make a table of 2 rows and 1 column.
        out.grids.push_back({uint32_t(c), across - 1, down - 1});
    }
}

} // namespace bs
