// The thumbnails of every bound page as one numbered list: focus, check boxes, look-ups and the
// values each thumbnail keeps.
#include "framework/ui/windows/CThumbnailListView.h"

#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/quickdraw/QDDrawing.h"

#include <algorithm>

namespace {

// The settings file and the preview cache keep the check states of this many thumbnails.
constexpr long kCheckStateBits = 32;

// Keeps an array's items from moving for a scope.
class StLockArray {
public:
    // Pointers and references to items stay good only while the array is locked, even if code
    // called in between allocates memory. The destructor unlocks on every way out.
    explicit StLockArray(LArray& inArray) : mArray(inArray) { mArray.Lock(); }
    ~StLockArray() { mArray.Unlock(); }
    StLockArray(const StLockArray&) = delete;
    StLockArray& operator=(const StLockArray&) = delete;

private:
    LArray& mArray;
};

} // namespace

// ---- Focus of one page.

void CThumbnailListView::Focus(long inIndex, UInt8 inOn)
{
    SThumbnail* cell = Cell(inIndex);
    if (!cell)
        return;
    StLockArray locked(mThumbnails);
    // Worked out before the flag is overwritten. Clearing the focus, or setting it where it
    // already is, redraws the cell but sends no message.
    const bool gained = !cell->focused && inOn;
    cell->focused = inOn ? 1 : 0;
    if (inOn)
        CImageView::SetFocusImageView(cell->view);
    RefreshCell(*cell);
    if (gained)
        BroadcastMessage(kMsgThumbnailFocusChanged, cell);
}

bool CThumbnailListView::IsFocus(long inIndex) const
{
    // The range is tested while the index is still signed, as a negative one would turn into a
    // large number in the cast.
    if (inIndex < 1 || inIndex > long(mThumbnails.GetCount()))
        return false;
    return mThumbnails[ArrayIndexT(inIndex)].focused != 0;
}

// Gives the 1-based index of the first focused cell, or 0, which can't be a cell's index.
ArrayIndexT CThumbnailListView::FindFocus() const
{
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mThumbnails.GetCount()); ++i)
        if (mThumbnails[i].focused)
            return i;
    return 0;
}

bool CThumbnailListView::GetFocusedThumbnailInfo(SThumbnail& outCell) const
{
    const ArrayIndexT index = FindFocus();
    if (index == 0)
        return false;
    outCell = mThumbnails[index];
    return true;
}

// ---- Focus of the whole list.

SInt32 CThumbnailListView::GetFocus()
{
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        SThumbnail cell;
        if (sThumbnailListViews[p]->GetFocusedThumbnailInfo(cell))
            return cell.number;
    }
    return 0;
}

void CThumbnailListView::SetFocus(long inNumber, UInt8 inOn)
{
    // Empty cells have number 0: no number of a thumbnail.
    if (inNumber <= 0)
        return;
    bool moved = false;
    // With the focus on 3, a call for 5 first clears 3 through the nested call, then sets 5 and
    // sends the messages. A second call for 5 only redraws. The nested call passes false, so it
    // can't nest again.
    if (inOn && inNumber != GetFocus()) {
        if (const SInt32 old = GetFocus())
            SetFocus(old, false);
        moved = true;
    }
    StLockArray pages(sThumbnailListViews);
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        CThumbnailListView* page = sThumbnailListViews[p];
        StLockArray cells(page->mThumbnails);
        for (ArrayIndexT i = 1; i <= ArrayIndexT(page->mThumbnails.GetCount()); ++i) {
            SThumbnail& cell = page->mThumbnails[i];
            // The search does not stop at a match: each cell with this number is set.
            if (cell.number != inNumber)
                continue;
            cell.focused = inOn ? 1 : 0;
            if (inOn)
                CImageView::SetFocusImageView(cell.view);
            page->RefreshCell(cell);
            if (moved) {
                // Both messages go out after the flag is set, and they carry a pointer into the
                // locked array, so listeners should copy what they want to keep.
                page->BroadcastMessage(kMsgThumbnailFocusChanging, &cell);
                page->BroadcastMessage(kMsgThumbnailFocusChanged, &cell);
            }
        }
    }
}

// The result points into the page's array and is good only until that array moves or changes;
// GetFocusedThumbnail gives a copy instead. outPage may be null and is left alone when nothing is
// focused.
SThumbnail* CThumbnailListView::FindFocusedThumbnail(CThumbnailListView** outPage)
{
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        CThumbnailListView* page = sThumbnailListViews[p];
        if (const ArrayIndexT index = page->FindFocus()) {
            if (outPage)
                *outPage = page;
            return &page->mThumbnails[index];
        }
    }
    return nullptr;
}

bool CThumbnailListView::GetFocusedThumbnail(SThumbnail& outCell, CThumbnailListView** outPage)
{
    const SThumbnail* cell = FindFocusedThumbnail(outPage);
    if (!cell)
        return false;
    outCell = *cell;
    return true;
}

void CThumbnailListView::UpdateFocusedThumbnail(UInt8 inRedraw, CThumbnailListView* inPage)
{
    CThumbnailListView* page = inPage;
    SThumbnail cell;
    // A focused cell on the given page wins. Without a page, or without a focus on it, the whole
    // list is searched.
    if (!page || !page->GetFocusedThumbnailInfo(cell)) {
        page = nullptr;
        if (!GetFocusedThumbnail(cell, &page) || !page)
            return;
    }
    RgnHandle shape = page->CalcThumbnailFrameRegion(cell.frame);
    Rect bounds{};
    GetRegionBounds(shape, &bounds);
    DisposeRgn(shape);
    // Leaves out the outer three pixels, the band in which DrawThumbnailFrame draws the border and
    // the focus colour.
    InsetRect(&bounds, 3, 3);
    const Rect port = page->LocalToPortRect(bounds);
    // The clip keeps drawing done during the adjustment off the frame. If the page can't be
    // focused there is no port to clip, but the view must still be adjusted.
    if (page->FocusDraw()) {
        StClipRgnState clip;
        ClipRect(&bounds);
        page->AdjustThumbnailView(cell, false);
    } else {
        page->AdjustThumbnailView(cell, false);
    }
    if (inRedraw)
        page->InvalPortRect(port);
}

// ---- Check boxes.

void CThumbnailListView::SetBoxValue(LCheckBox* inBox, SInt32 inValue)
{
    if (!inBox)
        return;
    // Has to be a named object: an unnamed one would end before SetValue runs.
    StHideItem hidden(inBox);
    inBox->SetValue(inValue);
}

// The index counts cells of this page, whereas SetSelect takes a position in the whole list.
void CThumbnailListView::SetCheck(long inIndex, UInt8 inOn)
{
    if (SThumbnail* cell = Cell(inIndex))
        SetBoxValue(cell->checkBox, inOn ? 1 : 0);
}

bool CThumbnailListView::GetCheck(long inIndex) const
{
    if (inIndex < 1 || inIndex > long(mThumbnails.GetCount()))
        return false;
    const LCheckBox* box = mThumbnails[ArrayIndexT(inIndex)].checkBox;
    // Only the value 1 counts as checked; a cell without a box is unchecked.
    return box && box->GetValue() == 1;
}

void CThumbnailListView::SetCheckAll(UInt8 inOn)
{
    StLockArray locked(mThumbnails);
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mThumbnails.GetCount()); ++i)
        SetBoxValue(mThumbnails[i].checkBox, inOn ? 1 : 0);
}

void CThumbnailListView::SetSelect(long inPosition, UInt8 inOn)
{
    if (SThumbnail* cell = FindIndThumbnail(inPosition, nullptr))
        SetBoxValue(cell->checkBox, inOn ? 1 : 0);
}

// Gives the box's raw value. 0 stands for an unchecked box as well as for a missing cell or box.
SInt32 CThumbnailListView::IsSelect(long inPosition)
{
    const SThumbnail* cell = FindIndThumbnail(inPosition, nullptr);
    return cell && cell->checkBox ? cell->checkBox->GetValue() : 0;
}

void CThumbnailListView::SetSelectAll(UInt8 inOn)
{
    StLockArray pages(sThumbnailListViews);
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p)
        sThumbnailListViews[p]->SetCheckAll(inOn);
}

// Cells without an image or a box are passed over, so a list with none to test gives true for
// either state. A mixed list gives false for either.
bool CThumbnailListView::IsSelectAll(UInt8 inOn)
{
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        const CThumbnailListView* page = sThumbnailListViews[p];
        for (ArrayIndexT i = 1; i <= ArrayIndexT(page->mThumbnails.GetCount()); ++i) {
            const SThumbnail& cell = page->mThumbnails[i];
            if (!cell.image || !cell.checkBox)
                continue;
            const bool checked = cell.checkBox->GetValue() == 1;
            if (checked != (inOn != 0))
                return false;
        }
    }
    return true;
}

UInt32 CThumbnailListView::GetThumbnailCheckState()
{
    UInt32 mask = 0;
    // The limit keeps the shift below within the 32 bits of the mask; later thumbnails are not
    // recorded.
    const long count = std::min<long>(GetImageCount(), kCheckStateBits);
    for (long n = 1; n <= count; ++n)
        if (IsSelect(n))
            mask |= 1u << (n - 1);
    return mask;
}

// The reverse of GetThumbnailCheckState: 5 checks positions 1 and 3 and clears the others up to
// 32. Boxes past 32 keep their state.
void CThumbnailListView::SetThumbnailCheckState(UInt32 inMask)
{
    const long count = std::min<long>(GetImageCount(), kCheckStateBits);
    for (long n = 1; n <= count; ++n)
        SetSelect(n, (inMask >> (n - 1)) & 1u ? 1 : 0);
}

// ---- Look-up.

bool CThumbnailListView::GetThumbnailInfo(long inIndex, SThumbnail& outCell) const
{
    if (inIndex < 1 || inIndex > long(mThumbnails.GetCount()))
        return false;
    outCell = mThumbnails[ArrayIndexT(inIndex)];
    return true;
}

// Adds up the same mCount that FindIndThumbnail subtracts, so positions 1 to this count are the
// ones it can place on a page.
SInt32 CThumbnailListView::GetImageCount()
{
    UInt32 count = 0;
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p)
        count += sThumbnailListViews[p]->mCount;
    return SInt32(count);
}

// Turns a position in the whole list into a cell by taking off each earlier page's count. With
// pages of 4 and 3, position 6 becomes cell 2 of the second page. The result points into that
// page's array.
SThumbnail* CThumbnailListView::FindIndThumbnail(long inPosition, CThumbnailListView** outPage)
{
    if (inPosition < 1)
        return nullptr;
    long n = inPosition;
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        CThumbnailListView* page = sThumbnailListViews[p];
        if (n <= long(page->mCount)) {
            if (outPage)
                *outPage = page;
            // The rest of the position is used as the cell index, so a page's thumbnails must fill
            // its first mCount cells without gaps.
            return page->Cell(n);
        }
        n -= long(page->mCount);
    }
    return nullptr;
}

bool CThumbnailListView::GetIndThumbnail(long inPosition, SThumbnail& outCell, CThumbnailListView** outPage)
{
    const SThumbnail* cell = FindIndThumbnail(inPosition, outPage);
    if (!cell)
        return false;
    outCell = *cell;
    return true;
}

CThumbnailListView* CThumbnailListView::GetCurrentListView()
{
    // Stays null when there are no pages, because index 0 fetches nothing.
    CThumbnailListView* last = nullptr;
    sThumbnailListViews.FetchItemAt(ArrayIndexT(sThumbnailListViews.GetCount()), last);
    return last;
}

// Gives the position in the whole list, or 0 for a null or unknown view. Each step walks the pages
// again from the first.
SInt32 CThumbnailListView::GetThumbnailViewToIndex(CImageView* inView)
{
    if (!inView)
        return 0;
    const SInt32 count = GetImageCount();
    for (SInt32 n = 1; n <= count; ++n) {
        const SThumbnail* cell = FindIndThumbnail(n, nullptr);
        if (cell && cell->view == inView)
            return n;
    }
    return 0;
}

// ---- Per-thumbnail values.

void CThumbnailListView::SetImageValue(const CImageValue& inWidth, const CImageValue& inHeight, long inPosition)
{
    // Position 0 means the focused thumbnail; a negative or too large one finds nothing and
    // changes nothing.
    SThumbnail* cell = inPosition == 0 ? FindFocusedThumbnail(nullptr) : FindIndThumbnail(inPosition, nullptr);
    if (!cell)
        return;
    cell->widthValue = inWidth;
    cell->heightValue = inHeight;
}

bool CThumbnailListView::GetImageValue(CImageValue& outWidth, CImageValue& outHeight, long inPosition)
{
    const SThumbnail* cell = inPosition == 0 ? FindFocusedThumbnail(nullptr) : FindIndThumbnail(inPosition, nullptr);
    if (!cell)
        return false;
    outWidth = cell->widthValue;
    outHeight = cell->heightValue;
    return true;
}

// Adds to outImages without emptying it first. It also has a side effect: each image that has a
// view takes over that view's crop.
void CThumbnailListView::GetAllImage(TArray<CImage*>& outImages, UInt8 inCheckedOnly)
{
    StLockArray pages(sThumbnailListViews);
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        CThumbnailListView* page = sThumbnailListViews[p];
        StLockArray cells(page->mThumbnails);
        for (ArrayIndexT i = 1; i <= ArrayIndexT(page->mThumbnails.GetCount()); ++i) {
            const SThumbnail& cell = page->mThumbnails[i];
            if (!cell.image)
                continue;
            if (cell.view) {
                TRect<double> crop;
                cell.view->GetCropRect(crop);
                // Done before the check box is looked at, so unchecked images get their crop too.
                cell.image->SetSelectInfo(crop);
            }
            // Any value but 0 counts as checked here, while GetCheck asks for 1.
            if (!inCheckedOnly || (cell.checkBox && cell.checkBox->GetValue() != 0))
                outImages.AddItem(cell.image);
        }
    }
}

namespace {
// Whether inImage is one of the images on the pages (the item IDs are kept only for those).
bool ImageOnPages(CImage* inImage)
{
    if (!inImage)
        return false;
    TArray<CImage*> images;
    // This call also stores the crops, so setting or reading an item ID does so as well. inImage
    // itself is only compared, not used, until it is found.
    CThumbnailListView::GetAllImage(images, false);
    for (ArrayIndexT i = 1; i <= ArrayIndexT(images.GetCount()); ++i)
        if (images[i] == inImage)
            return true;
    return false;
}
}

void CThumbnailListView::SetCurrentItemID(UInt32 inPurposeID, UInt32 inOutputID, CImage* inImage)
{
    if (!ImageOnPages(inImage))
        return;
    // An ID of 0 means leave that one as it is, so a caller can set either ID alone.
    if (inPurposeID)
        inImage->SetPurItemID(inPurposeID);
    if (inOutputID)
        inImage->SetOutItemID(inOutputID, 0);
}

// Either output pointer may be null. On false neither is written.
bool CThumbnailListView::GetCurrentItemID(UInt32* outPurposeID, UInt32* outOutputID, CImage* inImage)
{
    if (!ImageOnPages(inImage))
        return false;
    if (outPurposeID)
        *outPurposeID = inImage->GetPurItemID();
    if (outOutputID)
        *outOutputID = inImage->GetOutItemID();
    return true;
}

void CThumbnailListView::RefreshThumbnail(const SThumbnail& inCell)
{
    if (!inCell.view)
        return;
    CThumbnailListView* page = nullptr;
    // The cell's number serves as its position in the list, and the search is needed only to learn
    // which page to redraw.
    if (!FindIndThumbnail(inCell.number, &page) || !page || !page->IsVisible())
        return;
    page->RefreshRect(inCell.frame);
    UUI::UpdatePort(page);
}

void CThumbnailListView::UpdateAllThumbnail()
{
    StLockArray pages(sThumbnailListViews);
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        CThumbnailListView* page = sThumbnailListViews[p];
        StLockArray cells(page->mThumbnails);
        for (ArrayIndexT i = 1; i <= ArrayIndexT(page->mThumbnails.GetCount()); ++i)
            page->AdjustThumbnailView(page->mThumbnails[i], true);
    }
}

// ---- Modes.

void CThumbnailListView::SetFocusOffMode(unsigned char inMode) { sFocusOffMode = inMode ? 1 : 0; }

void CThumbnailListView::SetCheckButtonOffMode(unsigned char inMode)
{
    // Needs the old mode, so it comes before the assignment. Setting the mode again while it is on
    // does not check the boxes anew.
    const bool turnedOn = inMode && !sCheckButtonOffMode;
    sCheckButtonOffMode = inMode ? 1 : 0;
    if (!turnedOn)
        return;
    // Hidden boxes can't be clicked, so all are checked first and the thumbnails count as
    // selected. Turning the mode off restores no earlier states; DrawThumbnailFrame shows the
    // boxes again at the next drawing.
    SetSelectAll(true);
    for (ArrayIndexT p = 1; p <= ArrayIndexT(sThumbnailListViews.GetCount()); ++p) {
        CThumbnailListView* page = sThumbnailListViews[p];
        for (ArrayIndexT i = 1; i <= ArrayIndexT(page->mThumbnails.GetCount()); ++i)
            if (LCheckBox* box = page->mThumbnails[i].checkBox)
                box->Hide();
        page->Refresh();
    }
}
