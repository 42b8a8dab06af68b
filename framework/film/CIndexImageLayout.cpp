// The grid of an index sheet: up to 24 frames in 4 columns and 6 rows of 357 x 310 pixels with a
// fixed picture box, more in 5 columns on a content area of the window view's proportion; the
// outer cells reach to the sheet's edges, so the stored cells tile it. The window's grid has the
// same columns and rows over its image pane.
#include "framework/film/CIndexImage.h"

#include "platform/powerplant/LPane.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/quickdraw/QDText.h"

namespace {

constexpr UInt32 kDefaultViewWidth = 300;
constexpr UInt32 kDefaultViewHeight = 336;
constexpr UInt32 kSheetMarginH = 81;
constexpr UInt32 kSheetMarginV = 66;
constexpr UInt32 kFixedPictureWidth = 279;
constexpr UInt32 kFixedPictureHeight = 179;
constexpr UInt32 kFixedPictureTop = 42;
constexpr UInt32 kLabelInset = 16;
constexpr UInt32 kGridFrames = 24;
constexpr short kLargestFontSize = 127;

} // namespace

void CIndexImage::MakeFontSizeTable()
{
    TextTraitsRecord traits{};
    UTextTraits::LoadTextTraits(kLabelTraits, traits);
    const SInt16 font = UTextTraits::FontNumberOf(traits);
    mFontSizes.RemoveAllItems();
    for (short size = kLargestFontSize; size >= 1; --size)
        if (RealFont(font, size))
            mFontSizes.AddItem(size);
}

void CIndexImage::CalculateImageSize(LWindow* window)
{
    if (window) {
        Rect frame{0, 0, 0, 0};
        if (LPane* pane = window->FindPaneByID(indexsheet::kImagePane); !pane || !pane->CalcPortFrameRect(frame))
            frame = Rect{0, 0, 0, 0};
        mViewFrame = TRect<UInt32>(frame);
        mViewArea = mViewFrame;
        mViewArea.InsetRect(0, 1);
    } else {
        mViewArea = TRect<UInt32>(0, 0, kDefaultViewWidth, kDefaultViewHeight);
        mViewFrame = mViewArea;
    }
    mSheetBounds = TRect<UInt32>(0, 0, kSheetWidth, kSheetHeight);
    mSheetArea = mSheetBounds;
    mSheetArea.InsetRect(kSheetMarginH, kSheetMarginV);
}

void CIndexImage::InitializeCellData(UInt32 n, TArray<SCellData>& cells, TRect<UInt32>* cellUnion)
{
    const bool sheet = cellUnion != nullptr;
    const UInt32 columns = n > kGridFrames ? 5 : 4;
    const UInt32 rows = n > kGridFrames ? (columns + n - 1) / columns : 6;
    if (sheet) {
        mReadRow = 1;
        mColumns = columns;
    }
    TRect<UInt32> area = sheet ? mSheetArea : mViewArea;
    const TRect<UInt32> bounds = sheet ? mSheetBounds : mViewFrame;
    UInt32 cw = area.Width() / columns, ch = area.Height() / rows;

    // The picture box relative to its cell.
    TRect<UInt32> picture;
    bool fixed = false;
    if (sheet) {
        picture = TRect<UInt32>(0, kFixedPictureTop, kFixedPictureWidth, kFixedPictureTop + kFixedPictureHeight);
        fixed = n <= kGridFrames && picture.right <= cw && picture.bottom <= ch;
        if (!fixed) {
            // Many frames: the content area takes the window view's proportion.
            mSheetArea = mViewArea.ExpandRect(mSheetArea, true);
            area = mSheetArea;
            cw = area.Width() / columns, ch = area.Height() / rows;
        }
    }
    if (!fixed)
        picture = TRect<UInt32>(0, 0, cw * 70 / 75, ch * 45 / 56);
    picture.OffsetRect((cw - picture.Width()) / 2, 0);
    TRect<UInt32> label(0, picture.bottom, cw, ch);
    if (sheet && n <= kGridFrames) {
        label.top += kLabelInset;
        label.bottom = label.bottom > kLabelInset ? label.bottom - kLabelInset : 0;
    }

    cells.RemoveAllItems();
    if (cellUnion)
        cellUnion->Empty();
    TArray<UInt32> bottoms;  // of the previous row's cells, by column
    for (UInt32 c = 0; c < columns; ++c)
        bottoms.AddItem(area.top);
    for (UInt32 r = 1; cells.GetCount() < n; ++r) {
        UInt32 left = area.left;
        for (UInt32 c = 1; c <= columns && cells.GetCount() < n; ++c) {
            SCellData cell;
            cell.number = (r - 1) * columns + c;
            const UInt32 top = bottoms[ArrayIndexT(c)];
            cell.cellRect = TRect<UInt32>(left, top, left + cw, top + ch);
            cell.pictureRect = picture;
            cell.pictureRect.OffsetRect(left, top);
            cell.labelRect = label;
            cell.labelRect.OffsetRect(left, top);
            left = cell.cellRect.right;
            bottoms[ArrayIndexT(c)] = cell.cellRect.bottom;
            // The outer cells reach to the bounds; their picture and label stay in place.
            if (r == 1)
                cell.cellRect.top = bounds.top;
            if (c == 1)
                cell.cellRect.left = bounds.left;
            if (r == rows)
                cell.cellRect.bottom = bounds.bottom;
            if (c == columns)
                cell.cellRect.right = bounds.right;
            cells.AddItem(cell);
            if (cellUnion)
                *cellUnion = cellUnion->UnionRect(
                    TRect<UInt32>(0, 0, cell.cellRect.Width(), cell.cellRect.Height()));
        }
    }
}

Rect CIndexImage::GetCellRect(long n) const
{
    const UInt32 count = mCellCount != 0 ? mCellCount : mViewCells.GetCount();
    // The window's cells go once the building ends: a number past them is the whole area.
    if (n >= 1 && UInt32(n) <= count && UInt32(n) <= mViewCells.GetCount())
        return Rect(mViewCells[ArrayIndexT(n)].cellRect);
    return Rect(mViewArea);
}

short CIndexImage::GetFitFontSize(const TRect<UInt32>& box) const
{
    const auto limit = short(SInt32(std::min(box.Width(), box.Height())) * 3 / 4);
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mFontSizes.GetCount()); ++i)
        if (mFontSizes[i] <= limit)
            return mFontSizes[i];
    return limit;
}
