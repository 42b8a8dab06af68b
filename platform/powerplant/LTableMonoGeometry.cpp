/*
 * Computes cell positions by plain arithmetic from one column width and one row height, so no size
 * is stored per row or column. The counts come from the table view whenever they are needed, which
 * is why inserting and removing need no work here. A changed size goes to the view first as scroll
 * unit and then as a new image size.
 */
#include "platform/powerplant/LTableMonoGeometry.h"

#include "platform/powerplant/LTableView.h"

LTableMonoGeometry::LTableMonoGeometry(LTableView* inTableView, UInt16 inColWidth, UInt16 inRowHeight)
    : LTableGeometry(inTableView), m_colWidth(inColWidth ? inColWidth : 1),
      m_rowHeight(inRowHeight ? inRowHeight : 1)
{
    UpdateScrollUnit();
}

void LTableMonoGeometry::UpdateScrollUnit() const
{
    if (m_tableView)
        m_tableView->SetScrollUnit(SPoint32{m_colWidth, m_rowHeight});
}

void LTableMonoGeometry::GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop,
                                            SInt32& outRight, SInt32& outBottom) const
{
    outLeft = SInt32(inCell.col - 1) * m_colWidth;
    outTop = SInt32(inCell.row - 1) * m_rowHeight;
    outRight = outLeft + m_colWidth;
    outBottom = outTop + m_rowHeight;
    // A null cell has no place in the image, so the values computed above give way to an empty
    // rectangle.
    if (inCell.IsNullCell())
        outLeft = outTop = outRight = outBottom = 0;
}

Boolean LTableMonoGeometry::GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const
{
    if (inImagePt.h < 0 || inImagePt.v < 0) {
        outCell = STableCell();
        return false;
    }
    // With rows 10 high, v = 25 gives 25 / 10 + 1 = row 3. Beyond the last row or column outCell
    // still gets the computed cell, and the result is false.
    outCell.row = TableIndexT(inImagePt.v / m_rowHeight) + 1;
    outCell.col = TableIndexT(inImagePt.h / m_colWidth) + 1;
    return m_tableView && m_tableView->IsValidCell(outCell);
}

void LTableMonoGeometry::GetTableDimensions(UInt32& outWidth, UInt32& outHeight) const
{
    TableIndexT rows = 0, cols = 0;
    if (m_tableView)
        m_tableView->GetTableSize(rows, cols);
    outWidth = cols * m_colWidth;
    outHeight = rows * m_rowHeight;
}

void LTableMonoGeometry::SetRowHeight(UInt16 inHeight, TableIndexT, TableIndexT)
{
    m_rowHeight = inHeight ? inHeight : 1;
    UpdateScrollUnit();
    if (m_tableView)
        m_tableView->AdjustImageSize(true);
}

void LTableMonoGeometry::SetColWidth(UInt16 inWidth, TableIndexT, TableIndexT)
{
    m_colWidth = inWidth ? inWidth : 1;
    UpdateScrollUnit();
    if (m_tableView)
        m_tableView->AdjustImageSize(true);
}
