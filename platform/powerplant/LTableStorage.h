// Where a table view keeps the data of its cells. The table tells its storage about rows and
// columns inserted and removed, so the data stays with its cell.
#pragma once

#include "platform/powerplant/UTableHelpers.h"

class LTableView;

class LTableStorage {
public:
    explicit LTableStorage(LTableView* inTableView) : m_tableView(inTableView) {}
    virtual ~LTableStorage() = default;
    LTableStorage(const LTableStorage&) = delete;
    LTableStorage& operator=(const LTableStorage&) = delete;

    // Copies inDataSize bytes of the cell's data (cut or padded with zeros to the cell size).
    virtual void SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize) = 0;
    // Copies at most ioDataSize bytes; ioDataSize becomes the size of the cell's data (0 for a
    // cell outside the storage). A nil buffer only asks for the size.
    virtual void GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const = 0;
    // The first cell (row by row) whose data starts with these bytes.
    virtual Boolean FindCellData(STableCell& outCell, const void* inDataPtr, UInt32 inDataSize) const = 0;
    // New cells hold the data given (zeros for nil).
    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr,
                            UInt32 inDataSize) = 0;
    virtual void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                            UInt32 inDataSize) = 0;
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) = 0;
    virtual void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) = 0;
    virtual void GetStorageSize(TableIndexT& outRows, TableIndexT& outCols) const = 0;

protected:
    LTableView* m_tableView;
};
