// Cells of a table view: 1-based row and column; row or column 0 is no cell.
#pragma once

#include "platform/powerplant/PPTypes.h"

using TableIndexT = UInt32;

struct STableCell {
    TableIndexT row = 0;
    TableIndexT col = 0;

    STableCell() = default;
    STableCell(TableIndexT inRow, TableIndexT inCol) : row(inRow), col(inCol) {}
    void SetCell(TableIndexT inRow, TableIndexT inCol)
    {
        row = inRow;
        col = inCol;
    }
    Boolean IsNullCell() const { return row == 0 || col == 0; }
    bool operator==(const STableCell& inRhs) const { return row == inRhs.row && col == inRhs.col; }
    bool operator!=(const STableCell& inRhs) const { return !(*this == inRhs); }
};
