/*
 * Keeps fixed-size records, each a length-prefixed text with a value, in a one-column table and
 * measures, draws and selects them as lines. The constructor installs the storage, selector and
 * geometry that the other methods then rely on. Reading, measuring and drawing share GetItem. A
 * click makes the list the target before the table handles the selection, and listeners learn of
 * both changes by broadcast.
 */
#include "framework/ui/toolkit/CSimpleList.h"

#include "framework/ui/toolkit/CTableKeyScrollAttachment.h"
#include "platform/powerplant/LKeyScrollAttachment.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/LTableArrayStorage.h"
#include "platform/powerplant/LTableMonoGeometry.h"
#include "platform/powerplant/LTableSingleSelector.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/quickdraw/QDText.h"

#include <algorithm>
#include <cstring>

namespace {
SInt16 FrameWidthOf(const LPane& inPane)
{
    SDimension16 size{};
    inPane.GetFrameSize(size);
    return size.width;
}
} // namespace

CSimpleList::CSimpleList(LStream* inStream) : TRefreshOnLook<LTableView>(inStream), LCommander(LCommander::GetDefaultCommander())
{
    SInt16 rowHeight = 0;
    *inStream >> rowHeight >> mTextTraitsID;
    // The list's own parts in place of what the table's data made.
    RemoveAllRows(false);
    RemoveAllCols(false);
    // Each cell holds exactly one STableItem, so inserts, reads and writes pass that same size.
    SetTableStorage(new LTableArrayStorage(this, sizeof(STableItem)));
    SetTableSelector(new LTableSingleSelector(this));
    // Read before the geometry is replaced and written back after it, so the view keeps the scroll
    // unit it had.
    SPoint32 unit{};
    GetScrollUnit(unit);
    // Both sizes are at least 1: a row height of 0 or -5 from the stream becomes 1.
    SetTableGeometry(new LTableMonoGeometry(this, UInt16(std::max<SInt16>(FrameWidthOf(*this), 1)),
                                            UInt16(std::clamp<SInt16>(rowHeight, 1, 0x7FFF))));
    SetScrollUnit(unit);
    SetUseDragSelect(true);
    AddAttachment(new LKeyScrollAttachment(this));
    AddAttachment(new CTableKeyScrollAttachment(this));
    InsertCols(1, 0);
    if (LCommander* super = GetSuperCommander())
        super->SetLatentSub(this);
}

void CSimpleList::InsertCell(TableIndexT inAfterRow, const unsigned char* inText, SInt32 inData, Boolean inRefresh)
{
    // Zeroed first, so a null text gives an empty line. The length byte is at most 255, so the
    // text fits behind it.
    STableItem item{};
    if (inText) {
        item.text[0] = inText[0];
        std::memcpy(item.text + 1, inText + 1, inText[0]);
    }
    item.data = inData;
    InsertRows(1, inAfterRow, &item, sizeof item, inRefresh);
}

void CSimpleList::GetItem(const STableCell& inCell, STableItem& outItem) const
{
    // Cleared first, so if no data arrives the caller gets an empty line and the value 0.
    outItem = STableItem{};
    UInt32 size = sizeof outItem;
    GetCellData(inCell, &outItem, size);
}

void CSimpleList::GetItemStr(const STableCell& inCell, unsigned char* outText) const
{
    STableItem item;
    GetItem(inCell, item);
    // Copies the length byte and the text only: 4 bytes for a 3-character line, with no
    // terminator.
    std::memcpy(outText, item.text, size_t(item.text[0]) + 1);
}

void CSimpleList::GetItemData(const STableCell& inCell, SInt32* outData) const
{
    STableItem item;
    GetItem(inCell, item);
    if (outData)
        *outData = item.data;
}

void CSimpleList::SetItem(const STableCell& inCell, const STableItem& inItem) { SetCellData(inCell, &inItem, sizeof inItem); }

void CSimpleList::AdjustCellSize()
{
    SInt16 widest = 0;
    if (FocusDraw()) {
        // StringWidth measures in the port's current font, so the traits are set first. The 8
        // pixels are the 4-pixel indent of DrawCell on both sides.
        UTextTraits::SetPortTextTraits(mTextTraitsID);
        STableItem item;
        for (TableIndexT row = 1; row <= m_rows; ++row) {
            GetItem(STableCell(row, 1), item);
            widest = std::max(widest, SInt16(StringWidth(item.text) + 8));
        }
    }
    SetColWidth(UInt16(std::max<SInt16>(widest, 0)), 1, 1);
    AdjustImageSize(true);
}

void CSimpleList::SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol)
{
    SPoint32 unit{};
    GetScrollUnit(unit);
    // With a frame 150 wide, a request for 90 gives 150. A negative frame width is raised to 0
    // before the unsigned cast, or -1 would become 65535.
    LTableView::SetColWidth(std::max<UInt16>(inWidth, UInt16(std::max<SInt16>(FrameWidthOf(*this), 0))), inFromCol, inToCol);
    SetScrollUnit(unit);
}

Boolean CSimpleList::ObeyCommand(CommandT inCommand, void* ioParam)
{
    if (inCommand == msg_TabSelect)
        return IsVisible();
    return LCommander::ObeyCommand(inCommand, ioParam);
}

void CSimpleList::Click(SMouseDownEvent& inMouseDown)
{
    SwitchTarget(this);
    LTableView::Click(inMouseDown);
}

void CSimpleList::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    SPoint32 imagePt{};
    LocalToImagePoint(inMouseDown.whereLocal, imagePt);
    STableCell cell;
    // A click that hits no cell ends here and leaves the selection alone.
    if (GetCellHitBy(imagePt, cell) && ClickSelect(cell, inMouseDown))
        ClickCell(cell, inMouseDown);
}

void CSimpleList::SelectionChanged() { BroadcastMessage(msg_SelectionChanged, this); }

void CSimpleList::DrawCell(const STableCell& inCell, const Rect& inLocalRect)
{
    STableItem item;
    GetItem(inCell, item);
    UTextTraits::SetPortTextTraits(mTextTraitsID);
    const SInt16 savedMode = GetPortTextMode(GetQDGlobalsThePort());
    if (!(IsEnabled() && IsActive()))
        TextMode(grayishTextOr);
    FontInfo info{};
    GetFontInfo(&info);
    const SInt16 height = SInt16(inLocalRect.bottom - inLocalRect.top);
    // Centres the text vertically: with height 16, ascent 9 and descent 2 the baseline is 4 above
    // the bottom, leaving 3 pixels over the text and 2 under it.
    MoveTo(SInt16(inLocalRect.left + 4), SInt16(inLocalRect.bottom - (height - info.ascent + info.descent) / 2));
    DrawString(item.text);
    TextMode(savedMode);
}

void CSimpleList::BeTarget()
{
    if (FocusDraw()) {
        LTableView::ActivateSelf();
        const STableCell first = GetFirstSelectedCell();
        if (IsValidCell(first))
            RefreshCell(first);
    }
    // Sent even when the drawing focus could not be had.
    BroadcastMessage(msg_BecameTarget, this);
}
