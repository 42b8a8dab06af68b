// A thumbnail page's life, the layout of its cells, and the thumbnails put into them.
#include "framework/ui/windows/CThumbnailListView.h"

#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LCommander.h"
#include "platform/quickdraw/QDDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Bound pages in the order they were made. Constructor and destructor keep the list in step with
// the live pages, and Cleanup relies on that to end its loop.
TArray<CThumbnailListView*> CThumbnailListView::sThumbnailListViews;
UInt8 CThumbnailListView::sCheckButtonOffMode = 0;
UInt8 CThumbnailListView::sFocusOffMode = 0;
UInt8 CThumbnailListView::sClickInView = 0;

namespace {

// The check box under a thumbnail: its glyph centred in the cell, above the cell's bottom.
constexpr SInt16 kCheckBoxWidth = 38;
constexpr SInt16 kCheckBoxHeight = 18;
constexpr SInt16 kCheckGlyphWidth = 18;
constexpr SInt16 kCheckBoxAboveBottom = 28;
// Where a new image view starts, before it is fitted.
constexpr SInt16 kViewInset = 8;

// The side margin applies left and right; below the image AdjustThumbnailView reserves a fixed 29
// instead, which leaves room for the check box.
struct SMargins {
    SInt16 side;
    SInt16 top;
};

// The image's margins in its cell by the cells a page has.
SMargins ImageMargins(UInt32 inCells)
{
    if (inCells <= 1)
        return {25, 23};
    if (inCells <= 4)
        return {15, 13};
    if (inCells <= 6)
        return {12, 10};
    return {10, 8};
}

SInt16 Width(const Rect& r) { return SInt16(r.right - r.left); }
SInt16 Height(const Rect& r) { return SInt16(r.bottom - r.top); }

// The cell size of the layout: portrait, 4 : 5, as large as a slot allows.
void CellSize(UInt32 inSlotWidth, UInt32 inSlotHeight, UInt32& outWidth, UInt32& outHeight)
{
    // A 200 x 300 slot gives 200 x 250, and a 300 x 200 slot gives 160 x 200. A slot only a little
    // taller than wide needs the last step: 200 x 220 first gives 200 x 250, too high, and ends as
    // 176 x 220.
    if (inSlotWidth < inSlotHeight) {
        outWidth = inSlotWidth;
        outHeight = UInt32(std::trunc(1.25 * inSlotWidth));
    } else {
        outWidth = UInt32(std::trunc(0.8 * inSlotHeight));
        outHeight = inSlotHeight;
    }
    if (outHeight > inSlotHeight) {
        outHeight = inSlotHeight;
        outWidth = UInt32(std::trunc(0.8 * inSlotHeight));
    }
}

// Keeps a broadcaster quiet for a scope when it was broadcasting.
class StQuietBroadcaster {
public:
    // A broadcaster that is already quiet is stored as null, so the destructor does not switch on
    // one that was off before the scope.
    explicit StQuietBroadcaster(LBroadcaster* inBroadcaster)
        : mBroadcaster(inBroadcaster && inBroadcaster->IsBroadcasting() ? inBroadcaster : nullptr)
    {
        if (mBroadcaster)
            mBroadcaster->StopBroadcasting();
    }
    ~StQuietBroadcaster()
    {
        if (mBroadcaster)
            mBroadcaster->StartBroadcasting();
    }
    StQuietBroadcaster(const StQuietBroadcaster&) = delete;
    StQuietBroadcaster& operator=(const StQuietBroadcaster&) = delete;

private:
    LBroadcaster* mBroadcaster;
};

// Puts the default commander back at the end of a scope.
class StDefaultCommander {
public:
    explicit StDefaultCommander(LCommander* inCommander) : mSaved(LCommander::GetDefaultCommander())
    {
        LCommander::SetDefaultCommander(inCommander);
    }
    ~StDefaultCommander() { LCommander::SetDefaultCommander(mSaved); }
    StDefaultCommander(const StDefaultCommander&) = delete;
    StDefaultCommander& operator=(const StDefaultCommander&) = delete;

private:
    LCommander* mSaved;
};

} // namespace

CThumbnailListView::CThumbnailListView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, UInt32 inRows,
                                       UInt32 inColumns, UInt32 inFirstNumber, UInt8 inBind,
                                       UInt8 inShowCheckAndFocus)
    : LView(inPaneInfo, inViewInfo), mBind(inBind ? 1 : 0)
{
    // This page is not in the list yet, so the count covers the earlier bound pages only: with 12
    // thumbnails there, this one starts at 13.
    mNextNumber = inFirstNumber ? inFirstNumber : UInt32(GetImageCount()) + 1;
    SetBounds(inRows, inColumns, false);
    ULVDrawingUtils::Initialize();
    // The modes are class-wide and are only switched on here; a later page made with the flag set
    // leaves them as they stand.
    if (!inShowCheckAndFocus) {
        SetFocusOffMode(true);
        SetCheckButtonOffMode(true);
    }
    if (mBind)
        sThumbnailListViews.AddItem(this);
}

CThumbnailListView::~CThumbnailListView()
{
    if (mFrameRgn)
        DisposeRgn(mFrameRgn);
    mFrameRgn = nullptr;
    if (mBind) {
        // The page is looked up by pointer because its position shifts when earlier pages are
        // removed.
        const ArrayIndexT index = sThumbnailListViews.FetchIndexOf(this);
        if (index != LArray::index_Bad)
            sThumbnailListViews.RemoveItemsAt(1, index);
    }
}

void CThumbnailListView::SetBounds(UInt32 inRows, UInt32 inColumns, bool inRefresh)
{
    mRows = inRows;
    mColumns = inColumns;
    const UInt32 cells = inRows * inColumns;
    // Cells are added or cut at the end, so the array holds exactly rows x columns cells, row by
    // row. Going from 9 cells to 6 removes 3, starting at cell 7.
    if (mThumbnails.GetCount() < cells)
        mThumbnails.InsertItemsAt(cells - mThumbnails.GetCount(), LArray::index_Last, SThumbnail());
    else if (mThumbnails.GetCount() > cells)
        mThumbnails.RemoveItemsAt(mThumbnails.GetCount() - cells, ArrayIndexT(cells + 1));
    // Only the cell rectangles change here; views and boxes already placed move when AdjustItems
    // runs.
    CalcThumbnailFrames();
    if (inRefresh)
        Refresh();
}

void CThumbnailListView::CalcThumbnailFrames()
{
    const UInt32 cells = mRows * mColumns;
    // Guards the divisions below against zero and the loop against cells that do not exist.
    if (mRows == 0 || mColumns == 0 || mThumbnails.GetCount() < cells)
        return;
    Rect frame{};
    CalcLocalFrameRect(frame);
    // A negative size would wrap to a huge unsigned value, so it counts as 0.
    const UInt32 frameWidth = UInt32(std::max<SInt32>(0, Width(frame)));
    const UInt32 frameHeight = UInt32(std::max<SInt32>(0, Height(frame)));
    UInt32 w = 0, h = 0;
    // The block of cells is centred in what the 4 : 5 shape leaves over. For 2 x 2 cells in 440 x
    // 500, a slot is 220 x 250, a cell 200 x 250 and the block 400 wide, so it starts 20 from the
    // left.
    CellSize(frameWidth / mColumns, frameHeight / mRows, w, h);
    const SInt32 top = frame.top + (SInt32(frameHeight) - SInt32(h * mRows)) / 2;
    const SInt32 left = frame.left + (SInt32(frameWidth) - SInt32(w * mColumns)) / 2;
    // Locked because references into the array's storage are held in the loop.
    mThumbnails.Lock();
    for (UInt32 r = 0; r < mRows; ++r)
        for (UInt32 c = 0; c < mColumns; ++c) {
            // Array indexes start at 1: with 3 columns, r = 1 and c = 2 is cell 6.
            SThumbnail& cell = mThumbnails[ArrayIndexT(r * mColumns + c + 1)];
            // Each edge is a multiple of the cell size from the block's origin, so neighbours
            // share an edge without gaps.
            cell.frame = Rect{SInt16(top + SInt32(r * h)), SInt16(left + SInt32(c * w)),
                              SInt16(top + SInt32((r + 1) * h)), SInt16(left + SInt32((c + 1) * w))};
        }
    mThumbnails.Unlock();
}

void CThumbnailListView::CalcBestThumbnailViewFrameSize(UInt32 inRows, UInt32 inColumns, SInt16& ioWidth,
                                                        SInt16& ioHeight)
{
    // With no rows or columns the caller's size stays unchanged.
    if (inRows == 0 || inColumns == 0)
        return;
    UInt32 w = 0, h = 0;
    // For 2 rows of 3 in 600 x 400, a slot is 200 x 200 and a cell 160 x 200, so the size returned
    // is 480 x 400.
    CellSize(UInt32(std::max<SInt16>(0, ioWidth)) / inColumns, UInt32(std::max<SInt16>(0, ioHeight)) / inRows, w, h);
    ioWidth = SInt16(w * inColumns);
    ioHeight = SInt16(h * inRows);
}

void CThumbnailListView::GetViewMargin(long& outTop, long& outLeft, long& outBottom, long& outRight, long inCellCount)
{
    if (inCellCount <= 4) {
        outTop = 36, outLeft = 6, outBottom = 35, outRight = 6;
    } else if (inCellCount <= 6) {
        outTop = 10, outLeft = 59, outBottom = 9, outRight = 59;
    } else {
        outTop = 14, outLeft = 29, outBottom = 13, outRight = 29;
    }
}

void CThumbnailListView::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    // The order matters: the cells are computed from the new frame, and AdjustItems then places
    // the panes by the new cells.
    LView::ResizeFrameBy(inWidthDelta, inHeightDelta, false);
    CalcThumbnailFrames();
    AdjustItems();
    if (inRefresh)
        Refresh();
}

void CThumbnailListView::AdjustItems()
{
    mThumbnails.Lock();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mThumbnails.GetCount()); ++i) {
        const SThumbnail& cell = mThumbnails[i];
        if (cell.view)
            AdjustThumbnailView(cell, true);
        // Must use the same position as CreateCheckBoxControl, or the boxes would jump at the
        // first resize.
        if (cell.checkBox)
            cell.checkBox->PlaceInSuperImageAt(cell.frame.left + (Width(cell.frame) - kCheckGlyphWidth) / 2,
                                               cell.frame.bottom - kCheckBoxAboveBottom, true);
    }
    mThumbnails.Unlock();
}

UInt32 CThumbnailListView::AddThumbnail(CImage* inImage, UInt8 inRefresh)
{
    if (!inImage || IsFull())
        return 0;
    ArrayIndexT index = 0;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mThumbnails.GetCount()); ++i)
        if (!mThumbnails[i].view) {
            index = i;
            break;
        }
    if (index == 0)
        return 0;
    // The frame is copied, and the cell is looked up again after both panes are made, because a
    // reference into the array's storage need not survive their creation.
    const Rect frame = mThumbnails[index].frame;
    CImageView* view = CreateImageView(inImage, frame);
    LCheckBox* box = CreateCheckBoxControl(frame, long(mNextNumber));
    SThumbnail& cell = mThumbnails[index];
    cell.image = inImage;
    cell.view = view;
    cell.focused = 0;
    cell.checkBox = box;
    // The same number the box got as its title; it is advanced only after both uses.
    cell.number = SInt16(mNextNumber);
    AdjustThumbnailView(cell, false);
    ++mNextNumber;
    ++mCount;
    if (inRefresh) {
        RefreshCell(cell);
        // Draws the new thumbnail at once instead of at the next update event.
        UUI::UpdatePort(this);
    }
    // Cells are filled from the front, so the new count is also the index of the cell just filled.
    return mCount;
}

CImageView* CThumbnailListView::CreateImageView(CImage* inImage, const Rect& inFrame)
{
    // The view joins no commander chain: the window's commands are not its to take.
    StDefaultCommander noCommander(nullptr);
    // No size is set here: AdjustThumbnailView gives the view its size and final place. The image
    // must not be null, which AddThumbnail has checked.
    SPaneInfo pane{};
    pane.paneID = 0;
    pane.visible = false;
    pane.enabled = true;
    pane.left = inFrame.left + kViewInset;
    pane.top = inFrame.top + kViewInset;
    pane.superView = this;
    const SViewInfo viewInfo{};
    auto* view = new CImageView(pane, viewInfo);
    view->FinishCreate();
    view->SetMirror(inImage->GetMirror() ? 1 : 0);
    view->SetRotate(inImage->GetRotate());
    view->SetImage(inImage);
    // The frame starts as the image's whole bounds.
    view->SetImageFrame(TRect<double>(inImage->GetBounds()));
    view->SetRemovalCropMode(0);
    return view;
}

LCheckBox* CThumbnailListView::CreateCheckBoxControl(const Rect& inFrame, long inNumber)
{
    SPaneInfo pane{};
    pane.paneID = 0;
    pane.width = kCheckBoxWidth;
    pane.height = kCheckBoxHeight;
    pane.visible = false;
    pane.enabled = true;
    // Only the 18-wide glyph is centred, and the number runs on to its right. In a cell 200 wide
    // with its bottom at 250, the box starts 91 from the cell's left, at 222.
    pane.left = inFrame.left + (Width(inFrame) - kCheckGlyphWidth) / 2;
    pane.top = inFrame.bottom - kCheckBoxAboveBottom;
    pane.superView = this;
    Str255 title;
    // The count snprintf returns leaves out the closing null, so it serves directly as the length
    // byte.
    title[0] = UInt8(std::snprintf(reinterpret_cast<char*>(title + 1), 254, "%ld", inNumber));
    // Without check boxes every thumbnail counts as checked, from the start.
    auto* box = new LCheckBox(pane, kMsgThumbnailCheckBox, sCheckButtonOffMode ? 1 : 0, title, 0,
                              LCheckBox::imp_class_ID);
    box->FinishCreate();
    return box;
}

void CThumbnailListView::AdjustThumbnailView(const SThumbnail& inCell, UInt8 inRefresh)
{
    if (!inCell.image || !inCell.view)
        return;
    // Width and height are those of the unrotated image; rotations 1 and 3 swap them below, so
    // that the fit uses the sides as shown.
    double imageWidth = inCell.image->GetWidth(), imageHeight = inCell.image->GetHeight();
    const long rotation = inCell.image->GetRotate();
    const SMargins margin = ImageMargins(mRows * mColumns);
    // A cell too small for its margins leaves no room: the view shrinks to nothing.
    const SInt32 aw = std::max<SInt32>(0, Width(inCell.frame) - 2 * margin.side - 2);
    // A 200 x 250 cell on a 2 x 2 page has margins 15 and 13, which leaves 168 x 208 for the
    // image.
    const SInt32 ah = std::max<SInt32>(0, Height(inCell.frame) - margin.top - 29);
    if (rotation == 1 || rotation == 3)
        std::swap(imageWidth, imageHeight);
    // An image without a width or height keeps 0 x 0, which also avoids dividing by zero.
    SInt32 w = 0, h = 0;
    if (imageWidth > 0 && imageHeight > 0) {
        // The longer side fills its room first, and both sides shrink if the other does not fit.
        // In 168 x 208, a 3000 x 2000 image becomes 168 x 112. A 1900 x 2000 image first gets 197
        // x 208, too wide, and ends as 168 x 177.
        if (imageHeight < imageWidth) {
            w = aw;
            h = SInt32(std::trunc(imageHeight * aw / imageWidth));
            if (h > ah) {
                w = SInt32(std::trunc(double(aw) * ah / h));
                h = ah;
            }
        } else {
            h = ah;
            w = SInt32(std::trunc(imageWidth * ah / imageHeight));
            if (w > aw) {
                h = SInt32(std::trunc(double(ah) * aw / w));
                w = aw;
            }
        }
    }
    {
        // Keeps the view's listeners from taking this layout step for a change of rotation.
        StQuietBroadcaster quiet(inCell.view);
        inCell.view->SetRotate(rotation);
    }
    // Centres the image in its room: at 168 x 112 in 168 x 208 it lies 48 below the top margin.
    inCell.view->PlaceInSuperImageAt(inCell.frame.left + margin.side + (aw - w) / 2,
                                     inCell.frame.top + margin.top + (ah - h) / 2, false);
    inCell.view->ResizeFrameTo(SInt16(w), SInt16(h), false);
    // The whole cell is refreshed, not just the view, so that the area a shrunken or moved view
    // leaves is redrawn too.
    if (inRefresh)
        RefreshCell(inCell);
}

void CThumbnailListView::RefreshCell(const SThumbnail& inCell) { RefreshRect(inCell.frame); }

// The pointer leads into the array's storage, so it must not be kept across a change to the array.
SThumbnail* CThumbnailListView::Cell(long inIndex)
{
    if (inIndex < 1 || inIndex > long(mThumbnails.GetCount()))
        return nullptr;
    return &mThumbnails[ArrayIndexT(inIndex)];
}

void CThumbnailListView::Cleanup(unsigned char inDeleteImages)
{
    // The images are reached through the pages, so they must be collected before any page is
    // deleted.
    if (inDeleteImages) {
        TArray<CImage*> images;
        GetAllImage(images, false);
        for (ArrayIndexT i = 1; i <= ArrayIndexT(images.GetCount()); ++i)
            delete images[i];
    }
    CThumbnailListView* page = nullptr;
    // The destructor takes each bound page off the list, so the last entry is a different page
    // every turn, and the loop ends when the fetch fails on the empty list. Pages that are not
    // bound are not touched.
    while (sThumbnailListViews.FetchItemAt(ArrayIndexT(sThumbnailListViews.GetCount()), page))
        delete page;
}
