/*
 * Keeps the selection of a table as one cell, null when nothing is selected. Clicks, drags and
 * direct calls all end in Change, which stores the new cell and then has the table redraw the old
 * and new ones. Insertions and removals bypass Change: they adjust the stored row or column so
 * that the same cell stays selected, and report a change only when that cell was removed.
 */
#include "platform/powerplant/LTableSingleSelector.h"

#include "platform/powerplant/LTableView.h"
#include "platform/ui/MouseTracking.h"

Boolean LTableSingleSelector::CellIsSelected(const STableCell& inCell) const
{
    return !m_selectedCell.IsNullCell() && inCell == m_selectedCell;
}

Boolean LTableSingleSelector::GetNextSelectedCell(STableCell& ioCell) const
{
    if (m_selectedCell.IsNullCell())
        return false;
    // Row by row: the selection lies after ioCell when it is on a later row or further right.
    if (ioCell.row < m_selectedCell.row ||
        (ioCell.row == m_selectedCell.row && ioCell.col < m_selectedCell.col)) {
        ioCell = m_selectedCell;
        return true;
    }
    return false;
}

Boolean LTableSingleSelector::Change(const STableCell& inCell)
{
    if (inCell == m_selectedCell)
        return false;
    STableCell old = m_selectedCell;
    // Stored before the table is told, so a table asking CellIsSelected during these calls gets
    // the new answer.
    m_selectedCell = inCell;
    if (m_tableView) {
        if (!old.IsNullCell())
            m_tableView->HiliteCellChanged(old);
        if (!inCell.IsNullCell())
            m_tableView->HiliteCellChanged(inCell);
        m_tableView->SelectionChanged();
    }
    return true;
}

void LTableSingleSelector::SelectCell(const STableCell& inCell)
{
    if (m_tableView && m_tableView->IsValidCell(inCell))
        Change(inCell);
}

void LTableSingleSelector::SelectAllCells()
{
    // In an empty table cell 1, 1 is not valid, so SelectCell leaves the selection alone.
    SelectCell(STableCell(1, 1));
}

void LTableSingleSelector::UnselectCell(const STableCell& inCell)
{
    if (CellIsSelected(inCell))
        Change(STableCell());
}

void LTableSingleSelector::UnselectAllCells()
{
    Change(STableCell());
}

Boolean LTableSingleSelector::ClickSelect(const STableCell& inCell, const SMouseDownEvent&)
{
    SelectCell(inCell);
    return true;
}

Boolean LTableSingleSelector::DragSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    if (!m_tableView)
        return false;
    SelectCell(inCell);
    // Follows the mouse while the button is down; ends at the release.
    STableCell current = inCell;
    // Each mouse position goes from global to port, local and image coordinates before the cell is
    // looked up. Outside the cells the last one stays selected.
    ui::TrackMouse([&](Point global) {
        Point local = global;
        m_tableView->GlobalToPortPoint(local);
        m_tableView->PortToLocalPoint(local);
        SPoint32 image;
        m_tableView->LocalToImagePoint(local, image);
        STableCell hit;
        // Comparing with current limits SelectCell to moves into another cell.
        if (m_tableView->GetCellHitBy(image, hit) && hit != current) {
            current = hit;
            SelectCell(hit);
        }
    });
    (void)inMouseDown;
    // True lets the table go on with ClickCell once the drag has ended.
    return true;
}

void LTableSingleSelector::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow)
{
    // With row 3 selected, 2 rows inserted after row 2 make it row 5; inserted after row 3 they
    // leave it alone. The selected cell is still the same one, so no change is reported.
    if (!m_selectedCell.IsNullCell() && m_selectedCell.row > inAfterRow)
        m_selectedCell.row += inHowMany;
}

void LTableSingleSelector::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol)
{
    if (!m_selectedCell.IsNullCell() && m_selectedCell.col > inAfterCol)
        m_selectedCell.col += inHowMany;
}

void LTableSingleSelector::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    if (m_selectedCell.IsNullCell() || m_selectedCell.row < inFromRow)
        return;
    // Removing 2 rows from row 3 drops a selection on row 3 or 4 and moves one on row 5 to row 3.
    // A dropped cell gets no HiliteCellChanged, as it no longer exists to be redrawn.
    if (m_selectedCell.row < inFromRow + inHowMany) {
        m_selectedCell = STableCell();
        if (m_tableView)
            m_tableView->SelectionChanged();
    } else {
        m_selectedCell.row -= inHowMany;
    }
}

void LTableSingleSelector::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol)
{
    if (m_selectedCell.IsNullCell() || m_selectedCell.col < inFromCol)
        return;
    // The same rule by columns: a selection inside the removed range is dropped, one to the right
    // of it moves left.
    if (m_selectedCell.col < inFromCol + inHowMany) {
        m_selectedCell = STableCell();
        if (m_tableView)
            m_tableView->SelectionChanged();
    } else {
        m_selectedCell.col -= inHowMany;
    }
}
