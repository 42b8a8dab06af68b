// Where the cells of a table view lie in its image: cell bounds, the cell under a point, row
// heights and column widths.
#pragma once

#include "platform/powerplant/LPane.h"
#include "platform/powerplant/UTableHelpers.h"

class LTableView;

class LTableGeometry {
public:
    explicit LTableGeometry(LTableView* inTableView) : m_tableView(inTableView) {}
    virtual ~LTableGeometry() = default;
    LTableGeometry(const LTableGeometry&) = delete;
    LTableGeometry& operator=(const LTableGeometry&) = delete;

    // The cell's rectangle in image coordinates.
    virtual void GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop,
                                    SInt32& outRight, SInt32& outBottom) const = 0;
    // The cell at the image point; false when the point lies in no cell of the table.
    virtual Boolean GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const = 0;
    // The size of all cells together.
    virtual void GetTableDimensions(UInt32& outWidth, UInt32& outHeight) const = 0;
    virtual UInt16 GetRowHeight(TableIndexT inRow) const = 0;
    virtual void SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow) = 0;
    virtual UInt16 GetColWidth(TableIndexT inCol) const = 0;
    virtual void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) = 0;

    virtual void InsertRows(UInt32, TableIndexT) {}
    virtual void InsertCols(UInt32, TableIndexT) {}
    virtual void RemoveRows(UInt32, TableIndexT) {}
    virtual void RemoveCols(UInt32, TableIndexT) {}

protected:
    LTableView* m_tableView;
};
