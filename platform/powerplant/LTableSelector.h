// Which cells of a table view are selected, and how clicks change that. The table tells its
// selector about rows and columns inserted and removed, so the selection stays on its cells.
#pragma once

#include "platform/powerplant/LPane.h"
#include "platform/powerplant/UTableHelpers.h"

class LTableView;

class LTableSelector {
public:
    explicit LTableSelector(LTableView* inTableView) : m_tableView(inTableView) {}
    virtual ~LTableSelector() = default;
    LTableSelector(const LTableSelector&) = delete;
    LTableSelector& operator=(const LTableSelector&) = delete;

    virtual Boolean CellIsSelected(const STableCell& inCell) const = 0;
    // The first selected cell row by row, a null cell when none.
    virtual STableCell GetFirstSelectedCell() const = 0;
    // The selected cell after ioCell (row by row); false when there is none more.
    virtual Boolean GetNextSelectedCell(STableCell& ioCell) const = 0;
    virtual void SelectCell(const STableCell& inCell) = 0;
    virtual void SelectAllCells() = 0;
    virtual void UnselectCell(const STableCell& inCell) = 0;
    virtual void UnselectAllCells() = 0;
    // The selection a click makes; true when the table is to go on with ClickCell.
    virtual Boolean ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) = 0;
    // While the button stays down the selection follows the mouse.
    virtual Boolean DragSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) = 0;

    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) = 0;
    virtual void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol) = 0;
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) = 0;
    virtual void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) = 0;

protected:
    LTableView* m_tableView;
};
