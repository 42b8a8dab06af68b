/*
 * Keeps the cells of a table as equal-sized items in one flat LArray, row after row, and finds
 * each by an index computed from its row and column. The index depends on the column count, so the
 * array and the counts must change together: the insert and remove methods first move the items
 * using the old counts and then update m_rows or m_cols. Single-cell access goes through IndexOf,
 * which turns away cells outside the counts.
 */
#include "platform/powerplant/LTableArrayStorage.h"

#include "platform/powerplant/LTableView.h"

#include <algorithm>
#include <cstring>
#include <vector>

LTableArrayStorage::LTableArrayStorage(LTableView* inTableView, UInt32 inDataSize)
    : LTableStorage(inTableView), m_dataSize(inDataSize), m_dataArray(inDataSize)
{
    if (inTableView) {
        TableIndexT rows, cols;
        inTableView->GetTableSize(rows, cols);
        // Without rows or columns there are no items to make, but both counts are still taken over
        // below.
        if (rows > 0 && cols > 0)
            m_dataArray.InsertItemsAt(rows * cols, LArray::index_Last, nullptr);
        m_rows = rows;
        m_cols = cols;
    }
}

LTableArrayStorage::~LTableArrayStorage() = default;

ArrayIndexT LTableArrayStorage::IndexOf(const STableCell& inCell) const
{
    if (inCell.row < 1 || inCell.row > m_rows || inCell.col < 1 || inCell.col > m_cols)
        return LArray::index_Bad;
    // Counts from 1 like the array: with 3 columns, row 2 column 1 gives (2 - 1) * 3 + 1 = 4.
    return ArrayIndexT((inCell.row - 1) * m_cols + inCell.col);
}

void LTableArrayStorage::SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize)
{
    ArrayIndexT index = IndexOf(inCell);
    if (index == LArray::index_Bad)
        return;
    // AssignItemsAt is given no length, so the buffer has the full cell size. With 8-byte cells, 3
    // bytes given leave 5 zeros behind them.
    std::vector<char> item(m_dataSize, 0);
    if (inDataPtr)
        std::memcpy(item.data(), inDataPtr, std::min(inDataSize, m_dataSize));
    m_dataArray.AssignItemsAt(1, index, item.data());
}

void LTableArrayStorage::GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const
{
    ArrayIndexT index = IndexOf(inCell);
    if (index == LArray::index_Bad) {
        ioDataSize = 0;
        return;
    }
    if (!outDataPtr) {
        ioDataSize = m_dataSize;
        return;
    }
    // On entry ioDataSize is the room in the caller's buffer, so the smaller of the two sizes is
    // copied and reported.
    ioDataSize = std::min(ioDataSize, m_dataSize);
    std::memcpy(outDataPtr, m_dataArray.GetItemPtr(index), ioDataSize);
}

Boolean LTableArrayStorage::FindCellData(STableCell& outCell, const void* inDataPtr, UInt32 inDataSize) const
{
    if (!inDataPtr)
        return false;
    // Never compares past the end of an item: longer search data is matched on its first
    // m_dataSize bytes only.
    UInt32 size = std::min(inDataSize, m_dataSize);
    for (TableIndexT r = 1; r <= m_rows; ++r)
        for (TableIndexT c = 1; c <= m_cols; ++c) {
            STableCell cell(r, c);
            if (std::memcmp(m_dataArray.GetItemPtr(IndexOf(cell)), inDataPtr, size) == 0) {
                outCell = cell;
                return true;
            }
        }
    return false;
}

void LTableArrayStorage::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr,
                                    UInt32 inDataSize)
{
    if (inHowMany == 0)
        return;
    inAfterRow = std::min(inAfterRow, m_rows);
    // With no columns only the row count grows; InsertCols makes the items for those rows later.
    if (m_cols > 0)
        m_dataArray.InsertItemsAt(inHowMany * m_cols, ArrayIndexT(inAfterRow * m_cols + 1), inDataPtr,
                                  inDataSize);
    m_rows += inHowMany;
}

void LTableArrayStorage::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                                    UInt32 inDataSize)
{
    if (inHowMany == 0)
        return;
    inAfterCol = std::min(inAfterCol, m_cols);
    const TableIndexT newCols = m_cols + inHowMany;
    // Row by row from the last, so the indexes of the rows not yet done stay valid.
    for (TableIndexT r = m_rows; r >= 1; --r)
        m_dataArray.InsertItemsAt(inHowMany, ArrayIndexT((r - 1) * m_cols + inAfterCol + 1), inDataPtr,
                                  inDataSize);
    m_cols = newCols;
}

void LTableArrayStorage::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    if (inFromRow < 1 || inFromRow > m_rows || inHowMany == 0)
        return;
    // Cut to the rows that exist: of 5 rows, removing 10 from row 4 takes 2.
    inHowMany = std::min(inHowMany, m_rows - inFromRow + 1);
    if (m_cols > 0)
        m_dataArray.RemoveItemsAt(inHowMany * m_cols, ArrayIndexT((inFromRow - 1) * m_cols + 1));
    m_rows -= inHowMany;
}

void LTableArrayStorage::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol)
{
    if (inFromCol < 1 || inFromCol > m_cols || inHowMany == 0)
        return;
    inHowMany = std::min(inHowMany, m_cols - inFromCol + 1);
    // From the last row up, so a removal moves only items of rows already done and the old m_cols
    // still gives the right indexes.
    for (TableIndexT r = m_rows; r >= 1; --r)
        m_dataArray.RemoveItemsAt(inHowMany, ArrayIndexT((r - 1) * m_cols + inFromCol));
    m_cols -= inHowMany;
}

void LTableArrayStorage::GetStorageSize(TableIndexT& outRows, TableIndexT& outCols) const
{
    outRows = m_rows;
    outCols = m_cols;
}
