#pragma once
// What each connected component of the page is before blocks are made of them: part of the
// content (characters, pictures, drawings), a rule, or the ruling of a table or a frame.

#include "libs/blockselection/BsRuns.h"
#include "libs/blockselection/BsScale.h"

namespace bs {

enum class Role : uint8_t { Content, Rule, Table, Frame };

struct Grid {
    uint32_t component;
    int32_t rows;    // cells down
    int32_t columns; // cells across
};

struct ComponentRoles {
    Vector<Role> role; // per component
    Vector<Grid> grids; // tables and frames, in component order
};

// The typical character height of the page: the median height of the components that can be
// characters, or a tenth of an inch when there are none.
int32_t TypicalTextHeight(const Vector<Component>& components, const PageScale& scale);

// Finds the rules and the rulings of tables and frames.
void AssignRoles(const RunRows& rows, const Vector<Component>& components,
                 const ComponentRuns& byComponent, const PageScale& scale, ComponentRoles& out);

} // namespace bs
