// A view showing a grid of cells: how the cells lie (geometry), which are selected (selector)
// and what they hold (storage) are parts the table owns and can be given. The image is the
// size of all cells together; a subclass draws each cell's content (DrawCell), the table draws
// the selection highlight over it.
#pragma once

#include "platform/powerplant/LView.h"
#include "platform/powerplant/UTableHelpers.h"

class LTableGeometry;
class LTableSelector;
class LTableStorage;

class LTableView : public LView {
public:
    static constexpr ClassIDT class_ID = 'tabv';

    // No rows, no columns, no parts: set them before use (a table without geometry has
    // no cells anywhere, one without selector selects nothing, one without storage keeps no data).
    LTableView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);
    // After the view's data: rows, columns, row height, column width and cell data size (32-bit
    // each): a mono geometry, a single selector and, for a data size above 0, array storage.
    explicit LTableView(LStream* inStream);
    // Deletes the parts.
    ~LTableView() override;

    // The parts; a new one replaces (and deletes) the old.
    void SetTableGeometry(LTableGeometry* inGeometry);
    void SetTableSelector(LTableSelector* inSelector);
    void SetTableStorage(LTableStorage* inStorage);
    LTableGeometry* GetTableGeometry() const { return m_geometry; }
    LTableSelector* GetTableSelector() const { return m_selector; }
    LTableStorage* GetTableStorage() const { return m_storage; }
    void SetUseDragSelect(Boolean inUseIt) { m_useDragSelect = inUseIt; }
    Boolean GetUseDragSelect() const { return m_useDragSelect; }
    // While deferred, row and column changes leave the image size alone.
    void SetDeferAdjustment(Boolean inDefer);

    // Size.
    virtual void GetTableSize(TableIndexT& outRows, TableIndexT& outCols) const;
    Boolean IsValidRow(TableIndexT inRow) const { return inRow >= 1 && inRow <= m_rows; }
    Boolean IsValidCol(TableIndexT inCol) const { return inCol >= 1 && inCol <= m_cols; }
    Boolean IsValidCell(const STableCell& inCell) const { return IsValidRow(inCell.row) && IsValidCol(inCell.col); }
    // After inAfterRow (0: at the top; past the end: at the end); new cells hold the data.
    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr = nullptr,
                            UInt32 inDataSize = 0, Boolean inRefresh = false);
    virtual void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr = nullptr,
                            UInt32 inDataSize = 0, Boolean inRefresh = false);
    // Rows that do not exist are left alone.
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow, Boolean inRefresh);
    virtual void RemoveAllRows(Boolean inRefresh);
    virtual void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh);
    virtual void RemoveAllCols(Boolean inRefresh);

    // Data (through the storage; nothing without one).
    virtual void SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize);
    virtual void GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const;
    virtual Boolean FindCellData(STableCell& outCell, const void* inDataPtr, UInt32 inDataSize) const;

    // Geometry.
    virtual void GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop,
                                    SInt32& outRight, SInt32& outBottom) const;
    // The cell's rectangle in local coordinates; false when it lies outside the frame.
    virtual Boolean GetLocalCellRect(const STableCell& inCell, Rect& outCellRect) const;
    virtual Boolean GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const;
    virtual UInt16 GetRowHeight(TableIndexT inRow) const;
    virtual void SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow);
    virtual UInt16 GetColWidth(TableIndexT inCol) const;
    virtual void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol);
    // The image becomes the size of the cells.
    virtual void AdjustImageSize(Boolean inRefresh);

    // Selection (through the selector; nothing is selected without one).
    virtual Boolean CellIsSelected(const STableCell& inCell) const;
    virtual STableCell GetFirstSelectedCell() const;
    virtual Boolean GetNextSelectedCell(STableCell& ioCell) const;
    virtual void SelectCell(const STableCell& inCell);
    virtual void SelectAllCells();
    virtual void UnselectCell(const STableCell& inCell);
    virtual void UnselectAllCells();
    // The selector's answer to a click in the cell (drag selection when it is on); true when
    // ClickCell is to run.
    virtual Boolean ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown);
    // A click in a cell after the selection took it; the base does nothing.
    virtual void ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown);
    // Called after every change of the selection; the base does nothing.
    virtual void SelectionChanged() {}
    // The cell's highlight is to change: it is redrawn.
    virtual void HiliteCellChanged(const STableCell& inCell);
    // Scrolls the least so the whole cell shows (its top left when it is larger than the frame).
    virtual void ScrollCellIntoFrame(const STableCell& inCell);
    virtual void RefreshCell(const STableCell& inCell);

protected:
    // Each cell meeting the revealed area: erased, drawn, highlighted when selected.
    void DrawSelf() override;
    // The cell under the click is offered to ClickSelect; a click beside every cell unselects.
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    virtual void DrawCell(const STableCell& inCell, const Rect& inLocalRect);
    // A selected cell drawn over the selection colour: the port's highlight colour while the
    // table is active, the theme's inactive selection grey while it is not (with inHilite false,
    // drawn plain).
    virtual void HiliteCellActively(const STableCell& inCell, Boolean inHilite);
    virtual void HiliteCellInactively(const STableCell& inCell, Boolean inHilite);
    // Erases the cell to the view's back colour, or to the selection's colour when one is
    // given, and draws it.
    void DrawCellOn(const STableCell& inCell, const Rect& inRect, const RGBColor* inSelection);
    void RefreshSelection();

    TableIndexT m_rows = 0;
    TableIndexT m_cols = 0;

private:
    void InsertAlong(bool inRows, UInt32 inHowMany, TableIndexT inAfter, const void* inDataPtr, UInt32 inDataSize,
                     Boolean inRefresh);
    void RemoveAlong(bool inRows, UInt32 inHowMany, TableIndexT inFrom, Boolean inRefresh);

    LTableGeometry* m_geometry = nullptr;
    LTableSelector* m_selector = nullptr;
    LTableStorage* m_storage = nullptr;
    Boolean m_useDragSelect = false;
    Boolean m_deferAdjustment = false;
};
