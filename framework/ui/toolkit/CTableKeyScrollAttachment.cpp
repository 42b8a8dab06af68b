/*
 * Turns arrow keys into a row step or a sideways scroll and withholds them from the host, even
 * when the table is missing or empty. ExecuteSelf filters the key, derives a target cell from the
 * selection, then either selects it or hands a distance to ScrollAcross.
 */
#include "framework/ui/toolkit/CTableKeyScrollAttachment.h"

#include "platform/events/MacEvents.h"
#include "platform/powerplant/LTableView.h"
#include "platform/powerplant/PP_KeyCodes.h"

#include <algorithm>

void CTableKeyScrollAttachment::ExecuteSelf(MessageT, void* ioParam)
{
    SetExecuteHost(false);
    const auto* event = static_cast<const EventRecord*>(ioParam);
    const UInt8 key = event ? UInt8(event->message & charCodeMask) : 0;
    if (key != char_UpArrow && key != char_DownArrow && key != char_LeftArrow && key != char_RightArrow) {
        SetExecuteHost(true);
        return;
    }
    TableIndexT rows = 0, cols = 0;
    if (!mTable)
        return;
    mTable->GetTableSize(rows, cols);
    if (rows == 0 || cols == 0)
        return;

    const STableCell first = mTable->GetFirstSelectedCell();
    STableCell last = first;
    // Down starts from the last selected cell and up from the first: with rows 2 to 4 selected
    // they lead to 5 and 1.
    for (STableCell walk = first; mTable->GetNextSelectedCell(walk);)
        last = walk;

    SPoint32 unit{};
    mTable->GetScrollUnit(unit);
    SInt32 across = 0;
    STableCell next(1, 1);
    if (mTable->IsValidCell(first)) {
        const STableCell start = key == char_DownArrow ? last : first;
        next = start;
        switch (key) {
        case char_UpArrow: --next.row; break;
        case char_DownArrow: ++next.row; break;
        case char_LeftArrow: --next.col; across = -unit.h; break;
        default: ++next.col; across = unit.h; break;
        }
        // Past the table's edge there is no valid cell, so next goes back to start.
        if (mTable->IsValidCell(next))
            mTable->UnselectAllCells();
        else
            next = start;
    }
    if (key == char_LeftArrow || key == char_RightArrow) {
        ScrollAcross(across);
        return;
    }
    mTable->SelectCell(next);
    mTable->ScrollCellIntoFrame(next);
}

void CTableKeyScrollAttachment::ScrollAcross(SInt32 inDelta)
{
    SDimension32 image{};
    SDimension16 frame{};
    SPoint32 imageAt{}, frameAt{};
    mTable->GetImageSize(image);
    mTable->GetFrameSize(frame);
    mTable->GetImageLocation(imageAt);
    mTable->GetFrameLocation(frameAt);
    const SInt32 scrolled = frameAt.h - imageAt.h;
    // Image 500 wide, frame 300, 190 already scrolled: a step of 16 becomes 10. The left limit
    // must come last, because an image narrower than its frame makes the first limit negative.
    SInt32 d = std::min<SInt32>(inDelta, image.width - frame.width - scrolled);
    d = std::max<SInt32>(d, -scrolled);
    if (d != 0)
        mTable->ScrollImageBy(d, 0, true);
}
