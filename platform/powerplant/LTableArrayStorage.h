// Cell data of one fixed size for every cell, kept row by row in an array.
#pragma once

#include "platform/powerplant/LArray.h"
#include "platform/powerplant/LTableStorage.h"

// Holds its own row and column counts beside the table's, so it stays right only while the table
// passes on each insertion and removal. Cells are plain bytes, copied in and out with memcpy, so
// data that owns other memory is not looked after here.
class LTableArrayStorage : public LTableStorage {
public:
    // Takes the table's present size.
    LTableArrayStorage(LTableView* inTableView, UInt32 inDataSize);
    ~LTableArrayStorage() override;

    void SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize) override;
    void GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const override;
    Boolean FindCellData(STableCell& outCell, const void* inDataPtr, UInt32 inDataSize) const override;
    void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr,
                    UInt32 inDataSize) override;
    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                    UInt32 inDataSize) override;
    void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) override;
    void GetStorageSize(TableIndexT& outRows, TableIndexT& outCols) const override;

    UInt32 GetDataSize() const { return m_dataSize; }

private:
    // Place of a cell in m_dataArray, counted from 1, or index_Bad when the cell lies outside the
    // counts.
    ArrayIndexT IndexOf(const STableCell& inCell) const;

    UInt32 m_dataSize;
    // Holds m_rows * m_cols items of m_dataSize bytes, row by row.
    LArray m_dataArray;
    TableIndexT m_rows = 0;
    TableIndexT m_cols = 0;
};
