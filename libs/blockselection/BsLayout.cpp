#include "libs/blockselection/BsLayout.h"

#include "libs/blockselection/BlockSelection.h"
#include "libs/blockselection/BsAbsorb.h"
#include "libs/blockselection/BsComponents.h"
#include "libs/blockselection/BsRefine.h"
#include "libs/blockselection/BsSmear.h"

#include <algorithm>

namespace bs {

namespace {

// Gaps bridged: across, up to 1.2 times the height of the text on either side (the space
// between words is about half of it, a gutter two and more); down, up to 1.8 times (the white
// between lines of body text is about one x-height).
constexpr int32_t kAcrossFactor = 12;
constexpr int32_t kDownFactor = 18;

Block BlockOf(const Component& c, uint16_t kind)
{
    Block b{c.left, c.top, c.right, c.bottom, kind};
    b.black = c.pixels;
    b.transitions = c.runCount;
    return b;
}

bool Inside(const Component& c, const Block& box)
{
    return c.left >= box.left && c.right <= box.right && c.top >= box.top && c.bottom <= box.bottom;
}

// Marks the component in the content plane and gives its pixels their smearing size: for what
// can be text its height, at least the page's typical one (a character broken into pieces
// counts as whole), 1 for pictures (which bridge nothing by themselves).
void Paint(const RunRows& rows, const ComponentRuns& byComponent, const Vector<int32_t>& runRow,
           uint32_t component, uint16_t size, uint8_t* content, uint16_t* sizes)
{
    for (uint32_t k = byComponent.first[component]; k < byComponent.first[component + 1]; ++k) {
        uint32_t i = byComponent.order[k];
        const Run& r = rows.runs[i];
        size_t at = size_t(runRow[i]) * size_t(rows.width) + size_t(r.x0), n = size_t(r.x1 - r.x0 + 1);
        std::fill_n(content + at, n, 1);
        std::fill_n(sizes + at, n, size);
    }
}

// Tables, frames and rules become blocks of their own; table cells go with their table.
// Everything else is the content the text and picture blocks are made of.
void SeparateRulings(const RunRows& rows, const Vector<Component>& components,
                     const ComponentRuns& byComponent, const ComponentRoles& roles,
                     const Vector<int32_t>& runRow, int32_t textHeight, int32_t maxTextHeight, uint8_t* content,
                     uint16_t* sizes, Vector<Block>& out)
{
    Vector<Block> tables;
    for (const Grid& g : roles.grids) {
        const Component& c = components[g.component];
        Block b = BlockOf(c, roles.role[g.component] == Role::Table ? KRT9b_KIND_TABLE : KRT9b_KIND_FRAME);
        b.lines = uint16_t(std::clamp(g.rows, 0, 65535));
        b.columns = uint16_t(std::clamp(g.columns, 0, 65535));
        if (b.kind == KRT9b_KIND_TABLE)
            tables.push_back(b);
        else
            out.push_back(b);
    }
    for (size_t c = 0; c < components.size(); ++c) {
        if (roles.role[c] == Role::Rule) {
            out.push_back(BlockOf(components[c], KRT9b_KIND_RULE));
            continue;
        }
        if (roles.role[c] != Role::Content)
            continue;
        auto table = std::find_if(tables.begin(), tables.end(),
                                  [&](const Block& t) { return Inside(components[c], t); });
        if (table != tables.end()) {
            table->black += components[c].pixels;
            table->transitions += components[c].runCount;
            continue;
        }
        const int32_t height = components[c].Height();
        const int32_t size = height <= maxTextHeight ? std::max(height, textHeight) : 1;
        Paint(rows, byComponent, runRow, uint32_t(c), uint16_t(size), content, sizes);
    }
    out.insert(out.end(), tables.begin(), tables.end());
}

} // namespace

void AnalysePage(const RunRows& rows, const PageScale& scale, int32_t photoDensity, PageLayout& out)
{
    out.blocks.clear();
    Vector<uint32_t> runLabel;
    Vector<Component> components;
    LabelRuns(rows, runLabel, components);
    ComponentRuns byComponent;
    GroupRuns(runLabel, components.size(), byComponent);
    Vector<int32_t> runRow;
    RunRowsIndex(rows, runRow);
    runLabel = Vector<uint32_t>();

    const int32_t textHeight = TypicalTextHeight(components, scale);
    out.textHeight = textHeight;
    ComponentRoles roles;
    AssignRoles(rows, components, byComponent, scale, roles);

    const size_t pixels = size_t(rows.width) * size_t(rows.height);
    const int32_t maxTextHeight = scale.Inch(kMaxTextInch);
    Vector<uint8_t> content(pixels, 0);
    Vector<uint16_t> smeared(pixels, 0);
    SeparateRulings(rows, components, byComponent, roles, runRow, textHeight, maxTextHeight, content.data(), smeared.data(),
                    out.blocks);
    components = Vector<Component>();
    byComponent = ComponentRuns();
    runRow = Vector<int32_t>();

    // Characters into lines, lines into blocks, each by its own size: gaps between words and
    // between lines are bridged, gutters between columns and the space around headings are not.
    SmearRows(smeared.data(), rows.width, rows.height, kAcrossFactor);
    LevelRuns(smeared.data(), rows.width, rows.height);
    SmearColumns(smeared.data(), rows.width, rows.height, kDownFactor);

    RunRows candidateRows;
    {
        Vector<uint8_t> mask(pixels);
        std::transform(smeared.begin(), smeared.end(), mask.begin(), [](uint16_t v) { return uint8_t(v != 0); });
        smeared = Vector<uint16_t>();
        RunsFromMask(mask.data(), rows.width, rows.height, candidateRows);
    }
    Vector<uint32_t> candidateOfRun;
    Vector<Component> candidates;
    LabelRuns(candidateRows, candidateOfRun, candidates);
    Vector<int32_t> candidate(pixels, -1);
    for (int32_t y = 0; y < candidateRows.height; ++y)
        for (uint32_t i = candidateRows.rowStart[size_t(y)]; i < candidateRows.rowStart[size_t(y + 1)]; ++i) {
            const Run& r = candidateRows.runs[i];
            std::fill_n(candidate.data() + size_t(y) * size_t(rows.width) + size_t(r.x0),
                        size_t(r.x1 - r.x0 + 1), int32_t(candidateOfRun[i]));
        }
    candidateRows = RunRows();
    candidateOfRun = Vector<uint32_t>();

    const LayoutPlanes planes{content.data(), candidate.data(), rows.width, rows.height};
    const RefineSizes sizes{maxTextHeight, textHeight, std::max(3, textHeight / 2), scale.Mm(1.5, 2), scale.Mm(1.5, 2),
                            photoDensity};
    for (size_t c = 0; c < candidates.size(); ++c) {
        const Component& k = candidates[c];
        RefineCandidate(planes, int32_t(c), {k.left, k.top, k.right, k.bottom}, sizes, out.blocks);
    }

    AbsorbEnclosed(out.blocks, scale.Mm(0.5, 2));
    std::sort(out.blocks.begin(), out.blocks.end(), [](const Block& a, const Block& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
}

} // namespace bs
