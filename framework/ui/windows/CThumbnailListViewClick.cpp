// A cell's frame shape (the round-cornered area of the frame, built from the parts picture's
// corners once a cell size) and the clicks on a page.
#include "framework/ui/windows/CThumbnailListView.h"

#include "framework/ui/main/CImageView.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/quickdraw/QDDrawing.h"

#include <memory>

namespace {

// A region the scope owns.
struct RgnDisposer {
    void operator()(RgnHandle rgn) const
    {
        if (rgn)
            DisposeRgn(rgn);
    }
};
using StRegion = std::unique_ptr<RgnPtr, RgnDisposer>;

StRegion Owned(RgnHandle rgn) { return StRegion(rgn); }

// A frame corner's mask moved to a place.
StRegion CornerAt(ETabsParts inPart, SInt16 inLeft, SInt16 inTop)
{
    // The mask belongs to this scope from here. OffsetRgn moves by a distance, so inLeft and inTop
    // are the corner's place only for a mask built at 0, 0.
    StRegion mask = Owned(ULVDrawingUtils::BuildPartsMask(inPart));
    OffsetRgn(mask.get(), inLeft, inTop);
    return mask;
}

} // namespace

// Gives a new region that the caller must dispose of. The shape depends on the cell's size alone,
// so one region is kept and moved for other cells of that size: if it was built for a cell at left
// 10, a cell at left 110 gets a copy shifted by 100.
RgnHandle CThumbnailListView::CalcThumbnailFrameRegion(const Rect& inCell)
{
    const SInt16 cellWidth = SInt16(inCell.right - inCell.left), cellHeight = SInt16(inCell.bottom - inCell.top);
    if (mFrameRgn && !EmptyRect(&mFrameRgnRect) && mFrameRgnRect.right - mFrameRgnRect.left == cellWidth &&
        mFrameRgnRect.bottom - mFrameRgnRect.top == cellHeight) {
        // A copy, because callers change and dispose of what they get: FindHitCell cuts the check
        // box out of it.
        RgnHandle copy = NewRgn();
        CopyRgn(mFrameRgn, copy);
        OffsetRgn(copy, SInt16(inCell.left - mFrameRgnRect.left), SInt16(inCell.top - mFrameRgnRect.top));
        return copy;
    }
    const auto w = [](ETabsParts p) { return ULVDrawingUtils::PartWidth(p); };
    const auto h = [](ETabsParts p) { return ULVDrawingUtils::PartHeight(p); };
    // Room for the shadow along the right and bottom edges.
    Rect r{SInt16(inCell.top + 3), SInt16(inCell.left + 5), SInt16(inCell.bottom - 4), SInt16(inCell.right - 5)};
    // Takes off what the shadow corner has over the panel corner. With parts 10 and 8 wide the
    // edge moves in by 2, which puts the right corners where DrawFrameCorners draws them.
    r.right = SInt16(r.right - (w(kShadowBottomRight) - w(kPanelBottomRight)));
    r.bottom = SInt16(r.bottom - (h(kShadowBottomRight) - h(kPanelBottomRight)));

    StRegion shape = Owned(NewRgn());
    const StRegion corners[] = {
        CornerAt(kPanelTopLeft, r.left, r.top),
        CornerAt(kPanelTopRight, SInt16(r.right - w(kPanelTopRight)), r.top),
        CornerAt(kPanelBottomLeft, r.left, SInt16(r.bottom - h(kPanelBottomLeft))),
        CornerAt(kPanelBottomRight, SInt16(r.right - w(kPanelBottomRight)), SInt16(r.bottom - h(kPanelBottomRight))),
    };
    for (const StRegion& corner : corners)
        UnionRgn(shape.get(), corner.get(), shape.get());
    // Between the corners: the band from top to bottom and the band from left to right.
    const Rect across{r.top, SInt16(r.left + w(kPanelTopLeft)), r.bottom, SInt16(r.right - w(kPanelTopRight))};
    // With a shape 100 by 80 and corners of 8, the first band fills columns 8 to 92 and this one
    // rows 8 to 72, so only the corner squares depend on the masks.
    const Rect down{SInt16(r.top + h(kPanelTopLeft)), r.left, SInt16(r.bottom - h(kPanelBottomLeft)), r.right};
    for (const Rect& band : {across, down}) {
        StRegion piece = Owned(NewRgn());
        RectRgn(piece.get(), &band);
        UnionRgn(shape.get(), piece.get(), shape.get());
    }

    if (mFrameRgn)
        DisposeRgn(mFrameRgn);
    mFrameRgn = shape.release();
    // Must be the whole cell, not the inset shape, and must change together with mFrameRgn: the
    // size test and the shift above both measure from it.
    mFrameRgnRect = inCell;
    RgnHandle copy = NewRgn();
    CopyRgn(mFrameRgn, copy);
    return copy;
}

// Goes through port coordinates because a sub-pane has its own local ones. The result can be
// compared with cell frames and local points of this page.
Rect CThumbnailListView::FrameInPage(const LPane* inPane) const
{
    Rect port{};
    inPane->CalcPortFrameRect(port);
    return PortToLocalRect(port);
}

// Gives the 1-based index of the cell under the point, or 0. The rounded shape is tested, so a
// point just outside a corner misses.
ArrayIndexT CThumbnailListView::FindHitCell(Point inLocal)
{
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mThumbnails.GetCount()); ++i) {
        const SThumbnail cell = mThumbnails[i];
        if (!cell.view)
            continue;
        StRegion area = Owned(CalcThumbnailFrameRegion(cell.frame));
        if (!sCheckButtonOffMode && cell.checkBox) {
            const Rect box = FrameInPage(cell.checkBox);
            StRegion boxArea = Owned(NewRgn());
            RectRgn(boxArea.get(), &box);
            // A click on the check box must not count as a hit, or ticking a box would also move
            // the focus.
            DiffRgn(area.get(), boxArea.get(), area.get());
        }
        if (PtInRgn(inLocal, area.get()))
            return i;
    }
    return 0;
}

void CThumbnailListView::Click(SMouseDownEvent& inMouseDown)
{
    Point local = inMouseDown.wherePort;
    PortToLocalPoint(local);
    const ArrayIndexT hit = FindHitCell(local);

    bool moved = false;
    SThumbnail record;
    std::unique_ptr<LAttachment> keepFromView;
    if (hit) {
        record = mThumbnails[hit];
        const Rect view = FrameInPage(record.view);
        sClickInView = PtInRect(local, &view) ? 1 : 0;
        if (!record.focused && mSelChangeLock == 0) {
            {
                // Focus and SetFocus broadcast on their own. They are silenced here so that
                // listeners hear of the change once, from the messages this method sends before
                // and after the click.
                const bool wasBroadcasting = IsBroadcasting();
                StopBroadcasting();
                // SetFocus also clears the old focus on other pages, while Focus touches this one
                // cell.
                if (mBind)
                    SetFocus(record.number, true);
                else
                    Focus(hit, true);
                if (wasBroadcasting)
                    StartBroadcasting();
            }
            // The first copy was taken before the focus moved; listeners need the one with the
            // flag set.
            record = mThumbnails[hit];
            moved = true;
            BroadcastMessage(kMsgThumbnailFocusChanging, &record);
        } else if (!record.focused) {
            // Focus changes are locked: the unfocused thumbnail's view does not get the click.
            keepFromView = std::make_unique<LAttachment>(msg_Click, false);
            // The last argument leaves ownership with keepFromView, so the attachment has to come
            // off the view again before this method ends.
            record.view->AddAttachment(keepFromView.get(), nullptr, false);
        }
    }

    LView::Click(inMouseDown);
    if (keepFromView)
        record.view->RemoveAttachment(keepFromView.get());

    // Read after LView::Click, since PowerPlant updates the click count while it handles the
    // click.
    if (hit && GetClickCount() > 1)
        BroadcastMessage(kMsgThumbnailDoubleClick, nullptr);
    if (moved)
        BroadcastMessage(kMsgThumbnailFocusChanged, &record);
    sClickInView = 0;
}
