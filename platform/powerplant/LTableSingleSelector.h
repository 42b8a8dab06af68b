// At most one selected cell.
#pragma once

#include "platform/powerplant/LTableSelector.h"

class LTableSingleSelector : public LTableSelector {
public:
    explicit LTableSingleSelector(LTableView* inTableView) : LTableSelector(inTableView) {}

    Boolean CellIsSelected(const STableCell& inCell) const override;
    STableCell GetFirstSelectedCell() const override { return m_selectedCell; }
    Boolean GetNextSelectedCell(STableCell& ioCell) const override;
    // Selecting a cell unselects the one before; an invalid cell changes nothing.
    void SelectCell(const STableCell& inCell) override;
    // One cell at most: the first one.
    void SelectAllCells() override;
    void UnselectCell(const STableCell& inCell) override;
    void UnselectAllCells() override;
    // The clicked cell becomes the selection.
    Boolean ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;
    Boolean DragSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

    void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) override;
    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol) override;
    void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) override;

private:
    // Changes the selection and tells the table; false when it stayed the same.
    Boolean Change(const STableCell& inCell);

    STableCell m_selectedCell;
};
