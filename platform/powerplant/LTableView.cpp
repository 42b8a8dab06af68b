/*
 * Runs a table of cells inside a scrolling view and leaves the details to three helpers it owns: a
 * geometry for positions, a selector for the selection and a storage for the data. The view keeps
 * the row and column counts itself; each insertion or removal changes the count, tells the helpers
 * and then fits the image to the new size. Drawing visits the rows in the frame and picks a
 * background by selection and activity. A click is turned into a cell, offered to the selector and
 * then passed to ClickCell. Most calls do nothing or return an empty answer while their helper is
 * absent.
 */
#include "platform/powerplant/LTableView.h"

#include "platform/powerplant/LStream.h"
#include "platform/powerplant/LTableArrayStorage.h"
#include "platform/powerplant/LTableMonoGeometry.h"
#include "platform/powerplant/LTableSingleSelector.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UException.h"
#include "platform/ui/Appearance.h"

#include <algorithm>

LTableView::LTableView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo) : LView(inPaneInfo, inViewInfo) {}

LTableView::LTableView(LStream* inStream) : LView(inStream)
{
    UInt32 rows = 0, cols = 0, rowHeight = 0, colWidth = 0, dataSize = 0;
    *inStream >> rows >> cols >> rowHeight >> colWidth >> dataSize;
    // Sizes out of the 16-bit room or a table beyond what an array can hold are damage.
    if (rowHeight > 0x7FFF || colWidth > 0x7FFF || dataSize > 0x100000 ||
        (rows > 0 && cols > 0 && UInt64(rows) * cols > 0x100000))
        Throw_(readErr);
    // The helpers go in while the table is still empty, so they learn its size through the
    // insertions below.
    SetTableGeometry(new LTableMonoGeometry(this, UInt16(colWidth), UInt16(rowHeight)));
    SetTableSelector(new LTableSingleSelector(this));
    if (dataSize > 0)
        SetTableStorage(new LTableArrayStorage(this, dataSize));
    // Columns first: with no rows yet they add no cells, and InsertRows then makes all rows * cols
    // items in one step.
    InsertCols(cols, 0);
    InsertRows(rows, 0);
}

LTableView::~LTableView()
{
    // The table owns its helpers, so an object handed to one of the setters must not be deleted
    // elsewhere or shared between tables.
    delete m_geometry;
    delete m_selector;
    delete m_storage;
}

void LTableView::SetTableGeometry(LTableGeometry* inGeometry)
{
    // Setting the same geometry again must not delete the object that is to be kept.
    if (inGeometry == m_geometry)
        return;
    delete m_geometry;
    m_geometry = inGeometry;
    AdjustImageSize(false);
}

void LTableView::SetTableSelector(LTableSelector* inSelector)
{
    if (inSelector == m_selector)
        return;
    // The old selection goes with the old selector; nothing is copied over or redrawn here.
    delete m_selector;
    m_selector = inSelector;
}

void LTableView::SetTableStorage(LTableStorage* inStorage)
{
    if (inStorage == m_storage)
        return;
    delete m_storage;
    // The new storage is not told about rows and columns already there, so it must come with the
    // table's size, as LTableArrayStorage does by reading it in its constructor.
    m_storage = inStorage;
}

void LTableView::SetDeferAdjustment(Boolean inDefer)
{
    // While deferred, insertions and removals still change the counts and the helpers, but the
    // image keeps its size. Ending it fits the image once for all of them.
    m_deferAdjustment = inDefer;
    if (!inDefer)
        AdjustImageSize(true);
}

void LTableView::GetTableSize(TableIndexT& outRows, TableIndexT& outCols) const
{
    outRows = m_rows;
    outCols = m_cols;
}

void LTableView::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr, UInt32 inDataSize,
                            Boolean inRefresh)
{
    InsertAlong(true, inHowMany, inAfterRow, inDataPtr, inDataSize, inRefresh);
}

void LTableView::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr, UInt32 inDataSize,
                            Boolean inRefresh)
{
    InsertAlong(false, inHowMany, inAfterCol, inDataPtr, inDataSize, inRefresh);
}

// Shared by rows and columns. The new cells' data goes to the storage only; geometry and selector
// get just the number and the place.
void LTableView::InsertAlong(bool inRows, UInt32 inHowMany, TableIndexT inAfter, const void* inDataPtr,
                             UInt32 inDataSize, Boolean inRefresh)
{
    if (inHowMany == 0)
        return;
    // A reference, so the addition below changes m_rows or m_cols itself.
    TableIndexT& count = inRows ? m_rows : m_cols;
    // 0 inserts before the first row or column, and a place past the end appends. The helpers are
    // given this corrected place.
    inAfter = std::min(inAfter, count);
    count += inHowMany;
    // Every part learns of the change before the image follows it.
    if (inRows) {
        if (m_geometry)
            m_geometry->InsertRows(inHowMany, inAfter);
        if (m_storage)
            m_storage->InsertRows(inHowMany, inAfter, inDataPtr, inDataSize);
        if (m_selector)
            m_selector->InsertRows(inHowMany, inAfter);
    } else {
        if (m_geometry)
            m_geometry->InsertCols(inHowMany, inAfter);
        if (m_storage)
            m_storage->InsertCols(inHowMany, inAfter, inDataPtr, inDataSize);
        if (m_selector)
            m_selector->InsertCols(inHowMany, inAfter);
    }
    // No refresh is asked for here, as Refresh below covers the view when the caller wants one.
    AdjustImageSize(false);
    if (inRefresh)
        Refresh();
}

void LTableView::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow, Boolean inRefresh)
{
    RemoveAlong(true, inHowMany, inFromRow, inRefresh);
}

void LTableView::RemoveAllRows(Boolean inRefresh)
{
    // In an empty table row 1 is out of range, so RemoveAlong returns without doing anything.
    RemoveRows(m_rows, 1, inRefresh);
}

void LTableView::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh)
{
    RemoveAlong(false, inHowMany, inFromCol, inRefresh);
}

void LTableView::RemoveAlong(bool inRows, UInt32 inHowMany, TableIndexT inFrom, Boolean inRefresh)
{
    TableIndexT& count = inRows ? m_rows : m_cols;
    if (inFrom < 1 || inFrom > count || inHowMany == 0)
        return;
    // Uses the count from before the removal: of 10 rows, removing 5 from row 8 leaves 10 - 8 + 1
    // = 3 to remove. The helpers get the corrected number.
    inHowMany = std::min(inHowMany, count - inFrom + 1);
    count -= inHowMany;
    if (inRows) {
        if (m_geometry)
            m_geometry->RemoveRows(inHowMany, inFrom);
        if (m_storage)
            m_storage->RemoveRows(inHowMany, inFrom);
        if (m_selector)
            m_selector->RemoveRows(inHowMany, inFrom);
    } else {
        if (m_geometry)
            m_geometry->RemoveCols(inHowMany, inFrom);
        if (m_storage)
            m_storage->RemoveCols(inHowMany, inFrom);
        if (m_selector)
            m_selector->RemoveCols(inHowMany, inFrom);
    }
    AdjustImageSize(false);
    if (inRefresh)
        Refresh();
}

void LTableView::RemoveAllCols(Boolean inRefresh)
{
    RemoveCols(m_cols, 1, inRefresh);
}

void LTableView::SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize)
{
    if (m_storage && IsValidCell(inCell))
        m_storage->SetCellData(inCell, inDataPtr, inDataSize);
}

void LTableView::GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const
{
    if (m_storage && IsValidCell(inCell))
        m_storage->GetCellData(inCell, outDataPtr, ioDataSize);
    else
        ioDataSize = 0;
}

Boolean LTableView::FindCellData(STableCell& outCell, const void* inDataPtr, UInt32 inDataSize) const
{
    // Without a storage the answer is false and outCell stays as it was.
    return m_storage && m_storage->FindCellData(outCell, inDataPtr, inDataSize);
}

void LTableView::GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop, SInt32& outRight,
                                    SInt32& outBottom) const
{
    // Cleared first, so an invalid cell or a missing geometry gives an empty rectangle, which
    // GetLocalCellRect takes as no cell.
    outLeft = outTop = outRight = outBottom = 0;
    if (m_geometry && IsValidCell(inCell))
        m_geometry->GetImageCellBounds(inCell, outLeft, outTop, outRight, outBottom);
}

// Gives the cell's rectangle in local coordinates, and true only when part of it lies in the
// frame. The rectangle is filled in even when the result is false.
Boolean LTableView::GetLocalCellRect(const STableCell& inCell, Rect& outCellRect) const
{
    SInt32 left, top, right, bottom;
    GetImageCellBounds(inCell, left, top, right, bottom);
    Point tl, br;
    ImageToLocalPoint(SPoint32{left, top}, tl);
    ImageToLocalPoint(SPoint32{right, bottom}, br);
    outCellRect = Rect{tl.v, tl.h, br.v, br.h};
    if (left == right || top == bottom)
        return false;
    // In the frame: the cell meets the part of the image the frame shows.
    SPoint32 pos;
    GetScrollPosition(pos);
    SDimension16 frame;
    GetFrameSize(frame);
    // Touching edges do not count. Scrolled to 100 in a frame 50 high, a cell from 90 to 100 is
    // out and one from 140 to 160 is in.
    return right > pos.h && left < pos.h + frame.width && bottom > pos.v && top < pos.v + frame.height;
}

Boolean LTableView::GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const
{
    if (!m_geometry) {
        outCell = STableCell();
        return false;
    }
    return m_geometry->GetCellHitBy(inImagePt, outCell);
}

UInt16 LTableView::GetRowHeight(TableIndexT inRow) const
{
    return m_geometry ? m_geometry->GetRowHeight(inRow) : 0;
}

void LTableView::SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow)
{
    if (m_geometry)
        m_geometry->SetRowHeight(inHeight, inFromRow, inToRow);
}

UInt16 LTableView::GetColWidth(TableIndexT inCol) const
{
    return m_geometry ? m_geometry->GetColWidth(inCol) : 0;
}

void LTableView::SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol)
{
    if (m_geometry)
        m_geometry->SetColWidth(inWidth, inFromCol, inToCol);
}

void LTableView::AdjustImageSize(Boolean inRefresh)
{
    if (m_deferAdjustment || !m_geometry)
        return;
    UInt32 width = 0, height = 0;
    m_geometry->GetTableDimensions(width, height);
    // Sizes are cut to the largest SInt32 before the cast, so a huge table cannot end up with a
    // negative image size.
    ResizeImageTo(SInt32(std::min<UInt32>(width, 0x7FFFFFFF)), SInt32(std::min<UInt32>(height, 0x7FFFFFFF)),
                  inRefresh);
}

Boolean LTableView::CellIsSelected(const STableCell& inCell) const
{
    return m_selector && m_selector->CellIsSelected(inCell);
}

STableCell LTableView::GetFirstSelectedCell() const
{
    return m_selector ? m_selector->GetFirstSelectedCell() : STableCell();
}

Boolean LTableView::GetNextSelectedCell(STableCell& ioCell) const
{
    return m_selector && m_selector->GetNextSelectedCell(ioCell);
}

void LTableView::SelectCell(const STableCell& inCell)
{
    if (m_selector)
        m_selector->SelectCell(inCell);
}

void LTableView::SelectAllCells()
{
    if (m_selector)
        m_selector->SelectAllCells();
}

void LTableView::UnselectCell(const STableCell& inCell)
{
    if (m_selector)
        m_selector->UnselectCell(inCell);
}

void LTableView::UnselectAllCells()
{
    if (m_selector)
        m_selector->UnselectAllCells();
}

Boolean LTableView::ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    if (!m_selector)
        return true;
    return m_useDragSelect ? m_selector->DragSelect(inCell, inMouseDown)
                           : m_selector->ClickSelect(inCell, inMouseDown);
}

// Does nothing here. ClickSelf calls it with the cell hit, after ClickSelect has returned true.
void LTableView::ClickCell(const STableCell&, const SMouseDownEvent&) {}

void LTableView::HiliteCellChanged(const STableCell& inCell)
{
    // Only marks the cell for redrawing; DrawSelf later asks the selector which look it gets.
    RefreshCell(inCell);
}

void LTableView::ScrollCellIntoFrame(const STableCell& inCell)
{
    if (!IsValidCell(inCell))
        return;
    SInt32 left, top, right, bottom;
    GetImageCellBounds(inCell, left, top, right, bottom);
    ScrollToPanel(left, top, right, bottom, true);
}

void LTableView::RefreshCell(const STableCell& inCell)
{
    Rect local;
    // False also covers cells scrolled out of the frame, which need no redraw.
    if (!GetLocalCellRect(inCell, local))
        return;
    Rect revealed;
    if (!GetRevealedRect(revealed))
        return;
    Rect port = LocalToPortRect(local);
    // Narrows the cell to the revealed part of the view, so covered or clipped areas are not
    // invalidated. SectRect returns false when nothing is left.
    if (SectRect(&port, &revealed, &port))
        InvalPortRect(port);
}

void LTableView::RefreshSelection()
{
    // Starts from a null cell, and each call moves cell on to the next selected one until there is
    // none after it.
    STableCell cell;
    while (GetNextSelectedCell(cell))
        RefreshCell(cell);
}

void LTableView::DrawSelf()
{
    if (!m_geometry || m_rows == 0 || m_cols == 0)
        return;
    SPoint32 pos;
    GetScrollPosition(pos);
    SDimension16 frame;
    GetFrameSize(frame);
    const Boolean active = IsActive();
    // Relies on row tops growing with the row number. With rows 20 high, scrolled to 100 in a
    // frame 50 high, rows 1 to 5 are skipped, 6 to 8 are drawn and row 9, with its top at 160,
    // ends the loop.
    for (TableIndexT r = 1; r <= m_rows; ++r) {
        SInt32 left, top, right, bottom;
        m_geometry->GetImageCellBounds(STableCell(r, 1), left, top, right, bottom);
        if (top >= pos.v + frame.height)
            break;
        if (bottom <= pos.v)
            continue;
        for (TableIndexT c = 1; c <= m_cols; ++c) {
            STableCell cell(r, c);
            Rect rect;
            // The row is in the frame by now, so this passes over columns outside it to the left
            // or right.
            if (!GetLocalCellRect(cell, rect))
                continue;
            if (!CellIsSelected(cell))
                DrawCellOn(cell, rect, nullptr);
            else if (active)
                HiliteCellActively(cell, true);
            else
                HiliteCellInactively(cell, true);
        }
    }
}

// Draws nothing here, leaving just the background that DrawCellOn has painted.
void LTableView::DrawCell(const STableCell&, const Rect&) {}

// The cell drawn over its background: the view's back colour, or the selection's colour.
void LTableView::DrawCellOn(const STableCell& inCell, const Rect& inRect, const RGBColor* inSelection)
{
    // The colours must be set before EraseRect, which fills with the current back colour. A
    // selection colour replaces the view's back colour.
    ApplyForeAndBackColors();
    if (inSelection)
        RGBBackColor(inSelection);
    EraseRect(&inRect);
    // Made after the erase, so it guards the pen and colour state only around DrawCell.
    StColorPenState state;
    DrawCell(inCell, inRect);
}

// A selected cell in an active table: its drawing over the port's highlight colour (the
// theme's, unless the port was given another).
void LTableView::HiliteCellActively(const STableCell& inCell, Boolean inHilite)
{
    Rect rect;
    if (!GetLocalCellRect(inCell, rect))
        return;
    RGBColor hilite{};
    GetPortHiliteColor(GetQDGlobalsThePort(), &hilite);
    // With inHilite false the cell is drawn over the view's own back colour, which takes the
    // highlight away.
    DrawCellOn(inCell, rect, inHilite ? &hilite : nullptr);
}

// In an inactive table: over the theme's inactive selection grey.
void LTableView::HiliteCellInactively(const STableCell& inCell, Boolean inHilite)
{
    Rect rect;
    if (!GetLocalCellRect(inCell, rect))
        return;
    // This grey is used if the theme call leaves the colour unchanged.
    RGBColor grey{0xD4D4, 0xD4D4, 0xD4D4};
    GetThemeBrushAsColor(kThemeBrushSecondaryHighlightColor, 32, true, &grey);
    DrawCellOn(inCell, rect, inHilite ? &grey : nullptr);
}

void LTableView::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    SPoint32 imagePt;
    LocalToImagePoint(inMouseDown.whereLocal, imagePt);
    STableCell cell;
    // A click outside the cells clears the selection and never reaches ClickCell.
    if (GetCellHitBy(imagePt, cell)) {
        if (ClickSelect(cell, inMouseDown))
            ClickCell(cell, inMouseDown);
    } else {
        UnselectAllCells();
    }
}

void LTableView::ActivateSelf()
{
    // Selected cells have a different background in an active table than in an inactive one, so
    // they alone need redrawing.
    RefreshSelection();
}

void LTableView::DeactivateSelf()
{
    // DrawSelf reads IsActive when the redraw comes and then picks the inactive look for these
    // cells.
    RefreshSelection();
}
