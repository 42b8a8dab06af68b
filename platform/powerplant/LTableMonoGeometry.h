// Every column one width and every row one height. Setting a size makes it the view's scroll
// unit, so scrolling goes by whole cells.
#pragma once

#include "platform/powerplant/LTableGeometry.h"

class LTableMonoGeometry : public LTableGeometry {
public:
    // A size of 0 counts as 1.
    LTableMonoGeometry(LTableView* inTableView, UInt16 inColWidth, UInt16 inRowHeight);

    void GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop, SInt32& outRight,
                            SInt32& outBottom) const override;
    Boolean GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const override;
    void GetTableDimensions(UInt32& outWidth, UInt32& outHeight) const override;
    UInt16 GetRowHeight(TableIndexT) const override { return m_rowHeight; }
    // The one height whatever the rows named.
    void SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow) override;
    UInt16 GetColWidth(TableIndexT) const override { return m_colWidth; }
    void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) override;

private:
    void UpdateScrollUnit() const;

    UInt16 m_colWidth;
    UInt16 m_rowHeight;
};
